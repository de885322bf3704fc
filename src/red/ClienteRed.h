// The network client the wizard talks to: one blocking HTTP GET for the public address and a
// mail client whose three stages together deliver the installation report.
//
// The wizard drives the mail side with the send sequence of the report (EstadoEnvio 2, 1, 3);
// each operation code it requests maps onto one stage of this client:
//
//   code 3   Conecta(mensaje)   opens the session with the mail server (greeting, EHLO and a
//                               NOOP that proves the session answers) and keeps the message;
//   option word 64, then
//   code 15  EnviaMensaje()     MAIL FROM, RCPT TO and DATA of the kept message, on the same
//                               session; 64 selects sending the whole message as composed, the
//                               one mode this client has, so it maps onto no call of its own;
//   code 8   Desconecta()       QUIT and close.
//
// Each stage returns only when it has finished (blocking mode), so the wizard starts the next
// one from its completion handler at once. A stage that fails raises ErrorRed and leaves no
// session open.
#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

#include "red/MensajeCorreo.h"

// A request that got no usable answer: refused or lost connection, time limit, a malformed
// server setting or address, a command the mail server rejected.
class ErrorRed : public std::runtime_error {
public:
    explicit ErrorRed(const QString& descripcion)
        : std::runtime_error(descripcion.toStdString()), descripcion_(descripcion) {}
    const QString& Descripcion() const { return descripcion_; }

private:
    QString descripcion_;
};

// The server setting as it may be shown: a user-information part ("usuario:clave@host")
// becomes "***@host", so a password written into the setting reaches no log, box or message.
inline QString ServidorVisible(const QString& servidor) {
    const qsizetype arroba = servidor.lastIndexOf(u'@');
    return arroba < 0 ? servidor : QStringLiteral("***") + servidor.mid(arroba);
}

struct RespuestaHttp {
    long estado = 0;   // HTTP status code
    QByteArray cuerpo; // body exactly as received
};

class ClienteRed {
public:
    virtual ~ClienteRed() = default;

    // GET http://<servidor><ruta>; servidor is "host" (port 80) or "host:port". Any status
    // code is an answer; raises ErrorRed when there is none.
    virtual RespuestaHttp PideHttp(const QString& servidor, const QString& ruta) = 0;

    // The three stages of the report (see the table above). Raise ErrorRed on failure.
    virtual void Conecta(const MensajeCorreo& mensaje) = 0;
    virtual void EnviaMensaje() = 0;
    virtual void Desconecta() = 0;

    // True when each stage returns only once it has finished; the wizard then calls its
    // completion handler itself. A client that answers false must call the handler
    // (frm_Instalacion::Mail1_Done) when each stage has finished.
    virtual bool ModoBloqueante() const = 0;
};
