// The programs with --prefijo-wine: the installer updates into a prefix laid out by the test,
// a prefix that cannot be used stops it with status 1, and bdd and empaqueta reach the prefix's
// drives. The registry files are the same bytes after every run.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include "PrefijoPrueba.h"
#include "motor_apoyo.h"
#include "packages/CatalogoPaquetes.h"

namespace {

// Folder of the installer binary; empaqueta is looked up beside it, so the test needs the programs
// built into the same folder.
const QString kCarpetaHerramientas = QFileInfo(RUTA_INSTALADOR).absolutePath();

// Exit status plus both output streams joined, standard output first, so a message check finds
// text from either stream.
struct Salida {
    int estado;
    QString texto;
};

class ProgramaWine : public ::testing::Test {
protected:
    // Must stay declared before paquete and lanzados: their initializers call tmp.path(), and
    // members are initialized in declaration order.
    QTemporaryDir tmp;
    QString paquete = tmp.path() + "/paquete";
    QString lanzados = tmp.path() + "/lanzados.txt";

    void SetUp() override {
        // The launcher records WINEPREFIX and the batch file it was given.
        const QString lanzador = tmp.path() + "/lanzador.sh";
        // Each start of the launcher appends one line "WINEPREFIX batchfile", e.g. "<prefix>
        // <tmp>/paquete/REGISTRO_CRW10.bat". The log path sits inside single quotes in the script.
        EscribeHost(lanzador, ("#!/bin/sh\nprintf '%s %s\\n' \"$WINEPREFIX\" \"$1\" >> '" + lanzados + "'\n").toUtf8());
        // Owner-only read, write and execute; without the execute bit the installer could not
        // start the script.
        QFile::setPermissions(lanzador, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    Salida Ejecuta(const QString& programa, const QStringList& argumentos) {
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        // The XDG folders all point into tmp, so the programs' configuration, state and data stay
        // in the test's folder; the emulated user drive C checked later lives under datos.
        entorno.insert("XDG_RUNTIME_DIR", tmp.path());
        entorno.insert("XDG_CONFIG_HOME", tmp.path() + "/config");
        entorno.insert("XDG_STATE_HOME", tmp.path() + "/estado");
        entorno.insert("XDG_DATA_HOME", tmp.path() + "/datos");
        // Removed so a value from the outer environment does not reach the programs under test.
        entorno.remove("CommonProgramFiles");
        // The fake launcher starts batch files instead of the real one, and lets Lanzados see
        // which ones were started.
        entorno.insert("INSTALADOR_LANZADOR", tmp.path() + "/lanzador.sh");
        QProcess proceso;
        proceso.setProcessEnvironment(entorno);
        proceso.start(programa, argumentos);
        // Waits up to 60 s; a process still running is ended when the QProcess object is
        // destroyed.
        proceso.waitForFinished(60000);
        return {proceso.exitCode(),
                QString::fromUtf8(proceso.readAllStandardOutput() + proceso.readAllStandardError())};
    }
    // Unattended run with no pause, the test's package and the given prefix; extra options such as
    // --unidad are appended after these.
    Salida Instalador(const PrefijoPrueba& prefijo, QStringList mas = {}) {
        return Ejecuta(
            RUTA_INSTALADOR,
            QStringList{"--desatendido", "--pausa", "0", "--paquete", paquete, "--prefijo-wine", prefijo.Carpeta()} +
                mas);
    }
    // Polls until the log has at least `cuantos` lines or 10 s have passed, then returns the lines
    // sorted. Sorting makes the comparison independent of start order; the expected lists are
    // written already sorted.
    QStringList Lanzados(int cuantos) {
        QElapsedTimer reloj;
        reloj.start();
        while (LeeHost(lanzados).count('\n') < cuantos && reloj.elapsed() < 10000) QThread::msleep(20);
        QStringList lineas = QString::fromUtf8(LeeHost(lanzados)).split('\n', Qt::SkipEmptyParts);
        lineas.sort();
        return lineas;
    }
};

// The same package into a 32-bit and a 64-bit prefix; in the 64-bit one the files go to the
// Program Files (x86) and syswow64 folders.
TEST_F(ProgramaWine, Crw10EnPrefijosDe32YDe64Bits) {
    struct Caso {
        const char* nombre;
        bool win64;
        const char* informes; // the report-engine folder, below drive_c
        const char* sistema;  // where the system folder's files land
    };
    const Caso casos[] = {
        {"32-bit prefix", false, "Program Files/Common Files/Crystal Decisions/2.5/bin", "windows/system32"},
        {"64-bit prefix", true, "Program Files (x86)/Common Files/Crystal Decisions/2.5/bin", "windows/syswow64"},
    };
    // The sample package is built once and reused by both cases.
    ConstruyeMuestra(*BuscaPaquete(" PREINSTALACION CRW10"), paquete, "100");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Cleared so the log holds only this case's launches.
        QFile::remove(lanzados);
        PrefijoPrueba prefijo(caso.win64);
        // Fingerprint taken before the run and compared at the end: the installer must leave the
        // registry files byte for byte as they were.
        const QByteArray huella = prefijo.HuellaRegistro();
        const Salida s = Instalador(prefijo);
        ASSERT_EQ(s.estado, 0) << s.texto.toStdString();
        EXPECT_EQ(QDir(prefijo.Carpeta("drive_c/") + caso.informes).entryList(QDir::Files).size(), 28);
        EXPECT_EQ(QDir(prefijo.Carpeta("drive_c/") + caso.sistema).entryList(QDir::Files).size(), 17);
        // Both batch files must be started with WINEPREFIX set to this prefix's folder.
        EXPECT_EQ(Lanzados(2),
                  (QStringList{prefijo.Carpeta() + " " + paquete + "/Ejecuta_REGISTRO_CRW10_CarpetaComunes.bat",
                               prefijo.Carpeta() + " " + paquete + "/REGISTRO_CRW10.bat"}));
        EXPECT_EQ(prefijo.HuellaRegistro(), huella);
        // Nothing went to the emulated drive C of the user.
        EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/datos/instalador/C/windows"));
    }
}

// --unidad C=<folder> takes the place of the prefix's own drive C.
TEST_F(ProgramaWine, UnidadSigueCambiandoUnaLetraDelPrefijo) {
    ConstruyeMuestra(*BuscaPaquete(" PREINSTALACION CRW10"), paquete, "100");
    PrefijoPrueba prefijo;
    // The replacement drive gets windows/system32 beforehand; the 17 system files must land there
    // and the prefix's own system32 must stay empty.
    QDir().mkpath(tmp.path() + "/otra-c/windows/system32");
    const Salida s = Instalador(prefijo, {"--unidad", "C=" + tmp.path() + "/otra-c"});
    ASSERT_EQ(s.estado, 0) << s.texto.toStdString();
    EXPECT_EQ(QDir(tmp.path() + "/otra-c/windows/system32").entryList(QDir::Files).size(), 17);
    EXPECT_TRUE(QDir(prefijo.Carpeta("drive_c/windows/system32")).isEmpty());
}

TEST_F(ProgramaWine, PrefijoInutilizableTerminaConEstado1) {
    ConstruyeMuestra(*BuscaPaquete(" PREINSTALACION CRW10"), paquete, "100");
    struct Caso {
        const char* nombre;
        std::function<void(PrefijoPrueba&)> estropea;
        const char* contiene;
    };
    const Caso casos[] = {
        {"no drive_c",
         [](PrefijoPrueba& p) { QDir(p.Carpeta("drive_c")).removeRecursively(); },
         "no tiene la carpeta drive_c"},
        {"user.reg with a truncated escape",
         [](PrefijoPrueba& p) { p.PonClaveAjustes("CRW10\\\\VERSION", "\"VERSION\"=\"1\\"); },
         "user.reg está dañado"},
        {"c: leads nowhere", [](PrefijoPrueba& p) { p.Enlace("c:", "/no/existe"); }, "no lleva a ninguna carpeta"},
    };
    // Each case gets a fresh prefix, damaged before the fingerprint is taken, so the check is only
    // that the failed run writes nothing. The launcher log is not cleared between cases, so a
    // launch in any case also fails the later ones.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        PrefijoPrueba prefijo;
        caso.estropea(prefijo);
        const QByteArray huella = prefijo.HuellaRegistro();
        const Salida s = Instalador(prefijo);
        EXPECT_EQ(s.estado, 1) << s.texto.toStdString();
        EXPECT_TRUE(s.texto.contains(QString::fromUtf8(caso.contiene))) << s.texto.toStdString();
        EXPECT_EQ(prefijo.HuellaRegistro(), huella);
        EXPECT_FALSE(QFileInfo::exists(lanzados));
    }
    // --prefijo-wine with no value is a command-line error: status 64, not the 1 of an unusable
    // prefix.
    const Salida sinValor = Ejecuta(RUTA_INSTALADOR, {"--desatendido", "--prefijo-wine"});
    EXPECT_EQ(sinValor.estado, 64) << sinValor.texto.toStdString();
}

TEST_F(ProgramaWine, BddYEmpaquetaUsanLasUnidadesDelPrefijo) {
    PrefijoPrueba prefijo;
    // Only drive_c/Datos exists, yet the path below says "datos": the file must be found in Datos,
    // so drive paths are matched without regard to case.
    QDir().mkpath(prefijo.Carpeta("drive_c/Datos"));
    const QByteArray huella = prefijo.HuellaRegistro();
    const QString bdd = RUTA_BDD;
    const QString base = "C:\\datos\\EMPRESA.MDB";
    Salida s = Ejecuta(bdd, {"--prefijo-wine", prefijo.Carpeta(), "crear", base});
    ASSERT_EQ(s.estado, 0) << s.texto.toStdString();
    EXPECT_TRUE(QFile::exists(prefijo.Carpeta("drive_c/Datos/EMPRESA.MDB")));
    // A failed statement is logged in \SQLLOG of the prefix's drive C.
    s = Ejecuta(bdd, {"--prefijo-wine", prefijo.Carpeta(), "ejecutar", base, "SELEC mal"});
    EXPECT_EQ(s.estado, 1) << s.texto.toStdString();
    EXPECT_TRUE(QFile::exists(prefijo.Carpeta("drive_c/SQLLOG/SQL_ERROR.LOG")));
    // A prefix folder that does not exist: bdd ends with status 1 and says so.
    s = Ejecuta(bdd, {"--prefijo-wine", prefijo.Fuera("no-existe"), "crear", base});
    EXPECT_EQ(s.estado, 1);
    EXPECT_TRUE(s.texto.contains("no existe")) << s.texto.toStdString();

    const QString empaqueta = kCarpetaHerramientas + "/empaqueta";
    s = Ejecuta(empaqueta,
                {"--prefijo-wine", prefijo.Carpeta(), "muestra", " PREINSTALACION DLL", "C:\\Paquetes\\DLL"});
    ASSERT_EQ(s.estado, 0) << s.texto.toStdString();
    // "C:\Paquetes\DLL" maps to drive_c/Paquetes/DLL inside the prefix, where the sample zip must
    // appear.
    EXPECT_TRUE(QFile::exists(prefijo.Carpeta("drive_c/Paquetes/DLL/FIC_PREINSTALACIONDLL.ZIP")));
    // The lowercase path must reach the uppercase file written just before.
    s = Ejecuta(empaqueta,
                {"--prefijo-wine",
                 prefijo.Carpeta(),
                 "comprueba",
                 " PREINSTALACION DLL",
                 "c:\\paquetes\\dll\\fic_preinstalaciondll.zip"});
    EXPECT_EQ(s.estado, 0) << s.texto.toStdString();
    s = Ejecuta(empaqueta, {"--prefijo-wine", prefijo.Fuera("no-existe"), "muestra", " PREINSTALACION DLL", "C:\\x"});
    // The same missing prefix gives status 2 from empaqueta, while bdd gave 1.
    EXPECT_EQ(s.estado, 2) << s.texto.toStdString();
    EXPECT_EQ(prefijo.HuellaRegistro(), huella);
}

// Each bad --unidad value must be refused by both programs with status 64 and the same message
// text.
TEST_F(ProgramaWine, UnidadMalDadaSeRechazaIgualEnAmbosProgramas) {
    struct Caso {
        const char* nombre;
        const char* valor;
    } casos[] = {
        {"Z: is the host root", "Z=/srv"},
        {"z: with colon", "z:=/srv"},
        {"empty folder", "C="},
        {"no letter", "=/srv"},
        {"two letters", "CD=/srv"},
        {"a digit", "1=/srv"},
        {"no equals sign", "C"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const Salida instalador = Ejecuta(RUTA_INSTALADOR, {"--desatendido", "--unidad", caso.valor});
        const Salida bdd = Ejecuta(RUTA_BDD, {"--unidad", caso.valor, "crear", "C:\\X.MDB"});
        EXPECT_EQ(instalador.estado, 64) << instalador.texto.toStdString();
        EXPECT_EQ(bdd.estado, 64) << bdd.texto.toStdString();
        // First line of the installer's output with the leading "instalador: " cut off; bdd must
        // print that same text somewhere.
        const QString mensaje = instalador.texto.section(u'\n', 0, 0).mid(QStringLiteral("instalador: ").size());
        EXPECT_FALSE(mensaje.isEmpty()) << instalador.texto.toStdString();
        EXPECT_TRUE(bdd.texto.contains(mensaje)) << bdd.texto.toStdString();
    }
}

} // namespace
