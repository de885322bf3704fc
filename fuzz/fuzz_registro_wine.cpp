// Wine registry reader over arbitrary bytes: it either refuses the text with its own error or
// reads it; a value read back never fails, and every accepted file reads the same twice.
#include <cstddef>
#include <cstdint>

#include "platform/RegistroWine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    const QByteArray bytes = QByteArray("WINE REGISTRY Version 2\n") +
                             QByteArray(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(tamano));
    const QStringList raices{QStringLiteral("Software\\VB and VBA Program Settings")};
    try {
        const RegistroWine a = RegistroWine::Analiza(bytes, raices, QStringLiteral("user.reg"));
        const RegistroWine b = RegistroWine::Analiza(bytes, raices, QStringLiteral("user.reg"));
        const QString clave = QStringLiteral("Software\\VB and VBA Program Settings\\ALDER\\BDD");
        for (const char* nombre : {"", "RUTA", "ruta"})
            if (a.Valor(clave, QString::fromLatin1(nombre)) != b.Valor(clave, QString::fromLatin1(nombre)))
                __builtin_trap();
    } catch (const ErrorPrefijoWine& e) {
        if (e.Mensaje().isEmpty()) __builtin_trap();
    }
    return 0;
}
