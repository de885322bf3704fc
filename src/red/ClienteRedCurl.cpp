// libcurl behind ClienteRed. The three mail stages share one easy handle, so libcurl keeps the
// mail server's connection between them: Conecta runs a NOOP (libcurl greets and says EHLO
// first), EnviaMensaje reuses that connection for the transaction, Desconecta sends QUIT when
// the handle is released.
#include "red/ClienteRedCurl.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <curl/curl.h>

namespace {

// Target of the HTTP write callback: the body being filled, its byte limit, and a flag that
// records that the limit, not the network, stopped the transfer.
struct CuerpoLimitado {
    QByteArray& cuerpo;
    qsizetype maximo;
    bool excedido = false;
};

// Returning less than was offered stops the transfer.
size_t AnadeRespuesta(char* datos, size_t tamano, size_t cuantos, void* destino) {
    auto* c = static_cast<CuerpoLimitado*>(destino);
    const auto n = static_cast<qsizetype>(tamano * cuantos);
    // The body never grows past maximo, so the room left is never negative. Example: maximo 1024
    // with 1000 bytes kept and 30 offered gives 30 > 24, so nothing is appended and the transfer
    // stops.
    if (n > c->maximo - c->cuerpo.size()) {
        c->excedido = true;
        return 0;
    }
    c->cuerpo.append(datos, n);
    return tamano * cuantos;
}

// Swallows whatever the NOOP stage returns, so libcurl does not write it to standard output.
size_t Descarta(char*, size_t tamano, size_t cuantos, void*) { return tamano * cuantos; }

// libcurl's text for the code, plus the server's last reply code when there is one, e.g. "...
// (respuesta 550)".
QString TextoError(int codigo, long respuesta) {
    QString texto = QString::fromUtf8(curl_easy_strerror(static_cast<CURLcode>(codigo)));
    if (respuesta != 0) texto += QStringLiteral(" (respuesta %1)").arg(respuesta);
    return texto;
}

} // namespace

// Accepts a name or IPv4 address that starts and ends with a letter or digit, or a bracketed IPv6
// address, with an optional port. \z anchors at the true end, so a trailing newline fails.
// "mail.x.es:587" passes; "mail.x.es:0" and "u@host" fail.
bool ServidorValido(const QString& servidor) {
    static const QRegularExpression patron(
        QStringLiteral(R"(^(?:[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?|\[[0-9A-Fa-f:.]+\])(?::([0-9]{1,5}))?\z)"));
    const auto encaje = patron.match(servidor);
    if (!encaje.hasMatch()) return false;
    const QString puerto = encaje.captured(1);
    return puerto.isEmpty() || (puerto.toInt() >= 1 && puerto.toInt() <= 65535);
}

// Each client holds one global libcurl initialisation, released by the destructor.
ClienteRedCurl::ClienteRedCurl(ConfiguracionRed configuracion) : configuracion_(configuracion) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

ClienteRedCurl::~ClienteRedCurl() {
    // The session handle is released before the global cleanup it depends on.
    Desconecta();
    curl_global_cleanup();
}

void ClienteRedCurl::AplicaLimites(void* curl) const {
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, configuracion_.segundosConexion);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, configuracion_.segundosTotal);
    // Time limits then work without signals.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // An empty proxy name turns off proxy use, including proxies taken from the environment.
    if (!configuracion_.usaProxyEntorno) curl_easy_setopt(curl, CURLOPT_PROXY, "");
}

RespuestaHttp ClienteRedCurl::PideHttp(const QString& servidor, const QString& ruta) {
    if (!ServidorValido(servidor)) throw ErrorRed(QStringLiteral("Servidor no válido: ") + ServidorVisible(servidor));
    // A leading "/" keeps the path from extending the host part of the URL.
    if (!ruta.startsWith(QLatin1Char('/'))) throw ErrorRed(QStringLiteral("Ruta no válida: ") + ruta);
    CURL* curl = curl_easy_init();
    if (curl == nullptr) throw ErrorRed(QStringLiteral("No se pudo iniciar la petición"));
    RespuestaHttp respuesta;
    const QByteArray url = ("http://" + servidor + ruta).toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AnadeRespuesta);
    CuerpoLimitado cuerpo{respuesta.cuerpo, configuracion_.maximoRespuesta};
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &cuerpo);
    AplicaLimites(curl);
    const CURLcode resultado = curl_easy_perform(curl);
    // Read even after a failure; it stays 0 when no response arrived.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &respuesta.estado);
    curl_easy_cleanup(curl);
    // Checked before the result, because stopping the transfer makes libcurl report a write error
    // that would hide the real cause.
    if (cuerpo.excedido)
        throw ErrorRed(QStringLiteral("La respuesta supera %1 bytes").arg(configuracion_.maximoRespuesta));
    if (resultado != CURLE_OK) throw ErrorRed(TextoError(resultado, 0));
    return respuesta;
}

