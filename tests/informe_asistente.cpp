// Screens 4 and 5 of the wizard with real peers: the address request on the progress screen and
// the report on the finish screen, and every way the report does not go out.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <stdexcept>

#include "informe_pares.h"
#include "platform/Plataforma.h"
#include "red/ClienteRedCurl.h"
#include "ui/guion/InterfazGuion.h"
#include "wizard/Informe.h"
#include "wizard/frm_Instalacion.h"

using namespace informe_pares;

namespace {

// Only the clock and the environment are used by these screens.
class PlataformaInforme : public Plataforma {
public:
    QDateTime ahora{QDate(2027, 3, 5), QTime(1, 0, 0)};
    std::map<QString, QString> entorno;

    QDateTime Ahora() override { return ahora; }
    QString VariableEntorno(const QString& nombre) override {
        const auto it = entorno.find(nombre);
        return it == entorno.end() ? QString() : it->second;
    }
    std::vector<EntradaListado> Lista(const QString&, unsigned) override { return NoUsado(); }
    void CreaCarpeta(const QString&) override { NoUsado(); }
    void BorraCarpeta(const QString&) override { NoUsado(); }
    void PonAtributos(const QString&, unsigned) override { NoUsado(); }
    void BorraArchivo(const QString&) override { NoUsado(); }
    void CopiaArchivo(const QString&, const QString&) override { NoUsado(); }
    void EscribeBytes(const QString&, qint64, const QByteArray&) override { NoUsado(); }
    QString RutaHost(const QString&) override { return NoUsado(); }
    QString RutaWindows(const QString&) override { return NoUsado(); }
    std::vector<QChar> Unidades() override { return NoUsado(); }
    QString DirectorioSistema() override { return NoUsado(); }
    QString DirectorioAplicacion() override { return NoUsado(); }
    QString LeeAjuste(const QString&, const QString&, const QString&) override { return NoUsado(); }
    void LanzaProceso(const QString&) override { NoUsado(); }
    bool OtraInstanciaEnMarcha() override { return NoUsado(); }
    void Espera(int) override { NoUsado(); }

private:
    struct Cualquiera {
        template <typename T> operator T() const { return T(); }
    };
    static Cualquiera NoUsado() { throw std::logic_error("operación de plataforma no prevista"); }
};

// Records, when the finish screen's text is shown, whether the report had already arrived.
class InterfazInforme : public InterfazGuion {
public:
    std::function<bool()> informeRecibido;
    std::optional<bool> recibidoAlMostrarFin;
    void PonTextoPantalla(int indice, const QString& texto) override {
        if (indice == 3 && informeRecibido) recibidoAlMostrarFin = informeRecibido();
        InterfazGuion::PonTextoPantalla(indice, texto);
    }
};

const QString Soporte = QStringLiteral("soporte@fabricante.test");
const QString Remitente = QStringLiteral("informes@fabricante.test");

// A wizard at the end of the folder screen, its script standing in for a package: it notes
// the address seen when it starts and moves on to the finish screen, as every script does.
struct Asistente {
    PlataformaInforme plataforma;
    InterfazInforme interfaz;
    ClienteRedCurl cliente{ConfiguracionRed{1, 2, false}};
    frm_Instalacion asistente{plataforma, interfaz, QStringLiteral(" PREINSTALACION CRW10")};
    std::optional<QString> ipAlInstalar;

    Asistente(const QString& servicioIP, const QString& smtp) {
        asistente.CodigoPrograma = QStringLiteral("CRW10");
        asistente.TituloActualizacion = QStringLiteral("ACTUALIZACIÓN CRW10 10.2");
        asistente.LbVersionActual = QStringLiteral("v10.2 (7) del 01/02/2010");
        asistente.PantallaActual = QStringLiteral("4");
        asistente.red = &cliente;
        asistente.ServidorIP = servicioIP;
        asistente.ServidorSmtp = smtp;
        asistente.BuzonSoporte = Soporte;
        asistente.BuzonRemitente = Remitente;
        asistente.InstalaPaquete = [this] {
            ipAlInstalar = asistente.LbIPPublica;
            asistente.PantallaActual = QString::number(asistente.PantallaActual.toInt() + 1);
            asistente.MuestraPantalla(5);
        };
    }
    void PantallasProgresoYFin() { asistente.MuestraPantalla(4); }
    bool EnPantallaFinal() const {
        return interfaz.panelVisible == 3 &&
               interfaz.textosPantalla[3].startsWith(QStringLiteral("\r\nInstalación realizada satisfactoriamente")) &&
               interfaz.titulosBoton[1] == QStringLiteral("&Cerrar") && interfaz.botonActivo[1] &&
               !interfaz.botonVisible[0];
    }
};

QByteArray Cabecera(const QByteArray& mensaje, const QByteArray& nombre) {
    const QByteArray cabeceras = mensaje.left(mensaje.indexOf("\r\n\r\n") + 2);
    for (const QByteArray& linea : cabeceras.split('\n'))
        if (linea.startsWith(nombre + ": ")) return linea.mid(nombre.size() + 2).chopped(1);
    return {};
}

}  // namespace

