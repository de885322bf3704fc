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
#include <optional>

class Bitacora {
public:
    // Opens (or creates) the host file for appending; Abierto() tells whether it worked. Only an
    // ordinary file is used, never through a symbolic link as its last component (a link could
    // lead a run to append to, or create, a file of somebody else's), and never a FIFO or a
    // device (nothing waits at the opening). `alFallar` is told once, with a Spanish text, when a
    // line cannot be written (a full disk); later lines are still tried.
    Bitacora(const QString& rutaHost, std::function<QDateTime()> reloj,
             std::function<void(const QString&)> alFallar = {});
    ~Bitacora();
    Bitacora(const Bitacora&) = delete;
    Bitacora& operator=(const Bitacora&) = delete;

    bool Abierto() const { return fd_ >= 0; }
    QString Error() const { return error_; }
    // Writes one line in one call, so the log survives a crash of the installer.
    void Anota(const QString& suceso, const QString& detalle);

private:
    QString ruta_;
    int fd_ = -1;
    QString error_;
    std::function<QDateTime()> reloj_;
    std::function<void(const QString&)> alFallar_;
    bool avisado_ = false;
};

// A detail as it goes into one line, escaped as above.
QString EnUnaLinea(const QString& texto);
// The text of an escaped detail; nullopt when the line is not one EnUnaLinea writes (an unknown
// escape, a raw control character, a cut-off escape).
std::optional<QString> DeUnaLinea(const QString& linea);

// Writes to the log when there is one; the logic calls this wherever an event happens.
inline void Anota(Bitacora* registro, const QString& suceso, const QString& detalle) {
    if (registro) registro->Anota(suceso, detalle);
}
