// The maker's tool as a program: sample package, check of an archive, exit statuses.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include "motor_apoyo.h"

namespace {

// The tool is run from the folder that holds RUTA_INSTALADOR, under the fixed name empaqueta, so
// both programs must be built side by side.
const QString kEmpaqueta = QFileInfo(RUTA_INSTALADOR).absolutePath() + "/empaqueta";

// What one run of the tool gave: its exit status and everything it printed.
struct Salida {
    int estado;
    QString texto;
};

// Runs the tool with the given arguments and waits at most 30 seconds. The result is taken without
// checking whether the run finished.
Salida Empaqueta(const QStringList& argumentos) {
    QProcess proceso;
    proceso.start(kEmpaqueta, argumentos);
    proceso.waitForFinished(30000);
    // Both streams are read only after the wait and joined, standard output first. The checks
    // below can then find a text whatever stream the tool wrote it to.
    return {proceso.exitCode(), QString::fromUtf8(proceso.readAllStandardOutput() + proceso.readAllStandardError())};
}

TEST(Empaqueta, MuestraYCompruebaConSusEstados) {
    QTemporaryDir tmp;
    // The sample lays a package for the identifier into tmp/p, and the version given with
    // --version is written into its Setup.lst. The identifiers keep their leading blank as they
    // stand.
    const Salida muestra = Empaqueta({"muestra", "--version", "4250", " DRIVER ZELKOVA", tmp.path() + "/p"});
    ASSERT_EQ(muestra.estado, 0) << muestra.texto.toStdString();
    // Setup.lst is read as raw bytes, so the check also requires CRLF line ends around the
    // [VERSION] section and its value.
    EXPECT_TRUE(LeeHost(tmp.path() + "/p/Setup.lst").contains("[VERSION]\r\n4250\r\n"));
    // An archive with only two members, the second under a folder and in upper case, used below to
    // check how missing members are reported.
    EscribeZip(tmp.path() + "/incompleto.zip", {{"TeeChart.ocx", "x"}, {"dir/ZELKOVA.DLL", "x"}});
    // 100 bytes of 'x' that are no archive at all.
    EscribeHost(tmp.path() + "/roto.zip", QByteArray(100, 'x'));

    // Each case gives the arguments, the exit status expected, and a text the output must contain.
    // The statuses shown are 0 for a complete check or a sample, 1 for missing members, 2 for an
    // unreadable archive and 64 for a bad identifier or command.
    struct Caso {
        const char* nombre;
        QStringList argumentos;
        int estado;
        const char* contiene;
    } casos[] = {
        {"complete sample",
         {"comprueba", "DRIVER ZELKOVA", tmp.path() + "/p/FIC_PREINSTALACIONDLL.ZIP"},
         0,
         "9 de 9 miembros presentes"},
        {"members missing",
         {"comprueba", " PREINSTALACION DLL", tmp.path() + "/incompleto.zip"},
         1,
         "falta: zelkova.oca"},
        {"unreadable archive",
         {"comprueba", " PREINSTALACION DLL", tmp.path() + "/roto.zip"},
         2,
         "The archive file is corrupted."},
        {"identifier not in the catalogue",
         {"comprueba", " NADA", tmp.path() + "/roto.zip"},
         64,
         "no está en el catálogo"},
        {"product package", {"muestra", "IRIS v103", tmp.path() + "/q"}, 0, "FIC_IRIS_V103.ZIP (4 miembros)"},
        {"unknown command", {"prepara", tmp.path()}, 64, "orden desconocida"},
    };
    for (const Caso& caso : casos) {
        // Names the case in any failure inside the loop, since all cases share the same checks.
        SCOPED_TRACE(caso.nombre);
        const Salida s = Empaqueta(caso.argumentos);
        // The tool's whole output is printed on failure, so a wrong status shows its message.
        EXPECT_EQ(s.estado, caso.estado) << s.texto.toStdString();
        EXPECT_TRUE(s.texto.contains(QString::fromUtf8(caso.contiene))) << s.texto.toStdString();
    }
    EXPECT_FALSE(Empaqueta({"comprueba", " PREINSTALACION DLL", tmp.path() + "/incompleto.zip"})
                     .texto.contains("falta: zelkova.dll")); // found under a folder, other case
}

TEST(Empaqueta, CompruebaLasFirmasConLaClavePublica) {
    // Looked for on PATH. The tests below need it both to make keys and to sign.
    const QString minisign = QStandardPaths::findExecutable("minisign");
    ASSERT_FALSE(minisign.isEmpty()) << "minisign is installed by the dependency script";
    QTemporaryDir tmp;
    const QString p = tmp.path() + "/p";
    // The name the sample gives the archive for this identifier.
    const QString archivo = p + "/FIC_PREINSTALACIONCRW10.ZIP";
    const Salida muestra = Empaqueta({"muestra", " PREINSTALACION CRW10", p});
    ASSERT_EQ(muestra.estado, 0) << muestra.texto.toStdString();
    // The sample says how to sign what it laid.
    EXPECT_TRUE(
        muestra.texto.contains("minisign -S -s clave.key -m '" + archivo + "' -t 'paquete= PREINSTALACION CRW10'"))
        << muestra.texto.toStdString();
    // The sample also prints the signing command for Setup.lst, so both files are meant to be
    // signed.
    EXPECT_TRUE(muestra.texto.contains("-m '" + p + "/Setup.lst'")) << muestra.texto.toStdString();

    // Runs minisign and reports success only if it ended within 30 seconds with status 0. Its
    // input is closed so that any read from it gets end of input instead of waiting out the
    // timeout.
    const auto ejecuta = [&](const QStringList& argumentos) {
        QProcess proceso;
        proceso.start(minisign, argumentos);
        proceso.closeWriteChannel();
        return proceso.waitForFinished(30000) && proceso.exitCode() == 0;
    };
    // -W makes a key pair without a password, so signing needs no input. c is the key that signs
    // and o is a second, unrelated key.
    ASSERT_TRUE(ejecuta({"-G", "-W", "-p", tmp.path() + "/c.pub", "-s", tmp.path() + "/c.key"}));
    ASSERT_TRUE(ejecuta({"-G", "-W", "-p", tmp.path() + "/o.pub", "-s", tmp.path() + "/o.key"}));
    // Both files are signed with c.key, with the trusted comment the sample printed.
    for (const QString& f : {archivo, p + "/Setup.lst"})
        ASSERT_TRUE(ejecuta({"-S", "-s", tmp.path() + "/c.key", "-m", f, "-t", "paquete= PREINSTALACION CRW10"}));

    const QStringList comprueba{"comprueba", "--clave-publica"};
    // Checked against the key that signed: status 0, and one valid line for each of the two signed
    // files.
    Salida s = Empaqueta(comprueba + QStringList{tmp.path() + "/c.pub", " PREINSTALACION CRW10", archivo});
    EXPECT_EQ(s.estado, 0) << s.texto.toStdString();
    EXPECT_EQ(s.texto.count(": válida (clave "), 2) << s.texto.toStdString();
    // A signature made by another key gives status 3, not the usage status 64.
    s = Empaqueta(comprueba + QStringList{tmp.path() + "/o.pub", " PREINSTALACION CRW10", archivo});
    EXPECT_EQ(s.estado, 3) << s.texto.toStdString();
    EXPECT_TRUE(s.texto.contains("firmado con otra clave")) << s.texto.toStdString();
    // A public key file that does not exist is treated as a usage error, status 64.
    s = Empaqueta(comprueba + QStringList{tmp.path() + "/no-existe.pub", " PREINSTALACION CRW10", archivo});
    EXPECT_EQ(s.estado, 64) << s.texto.toStdString();
    // With only the Setup.lst signature removed the check fails with status 3, so the archive's
    // signature alone is not enough.
    QFile::remove(p + "/Setup.lst.minisig");
    s = Empaqueta(comprueba + QStringList{tmp.path() + "/c.pub", " PREINSTALACION CRW10", archivo});
    EXPECT_EQ(s.estado, 3) << s.texto.toStdString();
    EXPECT_TRUE(s.texto.contains("Setup.lst: no está firmado")) << s.texto.toStdString();
}

} // namespace
