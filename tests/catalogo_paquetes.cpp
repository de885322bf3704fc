/*
 * Tests the package catalog lookups. BuscaPaquete must return the row whose identifier matches
 * exactly, leading blank and case included, and null for anything else. Every catalog row must
 * carry a unique blank-prefixed identifier and a FIC_ zip name. EsPaqueteRuntime must accept four
 * codes and reject near misses.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "packages/CatalogoPaquetes.h"

namespace {

struct CasoBusqueda {
    const char* nombre;
    // Gives gtest a readable case name in failure output instead of a byte dump of the struct.
    friend void PrintTo(const CasoBusqueda& c, std::ostream* os) { *os << c.nombre; }
    QString id;
    const char* codigo; // null: no row
    const char* zip;
};

class BuscaPaqueteTabla : public testing::TestWithParam<CasoBusqueda> {};

TEST_P(BuscaPaqueteTabla, DevuelveLaFilaExacta) {
    const auto& caso = GetParam();
    const FilaCatalogo* fila = BuscaPaquete(caso.id);
    // A null code marks a lookup that must fail, so nothing else is checked.
    if (caso.codigo == nullptr) {
        EXPECT_EQ(fila, nullptr);
        return;
    }
    // ASSERT rather than EXPECT so a null row stops the test before it is dereferenced.
    ASSERT_NE(fila, nullptr);
    EXPECT_STREQ(fila->CodigoPrograma, caso.codigo);
    EXPECT_STREQ(fila->FicheroZip, caso.zip);
}

// Matching is exact: a missing leading blank, lowercase, an extra trailing blank or an empty id
// all miss. The program code and zip need not echo the id, as the ZELKOVA and BIRCH rows show.
INSTANTIATE_TEST_SUITE_P(
    Catalogo, BuscaPaqueteTabla,
    testing::Values(CasoBusqueda{"Crw10", " PREINSTALACION CRW10", "CRW10", "FIC_PREINSTALACIONCRW10.ZIP"},
                    CasoBusqueda{"SinBlancoInicial", "PREINSTALACION CRW10", nullptr, nullptr},
                    CasoBusqueda{"Minusculas", " preinstalacion crw10", nullptr, nullptr},
                    CasoBusqueda{"BlancoFinalDeMas", " PREINSTALACION CRW10 ", nullptr, nullptr},
                    CasoBusqueda{"ZelkovaUsaElArchivoDll", " DRIVER ZELKOVA", "ZELKOVA", "FIC_PREINSTALACIONDLL.ZIP"},
                    CasoBusqueda{"BirchEsBramble", " BIRCH v110", "BRAMBLE", "FIC_BIRCH_V110.ZIP"},
                    CasoBusqueda{
                        "MapleConservaMayusculas", " Maple v104_11-02-02", "MAPLE", "FIC_Maple_V104_11-02-02.ZIP"},
                    CasoBusqueda{"Vacio", "", nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(Catalogo, IdentificadoresUnicosYConBlancoInicial) {
    QSet<QString> vistos;
    for (const auto& fila : CatalogoPaquetes()) {
        // IdPaquete is a char array, so it is widened as Latin-1 before the QString set and prefix
        // checks.
        const QString id = QString::fromLatin1(fila.IdPaquete);
        EXPECT_TRUE(id.startsWith(u' ')) << fila.IdPaquete;
        EXPECT_FALSE(vistos.contains(id)) << fila.IdPaquete;
        vistos.insert(id);
        EXPECT_TRUE(QString::fromLatin1(fila.FicheroZip).startsWith("FIC_")) << fila.FicheroZip;
        // Every row is found by its own identifier.
        EXPECT_EQ(BuscaPaquete(id), &fila);
    }
}

TEST(Catalogo, PaquetesRuntime) {
    for (const char* codigo : {"ADO", "CRW10", "DLL", "ZELKOVA"}) EXPECT_TRUE(EsPaqueteRuntime(codigo)) << codigo;
    // A lowercase code and one with a trailing blank are rejected, so the comparison is exact.
    for (const char* codigo : {"ALDER", "BRAMBLE", "crw10", "", "ZELKOVA "}) {
        EXPECT_FALSE(EsPaqueteRuntime(codigo)) << codigo;
    }
}

} // namespace
