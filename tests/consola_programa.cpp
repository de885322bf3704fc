// The installer program in the text console, beside a sample CRW10 package, answered through
// its standard input: the console is chosen without a display or with --consola.
#include <gtest/gtest.h>

#include <QProcess>

#include "motor_apoyo.h"
#include "packages/CatalogoPaquetes.h"

namespace {

struct CasoPrograma {
    const char* nombre;
    const char* display; // DISPLAY of the run; null: unset
    QStringList opciones;
    const char* entrada;
    int estado;
    std::vector<const char*> enSalida;
    friend void PrintTo(const CasoPrograma& c, std::ostream* os) { *os << c.nombre; }
};

class ConsolaPrograma : public testing::TestWithParam<CasoPrograma> {
protected:
    QTemporaryDir tmp;
};

TEST_P(ConsolaPrograma, Ejecuta) {
    const auto& c = GetParam();
    const QString paquete = tmp.path() + "/paquete";
    ConstruyeMuestra(*BuscaPaquete(" PREINSTALACION CRW10"), paquete, "100");
    QDir().mkpath(tmp.path() + "/C");
    QProcessEnvironment entorno = EntornoPrograma(tmp.path());
    entorno.remove("WAYLAND_DISPLAY");
    entorno.remove("QT_QPA_PLATFORM");
    if (c.display) {
        entorno.insert("DISPLAY", c.display);
    } else {
        entorno.remove("DISPLAY");
    }
    QProcess proceso;
    proceso.setProcessEnvironment(entorno);
    proceso.start(RUTA_INSTALADOR,
                  QStringList{"--pausa", "0", "--paquete", paquete, "--unidad", "C=" + tmp.path() + "/C"} + c.opciones);
    proceso.write(c.entrada);
    proceso.closeWriteChannel();
    ASSERT_TRUE(proceso.waitForFinished(60000));
    const QString salida = QString::fromUtf8(proceso.readAllStandardOutput());
    EXPECT_EQ(proceso.exitCode(), c.estado) << salida.toStdString() << proceso.readAllStandardError().toStdString();
    for (const char* texto : c.enSalida) {
        EXPECT_TRUE(salida.contains(QString::fromUtf8(texto))) << texto << "\n---\n" << salida.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Consola, ConsolaPrograma,
    testing::Values(
        // Each file with its own step's percentage, up to 97 for the last of 48, then 100.
        CasoPrograma{"SinPantallaHastaElFin",
                     nullptr,
                     {},
                     "1\n\n1\n1\n1\n",
                     0,
                     {"INSTALACION CRW10 v1.0.0",
                      "¿Desea crearlo?",
                      "[  0%] Copiando fichero craxdrt.dll\n",
                      "[  2%] Copiando fichero crdb_ado.dll\n",
                      "[ 95%] Copiando fichero Ejecuta_REGISTRO_CRW10_CarpetaComunes.bat\n",
                      "[ 97%] Copiando fichero REGISTRO_CRW10.bat\n[100%]\n",
                      "Instalación realizada satisfactoriamente"}},
        CasoPrograma{"ForzadaConPantalla",
                     ":99",
                     {"--consola"},
                     "1\n\n1\n1\n1\n",
                     0,
                     {"Instalación realizada satisfactoriamente"}},
        CasoPrograma{
            "CanceladaEnLaBienvenida", nullptr, {}, "2\n1\n", 2, {"¿Desea cancelar la actualización del programa?"}},
        // The folder is typed on the folder screen; an option that would replace it is refused.
        CasoPrograma{"CarpetaSoloDesatendido", nullptr, {"--carpeta", "C:\\Otra"}, "", 64, {}}),
    [](const auto& info) { return std::string(info.param.nombre); });

} // namespace
