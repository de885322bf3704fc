// The installer program itself, unattended, beside a sample CRW10 package: the launcher named
// by INSTALADOR_LANZADOR gets both batch files; without any launcher the run stops with status 3.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include "packages/CatalogoPaquetes.h"
#include "motor_apoyo.h"

namespace {

// Exit status and standard-error text of one installer process run; the tests check both against
// the expected outcome.
struct Ejecucion {
    int estado;
    QString error;
};

// Each test gets its own temporary folder holding the sample package, a shell launcher, an empty
// folder and the folder mapped as drive C. The paths below are built from that folder.
class ProgramaPrueba : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    // The package folder's name contains blanks, so a batch file path reaches the launcher as one
    // argument only if it is quoted all the way through.
    QString paquete = tmp.path() + "/paquete con blancos";
    QString registro = tmp.path() + "/lanzados.txt";

    void SetUp() override {
        ConstruyeMuestra(*BuscaPaquete(" PREINSTALACION CRW10"), paquete, "100");
        const QString lanzador = tmp.path() + "/lanzador.sh";
        // The launcher appends its first argument as one line to `registro`. The quotes around
        // "$1" keep a path with blanks in one piece, so each start adds exactly one line.
        EscribeHost(lanzador, ("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + registro + "'\n").toUtf8());
        // Without the owner-execute bit the installer could not start the script, and the run
        // would behave like the no-launcher case.
        QFile::setPermissions(lanzador, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QDir().mkpath(tmp.path() + "/vacia");
        QDir().mkpath(tmp.path() + "/C"); // a mapped drive must exist
    }
    // XDG_RUNTIME_DIR, XDG_CONFIG_HOME and XDG_STATE_HOME are pointed into the temporary folder,
    // so the run never reads or leaves state outside it. Any INSTALADOR_LANZADOR inherited from
    // the caller is removed before the chosen one is set.
    Ejecucion Ejecuta(bool conLanzador) {
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert("XDG_RUNTIME_DIR", tmp.path());
        entorno.insert("XDG_CONFIG_HOME", tmp.path() + "/config");
        entorno.insert("XDG_STATE_HOME", tmp.path() + "/estado");
        entorno.insert("CommonProgramFiles", "C:\\Archivos de programa\\Archivos comunes");
        entorno.remove("INSTALADOR_LANZADOR");
        if (conLanzador)
            entorno.insert("INSTALADOR_LANZADOR", tmp.path() + "/lanzador.sh");
        else // a launcher that cannot be started (Wine, where installed, would be found off PATH too)
            entorno.insert("INSTALADOR_LANZADOR", tmp.path() + "/vacia/no-existe");
        QProcess proceso;
        proceso.setProcessEnvironment(entorno);
        // Unattended, with zero pause, the sample package folder and drive C mapped to the
        // temporary C folder; no window or wait is involved.
        proceso.start(RUTA_INSTALADOR,
                      {"--desatendido", "--pausa", "0", "--paquete", paquete, "--unidad", "C=" + tmp.path() + "/C"});
        proceso.waitForFinished(60000);
        return {proceso.exitCode(), QString::fromUtf8(proceso.readAllStandardError())};
    }
};

TEST_F(ProgramaPrueba, InstalaCrw10YLanzaAmbosFicherosPorLotes) {
    const Ejecucion e = Ejecuta(true);
    ASSERT_EQ(e.estado, 0) << e.error.toStdString();
    // 28 and 17 are the sample CRW10 package's file counts for the report-engine folder and
    // system32; the same counts appear in the runtime tests.
    EXPECT_EQ(QDir(tmp.path() + "/C/Archivos de programa/Archivos comunes/Crystal Decisions/2.5/bin")
                  .entryList(QDir::Files)
                  .size(),
              28);
    EXPECT_EQ(QDir(tmp.path() + "/C/WINDOWS/system32").entryList(QDir::Files).size(), 17);
    // The launcher runs detached, so its lines can appear after the installer exits. The loop
    // polls every 20 ms for up to 10 s until two lines are there.
    QElapsedTimer reloj;
    reloj.start();
    while (LeeHost(registro).count('\n') < 2 && reloj.elapsed() < 10000) QThread::msleep(20);
    QStringList lanzados = QString::fromUtf8(LeeHost(registro)).split('\n', Qt::SkipEmptyParts);
    // Sorting removes the dependence on which detached launcher writes first.
    lanzados.sort();
    EXPECT_EQ(lanzados,
              (QStringList{paquete + "/Ejecuta_REGISTRO_CRW10_CarpetaComunes.bat", paquete + "/REGISTRO_CRW10.bat"}));
}

// With an unstartable launcher the run must exit with status 3 and report the error on standard
// error, including the number 53.
TEST_F(ProgramaPrueba, LanzadorQueNoArrancaTerminaConEstado3) {
    const Ejecucion e = Ejecuta(false);
    EXPECT_EQ(e.estado, 3);
    EXPECT_TRUE(e.error.contains("Se ha producido un error durante la instalación.")) << e.error.toStdString();
    EXPECT_TRUE(e.error.contains("53")) << e.error.toStdString();
    // The report-engine files before the first batch file were installed and stay.
    EXPECT_EQ(QDir(tmp.path() + "/C/Archivos de programa/Archivos comunes/Crystal Decisions/2.5/bin")
                  .entryList(QDir::Files)
                  .size(),
              28);
}

} // namespace
