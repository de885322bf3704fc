#include "engine/mod_Registro.h"

#include <array>

#include "platform/Plataforma.h"

namespace {

enum class Regla {
    Fija,     // the row's folder, whatever the setting holds
    Derivada, // the setting without its last four characters ("\BDD")
    Leida,    // the setting itself
};

struct FilaProducto {
    const char* codigo;
    const char* aplicacion;
    const char* clave;
    Regla regla;
    const char* carpeta; // fixed rows only
};

constexpr std::array<FilaProducto, 16> kProductos{{
    {"BRAMBLE", "BRAMBLE", "RUTABDDEMPRESA", Regla::Fija, "C:\\Programas\\Birch"},
    {"ALDER", "ALDER", "RUTABDDCOMERCIAL", Regla::Fija, "C:\\Programas\\Alder"},
    {"CEDAR", "CEDAR", "RUTABDDCOMERCIAL", Regla::Fija, "C:\\Programas\\Cedar"},
    {"JUNIPER", "JUNIPER", "RUTABDDCOMERCIAL", Regla::Fija, "C:\\Programas\\Juniper"},
    {"IRIS", "IRIS", "RUTABDDCOMERCIAL", Regla::Fija, "C:\\Programas\\Iris"},
    {"DAPHNE", "DAPHNE", "RUTABDDCOMERCIAL", Regla::Fija, "C:\\Programas\\Daphne"},
    {"ELDER", "ELDER", "RUTABDDCOMERCIAL", Regla::Derivada, ""},
    {"FENNEL", "FENNEL", "RUTABDDCOMERCIAL", Regla::Fija, "C:\\Programas\\Fennel"},
    {"PEONY", "UMBEL", "RUTABDDEMPRESA", Regla::Fija, "C:\\PROGRAMAS\\PEONY"},
    {"KALMIA", "KALMIA", "RUTABDDEMPRESA", Regla::Derivada, ""},
    {"QUINCE", "VERVAIN", "RUTAEXE", Regla::Leida, ""},
    {"LARCH", "LARCH", "RUTABDDEMPRESA", Regla::Fija, "C:\\Programas\\Larch"},
    {"MAPLE", "MAPLE", "RUTABDDEMPRESA", Regla::Derivada, ""},
    {"OLIVE", "TANSY", "RUTABDDEMPRESA", Regla::Fija, "C:\\Programas\\Olive"},
    {"GORSE", "GORSE2", "RUTABDDCOMERCIAL", Regla::Fija, "C:\\Programas\\Gorse"},
    {"HAZEL", "HAZEL", "RUTABDDGENERAL", Regla::Fija, "C:\\Programas\\Hazel"},
}};

} // namespace

bool BuscaProductoInstalado(Plataforma& plataforma, const QString& codigoPrograma, QString& carpeta) {
    carpeta.clear();
    const FilaProducto* fila = nullptr;
    for (const auto& f : kProductos) {
        if (codigoPrograma == QLatin1String(f.codigo)) {
            fila = &f;
            break;
        }
    }
    if (fila == nullptr) return false;

    const QString ajuste =
        plataforma.LeeAjuste(QLatin1String(fila->aplicacion), QStringLiteral("BDD"), QLatin1String(fila->clave));
    switch (fila->regla) {
        case Regla::Fija: carpeta = QLatin1String(fila->carpeta); break;
        case Regla::Derivada:
            // Exactly "\BDD" long leaves an empty folder but the product is installed; a shorter
            // setting cannot name a folder and counts as not installed.
            if (ajuste.size() < 4) return false;
            carpeta = ajuste.left(ajuste.size() - 4);
            break;
        case Regla::Leida: carpeta = ajuste; break;
    }
    // Folders recorded on another drive move to the same path on drive C.
    if (!carpeta.isEmpty() && !carpeta.startsWith(QLatin1String("C:"))) carpeta = QStringLiteral("C:") + carpeta.mid(2);
    return !ajuste.isEmpty();
}
