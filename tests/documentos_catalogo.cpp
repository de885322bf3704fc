// The maker's guide lists the catalogue: its table must be the compiled-in one, row for row.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "UnidadTemporal.h" // readable QString in failures
#include "packages/CatalogoPaquetes.h"

namespace {

// Reads the packager's guide from the path compiled in as GUIA_EMPAQUETADOR and turns it into the
// same pipe-joined form as the compiled catalogue, so the two lists can be compared directly.
TEST(GuiaEmpaquetador, LaTablaDelCatalogoEsLaCompilada) {
    QFile guia(QStringLiteral(GUIA_EMPAQUETADOR));
    ASSERT_TRUE(guia.open(QIODevice::ReadOnly | QIODevice::Text));
    // | `" ALDER v118"` | `ALDER` | `FIC_ALDER_V118.ZIP` | producto |
    const QRegularExpression fila(QStringLiteral(R"re(^\| `"([^"]+)"` \| `([^`]+)` \| `([^`]+)` \| (\w+) \|$)re"));
    QStringList enLaGuia;
    for (const QString& linea : QString::fromUtf8(guia.readAll()).split(u'\n')) {
        const auto m = fila.match(linea);
        // mid(1) drops the whole-line match and keeps the four groups, so the sample row becomes "
        // ALDER v118|ALDER|FIC_ALDER_V118.ZIP|producto", with the space inside the quotes kept.
        if (m.hasMatch()) enLaGuia << m.capturedTexts().mid(1).join(u'|');
    }
    QStringList compilada;
    // The fourth column is derived, not stored: "componentes" when EsPaqueteRuntime accepts the
    // program code, otherwise "producto".
    for (const FilaCatalogo& f : CatalogoPaquetes())
        compilada << QStringList{QString::fromUtf8(f.IdPaquete),
                                 QString::fromUtf8(f.CodigoPrograma),
                                 QString::fromUtf8(f.FicheroZip),
                                 EsPaqueteRuntime(QString::fromUtf8(f.CodigoPrograma)) ? QStringLiteral("componentes")
                                                                                       : QStringLiteral("producto")}
                         .join(u'|');
    // The lists are compared in order, so a reordered, missing or extra row fails. Guide lines
    // that do not fit the pattern, such as the header and separator, were never collected.
    EXPECT_EQ(enLaGuia, compilada);
}

} // namespace
