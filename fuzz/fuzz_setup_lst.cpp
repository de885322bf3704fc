// Setup.lst reader over arbitrary bytes, fed in pieces whose size the input also chooses.
#include <cstddef>
#include <cstdint>

#include "wizard/DescripcionPaquete.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    if (tamano == 0) return 0;
    // The first byte picks the piece size, from 1 to 17, and the remaining bytes are the Setup.lst
    // text; for example, a first byte of 20 gives 1 + 20 % 17 = 4-byte pieces.
    const size_t trozo = 1 + datos[0] % 17;
    const QByteArray bytes(reinterpret_cast<const char*>(datos + 1), static_cast<qsizetype>(tamano - 1));
    LectorSetupLst lector;
    // mid returns a shorter last piece when the length is not a multiple of the piece size, so the
    // reader also sees a partial final chunk.
    for (qsizetype i = 0; i < bytes.size(); i += static_cast<qsizetype>(trozo)) lector.Alimenta(bytes.mid(i, trozo));
    const DescripcionPaquete d = lector.Termina();
    for (const char* codigo : {"ALDER", "ZELKOVA"}) {
        const QString titulo = ConstruyeTitulo(QString::fromLatin1(codigo), d);
        // Whatever the package text held, the built title must keep this prefix for each of the
        // two codes.
        if (!titulo.startsWith(QLatin1String("INSTALACION "))) __builtin_trap();
    }
    return 0;
}
