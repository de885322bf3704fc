// Signatures of the package files in the maker's signing tool's own formats (Ed25519 over the
// file, or over its BLAKE2b-512 hash, and a second signature over the trusted comment), checked
// against the public keys this build carries.
//
// Public key: an optional "untrusted comment: ..." line, then base64 of "Ed", the 8-byte key id
// and the 32-byte key (the "RW..." text). Signature file (FICHERO.minisig): "untrusted comment:
// ..." line, base64 of the kind ("Ed" whole file, "ED" hashed), the key id and the 64-byte
// signature, "trusted comment: ..." line, base64 of the 64-byte signature over the first
// signature followed by the trusted comment.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct ClavePublica {
    std::array<std::uint8_t, 8> id{};
    std::array<std::uint8_t, 32> clave{};
};

struct FirmaFichero {
    bool prehash = false; // "ED": the signature covers the BLAKE2b-512 hash of the file
    std::array<std::uint8_t, 8> idClave{};
    std::array<std::uint8_t, 64> firma{};
    QByteArray comentarioConfianza; // the text after "trusted comment: "
    std::array<std::uint8_t, 64> firmaGlobal{};
};

// A signature file is a few hundred bytes; anything larger is not one.
inline constexpr qint64 kTamanoMaximoFirma = 16 * 1024;
// A whole-file ("Ed") signature needs the file in memory: larger files must use the hashed kind.
inline constexpr qint64 kTamanoMaximoFirmaEntera = 64LL * 1024 * 1024;

// The key id as the signing tool prints it: 16 upper-case hexadecimal digits.
QString TextoIdClave(const std::array<std::uint8_t, 8>& id);

// A public key from its "RW..." text or a whole public key file; nullopt with a Spanish reason.
std::optional<ClavePublica> LeeClavePublica(const QByteArray& texto, QString& error);
// The keys of a list separated by ";", "," or blanks (the build setting); nullopt when one is not
// a key.
std::optional<std::vector<ClavePublica>> LeeClavesPublicas(const QString& lista, QString& error);

// A signature file; nullopt with a Spanish reason when it is not one.
std::optional<FirmaFichero> LeeFirma(const QByteArray& texto, QString& error);

// Outcome of checking one file, each with its own box.
enum class ResultadoFirma {
    Valida,
    SinFirma,         // no signature file beside it
    FirmaIlegible,    // the signature file is not one (empty, garbage, too large, bad base64)
    ClaveDesconocida, // signed by a key this build does not carry
    FirmaIncorrecta,  // the bytes are not the ones that were signed
    OtroPaquete,      // a valid signature whose trusted comment names another package
};

struct ComprobacionFirma {
    ResultadoFirma resultado = ResultadoFirma::FirmaIlegible;
    QString idClave;    // of the signature, when it could be read
    QString comentario; // trusted comment, when the signature could be read
    QString detalle;    // why a signature file could not be read
};

// Reads the signed bytes in order: returns how many were put in the buffer, 0 at the end, -1 on
// a read error.
using LectorBytes = std::function<qint64(char* destino, qint64 maximo)>;

// The file open on `fd` from its first byte (pread: the descriptor's offset does not move).
LectorBytes LectorDescriptor(int fd);
// Bytes already in memory.
LectorBytes LectorMemoria(const QByteArray& bytes);

// Checks `firma` (the signature file's text; nullopt: there is none) of the bytes `lee` gives
// against `claves`; the trusted comment must be exactly `comentarioEsperado`.
ComprobacionFirma CompruebaFirma(const std::optional<QByteArray>& firma, const LectorBytes& lee,
                                 const std::vector<ClavePublica>& claves, const QByteArray& comentarioEsperado);

// The trusted comment a package's files carry: "paquete=" and the package identifier.
QByteArray ComentarioPaquete(const QString& idPaquete);
