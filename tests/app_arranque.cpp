// What the installer loads at start-up: the unattended and console runs load neither the widget
// toolkit nor the network library; the network library comes when a request is made, the window
// program when there is a display.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "MuestraPrograma.h"

namespace {

struct Salida {
    int estado = -1;
    QString salida;
    QString error;
};

class ArranquePrueba : public ::testing::Test {
protected:
    MuestraPrograma muestra;

    static Salida Ejecuta(const QString& programa, const QStringList& argumentos, const QProcessEnvironment& entorno) {
        QProcess proceso;
        proceso.setProcessEnvironment(entorno);
        proceso.start(programa, argumentos);
        proceso.closeWriteChannel();
        proceso.waitForFinished(60000);
        return {proceso.exitCode(),
                QString::fromUtf8(proceso.readAllStandardOutput()),
                QString::fromUtf8(proceso.readAllStandardError())};
    }
};

TEST_F(ArranquePrueba, ElProgramaNoEnlazaNiLaVentanaNiLaRed) {
    QProcessEnvironment entorno = muestra.Entorno();
    entorno.insert("LD_TRACE_LOADED_OBJECTS", "1");
    const Salida s = Ejecuta(RUTA_INSTALADOR, {}, entorno);
    ASSERT_TRUE(s.salida.contains("libQt6Core")) << s.salida.toStdString();
    for (const char* biblioteca : {"libQt6Widgets", "libQt6Gui", "libcurl"})
        EXPECT_FALSE(s.salida.contains(biblioteca)) << biblioteca;
}

// The loader names every library it loads, at start-up or later, when LD_DEBUG=files.
struct CasoRed {
    const char* nombre;
    const char* servidorIp; // nullptr: none configured
    bool cargaCurl;
    friend void PrintTo(const CasoRed& c, std::ostream* os) { *os << c.nombre; }
};

class ArranqueRed : public ArranquePrueba, public ::testing::WithParamInterface<CasoRed> {};

TEST_P(ArranqueRed, LaRedSeCargaSoloAlPedirAlgo) {
    QProcessEnvironment entorno = muestra.Entorno();
    entorno.insert("LD_DEBUG", "files");
    // A port nobody listens on: the request fails at once and the run goes on without it.
    if (GetParam().servidorIp) entorno.insert("INSTALADOR_SERVICIO_IP", GetParam().servidorIp);
    const Salida s = Ejecuta(RUTA_INSTALADOR, muestra.Argumentos(), entorno);
    EXPECT_EQ(s.estado, 0) << s.error.toStdString();
    EXPECT_EQ(s.error.contains("file=libcurl.so.4"), GetParam().cargaCurl);
    EXPECT_FALSE(s.error.contains("file=libQt6Widgets"));
}

INSTANTIATE_TEST_SUITE_P(Arranque, ArranqueRed,
                         ::testing::Values(CasoRed{"SinServidorNoCargaCurl", nullptr, false},
                                           CasoRed{"ConServidorCargaCurl", "127.0.0.1:1", true}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// With a display the same process becomes the window program, whose window then waits for the
// user (offscreen here); it is ended once seen.
TEST_F(ArranquePrueba, ConPantallaPasaAlProgramaDeLaVentana) {
    const QString ventana = QFileInfo(RUTA_INSTALADOR).absolutePath() + "/instalador-ventana";
    if (!QFileInfo::exists(ventana)) GTEST_SKIP() << "compilación sin ventana";
    QProcessEnvironment entorno = muestra.Entorno();
    entorno.insert("DISPLAY", ":98");
    entorno.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess proceso;
    proceso.setProcessEnvironment(entorno);
    proceso.start(RUTA_INSTALADOR, muestra.Argumentos({}));
    ASSERT_TRUE(proceso.waitForStarted());
    const QString enlace = "/proc/" + QString::number(proceso.processId()) + "/exe";
    QElapsedTimer reloj;
    reloj.start();
    while (QFileInfo(enlace).symLinkTarget() != QFileInfo(ventana).canonicalFilePath() && reloj.elapsed() < 10000 &&
           proceso.state() == QProcess::Running)
        QThread::msleep(10);
    EXPECT_EQ(QFileInfo(enlace).symLinkTarget(), QFileInfo(ventana).canonicalFilePath());
    // Still running: the window came up and waits on its welcome screen.
    QThread::msleep(300);
    EXPECT_EQ(proceso.state(), QProcess::Running) << proceso.readAllStandardError().toStdString();
    proceso.kill();
    proceso.waitForFinished();
}

// A copied installer without its window program falls back to the text console and says why.
TEST_F(ArranquePrueba, SinProgramaDeVentanaUsaLaConsola) {
    const QString solo = muestra.tmp.path() + "/solo/instalador";
    QDir().mkpath(muestra.tmp.path() + "/solo");
    ASSERT_TRUE(QFile::copy(RUTA_INSTALADOR, solo));
    QProcessEnvironment entorno = muestra.Entorno();
    entorno.insert("DISPLAY", ":98");
    const Salida s = Ejecuta(solo, muestra.Argumentos({}), entorno);
    EXPECT_TRUE(s.error.contains("no se puede abrir la ventana")) << s.error.toStdString();
    EXPECT_TRUE(s.salida.contains("Bienvenido")) << s.salida.toStdString();
    EXPECT_EQ(s.estado, 2); // the input ended before the finish screen
}

} // namespace
