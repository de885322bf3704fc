// Reading and checking signatures of the package files with libsodium.
#include "engine/FirmaPaquete.h"

#include <sodium.h>

#include <QList>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

// The layout is a 2-byte algorithm tag, an 8-byte key id and a 32-byte key. Copia takes the id
// from offset 2 and the key from offset 10.
constexpr std::size_t kBytesClave = 2 + 8 + 32;
// The same tag and id are followed by a 64-byte signature.
constexpr std::size_t kBytesFirma = 2 + 8 + 64;
const QByteArray kComentarioNoConfianza = "untrusted comment:";
const QByteArray kComentarioConfianza = "trusted comment: ";

// sodium_init returns 1 when already initialized and -1 on failure, so only a negative result
// fails.
bool IniciaSodio() { return sodium_init() >= 0; }

// Strict standard base64 of exactly `bytes` bytes; nullopt for anything else.
std::optional<QByteArray> Base64Exacto(const QByteArray& texto, std::size_t bytes) {
    // This rejects text longer than a padded encoding of that size before decoding. Example: 42
    // bytes allow at most 4*((42+2)/3) = 56 characters.
    if (texto.isEmpty() || std::size_t(texto.size()) > 4 * ((bytes + 2) / 3)) return std::nullopt;
    QByteArray salida(qsizetype(bytes) + 1, '\0');
    std::size_t largo = 0;
    const char* fin = nullptr;
    // No characters are ignored, the decode must stop exactly at the end of the text, and the
    // original padded variant is required. Blanks, trailing junk or a wrong length all give
    // nullopt.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(salida.data()),
                          std::size_t(salida.size()),
                          texto.constData(),
                          std::size_t(texto.size()),
                          nullptr,
                          &largo,
                          &fin,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        fin != texto.constData() + texto.size() || largo != bytes)
        return std::nullopt;
    salida.truncate(qsizetype(bytes));
    return salida;
}

// The lines of a small text file, without their CR LF or LF ends; a final line end adds none.
QList<QByteArray> Lineas(const QByteArray& texto) {
    // Example: "a\r\nb\n" gives ["a","b"]. Only one empty last line is dropped, so "a\n\n" gives
    // ["a",""].
    QList<QByteArray> lineas = texto.split('\n');
    if (!lineas.isEmpty() && lineas.last().isEmpty()) lineas.removeLast();
    for (QByteArray& linea : lineas)
        if (linea.endsWith('\r')) linea.chop(1);
    return lineas;
}

template <std::size_t N>
void Copia(std::array<std::uint8_t, N>& destino, const QByteArray& origen, qsizetype desde) {
    std::memcpy(destino.data(), origen.constData() + desde, N);
}

} // namespace

QString TextoIdClave(const std::array<std::uint8_t, 8>& id) {
    // The tool prints the id as a little-endian 64-bit number in hex, without leading zeros.
    quint64 numero = 0;
    // Example: id bytes 01 02 followed by six zeros become 0x0201, printed as "201".
    for (int i = 7; i >= 0; --i) numero = (numero << 8) | id[std::size_t(i)];
    return QString::number(numero, 16).toUpper();
}

std::optional<ClavePublica> LeeClavePublica(const QByteArray& texto, QString& error) {
    QList<QByteArray> lineas = Lineas(texto.trimmed());
    // One leading comment line is optional. Exactly one line must remain.
    if (!lineas.isEmpty() && lineas.first().startsWith(kComentarioNoConfianza)) lineas.removeFirst();
    if (lineas.size() != 1) {
        error = QStringLiteral("no es una clave pública (se espera una línea «RW…»)");
        return std::nullopt;
    }
    const auto bytes = Base64Exacto(lineas.first().trimmed(), kBytesClave);
    if (!bytes || !bytes->startsWith("Ed")) {
        error = QStringLiteral("no es una clave pública Ed25519 en base64");
        return std::nullopt;
    }
    ClavePublica clave;
    Copia(clave.id, *bytes, 2);
    Copia(clave.clave, *bytes, 10);
    return clave;
}

std::optional<std::vector<ClavePublica>> LeeClavesPublicas(const QString& lista, QString& error) {
    std::vector<ClavePublica> claves;
    static const QRegularExpression separador(QStringLiteral("[;,\\s]+"));
    for (const QString& parte : lista.split(separador, Qt::SkipEmptyParts)) {
        // toLatin1 turns characters outside Latin-1 into "?", which then fails base64. The first
        // bad key fails the whole list, and an empty list gives an empty vector rather than
        // nullopt.
        const auto clave = LeeClavePublica(parte.toLatin1(), error);
        if (!clave) return std::nullopt;
        claves.push_back(*clave);
    }
    return claves;
}

std::optional<FirmaFichero> LeeFirma(const QByteArray& texto, QString& error) {
    // The size is capped before any parsing.
    if (texto.size() > kTamanoMaximoFirma) {
        error = QStringLiteral("demasiado grande para ser una firma (%1 bytes)").arg(texto.size());
        return std::nullopt;
    }
    const QList<QByteArray> lineas = Lineas(texto);
    // The expected layout is: comment, signature, trusted comment, global signature.
    if (lineas.size() != 4 || !lineas[0].startsWith(kComentarioNoConfianza) ||
        !lineas[2].startsWith(kComentarioConfianza)) {
        error = QStringLiteral("no tiene la forma de un fichero de firma");
        return std::nullopt;
    }
    const auto firma = Base64Exacto(lineas[1], kBytesFirma);
    const auto global = Base64Exacto(lineas[3], 64);
    if (!firma || !global) {
        error = QStringLiteral("la firma no está en base64 o no tiene su tamaño");
        return std::nullopt;
    }
    FirmaFichero f;
    // The tag "ED" marks a signature over the file's hash, and "Ed" one over the whole file. Any
    // other tag is refused.
    if (firma->startsWith("ED"))
        f.prehash = true;
    else if (!firma->startsWith("Ed")) {
        error = QStringLiteral("la firma es de un algoritmo desconocido");
        return std::nullopt;
    }
    Copia(f.idClave, *firma, 2);
    Copia(f.firma, *firma, 10);
    // The comment is taken after the prefix and its trailing space, as raw bytes.
    f.comentarioConfianza = lineas[2].mid(kComentarioConfianza.size());
    Copia(f.firmaGlobal, *global, 0);
    return f;
}

