// The libcurl client against real peers on 127.0.0.1: the address request and the three mail
// stages.
#include <gtest/gtest.h>

#include <chrono>

#include "informe_pares.h"
#include "red/ClienteRedCurl.h"

using namespace informe_pares;

namespace {

// Short limits keep the silent-server cases quick; no proxy may take 127.0.0.1 elsewhere.
ConfiguracionRed LimitesCortos() { return ConfiguracionRed{1, 2, false}; }

// The sender is written with surrounding quotes, yet the envelope check below expects it bare, so
// the client has to strip them for MAIL FROM. The second body line starts with CRLF and a dot, and
// the delivered text is compared with ComponeMensaje of this same message.
MensajeCorreo Mensaje(const QString& servidor, const QString& destinatario) {
    MensajeCorreo m;
    m.servidor = servidor;
    m.destinatario = destinatario;
    m.remitente = QStringLiteral("\"informes@fabricante.test\"");
    m.asunto = QStringLiteral("Prueba");
    m.cuerpo = {QStringLiteral("hola"), QStringLiteral("\r\n.linea con punto")};
    return m;
}

} // namespace

// The client must hand back status and body byte for byte: the trailing CRLF is kept, an empty
// body is allowed, and a 404 comes back as data rather than an error. Each case makes exactly one
// GET for the path, with a Host header naming the server. The 302 points at a refusing server, so
// following it would end in an error instead of the 302.
TEST(InformeRedHttp, PideLaRutaYDevuelveEstadoYCuerpoTalCual) {
    struct Caso {
        const char* nombre;
        QByteArray respuesta;
        long estado;
        QByteArray cuerpo;
    } casos[] = {
        {"dirección con salto de línea", ServidorHttp::Respuesta(200, "203.0.113.7\r\n"), 200, "203.0.113.7\r\n"},
        {"cuerpo vacío", ServidorHttp::Respuesta(200, ""), 200, ""},
        {"no encontrado", ServidorHttp::Respuesta(404, "No existe"), 404, "No existe"},
        {"redirección no seguida",
         ServidorHttp::Respuesta(302, "", "Location: http://" + ServidorRechaza().toLatin1() + "/\r\n"),
         302,
         ""},
    };
    for (const auto& c : casos) {
        ServidorHttp servidor(c.respuesta);
        ClienteRedCurl cliente(LimitesCortos());
        const RespuestaHttp respuesta = cliente.PideHttp(servidor.Servidor(), QStringLiteral("/ZazuziIP.asp"));
        EXPECT_EQ(respuesta.estado, c.estado) << c.nombre;
        EXPECT_EQ(respuesta.cuerpo, c.cuerpo) << c.nombre;
        const auto peticiones = servidor.Peticiones();
        ASSERT_EQ(peticiones.size(), 1u) << c.nombre;
        EXPECT_TRUE(peticiones[0].startsWith("GET /ZazuziIP.asp HTTP/1.1\r\n")) << peticiones[0].constData();
        EXPECT_TRUE(peticiones[0].contains("\r\nHost: " + servidor.Servidor().toLatin1() + "\r\n"));
    }
}

// These cases pin the limit at 1024 bytes: a body of exactly 1024 comes back whole, while 1025
// bytes and 8 MiB (8 << 20) both throw ErrorRed.
TEST(InformeRedHttp, RespuestaLargaSeCortaYFalla) {
    struct Caso {
        const char* nombre;
        qsizetype bytes;
        bool cabe;
    } casos[] = {
        {"exactly the limit", 1024, true},
        {"one byte past the limit", 1025, false},
        {"a huge answer", qsizetype(8) << 20, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        ServidorHttp servidor(ServidorHttp::Respuesta(200, QByteArray(c.bytes, '7')));
        ClienteRedCurl cliente(LimitesCortos());
        if (c.cabe) {
            EXPECT_EQ(cliente.PideHttp(servidor.Servidor(), QStringLiteral("/ZazuziIP.asp")).cuerpo.size(), c.bytes);
        } else {
            EXPECT_THROW(cliente.PideHttp(servidor.Servidor(), QStringLiteral("/ZazuziIP.asp")), ErrorRed);
        }
    }
}

// A refused connection, a server that accepts but never answers, and a host string carrying a path
// must all throw ErrorRed. The elapsed-time check requires each failure to arrive within six
// seconds under the short limits.
TEST(InformeRedHttp, SinRespuestaEsErrorDentroDelLimite) {
    ServidorHttp mudo(std::nullopt);
    struct Caso {
        const char* nombre;
        QString servidor;
    } casos[] = {
        {"conexión rechazada", ServidorRechaza()},
        {"servidor mudo", mudo.Servidor()},
        {"servidor no válido", QStringLiteral("127.0.0.1/otra")},
    };
    for (const auto& c : casos) {
        ClienteRedCurl cliente(LimitesCortos());
        const auto inicio = std::chrono::steady_clock::now();
        EXPECT_THROW(cliente.PideHttp(c.servidor, QStringLiteral("/ZazuziIP.asp")), ErrorRed) << c.nombre;
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(6)) << c.nombre;
    }
}

