/*
 * Checks that ConLineasLocales turns each CR LF pair and each lone CR into one LF, and leaves
 * existing LFs and text without breaks unchanged.
 */
#include <gtest/gtest.h>

#include "platform/Textos.h"

namespace {

struct CasoLineas {
    const char* nombre;
    const char* texto;
    const char* local;
};

// In "cr antes de crlf", the lone CR and the CR LF after it each give one LF, so "a\r\r\nb"
// becomes "a\n\nb" with two breaks, not one.
const CasoLineas kCasosLineas[] = {
    {"crlf", "uno\r\ndos", "uno\ndos"},
    {"cr solo, como en el error del motor", "Número de error: 3129\rInstrucción", "Número de error: 3129\nInstrucción"},
    {"lf solo se queda", "uno\ndos", "uno\ndos"},
    {"crlf dobles", "a\r\n\r\nBase datos: C:\\x.mdb", "a\n\nBase datos: C:\\x.mdb"},
    {"cr antes de crlf", "a\r\r\nb", "a\n\nb"},
    {"sin saltos", "nada", "nada"},
};

} // namespace

TEST(Textos, ConLineasLocalesCambiaCadaSaltoDeWindowsPorUnoLocal) {
    for (const auto& c : kCasosLineas) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(ConLineasLocales(QString::fromUtf8(c.texto)).toStdString(), c.local);
    }
}
