// Public address request (progress screen) and installation report (finish screen). Neither
// ever stops the installation: a missing answer leaves the address empty, and an address-less
// run sends no report.
#include "wizard/Informe.h"

#include <QTime>

#include "platform/FinPrograma.h"
#include "platform/Plataforma.h"
#include "platform/Bitacora.h"
#include "platform/Textos.h"
#include "red/ClienteRed.h"
#include "wizard/frm_Instalacion.h"

QString FechaCorta(const QDateTime& momento) { return momento.date().toString(QStringLiteral("dd/MM/yyyy")); }

QString HoraCorta(const QDateTime& momento) { return momento.time().toString(QStringLiteral("HH:mm:ss")); }

QString TokenMensaje(const QDateTime& momento) {
    const QDate dia = momento.date();
    return QString::number(dia.year()) + QString::number(dia.month()) + QString::number(dia.day()) +
           QString::number(QTime(0, 0).secsTo(momento.time())) + QStringLiteral("Halcon");
}

QStringList LineasInforme(const QDateTime& momento, const QString& ipPublica, const QString& codigoPrograma,
                          const QString& tituloActualizacion, const QString& versionActual) {
    return {
        QStringLiteral("Fecha:             ") + FechaCorta(momento) + CRLF + QStringLiteral("Hora:              ") +
            HoraCorta(momento) + CRLF + QStringLiteral("IP:                ") + ipPublica,
        CRLF + QStringLiteral("Programa: ") + codigoPrograma,
        CRLF + QStringLiteral("Actualización: ") + tituloActualizacion,
        CRLF + QStringLiteral("Versión actual: ") + versionActual,
        CRLF + QStringLiteral("Programa:          ") + codigoPrograma,
    };
}

QString LineaResultado(const ResultadoInstalacion& resultado) {
    QString texto = resultado.deshecha ? QStringLiteral("deshecha, no se ha cambiado nada")
                                       : QStringLiteral("terminada con errores");
    if (!resultado.fallidos.isEmpty())
        texto += QStringLiteral(" (%1 pasos fallidos: %2)")
                     .arg(resultado.fallidos.size())
                     .arg(resultado.fallidos.join(QStringLiteral("; ")));
    return CRLF + QStringLiteral("Resultado:         ") + texto;
}

void frm_Instalacion::ConsultaIPPublica() {
    LbIPPublica.clear();
    if (red == nullptr || ServidorIP.isEmpty()) {
        Anota(registro, QStringLiteral("DIRECCION"), QStringLiteral("sin servicio configurado"));
        return;
    }
    Anota(registro,
          QStringLiteral("DIRECCION"),
          QStringLiteral("pedida a ") + ServidorVisible(ServidorIP) + RutaServicioIP);
    try {
        const RespuestaHttp respuesta = red->PideHttp(ServidorIP, RutaServicioIP);
        // Only a success carries the address; an error page would be sent as one.
        if (respuesta.estado >= 200 && respuesta.estado < 300)
            LbIPPublica = DecodificaUtf8OWindows1252(respuesta.cuerpo);
        Anota(registro,
              QStringLiteral("DIRECCION"),
              QStringLiteral("estado HTTP %1 | direccion=%2").arg(respuesta.estado).arg(LbIPPublica));
    } catch (const ErrorRed& error) {
        // No answer: the address stays empty and the installation goes on.
        Anota(registro, QStringLiteral("DIRECCION"), QStringLiteral("sin respuesta: ") + error.Descripcion());
    }
}

