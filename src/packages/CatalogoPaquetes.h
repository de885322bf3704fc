// The compiled-in package catalogue: every build carries all rows and chooses one by identifier.
#pragma once

#include <QString>
#include <span>

struct FilaCatalogo {
    const char* IdPaquete;      // begins with one blank; compared exactly
    const char* CodigoPrograma; // product code
    const char* FicheroZip;     // archive beside the installer
};

// All rows, in table order.
std::span<const FilaCatalogo> CatalogoPaquetes();
// The row whose identifier equals the text exactly (length, case, leading blank); null if none.
const FilaCatalogo* BuscaPaquete(const QString& idPaquete);
// Runtime packages install shared components and look up no installed product.
bool EsPaqueteRuntime(const QString& codigoPrograma);
