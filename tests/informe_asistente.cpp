// Screens 4 and 5 of the wizard with real peers, through its buttons: the address request on
// the progress screen and the report on the finish screen, and every way the report does not
// go out.
#include <gtest/gtest.h>

#include <QDir>
#include <chrono>
#include <map>

#include "AsistentePrueba.h"
#include "informe_pares.h"
#include "red/ClienteRedCurl.h"
#include "wizard/Informe.h"

using namespace informe_pares;

namespace {

// Support mailbox: it is the envelope recipient and the To header the tests expect.
const QString Soporte = QStringLiteral("soporte@fabricante.test");
// Default sender: it appears in the envelope and in the quoted From display name.
const QString Remitente = QStringLiteral("informes@fabricante.test");

// Forwards to the wired client and keeps the window's events as they were when the session
// closed, to show what the user had seen by then.
class ClienteObservado : public ClienteRed {
public:
    // Only references are held, so the wrapped client and the window interface must outlive the
    // observer.
    ClienteObservado(ClienteRed& real, const InterfazGuion& interfaz) : real_(real), interfaz_(interfaz) {}
    RespuestaHttp PideHttp(const QString& s, const QString& r) override { return real_.PideHttp(s, r); }
    void Conecta(const MensajeCorreo& m) override { real_.Conecta(m); }
    void EnviaMensaje() override { real_.EnviaMensaje(); }
    void Desconecta() override {
        real_.Desconecta();
        // The snapshot is taken after the real disconnect, so it holds every event shown up to the
        // session's close. The first test uses it to prove the finish text came later.
        eventosAlCerrar = interfaz_.eventos;
    }
    // Passing the real mode through keeps the wizard on the same blocking path it would take
    // without the observer.
    bool ModoBloqueante() const override { return real_.ModoBloqueante(); }
    // Empty until Desconecta runs, so has_value() shows that the mail session was closed.
    std::optional<QStringList> eventosAlCerrar;

private:
    ClienteRed& real_;
    const InterfazGuion& interfaz_;
};

// This build's runtime package on a throw-away machine, its report settings in the
// environment, the clock at 5 March 2027, 01:00:00.
struct Informe : AsistentePrueba {
    // These four variables are the ones ConfiguraInforme reads into ServidorIP, ServidorSmtp,
    // BuzonSoporte and BuzonRemitente, as the trimming test shows.
    Informe(const QString& servicioIP, const QString& smtp, const QString& remitente = Remitente) {
        configuracion.entorno = std::map<QString, QString>{
            {"INSTALADOR_SERVICIO_IP", servicioIP},
            {"INSTALADOR_SMTP", smtp},
            {"INSTALADOR_BUZON_SOPORTE", Soporte},
            {"INSTALADOR_BUZON_REMITENTE", remitente},
        };
        // A fixed clock makes the body date and time, the Date header and the Message-ID
        // predictable. 01:00:00 is 3600 seconds after midnight, so the token is "2027" "3" "5"
        // "3600" "Halcon".
        configuracion.reloj = [] { return QDateTime(QDate(2027, 3, 5), QTime(1, 0, 0)); };
        PreparaPaquete(QStringLiteral("FIC_PREINSTALACIONCRW10.ZIP"));
        // These three settings become the body line "Versión actual: v10.2 (7) del 01/02/2010".
        PonAjuste("CRW10", "VERSION", "VERSION", "10.2");
        PonAjuste("CRW10", "VERSION", "NUM_REVISION", "7");
        PonAjuste("CRW10", "VERSION", "FECHA_VERSION", "01/02/2010");
        QDir().mkpath(Host("C/Programas"));
        // Short limits keep the silent-server cases quick; no proxy may take 127.0.0.1 away.
        cliente = ConfiguraInforme(Asistente(), Plataforma(), ConfiguracionRed{1, 2, false});
        // The observer is built over the configured client and then replaces the wizard's client
        // pointer, so every network call passes through it. cliente is declared before observado,
        // so the observer is destroyed first and never outlives its target.
        observado.emplace(*cliente, interfaz);
        Asistente().red = &*observado;
    }