// The reply code is read while the handle still exists, before Desconecta frees it.
void ClienteRedCurl::FallaSesion(const QString& etapa, int codigo) {
    long respuesta = 0;
    curl_easy_getinfo(static_cast<CURL*>(sesion_), CURLINFO_RESPONSE_CODE, &respuesta);
    Desconecta();
    throw ErrorRed(etapa + QStringLiteral(": ") + TextoError(codigo, respuesta));
}

void ClienteRedCurl::Conecta(const MensajeCorreo& mensaje) {
    // A new Conecta never reuses the handle or message of an earlier session.
    Desconecta();
    if (!ServidorValido(mensaje.servidor))
        throw ErrorRed(QStringLiteral("Servidor de correo no válido: ") + ServidorVisible(mensaje.servidor));
    // ComponeMensaje may raise ErrorRed here, before any handle exists, so an invalid address
    // leaves no session open.
    datos_ = ComponeMensaje(mensaje);
    enviados_ = 0;
    remitente_ = "<" + DireccionRemitente(mensaje.remitente).toUtf8() + ">";
    destinatario_ = "<" + mensaje.destinatario.toUtf8() + ">";

    CURL* curl = curl_easy_init();
    if (curl == nullptr) throw ErrorRed(QStringLiteral("No se pudo iniciar la sesión de correo"));
    sesion_ = curl;
    const QByteArray url = ("smtp://" + mensaje.servidor).toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Descarta);
    AplicaLimites(curl);
    const CURLcode resultado = curl_easy_perform(curl);
    if (resultado != CURLE_OK) FallaSesion(QStringLiteral("Conexión"), resultado);
}

void ClienteRedCurl::EnviaMensaje() {
    CURL* curl = static_cast<CURL*>(sesion_);
    if (curl == nullptr) throw ErrorRed(QStringLiteral("No hay sesión de correo abierta"));
    // Clearing the custom request makes the next transfer the mail transaction instead of another
    // NOOP.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, remitente_.constData());
    curl_slist* destinatarios = curl_slist_append(nullptr, destinatario_.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, destinatarios);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(datos_.size()));
    // The callback hands out datos_ from enviados_, at most the buffer size per call, and returns
    // 0 at the end. Example: 3000 bytes in 1024-byte buffers give 1024, 1024, 952, then 0.
    curl_easy_setopt(curl, CURLOPT_READDATA, this);
    curl_easy_setopt(
        curl, CURLOPT_READFUNCTION, +[](char* destino, size_t tamano, size_t cuantos, void* propio) -> size_t {
            auto* cliente = static_cast<ClienteRedCurl*>(propio);
            const qsizetype quedan = cliente->datos_.size() - cliente->enviados_;
            const qsizetype parte = std::min<qsizetype>(quedan, static_cast<qsizetype>(tamano * cuantos));
            std::memcpy(destino, cliente->datos_.constData() + cliente->enviados_, static_cast<size_t>(parte));
            cliente->enviados_ += parte;
            return static_cast<size_t>(parte);
        });
    // The upload starts from the first byte of the message.
    enviados_ = 0;
    const CURLcode resultado = curl_easy_perform(curl);
    // The list must outlive the transfer, and the handle must not keep pointing at it.
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, nullptr);
    curl_slist_free_all(destinatarios);
    // On success the session stays open until Desconecta sends QUIT.
    if (resultado != CURLE_OK) FallaSesion(QStringLiteral("Envío"), resultado);
}

void ClienteRedCurl::Desconecta() {
    // With no session open this does nothing, so the destructor and Conecta can call it
    // unconditionally.
    if (sesion_ == nullptr) return;
    curl_easy_cleanup(static_cast<CURL*>(sesion_));
    sesion_ = nullptr;
    datos_.clear();
}
