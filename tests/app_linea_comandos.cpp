/*
 * Checks AnalizaLineaComandos on a full set of accepted options, on argument lists that must each
 * be rejected with a message, and on the help flag together with TextoAyuda. Values may come as a
 * separate word or joined with "=", and a drive given in either case is stored under its
 * upper-case letter.
 */
#include <gtest/gtest.h>

#include "app/LineaComandos.h"

namespace {

TEST(LineaComandos, OpcionesValidas) {
    QString error;
    // Mixes "--unidad c=/srv/c" (separate value, lower-case letter) with "--unidad=D:=/media/d"
    // (joined value, letter with colon); both end up as upper-case keys.
    const auto o = AnalizaLineaComandos({"--desatendido",
                                         "--carpeta",
                                         "C:\\Mi Carpeta",
                                         "--unidad",
                                         "c=/srv/c",
                                         "--unidad=D:=/media/d",
                                         "--paquete",
                                         "/tmp/p",
                                         "--pausa=0"},
                                        error);
    ASSERT_TRUE(o) << error.toStdString();
    EXPECT_TRUE(o->desatendido);
    EXPECT_EQ(o->carpeta, "C:\\Mi Carpeta");
    EXPECT_EQ(o->unidades.at(QChar(u'C')), "/srv/c");
    EXPECT_EQ(o->unidades.at(QChar(u'D')), "/media/d");
    EXPECT_EQ(o->paquete, "/tmp/p");
    EXPECT_EQ(o->pausa, 0);
}

TEST(LineaComandos, ErroresConMensaje) {
    // Missing values, malformed or out-of-range drive specs, a negative or non-numeric pause, an
    // unknown option, both modes at once, and --carpeta alone or with --consola.
    const QStringList malos[] = {
        {"--carpeta"},
        {"--unidad", "C"},
        {"--unidad", "CC=/x"},
        {"--unidad", "1=/x"},
        {"--unidad", "C="},
        {"--pausa", "-1"},
        {"--pausa", "mucho"},
        {"--otra"},
        {"--desatendido", "--consola"},
        {"--carpeta", "C:\\X"},
        {"--consola", "--carpeta=C:\\X"},
        {"--unidad", "Z=/srv/z"},
        {"--unidad", "z:=/srv/z"},
    };
    for (const auto& argumentos : malos) {
        QString error;
        EXPECT_FALSE(AnalizaLineaComandos(argumentos, error)) << argumentos.join(' ').toStdString();
        EXPECT_FALSE(error.isEmpty()) << argumentos.join(' ').toStdString();
    }
}

// --help parses to options with ayuda set, and the help text must name each of the six options.
TEST(LineaComandos, AyudaDocumentaCadaOpcion) {
    QString error;
    EXPECT_TRUE(AnalizaLineaComandos({"--help"}, error)->ayuda);
    for (const char* opcion : {"--desatendido", "--consola", "--carpeta", "--unidad", "--paquete", "--pausa"}) {
        EXPECT_TRUE(TextoAyuda().contains(opcion)) << opcion;
    }
}

} // namespace