    // Start-up, welcome, folder screen, then the progress and finish screens.
    void Instala() {
        // An ASSERT inside this void helper returns only from Instala, not from the calling test,
        // which carries on with its EXPECTs.
        ASSERT_EQ(Arranca(), -1);
        ASSERT_EQ(Pulsa(0), -1);
        // The second press must land on the folder screen. Otherwise it would act on whatever
        // screen is showing.
        ASSERT_EQ(Asistente().PantallaActual, Pantalla::Carpeta);
        // This press runs the progress screen (address request, script, report) and leaves the
        // wizard on the finish screen.
        ASSERT_EQ(Pulsa(0), -1);
    }

    // Finish state: screen Fin, panel 3 visible, the success text, and button 1 enabled as
    // "&Cerrar" with button 0 hidden.
    bool EnPantallaFinal() {
        return Asistente().PantallaActual == Pantalla::Fin && interfaz.PanelVisible() == 3 &&
               interfaz.estado.textos[3].startsWith(QStringLiteral("\r\nInstalación realizada satisfactoriamente")) &&
               interfaz.estado.botones[1].titulo == QStringLiteral("&Cerrar") && interfaz.estado.botones[1].activo &&
               !interfaz.estado.botones[0].visible;
    }

    std::unique_ptr<ClienteRed> cliente;
    std::optional<ClienteObservado> observado;
};

// Keeps the header block through the CR LF of its last line, splits on LF and returns the value
// after "Name: " with the trailing CR chopped. For example, "To: <a@b>\r" gives "<a@b>". An absent
// header gives an empty array.
QByteArray Cabecera(const QByteArray& mensaje, const QByteArray& nombre) {
    const QByteArray cabeceras = mensaje.left(mensaje.indexOf("\r\n\r\n") + 2);
    for (const QByteArray& linea : cabeceras.split('\n'))
        if (linea.startsWith(nombre + ": ")) return linea.mid(nombre.size() + 2).chopped(1);
    return {};
}

} // namespace