TEST(InformeAsistente, ElInformeLlegaAntesDelTextoFinal) {
    struct Caso {
        const char* nombre;
        QByteArray respuestaServicio;
        QByteArray ipEnElCuerpo;   // as it travels: line ends are CR LF on the wire
    } casos[] = {
        {"dirección con CR LF detrás", "203.0.113.7\r\n", "203.0.113.7\r\n"},
        {"dirección con LF detrás", "203.0.113.7\n", "203.0.113.7\r\n"},
        {"dirección sola", "203.0.113.7", "203.0.113.7"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        ServidorHttp servicio(ServidorHttp::Respuesta(200, c.respuestaServicio));
        BuzonSmtp buzon;
        Asistente a(servicio.Servidor(), buzon.Servidor());
        a.interfaz.informeRecibido = [&] { return buzon.HayMensajes(); };
        a.PantallasProgresoYFin();

        // The address was asked for once, before the script, and kept exactly.
        EXPECT_EQ(servicio.Peticiones().size(), 1u);
        EXPECT_EQ(a.ipAlInstalar, QString::fromLatin1(c.respuestaServicio));
        EXPECT_EQ(a.asistente.LbIPPublica, QString::fromLatin1(c.respuestaServicio));

        EXPECT_TRUE(a.EnPantallaFinal());
        EXPECT_EQ(a.interfaz.recibidoAlMostrarFin, std::optional<bool>(true));
        EXPECT_EQ(a.asistente.EstadoEnvio, 3);

        EXPECT_EQ(buzon.Sobre(), (Remitente + "\n" + Soporte + "\n").toUtf8());
        const QByteArray mensaje = buzon.Mensaje();
        EXPECT_EQ(Cabecera(mensaje, "From"), "\"informes@fabricante.test\" <informes@fabricante.test>");
        EXPECT_EQ(Cabecera(mensaje, "To"), "<soporte@fabricante.test>");
        EXPECT_EQ(Cabecera(mensaje, "Subject"),
                  "=?UTF-8?B?" + QByteArray("Actualizaci\xc3\xb3n Programa").toBase64() + "?=");
        EXPECT_EQ(Cabecera(mensaje, "User-Agent"), "Halcon v3");
        EXPECT_EQ(Cabecera(mensaje, "Message-ID"), "<2027353600Halcon@fabricante.test>");
        EXPECT_EQ(Cabecera(mensaje, "Content-Type"), "text/plain; charset=UTF-8");
        EXPECT_TRUE(Cabecera(mensaje, "Date").startsWith("Fri, 05 Mar 2027 01:00:00 "));
        const QByteArray cabeceras = mensaje.left(mensaje.indexOf("\r\n\r\n") + 4);
        EXPECT_TRUE(cabeceras.endsWith("\r\nX-Mailer: Mabry\r\n\r\n")) << "X-Mailer is not the last header";
        EXPECT_EQ(mensaje.count('\n'), mensaje.count("\r\n")) << "a line end without CR";

        const QByteArray cuerpo = mensaje.mid(mensaje.indexOf("\r\n\r\n") + 4);
        EXPECT_EQ(cuerpo, "Fecha:             05/03/2027\r\n"
                          "Hora:              01:00:00\r\n"
                          "IP:                " + c.ipEnElCuerpo + "\r\n"
                          "Programa: CRW10\r\n"
                          "Actualizaci\xc3\xb3n: ACTUALIZACI\xc3\x93N CRW10 10.2\r\n"
                          "Versi\xc3\xb3n actual: v10.2 (7) del 01/02/2010\r\n"
                          "Programa:          CRW10\r\n");
    }
}

TEST(InformeAsistente, SinDireccionNoHayInforme) {
    ServidorHttp mudo(std::nullopt);
    struct Caso {
        const char* nombre;
        std::optional<QByteArray> respuesta;   // nullopt: the silent server above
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
        const QString servidor = c.sinServicio ? QString()
                                 : c.rechaza   ? ServidorRechaza()
                                 : servicio    ? servicio->Servidor()
                                               : mudo.Servidor();
        BuzonSmtp buzon;
        Asistente a(servidor, buzon.Servidor());
        const auto inicio = std::chrono::steady_clock::now();
        a.PantallasProgresoYFin();

        EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(6));
        EXPECT_TRUE(a.asistente.LbIPPublica.isEmpty());
        EXPECT_TRUE(a.EnPantallaFinal());
        EXPECT_TRUE(a.interfaz.mensajes.empty());
        EXPECT_EQ(a.asistente.EstadoEnvio, 0);
        EXPECT_TRUE(buzon.Diario().isEmpty()) << "the mail server was contacted";
    }
}

