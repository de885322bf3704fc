// Composition of the report message.
#include "red/MensajeCorreo.h"

#include <QLocale>
#include <QRegularExpression>

#include "platform/Textos.h"
#include "red/ClienteRed.h"

namespace {

const QByteArray FinLinea = "\r\n";

bool AsciiImprimible(const QString& texto) {
    for (QChar c : texto)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
    return true;
}

// Lone CR and LF would reach the server as bare line ends, which SMTP forbids.
QByteArray NormalizaFinesLinea(const QByteArray& texto) {
    QByteArray salida;
    salida.reserve(texto.size() + 16);
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (c == '\r') {
            salida += FinLinea;
            if (i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            salida += FinLinea;
        } else {
            salida += c;
        }
    }
    return salida;
}

// RFC 5322 date with the day of the week, in English whatever the locale.
QByteArray FechaCabecera(const QDateTime& fecha) {
    const int minutos = fecha.offsetFromUtc() / 60;
    const int absolutos = minutos < 0 ? -minutos : minutos;
    return QLocale::c().toString(fecha, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1() +
           (minutos < 0 ? "-" : "+") + QByteArray::number(absolutos / 60).rightJustified(2, '0') +
           QByteArray::number(absolutos % 60).rightJustified(2, '0');
}

QString Dominio(const QString& direccion) { return direccion.mid(direccion.lastIndexOf(QLatin1Char('@')) + 1); }

} // namespace

bool DireccionCorreoValida(const QString& direccion) {
    // Printable ASCII only: other characters (NEL, line separators, NUL) could end or split the
    // command line on their way to the server.
    for (const QChar c : direccion)
        if (c.unicode() < 0x21 || c.unicode() > 0x7E) return false;
    static const QRegularExpression patron(
        QStringLiteral(R"(^[^\s<>"(),;:\\\[\]@\x00-\x1f\x7f]+@[^\s<>"(),;:\\\[\]@\x00-\x1f\x7f]+\z)"));
    return patron.match(direccion).hasMatch();
}

QString DireccionRemitente(const QString& remitente) {
    if (remitente.size() >= 2 && remitente.startsWith(QLatin1Char('"')) && remitente.endsWith(QLatin1Char('"')))
        return remitente.mid(1, remitente.size() - 2);
    return remitente;
}

QByteArray CodificaCabecera(const QString& valor) {
    if (AsciiImprimible(valor)) return valor.toLatin1();
    // At most 45 bytes per word keep each encoded word within 75 characters; words are cut
    // between whole characters so no UTF-8 sequence is split.
    QByteArray salida;
    QByteArray trozo;
    auto cierra = [&] {
        if (!salida.isEmpty()) salida += "\r\n ";
        salida += "=?UTF-8?B?" + trozo.toBase64() + "?=";
        trozo.clear();
    };
    for (qsizetype i = 0; i < valor.size(); ++i) {
        qsizetype largo = valor[i].isHighSurrogate() && i + 1 < valor.size() ? 2 : 1;
        const QByteArray caracter = valor.mid(i, largo).toUtf8();
        if (trozo.size() + caracter.size() > 45) cierra();
        trozo += caracter;
        i += largo - 1;
    }
    if (!trozo.isEmpty()) cierra();
    return salida;
}

QByteArray ComponeMensaje(const MensajeCorreo& mensaje) {
    const QString remitente = DireccionRemitente(mensaje.remitente);
    if (!DireccionCorreoValida(mensaje.destinatario))
        throw ErrorRed(QStringLiteral("Destinatario no válido: ") + mensaje.destinatario);
    if (!DireccionCorreoValida(remitente)) throw ErrorRed(QStringLiteral("Remitente no válido: ") + mensaje.remitente);

    QByteArray texto;
    auto cabecera = [&](const char* nombre, const QByteArray& valor) {
        texto += nombre;
        texto += ": ";
        texto += valor;
        texto += FinLinea;
    };
    if (mensaje.fecha.isValid()) cabecera("Date", FechaCabecera(mensaje.fecha));
    // The sender text keeps its quotes as the display name; the bare address follows.
    cabecera("From", "\"" + remitente.toUtf8() + "\" <" + remitente.toUtf8() + ">");
    cabecera("To", "<" + mensaje.destinatario.toUtf8() + ">");
    cabecera("Subject", CodificaCabecera(mensaje.asunto));
    if (!mensaje.token.isEmpty()) {
        if (!AsciiImprimible(mensaje.token) || mensaje.token.contains(QLatin1Char(' ')))
            throw ErrorRed(QStringLiteral("Identificador de mensaje no válido: ") + mensaje.token);
        cabecera("Message-ID", "<" + mensaje.token.toLatin1() + "@" + Dominio(remitente).toUtf8() + ">");
    }
    if (!mensaje.identificacion.isEmpty()) cabecera("User-Agent", CodificaCabecera(mensaje.identificacion));
    cabecera("MIME-Version", "1.0");
    cabecera("Content-Type", "text/plain; charset=UTF-8");
    cabecera("Content-Transfer-Encoding", "8bit");
    static const QRegularExpression lineaCabecera(QStringLiteral(R"(^[!-9;-~]+: [ -~]*\z)"));
    for (const QString& linea : mensaje.cabecerasExtra) {
        if (!lineaCabecera.match(linea).hasMatch())
            throw ErrorRed(QStringLiteral("Línea de cabecera no válida: ") + linea);
        texto += linea.toLatin1() + FinLinea;
    }
    texto += FinLinea;
    texto += NormalizaFinesLinea(SustituyeControles(mensaje.cuerpo.join(QString()), true).toUtf8());
    if (!texto.endsWith(FinLinea)) texto += FinLinea;
    return texto;
}