// The service's answer may end in CR LF, in LF or in nothing. LbIPPublica keeps it raw, while the
// mailed body carries it with its line end turned into CR LF.
TEST(InformeAsistente, ElInformeSaleAntesDelTextoFinal) {
    struct Caso {
        const char* nombre;
        QByteArray respuestaServicio;
        QByteArray ipEnElCuerpo; // as it travels: line ends are CR LF on the wire
    } casos[] = {
        {"dirección con CR LF detrás", "203.0.113.7\r\n", "203.0.113.7\r\n"},
        {"dirección con LF detrás", "203.0.113.7\n", "203.0.113.7\r\n"},
        {"dirección sola", "203.0.113.7", "203.0.113.7"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        ServidorHttp servicio(ServidorHttp::Respuesta(200, c.respuestaServicio));
        BuzonSmtp buzon;
        Informe prueba(servicio.Servidor(), buzon.Servidor());
        prueba.Instala();
        frm_Instalacion& asistente = prueba.Asistente();

        // The address was asked for once, before the script ran, and kept exactly.
        EXPECT_EQ(servicio.Peticiones().size(), 1u);
        EXPECT_EQ(prueba.ejecucionesScript, 1);
        // The raw answer, line end included, is what the wizard keeps.
        EXPECT_EQ(asistente.LbIPPublica, QString::fromLatin1(c.respuestaServicio));
        // The events captured when the script ran already include the progress text, so screen 2
        // was filled in before the script.
        EXPECT_TRUE(prueba.eventosAlEjecutar.contains("PonTextoPantalla 2"));

        EXPECT_TRUE(prueba.EnPantallaFinal());
        EXPECT_TRUE(prueba.interfaz.mensajes.empty());
        // 3 is the state reached after a complete connect, send and disconnect, as the
        // non-blocking test below traces step by step.
        EXPECT_EQ(asistente.EstadoEnvio, 3);
        ASSERT_TRUE(prueba.observado->eventosAlCerrar.has_value());
        EXPECT_FALSE(prueba.observado->eventosAlCerrar->contains("PonTextoPantalla 3"))
            << "the finish text was shown before the report went out";

        // The peer writes the envelope as the sender, then each recipient, one per line.
        EXPECT_EQ(buzon.Sobre(), (Remitente + "\n" + Soporte + "\n").toUtf8());
        const QByteArray mensaje = buzon.Mensaje();
        EXPECT_EQ(Cabecera(mensaje, "From"), "\"informes@fabricante.test\" <informes@fabricante.test>");
        EXPECT_EQ(Cabecera(mensaje, "To"), "<soporte@fabricante.test>");
        EXPECT_EQ(Cabecera(mensaje, "Subject"),
                  "=?UTF-8?B?" + QByteArray("Actualizaci\xc3\xb3n Programa").toBase64() + "?=");
        EXPECT_EQ(Cabecera(mensaje, "User-Agent"), "Halcon v3");
        // The token is followed by the fabricante.test domain inside angle brackets.
        EXPECT_EQ(Cabecera(mensaje, "Message-ID"), "<2027353600Halcon@fabricante.test>");
        EXPECT_EQ(Cabecera(mensaje, "Content-Type"), "text/plain; charset=UTF-8");
        // Only the prefix is fixed: the zone offset that follows depends on the machine running
        // the test.
        EXPECT_TRUE(Cabecera(mensaje, "Date").startsWith("Fri, 05 Mar 2027 01:00:00 "));
        // The +4 keeps the blank line, so endsWith proves that X-Mailer is the last header.
        const QByteArray cabeceras = mensaje.left(mensaje.indexOf("\r\n\r\n") + 4);
        EXPECT_TRUE(cabeceras.endsWith("\r\nX-Mailer: Mabry\r\n\r\n")) << "X-Mailer is not the last header";
        // Counting LF against CR LF shows that every LF in the message is preceded by CR.
        EXPECT_EQ(mensaje.count('\n'), mensaje.count("\r\n")) << "a line end without CR";

        // A non-empty title keeps the body comparison from passing with an empty update line.
        ASSERT_FALSE(asistente.TituloActualizacion.isEmpty());
        const QByteArray cuerpo = mensaje.mid(mensaje.indexOf("\r\n\r\n") + 4);
        EXPECT_EQ(cuerpo,
                  "Fecha:             05/03/2027\r\n"
                  "Hora:              01:00:00\r\n"
                  "IP:                " +
                      c.ipEnElCuerpo +
                      "\r\n"
                      "Programa: CRW10\r\n"
                      "Actualizaci\xc3\xb3n: " +
                      asistente.TituloActualizacion.toUtf8() +
                      "\r\n"
                      "Versi\xc3\xb3n actual: v10.2 (7) del 01/02/2010\r\n"
                      "Programa:          CRW10\r\n");
    }
}

// Every way of failing to get the address: empty body, 404, 500, refused connection, silent server
// and no service configured. Each one must leave no report, no dialog and no contact with the mail
// server.
TEST(InformeAsistente, SinDireccionNoHayInforme) {
    // Declared outside the loop and given no answer, so it starts no thread and only lets the
    // kernel complete connections.
    ServidorHttp mudo(std::nullopt);
    struct Caso {
        const char* nombre;
        std::optional<QByteArray> respuesta; // nullopt: the silent server above
        bool rechaza = false;
        bool sinServicio = false;
    } casos[] = {
        {"respuesta vacía", ServidorHttp::Respuesta(200, "")},
        {"no encontrado", ServidorHttp::Respuesta(404, "203.0.113.7")},
        {"error del servidor", ServidorHttp::Respuesta(500, "203.0.113.7")},
        {"conexión rechazada", std::nullopt, true},
        {"servidor mudo", std::nullopt},
        {"sin servicio configurado", std::nullopt, false, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        std::optional<ServidorHttp> servicio;
        if (c.respuesta) servicio.emplace(*c.respuesta);
        BuzonSmtp buzon;
        Informe prueba(c.rechaza  ? ServidorRechaza()
                       : servicio ? servicio->Servidor()
                                  : mudo.Servidor(),
                       buzon.Servidor());
        // The service is cleared after construction, so this case is handed the silent server's
        // address but never uses it.
        if (c.sinServicio) prueba.Asistente().ServidorIP.clear();
        const auto inicio = std::chrono::steady_clock::now();
        prueba.Instala();

        // The short limits set in the Informe constructor must stop the silent server case within
        // 6 seconds.
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(6));
        EXPECT_TRUE(prueba.Asistente().LbIPPublica.isEmpty());
        EXPECT_TRUE(prueba.EnPantallaFinal());
        EXPECT_TRUE(prueba.interfaz.mensajes.empty());
        // State 0 means that no send was attempted.
        EXPECT_EQ(prueba.Asistente().EstadoEnvio, 0);
        // An empty log means the SMTP peer never saw a command.
        EXPECT_TRUE(buzon.Diario().isEmpty()) << "the mail server was contacted";
    }
}

// Mail failures: a refused recipient ends in state 1, while a refused connection or an invalid
// sender ends in state 2. The finish screen still appears, and no dialog is shown.
TEST(InformeAsistente, UnFalloDelCorreoDetieneLaSecuenciaSinMensajes) {
    ServidorHttp servicio(ServidorHttp::Respuesta(200, "203.0.113.7"));
    struct Caso {
        const char* nombre;
        QString rechazado; // recipient the mail server refuses
        bool servidorRechaza;
        QString remitente;
        qint16 estado;
    } casos[] = {
        {"destinatario rechazado", Soporte, false, Remitente, 1},
        {"servidor de correo rechaza la conexión", {}, true, Remitente, 2},
        {"remitente no válido", {}, false, QStringLiteral("informes fabricante"), 2},
        {"remitente que añadiría una cabecera", {}, false, Remitente + "\r\nBcc: x@y.test", 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        BuzonSmtp buzon(c.rechazado);
        // The refused-connection case points SMTP at a dead port, so the running buzon only serves
        // to prove that nothing arrived.
        Informe prueba(servicio.Servidor(), c.servidorRechaza ? ServidorRechaza() : buzon.Servidor(), c.remitente);
        prueba.Instala();

        EXPECT_EQ(prueba.Asistente().EstadoEnvio, c.estado);
        EXPECT_TRUE(prueba.EnPantallaFinal());
        EXPECT_TRUE(prueba.interfaz.mensajes.empty());
        // The peer stores no message, because none of the cases completes DATA.
        EXPECT_FALSE(buzon.HayMensajes());
        if (c.estado == 1) {
            // The peer logs QUIT only as it answers it, so the log is polled until QUIT appears.
            // The log must also show the RCPT rejection before that.
            EXPECT_TRUE(buzon.Diario("QUIT").contains("RCPT rechazado"));
        } else {
            // In the state 2 cases nothing reaches this peer: the bad senders are rejected before
            // any connection, and the refused case talks to another port.
            EXPECT_TRUE(buzon.Diario().isEmpty());
        }
    }
}

// A client that does not block: the wizard must not run ahead of its completion events.
class ClienteSinBloqueo : public ClienteRed {
public:
    // Each call is recorded in order, without any network traffic.
    QStringList llamadas;
    // Answers at once with a valid address and success status.
    RespuestaHttp PideHttp(const QString&, const QString&) override { return {200, "203.0.113.7"}; }
    void Conecta(const MensajeCorreo& m) override { llamadas << "Conecta " + m.destinatario; }
    void EnviaMensaje() override { llamadas << "EnviaMensaje"; }
    void Desconecta() override { llamadas << "Desconecta"; }
    // Returning false makes the wizard wait for Mail1_Done before each next stage.
    bool ModoBloqueante() const override { return false; }
};

TEST(InformeAsistente, SinBloqueoCadaEventoLanzaLaEtapaSiguiente) {
    AsistentePrueba prueba;
    ClienteSinBloqueo cliente;
    frm_Instalacion& asistente = prueba.Asistente();
    asistente.red = &cliente;
    asistente.ServidorIP = QStringLiteral("ip.fabricante.test");
    asistente.ServidorSmtp = QStringLiteral("correo.fabricante.test");
    asistente.BuzonRemitente = Remitente;

    // The address is fetched first, as the full flow does before it sends.
    asistente.ConsultaIPPublica();
    asistente.EnviaInforme(Soporte);
    // Without blocking, only the connect is issued, and state 2 marks that the wizard is waiting
    // for its completion.
    EXPECT_EQ(cliente.llamadas, QStringList({"Conecta " + Soporte}));
    EXPECT_EQ(asistente.EstadoEnvio, 2);
    // Each completion event starts one stage. The first starts EnviaMensaje (state 1), the second
    // starts Desconecta (state 3), and a third changes nothing.
    asistente.Mail1_Done();
    EXPECT_EQ(cliente.llamadas.size(), 2);
    EXPECT_EQ(asistente.EstadoEnvio, 1);
    asistente.Mail1_Done();
    EXPECT_EQ(cliente.llamadas, QStringList({"Conecta " + Soporte, "EnviaMensaje", "Desconecta"}));
    EXPECT_EQ(asistente.EstadoEnvio, 3);
    asistente.Mail1_Done();
    EXPECT_EQ(cliente.llamadas.size(), 3);
    EXPECT_EQ(asistente.EstadoEnvio, 3);
}

// Leading and trailing spaces and tabs are removed from every setting, and a port after the host
// is kept.
TEST(InformeAsistente, AjustesDelEntornoSinBlancos) {
    AsistentePrueba prueba;
    prueba.configuracion.entorno = std::map<QString, QString>{
        {"INSTALADOR_SERVICIO_IP", " ip.fabricante.test:8080\t"},
        {"INSTALADOR_SMTP", " correo.fabricante.test "},
        {"INSTALADOR_BUZON_SOPORTE", Soporte + " "},
        {"INSTALADOR_BUZON_REMITENTE", " " + Remitente},
    };
    frm_Instalacion& asistente = prueba.Asistente();
    // With no network configuration passed, ConfiguraInforme still returns a client and points the
    // wizard at it. The unique_ptr owns that client, and the wizard only holds the pointer.
    const std::unique_ptr<ClienteRed> cliente = ConfiguraInforme(asistente, prueba.Plataforma());
    ASSERT_NE(cliente, nullptr);
    EXPECT_EQ(asistente.red, cliente.get());
    EXPECT_EQ(asistente.ServidorIP, "ip.fabricante.test:8080");
    EXPECT_EQ(asistente.ServidorSmtp, "correo.fabricante.test");
    EXPECT_EQ(asistente.BuzonSoporte, Soporte);
    EXPECT_EQ(asistente.BuzonRemitente, Remitente);
}

// The address request may take its whole time limit: by then the progress screen must be on
// view and painted (a yield after it was shown), not the folder screen frozen.
TEST(InformeAsistente, LaPantallaDeProgresoSeVeMientrasSeEsperaLaDireccion) {
    // Runs alPedir just before answering, so the test can see the window exactly when the request
    // goes out.
    struct ClienteLento : ClienteSinBloqueo {
        std::function<void()> alPedir;
        RespuestaHttp PideHttp(const QString& s, const QString& r) override {
            alPedir();
            return ClienteSinBloqueo::PideHttp(s, r);
        }
    } cliente;
    AsistentePrueba prueba;
    prueba.PreparaPaquete(QStringLiteral("FIC_PREINSTALACIONCRW10.ZIP"));
    QDir().mkpath(prueba.Host("C/Programas"));
    frm_Instalacion& asistente = prueba.Asistente();
    asistente.red = &cliente;
    asistente.ServidorIP = QStringLiteral("ip.fabricante.test");
    bool cedidoEnProgreso = false;
    // alCeder runs on every yield. The OR keeps the flag set once any yield happens with panel 2
    // (progress) visible.
    prueba.interfaz.alCeder = [&] { cedidoEnProgreso = cedidoEnProgreso || prueba.interfaz.PanelVisible() == 2; };
    std::optional<EstadoVentana> alPedir;
    bool cedidoAlPedir = false;
    // Captures the window state and the yield flag at the moment of the request.
    cliente.alPedir = [&] {
        alPedir = prueba.interfaz.estado;
        cedidoAlPedir = cedidoEnProgreso;
    };
    ASSERT_EQ(prueba.Arranca(), -1);
    ASSERT_EQ(prueba.Pulsa(0), -1);
    // The second press starts the installation, and the address request happens inside it.
    ASSERT_EQ(prueba.Pulsa(0), -1);
    ASSERT_TRUE(alPedir.has_value());
    EXPECT_EQ(alPedir->pantalla, Pantalla::Progreso);
    // During progress, button 0 is hidden and button 1 offers cancel.
    EXPECT_FALSE(alPedir->botones[0].visible);
    EXPECT_EQ(alPedir->botones[1].titulo, "&Cancelar");
    // A yield on the progress screen happened before the request, so the screen had been painted.
    EXPECT_TRUE(cedidoAlPedir);
    EXPECT_EQ(asistente.LbIPPublica, "203.0.113.7");
}
