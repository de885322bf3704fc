// The network client over libcurl. Every request has a connection and a total time limit, so a
// server that never answers cannot hold the installer.
#pragma once

#include <QByteArray>

#include "red/ClienteRed.h"

struct ConfiguracionRed {
    long segundosConexion = 10; // limit to establish a connection
    long segundosTotal = 30;    // limit for a whole request or mail stage
    // False: proxies named in the environment (http_proxy, ...) are not used.
    bool usaProxyEntorno = true;
    // Largest HTTP answer kept: a public address is a few dozen bytes, so the transfer stops
    // past this many and the request fails, whatever the server sends.
    qsizetype maximoRespuesta = 1024;
};

// "host" or "host:port" with a DNS name, an IPv4 address or a bracketed IPv6 address; nothing
// that could change the scheme, the path or the credentials of the address built from it.
bool ServidorValido(const QString& servidor);

class ClienteRedCurl : public ClienteRed {
public:
    explicit ClienteRedCurl(ConfiguracionRed configuracion = {});
    ~ClienteRedCurl() override;
    ClienteRedCurl(const ClienteRedCurl&) = delete;
    ClienteRedCurl& operator=(const ClienteRedCurl&) = delete;

    RespuestaHttp PideHttp(const QString& servidor, const QString& ruta) override;
    void Conecta(const MensajeCorreo& mensaje) override;
    void EnviaMensaje() override;
    void Desconecta() override;
    bool ModoBloqueante() const override { return true; }

private:
    void AplicaLimites(void* curl) const;
    // Closes the session after a failed stage and raises its error.
    [[noreturn]] void FallaSesion(const QString& etapa, int codigo);

    ConfiguracionRed configuracion_;
    void* sesion_ = nullptr;  // CURL handle that keeps the mail server's connection
    QByteArray datos_;        // composed message of the session
    qsizetype enviados_ = 0;  // bytes of datos_ already handed to libcurl
    QByteArray remitente_;    // "<address>"
    QByteArray destinatario_; // "<address>"
};
