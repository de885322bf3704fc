/*
 * Holds the package catalogue as one constant table and answers two questions about it: which row
 * a package identifier names, and whether a product code belongs to the runtime group. Both
 * lookups are linear scans with exact, case-sensitive comparison.
 */
#include "packages/CatalogoPaquetes.h"

#include <array>

namespace {

// The 32 identifiers are all distinct, but product codes and archives repeat (ALDER has three
// rows; ZELKOVA shares the DLL archive). Only the identifier picks one row.
constexpr std::array<FilaCatalogo, 32> kCatalogo{{
    {" PREINSTALACION ADO", "ADO", "FIC_PREINSTALACIONADO.ZIP"},
    {" PREINSTALACION CRW10", "CRW10", "FIC_PREINSTALACIONCRW10.ZIP"},
    {" PREINSTALACION DLL", "DLL", "FIC_PREINSTALACIONDLL.ZIP"},
    // The driver has no archive of its own: it reads the DLL package's.
    {" DRIVER ZELKOVA", "ZELKOVA", "FIC_PREINSTALACIONDLL.ZIP"},
    {" IRIS v103", "IRIS", "FIC_IRIS_V103.ZIP"},
    {" JUNIPER v101", "JUNIPER", "FIC_JUNIPER_V101.ZIP"},
    {" KALMIA v105", "KALMIA", "FIC_KALMIA_V105.ZIP"},
    {" HAZEL v104", "HAZEL", "FIC_HAZEL_V104.ZIP"},
    {" ALDER v116", "ALDER", "FIC_ALDER_V116.ZIP"},
    {" ALDER v117", "ALDER", "FIC_ALDER_V117.ZIP"},
    {" ALDER v118", "ALDER", "FIC_ALDER_V118.ZIP"},
    {" CEDAR v116", "CEDAR", "FIC_CEDAR_V116.ZIP"},
    {" CEDAR v117", "CEDAR", "FIC_CEDAR_V117.ZIP"},
    {" CEDAR v118", "CEDAR", "FIC_CEDAR_V118.ZIP"},
    {" DAPHNE v120", "DAPHNE", "FIC_DAPHNE_V120.ZIP"},
    {" DAPHNE v201", "DAPHNE", "FIC_DAPHNE_V201.ZIP"},
    {" DAPHNE v202", "DAPHNE", "FIC_DAPHNE_V202.ZIP"},
    {" DAPHNE v203", "DAPHNE", "FIC_DAPHNE_V203.ZIP"},
    {" FENNEL v123", "FENNEL", "FIC_FENNEL_V123.ZIP"},
    {" FENNEL v124", "FENNEL", "FIC_FENNEL_V124.ZIP"},
    {" PEONY v216", "PEONY", "FIC_PEONY_V216.ZIP"},
    {" QUINCE v204", "QUINCE", "FIC_QUINCE_V204.ZIP"},
    {" LARCH v115", "LARCH", "FIC_LARCH_V115.ZIP"},
    {" LARCH v116", "LARCH", "FIC_LARCH_V116.ZIP"},
    // Mixed case in the package name, kept in the archive name.
    {" Maple v104_11-02-02", "MAPLE", "FIC_Maple_V104_11-02-02.ZIP"},
    {" Maple v106", "MAPLE", "FIC_Maple_V106.ZIP"},
    {" OLIVE v234", "OLIVE", "FIC_OLIVE_V234.ZIP"},
    {" OLIVE v235", "OLIVE", "FIC_OLIVE_V235.ZIP"},
    {" GORSE v215", "GORSE", "FIC_GORSE_V215.ZIP"},
    {" GORSE v216", "GORSE", "FIC_GORSE_V216.ZIP"},
    // Package name and product code differ.
    {" BIRCH v109", "BRAMBLE", "FIC_BIRCH_V109.ZIP"},
    {" BIRCH v110", "BRAMBLE", "FIC_BIRCH_V110.ZIP"},
}};

constexpr std::array<const char*, 4> kCodigosRuntime{"ADO", "CRW10", "DLL", "ZELKOVA"};

} // namespace

// The span views static constant storage, so it stays valid for the whole program.
std::span<const FilaCatalogo> CatalogoPaquetes() { return kCatalogo; }

// Returns the first row whose identifier matches exactly; for example " ALDER v116" finds its row,
// while "ALDER v116" without the leading blank gives null.
const FilaCatalogo* BuscaPaquete(const QString& idPaquete) {
    for (const auto& fila : kCatalogo) {
        if (idPaquete == QLatin1String(fila.IdPaquete)) return &fila;
    }
    return nullptr;
}

// The comparison is exact, so "DLL" is a runtime code and "dll" is not. The four codes are those
// of the first four catalogue rows.
bool EsPaqueteRuntime(const QString& codigoPrograma) {
    for (const char* codigo : kCodigosRuntime) {
        if (codigoPrograma == QLatin1String(codigo)) return true;
    }
    return false;
}