LectorBytes LectorDescriptor(int fd) {
    // pread uses the lambda's own offset, so the descriptor's file position is never moved. An
    // interrupted read is retried. The lambda returns 0 at the end and a negative number on error.
    return [fd, posicion = off_t(0)](char* destino, qint64 maximo) mutable -> qint64 {
        for (;;) {
            const ssize_t n = ::pread(fd, destino, std::size_t(maximo), posicion);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) posicion += n;
            return n;
        }
    };
}

LectorBytes LectorMemoria(const QByteArray& bytes) {
    // bytes is captured by value, so the reader does not depend on the caller's array staying
    // alive.
    return [bytes, posicion = qsizetype(0)](char* destino, qint64 maximo) mutable -> qint64 {
        const qint64 n = std::min<qint64>(maximo, bytes.size() - posicion);
        std::memcpy(destino, bytes.constData() + posicion, std::size_t(n));
        posicion += n;
        return n;
    };
}

QByteArray ComentarioPaquete(const QString& idPaquete) { return "paquete=" + idPaquete.toUtf8(); }

ComprobacionFirma CompruebaFirma(const std::optional<QByteArray>& textoFirma, const LectorBytes& lee,
                                 const std::vector<ClavePublica>& claves, const QByteArray& comentarioEsperado) {
    ComprobacionFirma r;
    if (!textoFirma) {
        r.resultado = ResultadoFirma::SinFirma;
        return r;
    }
    const auto firma = LeeFirma(*textoFirma, r.detalle);
    if (!firma) {
        r.resultado = ResultadoFirma::FirmaIlegible;
        return r;
    }
    // The id and comment are filled in before the key lookup, so an unknown key still reports
    // them.
    r.idClave = TextoIdClave(firma->idClave);
    r.comentario = QString::fromUtf8(firma->comentarioConfianza);
    const ClavePublica* clave = nullptr;
    for (const ClavePublica& c : claves)
        if (c.id == firma->idClave) clave = &c;
    if (!clave) {
        r.resultado = ResultadoFirma::ClaveDesconocida;
        return r;
    }
    // From here on, every failure, including a failed init or a failed read, reports
    // FirmaIncorrecta with a detail where one is set.
    r.resultado = ResultadoFirma::FirmaIncorrecta;
    if (!IniciaSodio()) {
        r.detalle = QStringLiteral("no se pudo iniciar libsodium");
        return r;
    }

    // The signed message: the file's BLAKE2b-512 hash, or the whole file for the older kind.
    constexpr qint64 kTrozo = 256 * 1024;
    const auto trozo = std::make_unique<char[]>(kTrozo);
    QByteArray mensaje;
    crypto_generichash_state estado;
    // The hash state is set up for 64 bytes of output with no key.
    if (firma->prehash) crypto_generichash_init(&estado, nullptr, 0, crypto_generichash_BYTES_MAX);
    for (;;) {
        const qint64 n = lee(trozo.get(), kTrozo);
        if (n < 0) {
            r.detalle = QStringLiteral("no se pudo leer el fichero");
            return r;
        }
        if (n == 0) break;
        if (firma->prehash) {
            crypto_generichash_update(&estado, reinterpret_cast<const unsigned char*>(trozo.get()), std::size_t(n));
        } else {
            // A whole-file signature needs the entire file in memory, so its size is capped.
            // Hashed signatures read any size.
            if (mensaje.size() + n > kTamanoMaximoFirmaEntera) {
                r.detalle = QStringLiteral("el fichero es demasiado grande para una firma sin resumen");
                return r;
            }
            mensaje.append(trozo.get(), n);
        }
    }
    if (firma->prehash) {
        // The message becomes the 64-byte hash itself.
        mensaje.resize(crypto_generichash_BYTES_MAX);
        crypto_generichash_final(
            &estado, reinterpret_cast<unsigned char*>(mensaje.data()), std::size_t(mensaje.size()));
    }
    if (crypto_sign_verify_detached(firma->firma.data(),
                                    reinterpret_cast<const unsigned char*>(mensaje.constData()),
                                    std::size_t(mensaje.size()),
                                    clave->clave.data()) != 0)
        return r;
    // The trusted comment is signed together with the first signature.
    QByteArray global(reinterpret_cast<const char*>(firma->firma.data()), qsizetype(firma->firma.size()));
    // The second signature covers the first signature's 64 bytes followed by the trusted comment.
    global += firma->comentarioConfianza;
    if (crypto_sign_verify_detached(firma->firmaGlobal.data(),
                                    reinterpret_cast<const unsigned char*>(global.constData()),
                                    std::size_t(global.size()),
                                    clave->clave.data()) != 0)
        return r;
    // Both signatures hold. The comment is then compared byte for byte with the expected one, such
    // as ComentarioPaquete's "paquete=<id>", which tells a valid signature for another package
    // apart.
    r.resultado =
        firma->comentarioConfianza == comentarioEsperado ? ResultadoFirma::Valida : ResultadoFirma::OtroPaquete;
    return r;
}
