// The installation log for support (--registro): one line per event, appended to a plain-text
// UTF-8 file, so a second run adds to the same file.
//
//   2026-12-13 01:02:03.456 PANTALLA 3 Carpeta de destino
//
// A line is the local time with milliseconds, the kind of event in capitals, and its details.
// Line breaks and tabs inside a detail are written as \r, \n and \t, so one event is one line.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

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

// A detail as it goes into one line: CR, LF and tab as \r, \n and \t.
QString EnUnaLinea(const QString& texto);

// Writes to the log when there is one; the logic calls this wherever an event happens.
inline void Anota(Registro* registro, const QString& suceso, const QString& detalle) {
    if (registro) registro->Anota(suceso, detalle);
}
