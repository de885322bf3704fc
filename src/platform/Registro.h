// The installation log for support (--registro): one line per event, appended to a plain-text
// UTF-8 file, so a second run adds to the same file.
//
//   2026-12-13 01:02:03.456 PANTALLA 3 Carpeta de destino
//
// A line is the local time with milliseconds, the kind of event in capitals, and its details.
// A detail is escaped so that one event is one line and reads back exactly (DeUnaLinea): "\" is
// written "\\", CR, LF and tab "\r", "\n" and "\t", and every other control character (C0,
// DEL, C1, U+2028, U+2029) "\u{hex}", lower-case hex digits without leading zeros ("\u{1b}").
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QFile;

class Registro {
public:
    // Opens (or creates) the host file for appending; Abierto() tells whether it worked.
    Registro(const QString& rutaHost, std::function<QDateTime()> reloj);
    ~Registro();
    Registro(const Registro&) = delete;
    Registro& operator=(const Registro&) = delete;

    bool Abierto() const;
    QString Error() const;
    // Writes one line and flushes it, so the log survives a crash of the installer.
    void Anota(const QString& suceso, const QString& detalle);

private:
    std::unique_ptr<QFile> fichero_;
    std::function<QDateTime()> reloj_;
};

// A detail as it goes into one line, escaped as above.
QString EnUnaLinea(const QString& texto);
// The text of an escaped detail; nullopt when the line is not one EnUnaLinea writes (an unknown
// escape, a raw control character, a cut-off escape).
std::optional<QString> DeUnaLinea(const QString& linea);

// Writes to the log when there is one; the logic calls this wherever an event happens.
inline void Anota(Registro* registro, const QString& suceso, const QString& detalle) {
    if (registro) registro->Anota(suceso, detalle);
}
