// A registry file of a Wine prefix (user.reg, system.reg), read once and never written: the
// keys under chosen roots, with their string values.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <unordered_map>

// A Wine prefix, or one of its files, that cannot be used: a registry file with no header, a
// damaged line, not text or too large; a missing or broken prefix folder. The message is
// Spanish and names the file and, for a damaged line, its number.
class ErrorPrefijoWine : public std::runtime_error {
public:
    explicit ErrorPrefijoWine(const QString& mensaje) : std::runtime_error(mensaje.toStdString()), mensaje_(mensaje) {}
    const QString& Mensaje() const { return mensaje_; }

private:
    QString mensaje_;
};

class RegistroWine {
public:
    // Files above this size are refused: a prefix's registry is a few megabytes.
    static constexpr qint64 kTamanoMaximo = 64LL * 1024 * 1024;

    RegistroWine() = default;

    // Reads the file at `rutaHost`, keeping the keys at or under any of `raices` (key paths
    // below the hive, "Software\Microsoft"). A missing file is an empty registry. Raises
    // ErrorPrefijoWine when the file cannot be read or is damaged.
    static RegistroWine LeeFichero(const QString& rutaHost, const QStringList& raices);

    // The same over bytes already read; `nombre` only names the file in messages. Only the
    // kept keys are checked line by line: damage elsewhere is left to Wine.
    static RegistroWine Analiza(const QByteArray& bytes, const QStringList& raices, const QString& nombre);

    // The string value `nombre` of the key `clave` (both found without regard to letter
    // case; "" names the key's default value). Empty text when the key or the value is not
    // there, and for values of other types.
    QString Valor(const QString& clave, const QString& nombre) const;

    // True when the key is there (kept and present in the file).
    bool ExisteClave(const QString& clave) const;

    // The file's "#arch=" line ("win32", "win64"), empty when it has none.
    const QString& Arquitectura() const { return arquitectura_; }

private:
    using Valores = std::unordered_map<QString, QString>;
    std::unordered_map<QString, Valores> claves_; // folded key path -> folded name -> value
    QString arquitectura_;
};