TEST(InformeAsistente, UnFalloDelCorreoDetieneLaSecuenciaSinMensajes) {
    ServidorHttp servicio(ServidorHttp::Respuesta(200, "203.0.113.7"));
    struct Caso {
        const char* nombre;
        QString rechazado;        // recipient the mail server refuses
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
        Asistente a(servicio.Servidor(), c.servidorRechaza ? ServidorRechaza() : buzon.Servidor());
        a.asistente.BuzonRemitente = c.remitente;
        a.PantallasProgresoYFin();

        EXPECT_EQ(a.asistente.EstadoEnvio, c.estado);
        EXPECT_TRUE(a.EnPantallaFinal());
        EXPECT_TRUE(a.interfaz.mensajes.empty());
        EXPECT_FALSE(buzon.HayMensajes());
        // The sequence stops where it failed: a later completion event does nothing more.
        if (c.estado == 1) {
            EXPECT_TRUE(buzon.Diario("QUIT").contains("RCPT rechazado"));
        }
    }
}

// A client that does not block: the wizard must not run ahead of its completion events.
class ClienteSinBloqueo : public ClienteRed {
public:
    QStringList llamadas;
    RespuestaHttp PideHttp(const QString&, const QString&) override { return {200, "203.0.113.7"}; }
    void Conecta(const MensajeCorreo& m) override { llamadas << "Conecta " + m.destinatario; }
    void EnviaMensaje() override { llamadas << "EnviaMensaje"; }
    void Desconecta() override { llamadas << "Desconecta"; }
    bool ModoBloqueante() const override { return false; }
};

TEST(InformeAsistente, SinBloqueoCadaEventoLanzaLaEtapaSiguiente) {
    PlataformaInforme plataforma;
    InterfazGuion interfaz;
    ClienteSinBloqueo cliente;
    frm_Instalacion asistente(plataforma, interfaz, QStringLiteral(" PREINSTALACION CRW10"));
    asistente.red = &cliente;
    asistente.ServidorIP = QStringLiteral("ip.fabricante.test");
    asistente.ServidorSmtp = QStringLiteral("correo.fabricante.test");
    asistente.BuzonRemitente = Remitente;

    asistente.ConsultaIPPublica();
    asistente.EnviaInforme(Soporte);
    EXPECT_EQ(cliente.llamadas, QStringList({"Conecta " + Soporte}));
    EXPECT_EQ(asistente.EstadoEnvio, 2);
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

TEST(InformeAsistente, LosAjustesLleganDelEntorno) {
    ServidorHttp servicio(ServidorHttp::Respuesta(200, "198.51.100.4"));
    BuzonSmtp buzon;
    PlataformaInforme plataforma;
    plataforma.entorno = {
        {"INSTALADOR_SERVICIO_IP", servicio.Servidor()},
        {"INSTALADOR_SMTP", " " + buzon.Servidor() + " "},
        {"INSTALADOR_BUZON_SOPORTE", Soporte},
        {"INSTALADOR_BUZON_REMITENTE", Remitente},
    };
    // The product's client uses proxies from the environment; none may take 127.0.0.1 away.
    ::setenv("no_proxy", "127.0.0.1", 1);
    InterfazGuion interfaz;
    frm_Instalacion asistente(plataforma, interfaz, QStringLiteral(" PREINSTALACION CRW10"));
    const std::unique_ptr<ClienteRed> cliente = ConfiguraInforme(asistente, plataforma);
    ASSERT_NE(cliente, nullptr);
    EXPECT_EQ(asistente.red, cliente.get());
    EXPECT_EQ(asistente.ServidorSmtp, buzon.Servidor());
    EXPECT_EQ(asistente.BuzonSoporte, Soporte);

    asistente.ConsultaIPPublica();
    asistente.EnviaInforme(asistente.BuzonSoporte);
    EXPECT_EQ(asistente.EstadoEnvio, 3);
    EXPECT_TRUE(buzon.Mensaje().contains("\r\nIP:                198.51.100.4\r\n"));
}
