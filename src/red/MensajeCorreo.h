// The report message as the wizard fills it in, and its composition into the bytes that travel
// over SMTP (header fields, MIME declaration, CR LF line ends).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

struct MensajeCorreo {
    QString servidor;     // mail server, "host" (port 25) or "host:port"
    QString destinatario; // one address
    QString remitente;    // the sender's address, possibly enclosed in double quotes
    QString asunto;
    QString identificacion;     // written as User-Agent
    QString token;              // left part of Message-ID
    QDateTime fecha;            // Date
    QStringList cabecerasExtra; // "Name: value" lines, written after every other header line
    QStringList cuerpo;         // body lines, joined as they are (each carries its own CR LF)
};

// A mailbox address local@domain without blanks, control characters or any of <>"(),;:\[].
bool DireccionCorreoValida(const QString& direccion);

// The sender's address without the double quotes that may enclose it.
QString DireccionRemitente(const QString& remitente);

// Header value as RFC 2047 encoded words (UTF-8, base64) when it holds anything but printable
// ASCII; long values are split into several words on folded lines.
QByteArray CodificaCabecera(const QString& valor);

// The whole message. Header lines in this order: Date, From, To, Subject, Message-ID,
// User-Agent, MIME-Version, Content-Type (text/plain, UTF-8), Content-Transfer-Encoding (8bit),
// then cabecerasExtra. From keeps the sender text with its quotes as display name followed by
// the bare address in angle brackets: From: "a@b.es" <a@b.es>. The body is the lines joined as
// they are, every lone CR or LF turned into CR LF, ended by CR LF unless it already is.
// Raises ErrorRed when the recipient or the sender is not a valid address, or the token or an
// extra header line is malformed.
QByteArray ComponeMensaje(const MensajeCorreo& mensaje);
