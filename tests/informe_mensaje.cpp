// The report's pieces that need no network: the token, the server and address checks, the
// encoded subject and the composed message.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "red/ClienteRed.h"
#include "red/ClienteRedCurl.h"
#include "red/MensajeCorreo.h"
#include "wizard/Informe.h"

namespace {

// Builds a zone-less local date and time, the same kind of value the wizard's clock returns.
QDateTime Momento(int anio, int mes, int dia, int h, int m, int s) {
    return QDateTime(QDate(anio, mes, dia), QTime(h, m, s));
}

// Decodes a header value made of RFC 2047 B-words (as CodificaCabecera writes them).
QString DecodificaPalabras(const QByteArray& valor, int* palabras = nullptr, int* masLarga = nullptr) {
    // Captures the base64 payload of each encoded word, so folding whitespace between words is
    // skipped.
    static const QRegularExpression palabra(QStringLiteral(R"(=\?UTF-8\?B\?([A-Za-z0-9+/=]*)\?=)"));
    QString texto;
    int cuantas = 0, larga = 0;
    for (const auto& encaje : palabra.globalMatch(QString::fromLatin1(valor))) {
        const QByteArray bytes = QByteArray::fromBase64(encaje.captured(1).toLatin1());
        const QString trozo = QString::fromUtf8(bytes);
        // A word that ends in the middle of a UTF-8 sequence decodes to replacement characters.
        // Re-encoding then differs from the bytes, and this check fails.
        EXPECT_EQ(trozo.toUtf8(), bytes) << "a word splits a UTF-8 sequence";
        texto += trozo;
        ++cuantas;
        // The length of the whole match counts "=?UTF-8?B?" and "?=", which the 75-character limit
        // covers.
        larga = std::max(larga, static_cast<int>(encaje.capturedLength()));
    }
    if (palabras) *palabras = cuantas;
    if (masLarga) *masLarga = larga;
    return texto;
}

MensajeCorreo MensajeBase() {
    MensajeCorreo m;
    m.servidor = QStringLiteral("127.0.0.1:25");
    m.destinatario = QStringLiteral("soporte@fabricante.test");
    // The sender is given in quotes. Composition must strip them, as the unquoted case later
    // shows.
    m.remitente = QStringLiteral("\"informes@fabricante.test\"");
    m.asunto = QStringLiteral("Actualización Programa");
    m.identificacion = QStringLiteral("Halcon v3");
    m.token = QStringLiteral("2027353600Halcon");
    m.fecha = Momento(2027, 3, 5, 1, 0, 0);
    m.cabecerasExtra = {QStringLiteral("X-Mailer: Mabry")};
    // The second line carries its own leading CR LF, so the composed body is "uno\r\ndos\r\n",
    // with only a final CR LF added.
    m.cuerpo = {QStringLiteral("uno"), QStringLiteral("\r\ndos")};
    return m;
}

// Cabeceras keeps the CR LF of the last header line, and Cuerpo starts right after the blank line.
QByteArray Cabeceras(const QByteArray& mensaje) { return mensaje.left(mensaje.indexOf("\r\n\r\n") + 2); }
QByteArray Cuerpo(const QByteArray& mensaje) { return mensaje.mid(mensaje.indexOf("\r\n\r\n") + 4); }

} // namespace

// The token is the year, the month and the day without zeros, then the seconds since midnight,
// then "Halcon". For example, 23:59:59 is 86399 seconds, giving "2026123186399Halcon", and
// midnight gives a trailing 0.
TEST(InformeToken, AnioMesDiaYSegundosSinCeros) {
    struct Caso {
        const char* nombre;
        QDateTime momento;
        const char* esperado;
    } casos[] = {
        {"5 de marzo a la una", Momento(2027, 3, 5, 1, 0, 0), "2027353600Halcon"},
        {"medianoche de año nuevo", Momento(2027, 1, 1, 0, 0, 0), "2027110Halcon"},
        {"último segundo del año", Momento(2026, 12, 31, 23, 59, 59), "2026123186399Halcon"},
        {"nueve segundos", Momento(2027, 11, 15, 0, 0, 9), "202711159Halcon"},
    };
    for (const auto& c : casos) EXPECT_EQ(TokenMensaje(c.momento), QString::fromUtf8(c.esperado)) << c.nombre;
}

