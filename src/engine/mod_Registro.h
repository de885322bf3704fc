// Where the installed product lives, read from the product's own entry in the settings store.
#pragma once

#include <QString>

class Plataforma;

// True when the product is installed (its setting is not empty); `carpeta` receives the install
// folder, on drive C:. A code that is not known gives false and an empty folder, reading nothing.
bool BuscaProductoInstalado(Plataforma& plataforma, const QString& codigoPrograma, QString& carpeta);