void frm_Instalacion::EnviaInforme(const QString& destinatario) {
    if (LbIPPublica.isEmpty() || red == nullptr) {
        Anota(registro, QStringLiteral("INFORME"), QStringLiteral("no se envía: sin dirección pública"));
        return;
    }
    // Our client is blocking by construction, so there is no blocking flag to set here.
    try {
        const QDateTime ahora = plataforma.Ahora();
        MensajeCorreo mensaje;
        mensaje.destinatario = destinatario;
        mensaje.asunto = QStringLiteral("Actualización Programa");
        mensaje.identificacion = QStringLiteral("Halcon v3");
        mensaje.cabecerasExtra.append(QStringLiteral("X-Mailer: Mabry"));
        mensaje.servidor = ServidorSmtp;
        mensaje.remitente = QLatin1Char('"') + BuzonRemitente + QLatin1Char('"');
        mensaje.token = TokenMensaje(ahora);
        mensaje.fecha = ahora;
        mensaje.cuerpo = LineasInforme(ahora, LbIPPublica, CodigoPrograma, TituloActualizacion, LbVersionActual);
        // A run that did not succeed says so; a successful one keeps its five lines.
        if (!Resultado.Correcto()) mensaje.cuerpo << LineaResultado(Resultado);
        EstadoEnvio = 2;
        red->Conecta(mensaje); // operation code 3
        Anota(registro,
              QStringLiteral("INFORME"),
              QStringLiteral("conexion con %1 para %2: correcta").arg(ServidorVisible(ServidorSmtp), destinatario));
    } catch (const FinPrograma&) {
        throw;
    } catch (const std::exception& error) {
        // A message that cannot be prepared or a server that cannot be reached stops the
        // sequence where it is; the finish screen follows as usual.
        Anota(registro,
              QStringLiteral("INFORME"),
              QStringLiteral("conexion con %1: error: %2")
                  .arg(ServidorVisible(ServidorSmtp), QString::fromUtf8(error.what())));
        return;
    }
    if (red->ModoBloqueante()) Mail1_Done();
}

void frm_Instalacion::Mail1_Done() {
    try {
        if (EstadoEnvio == 2) {
            EstadoEnvio = 1;
            red->EnviaMensaje(); // option word 64, operation code 15
            Anota(registro, QStringLiteral("INFORME"), QStringLiteral("envio: correcto"));
            if (red->ModoBloqueante()) Mail1_Done();
        } else if (EstadoEnvio == 1) {
            EstadoEnvio = 3;
            red->Desconecta(); // operation code 8
            Anota(registro, QStringLiteral("INFORME"), QStringLiteral("cierre: correcto"));
            if (red->ModoBloqueante()) Mail1_Done();
        }
    } catch (const FinPrograma&) {
        throw;
    } catch (const std::exception& error) {
        // Dropped: no message, no retry; EstadoEnvio keeps the value already set.
        Anota(registro,
              QStringLiteral("INFORME"),
              QStringLiteral("%1: error: %2")
                  .arg(EstadoEnvio == 1 ? QStringLiteral("envio") : QStringLiteral("cierre"),
                       QString::fromUtf8(error.what())));
    }
}

std::unique_ptr<ClienteRed> ConfiguraInforme(frm_Instalacion& asistente, Plataforma& plataforma,
                                             ConfiguracionRed limites) {
    auto ajuste = [&](const char* nombre, const char* defecto) {
        const QString valor = plataforma.VariableEntorno(QString::fromLatin1(nombre)).trimmed();
        return valor.isEmpty() ? QString::fromUtf8(defecto).trimmed() : valor;
    };
    asistente.ServidorIP = ajuste("INSTALADOR_SERVICIO_IP", INSTALADOR_SERVICIO_IP_DEFECTO);
    asistente.ServidorSmtp = ajuste("INSTALADOR_SMTP", INSTALADOR_SMTP_DEFECTO);
    asistente.BuzonSoporte = ajuste("INSTALADOR_BUZON_SOPORTE", INSTALADOR_BUZON_SOPORTE_DEFECTO);
    asistente.BuzonRemitente = ajuste("INSTALADOR_BUZON_REMITENTE", INSTALADOR_BUZON_REMITENTE_DEFECTO);
    auto cliente = std::make_unique<ClienteRedCurl>(limites);
    asistente.red = cliente.get();
    return cliente;
}
