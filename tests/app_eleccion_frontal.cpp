// Which frontend runs, from the options, the display and the build.
#include <gtest/gtest.h>

#include "app/LineaComandos.h"

namespace {

// One row of the frontend table: the arguments to parse, whether a display is present, whether the
// build has the window program, and the frontend EligeFrontal must return; nombre also names the
// generated test.
struct CasoFrontal {
    const char* nombre;
    QStringList argumentos;
    bool hayPantalla;
    bool conVentana;
    Frontal esperado;
    friend void PrintTo(const CasoFrontal& c, std::ostream* os) { *os << c.nombre; }
};

class EleccionFrontal : public testing::TestWithParam<CasoFrontal> {};

// Parses the case's arguments and stops with the parser's message if they are rejected, then
// passes the parsed options and both flags to EligeFrontal.
TEST_P(EleccionFrontal, Elige) {
    const auto& c = GetParam();
    QString error;
    const auto opciones = AnalizaLineaComandos(c.argumentos, error);
    ASSERT_TRUE(opciones) << error.toStdString();
    EXPECT_EQ(EligeFrontal(*opciones, c.hayPantalla, c.conVentana), c.esperado);
}

// --desatendido wins even with neither a display nor the window build, --consola forces the
// console when a window could open, and a window needs both a display and the window build.
INSTANTIATE_TEST_SUITE_P(
    Frontal, EleccionFrontal,
    testing::Values(CasoFrontal{"ConPantallaVentana", {}, true, true, Frontal::Ventana},
                    CasoFrontal{"SinPantallaConsola", {}, false, true, Frontal::Consola},
                    CasoFrontal{"CompilacionSinVentanaConsola", {}, true, false, Frontal::Consola},
                    CasoFrontal{"ConsolaForzada", {"--consola"}, true, true, Frontal::Consola},
                    CasoFrontal{"DesatendidoConPantalla", {"--desatendido"}, true, true, Frontal::Desatendido},
                    CasoFrontal{"DesatendidoSinPantalla", {"--desatendido"}, false, false, Frontal::Desatendido}),
    [](const auto& info) { return std::string(info.param.nombre); });

// Saves both variables, then checks that an unset or empty DISPLAY counts as no display, while a
// non-empty DISPLAY or a WAYLAND_DISPLAY alone counts as one.
TEST(HayPantalla, MiraDisplayYWayland) {
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    EXPECT_FALSE(HayPantalla());
    qputenv("DISPLAY", "");
    EXPECT_FALSE(HayPantalla());
    qputenv("DISPLAY", ":99");
    EXPECT_TRUE(HayPantalla());
    qunsetenv("DISPLAY");
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    EXPECT_TRUE(HayPantalla());
    // Leave the environment as it was.
    if (display.isNull())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", display);
    // isNull tells an unset variable from one set to empty, so each is put back in its own
    // original form.
    if (wayland.isNull())
        qunsetenv("WAYLAND_DISPLAY");
    else
        qputenv("WAYLAND_DISPLAY", wayland);
}

} // namespace
