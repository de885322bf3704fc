// Arbitrary bytes as a signature file and as a public key: the readers must never crash, and a
// signature that reads is checked to the end (under a key given its id) without one.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "engine/FirmaPaquete.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    const QByteArray texto(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(tamano));
    QString error;
    const auto clave = LeeClavePublica(texto, error);
    if (!clave && error.isEmpty()) __builtin_trap();
    (void)LeeClavesPublicas(QString::fromLatin1(texto), error);

    error.clear();
    const auto firma = LeeFirma(texto, error);
    if (!firma) {
        if (error.isEmpty()) __builtin_trap();
        return 0;
    }
    // A key with the signature's own id, so the check runs through both signatures.
    ClavePublica conSuId = clave.value_or(ClavePublica{});
    conSuId.id = firma->idClave;
    const ComprobacionFirma r = CompruebaFirma(texto,
                                               LectorMemoria(QByteArray("datos firmados\n")),
                                               {conSuId},
                                               ComentarioPaquete(QStringLiteral(" PREINSTALACION CRW10")));
    if (r.resultado == ResultadoFirma::SinFirma || r.resultado == ResultadoFirma::FirmaIlegible ||
        r.resultado == ResultadoFirma::ClaveDesconocida)
        __builtin_trap(); // it read above, and its key is there
    return 0;
}