TEST(InformeFecha, FormatosCortos) {
    // Day, month and hour fields are zero-padded, and the day comes before the month.
    EXPECT_EQ(FechaCorta(Momento(2027, 3, 5, 7, 8, 9)), "05/03/2027");
    EXPECT_EQ(HoraCorta(Momento(2027, 3, 5, 7, 8, 9)), "07:08:09");
}

// Only a host with an optional port from 1 to 65535 passes, including a bracketed IPv6 address. A
// scheme, path, user, query, blank, leading hyphen, trailing line end or empty value is rejected.
TEST(InformeServidor, SoloHostYPuerto) {
    struct Caso {
        const char* valor;
        bool valido;
    } casos[] = {
        {"ip.fabricante.test", true},
        {"127.0.0.1:8080", true},
        {"[::1]:25", true},
        {"servidor", true},
        {"", false},
        {"host:0", false},
        {"host:65536", false},
        {"http://host", false},
        {"host/otra/ruta", false},
        {"usuario@host", false},
        {"host:80/x", false},
        {"host name", false},
        {"-host", false},
        {"host?x=1", false},
        {"host\r\n", false},
        {"host\n", false},
    };
    for (const auto& c : casos) EXPECT_EQ(ServidorValido(QString::fromUtf8(c.valor)), c.valido) << c.valor;
}

TEST(InformeCabecera, AsciiTalCualYAcentosCodificados) {
    // Pure ASCII is returned unencoded.
    EXPECT_EQ(CodificaCabecera(QStringLiteral("Halcon v3")), "Halcon v3");

    const QByteArray asunto = CodificaCabecera(QStringLiteral("Actualización Programa"));
    EXPECT_TRUE(asunto.startsWith("=?UTF-8?B?")) << asunto.constData();
    EXPECT_EQ(DecodificaPalabras(asunto), QStringLiteral("Actualización Programa"));

    // A long value is cut into several words on folded lines, none longer than 75
    // characters and none splitting a character.
    const QString largo = QString(QStringLiteral("ñandú€")).repeated(20);
    int palabras = 0, masLarga = 0;
    const QByteArray codificado = CodificaCabecera(largo);
    EXPECT_EQ(DecodificaPalabras(codificado, &palabras, &masLarga), largo);
    EXPECT_GT(palabras, 1);
    EXPECT_LE(masLarga, 75);
    // Consecutive words are joined by CR LF followed by a space, and there is exactly one fold
    // between each pair.
    EXPECT_EQ(codificado.count("\r\n"), palabras - 1);
    EXPECT_EQ(codificado.count("\r\n "), palabras - 1);
}

TEST(InformeComposicion, CabecerasEnOrdenYRemitenteEntreComillas) {
    const QByteArray mensaje = ComponeMensaje(MensajeBase());
    // The trailing CR on each line is harmless because only the text before ':' is taken. The
    // empty piece left after the final LF is skipped.
    const QList<QByteArray> lineas = Cabeceras(mensaje).split('\n');
    QStringList nombres;
    for (const QByteArray& linea : lineas)
        if (!linea.isEmpty()) nombres << QString::fromLatin1(linea.left(linea.indexOf(':')));
    EXPECT_EQ(nombres,
              QStringList({"Date",
                           "From",
                           "To",
                           "Subject",
                           "Message-ID",
                           "User-Agent",
                           "MIME-Version",
                           "Content-Type",
                           "Content-Transfer-Encoding",
                           "X-Mailer"}));
    // The quoted address becomes the display name, followed by the address in angle brackets.
    EXPECT_TRUE(mensaje.contains("\r\nFrom: \"informes@fabricante.test\" <informes@fabricante.test>\r\n"));
    EXPECT_TRUE(mensaje.contains("\r\nMessage-ID: <2027353600Halcon@fabricante.test>\r\n"));
    EXPECT_TRUE(mensaje.startsWith("Date: Fri, 05 Mar 2027 01:00:00 ")) << mensaje.left(40).constData();

    // A sender given without quotes is the same mailbox.
    MensajeCorreo sinComillas = MensajeBase();
    sinComillas.remitente = QStringLiteral("informes@fabricante.test");
    // Both senders must produce byte-for-byte the same message, Date included, since both use the
    // same fixed moment.
    EXPECT_EQ(ComponeMensaje(sinComillas), mensaje);
}