// The stages are Conecta, then EnviaMensaje, then Desconecta. Nothing may reach the mailbox after
// Conecta alone.
TEST(InformeRedCorreo, TresEtapasEnUnaSesion) {
    BuzonSmtp buzon;
    ClienteRedCurl cliente(LimitesCortos());
    const MensajeCorreo mensaje = Mensaje(buzon.Servidor(), QStringLiteral("soporte@fabricante.test"));
    cliente.Conecta(mensaje);
    EXPECT_FALSE(buzon.HayMensajes());
    cliente.EnviaMensaje();
    cliente.Desconecta();

    EXPECT_EQ(buzon.Mensaje(), ComponeMensaje(mensaje));
    EXPECT_EQ(buzon.Sobre(), "informes@fabricante.test\nsoporte@fabricante.test\n");
    // One client port throughout: the stages shared the session, and it ended with QUIT.
    const QList<QByteArray> diario = buzon.Diario("QUIT").trimmed().split('\n');
    // Exactly four logged commands are expected: the session opens with NOOP, then RCPT, DATA and
    // QUIT.
    ASSERT_EQ(diario.size(), 4) << buzon.Diario().constData();
    // The first field of each entry is the client port. Every entry must share the first one's,
    // which shows that all three calls reused a single connection.
    const QByteArray puerto = diario[0].split(' ')[0];
    const char* ordenes[] = {"NOOP", "RCPT soporte@fabricante.test", "DATA", "QUIT"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(diario[i], puerto + " " + ordenes[i]);
}

TEST(InformeRedCorreo, FallosDeCadaEtapa) {
    BuzonSmtp buzon(QStringLiteral("nadie@fabricante.test"));
    ClienteRedCurl cliente(LimitesCortos());

    // Without a session there is nothing to send.
    EXPECT_THROW(cliente.EnviaMensaje(), ErrorRed);
    // A server that refuses, or a malformed message, fails the first stage.
    EXPECT_THROW(cliente.Conecta(Mensaje(ServidorRechaza(), "soporte@fabricante.test")), ErrorRed);
    // A recipient without a domain must fail before anything is sent, as must a host string with a
    // path. The empty log afterwards proves that neither reached the server.
    EXPECT_THROW(cliente.Conecta(Mensaje(buzon.Servidor(), "soporte")), ErrorRed);
    EXPECT_THROW(cliente.Conecta(Mensaje("127.0.0.1:25/x", "soporte@fabricante.test")), ErrorRed);
    EXPECT_TRUE(buzon.Diario().isEmpty()) << "a malformed message reached the server";

    // A rejected recipient fails the second stage and closes the session.
    cliente.Conecta(Mensaje(buzon.Servidor(), QStringLiteral("nadie@fabricante.test")));
    // After the RCPT is refused, a second send also throws, so a session that has failed cannot be
    // reused. Desconecta is still called, and the log shows the refusal before QUIT.
    EXPECT_THROW(cliente.EnviaMensaje(), ErrorRed);
    EXPECT_THROW(cliente.EnviaMensaje(), ErrorRed);
    cliente.Desconecta();
    EXPECT_FALSE(buzon.HayMensajes());
    EXPECT_TRUE(buzon.Diario("QUIT").contains("RCPT rechazado nadie@fabricante.test"));
}
