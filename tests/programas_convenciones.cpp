// The three programs as a user or a script meets them: --version, "--" and the help's mention of
// every environment variable the installer reads.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "app/LineaComandos.h"

namespace {

// -1 until a run sets the real exit status.
struct Resultado {
    int estado = -1;
    QString salida, errores;
};

// Runs in `carpeta` with XDG_DATA_HOME under it, so files written by the run stay there. The write
// channel is closed at once, so a program reading standard input sees its end instead of waiting.
Resultado Ejecuta(const QString& programa, const QStringList& args, const QString& carpeta = QDir::currentPath()) {
    QProcess p;
    p.setWorkingDirectory(carpeta);
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("XDG_DATA_HOME"), carpeta + QStringLiteral("/xdg"));
    p.setProcessEnvironment(entorno);
    p.start(programa, args);
    p.closeWriteChannel();
    // A timeout is recorded as a failure, yet the function still returns what was read.
    EXPECT_TRUE(p.waitForFinished(20000)) << programa.toStdString();
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// All three programs are expected in the installer binary's folder.
QString Programa(const char* nombre) {
    return QFileInfo(QStringLiteral(RUTA_INSTALADOR)).absolutePath() + u'/' + nombre;
}

// The commit the sources are at: the build configures again on every commit, so --version
// names this one.
QString CommitActual() {
    // Asks git for HEAD abbreviated to 12 characters; if git fails or takes over 10 s the test
    // expects --version to print "desconocido".
    QProcess git;
    git.start(QStringLiteral("git"),
              {QStringLiteral("-C"),
               QStringLiteral(CARPETA_FUENTES),
               QStringLiteral("rev-parse"),
               QStringLiteral("--short=12"),
               QStringLiteral("HEAD")});
    if (!git.waitForFinished(10000) || git.exitCode() != 0) return QStringLiteral("desconocido");
    return QString::fromUtf8(git.readAllStandardOutput()).trimmed();
}

TEST(Convenciones, VersionDeLosTresProgramas) {
    const QString commit = CommitActual();
    for (const char* nombre : {"instalador", "bdd", "empaqueta"}) {
        const Resultado r = Ejecuta(Programa(nombre), {QStringLiteral("--version")});
        EXPECT_EQ(r.estado, 0) << nombre;
        // Exact match of standard output, trailing newline included, e.g. "bdd <version>\nPaquete:
        // \"<id>\"\nCommit: <commit>\n".
        EXPECT_EQ(r.salida,
                  QStringLiteral("%1 %2\nPaquete: \"%3\"\nCommit: %4\n")
                      .arg(QString::fromUtf8(nombre),
                           QStringLiteral(VERSION_ESPERADA),
                           QStringLiteral(ID_PAQUETE_COMPILADO),
                           commit))
            << nombre;
    }
}

// "--" ends the options: anything after it is taken as an argument even when it starts with "-".
TEST(Convenciones, FinDeOpciones) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    struct Caso {
        const char* nombre;
        const char* programa;
        QStringList args;
        int estado;
        const char* creado; // what the run leaves in the folder, if anything
    } casos[] = {
        {"bdd: a path that looks like an option is refused", "bdd", {"crear", "--a.mdb"}, 64, nullptr},
        {"bdd: after -- it is a path", "bdd", {"crear", "--", "--a.mdb"}, 0, "--a.mdb"},
        {"bdd: -- before the order", "bdd", {"--", "crear", "--b.mdb"}, 0, "--b.mdb"},
        {"bdd: --version after -- is an argument", "bdd", {"--", "--version"}, 64, nullptr},
        {"empaqueta: a folder named --version after --",
         "empaqueta",
         {"muestra", "--", "--version"},
         0,
         "--version/Setup.lst"},
        {"empaqueta: -- before the order", "empaqueta", {"--", "muestra", "-m"}, 0, "-m/Setup.lst"},
        {"instalador: nothing may follow --", "instalador", {"--", "--desatendido"}, 64, nullptr},
    };
    // All cases share one folder, so each case that creates something uses a different name. For
    // bdd "-- --version" gives 64 because after "--" the text is no longer the option.
    for (const Caso& c : casos) {
        const Resultado r = Ejecuta(Programa(c.programa), c.args, tmp.path());
        EXPECT_EQ(r.estado, c.estado) << c.nombre << "\n" << r.errores.toStdString();
        // Only cases that create something check for it; failing cases are checked by status
        // alone.
        if (c.creado) {
            EXPECT_TRUE(QFileInfo::exists(tmp.filePath(QString::fromUtf8(c.creado)))) << c.nombre;
        }
    }
}

// The parser gives an empty result and a message on error. "--" with nothing after it is accepted
// and keeps earlier options; any word after it is refused.
TEST(Convenciones, LineaComandosDelInstalador) {
    QString error;
    EXPECT_TRUE(AnalizaLineaComandos({"--version"}, error)->version);
    const auto soloFin = AnalizaLineaComandos({"--desatendido", "--"}, error);
    ASSERT_TRUE(soloFin) << error.toStdString();
    EXPECT_TRUE(soloFin->desatendido);
    EXPECT_FALSE(AnalizaLineaComandos({"--", "x"}, error));
    EXPECT_EQ(error, QStringLiteral("Argumento de más: x"));
}

// Each name in the list must appear somewhere in the help text.
TEST(Convenciones, AyudaNombraCadaVariableDeEntorno) {
    // Without INSTALADOR_LANZADOR a first run ends at the first batch file: the help must say so.
    for (const char* variable : {"INSTALADOR_LANZADOR",
                                 "INSTALADOR_REGISTRO",
                                 "INSTALADOR_CLAVE_BDD",
                                 "INSTALADOR_ESPERA_BLOQUEO",
                                 "INSTALADOR_SERVICIO_IP",
                                 "INSTALADOR_SMTP",
                                 "INSTALADOR_BUZON_SOPORTE",
                                 "INSTALADOR_BUZON_REMITENTE",
                                 "XDG_CONFIG_HOME",
                                 "XDG_DATA_HOME",
                                 "XDG_RUNTIME_DIR"})
        EXPECT_TRUE(TextoAyuda().contains(QString::fromUtf8(variable))) << variable;
    EXPECT_TRUE(TextoAyuda().contains(QStringLiteral("--version")));
    // The help must also contain the literal text "error 53".
    EXPECT_TRUE(TextoAyuda().contains(QStringLiteral("error 53")));
}

} // namespace