// Lone CR or LF becomes CR LF. A leading dot is left as is, and the tab is kept. NUL and ESC are
// shown as the control pictures U+2400 and U+241B, while the C1 control U+0085 becomes U+FFFD.
TEST(InformeComposicion, CuerpoConFinesDeLineaCrLf) {
    struct Caso {
        const char* nombre;
        QStringList cuerpo;
        QByteArray esperado;
    } casos[] = {
        {"líneas que traen su CR LF", {"uno", "\r\ndos"}, "uno\r\ndos\r\n"},
        {"LF suelto", {"ip\n", "\r\ndos"}, "ip\r\n\r\ndos\r\n"},
        {"CR suelto", {"ip\r", "\r\ndos"}, "ip\r\n\r\ndos\r\n"},
        {"ya termina en CR LF", {"uno\r\n"}, "uno\r\n"},
        {"acentos en UTF-8", {"Versión"}, "Versi\xc3\xb3n\r\n"},
        {"línea que empieza por punto", {"uno", "\r\n.dos"}, "uno\r\n.dos\r\n"},
        {"NUL y escape visibles",
         {QString("a") + QChar(0) + "b\x1b[2J"},
         "a\xe2\x90\x80"
         "b\xe2\x90\x9b[2J\r\n"},
        {"control C1",
         {QString("a") + QChar(0x85) + "b"},
         "a\xef\xbf\xbd"
         "b\r\n"},
        {"tabulador tal cual", {"a\tb"}, "a\tb\r\n"},
    };
    for (const auto& c : casos) {
        MensajeCorreo m = MensajeBase();
        m.cuerpo = c.cuerpo;
        EXPECT_EQ(Cuerpo(ComponeMensaje(m)), c.esperado) << c.nombre;
    }
}

// Each change would add a line, a command or a header, or would leave an address unusable.
// Recipient, sender, token and extra headers are all checked.
TEST(InformeComposicion, RechazaLoQueCambiariaElMensajeOLaOrden) {
    struct Caso {
        const char* nombre;
        void (*cambia)(MensajeCorreo&);
    } casos[] = {
        {"destinatario vacío", [](MensajeCorreo& m) { m.destinatario.clear(); }},
        {"destinatario sin dominio", [](MensajeCorreo& m) { m.destinatario = "soporte"; }},
        {"destinatario con blanco", [](MensajeCorreo& m) { m.destinatario = "a b@c.test"; }},
        {"destinatario con otra orden", [](MensajeCorreo& m) { m.destinatario = "a@b.test>\r\nRCPT TO:<x@y.test"; }},
        {"destinatario con salto final", [](MensajeCorreo& m) { m.destinatario = "a@b.test\n"; }},
        {"destinatario entre ángulos", [](MensajeCorreo& m) { m.destinatario = "<a@b.test>"; }},
        {"destinatario con NEL", [](MensajeCorreo& m) { m.destinatario = QString("a") + QChar(0x85) + "@b.test"; }},
        {"destinatario con separador de línea",
         [](MensajeCorreo& m) { m.destinatario = QString("a@b.test") + QChar(0x2028) + "RCPT TO:<x@y.test>"; }},
        {"destinatario con NUL", [](MensajeCorreo& m) { m.destinatario = QString("a@b") + QChar(0) + ".test"; }},
        {"destinatario con acento", [](MensajeCorreo& m) { m.destinatario = "josé@b.test"; }},
        {"remitente con NEL", [](MensajeCorreo& m) { m.remitente = QString("\"a") + QChar(0x85) + "@b.test\""; }},
        {"remitente vacío entre comillas", [](MensajeCorreo& m) { m.remitente = "\"\""; }},
        {"remitente con salto de línea", [](MensajeCorreo& m) { m.remitente = "\"a@b.test\r\nBcc: x@y.test\""; }},
        {"token con blanco", [](MensajeCorreo& m) { m.token = "2027 Halcon"; }},
        {"cabecera extra sin dos puntos", [](MensajeCorreo& m) { m.cabecerasExtra = {"X-Mailer Mabry"}; }},
        {"cabecera extra con salto final", [](MensajeCorreo& m) { m.cabecerasExtra = {"X-Mailer: Mabry\n"}; }},
        {"cabecera extra con otra línea",
         [](MensajeCorreo& m) { m.cabecerasExtra = {"X-Mailer: Mabry\r\nBcc: x@y.test"}; }},
    };
    for (const auto& c : casos) {
        MensajeCorreo m = MensajeBase();
        c.cambia(m);
        // The composition must throw ErrorRed instead of returning any bytes for these inputs.
        EXPECT_THROW(ComponeMensaje(m), ErrorRed) << c.nombre;
    }
}
