// Local peers for the report tests, all on 127.0.0.1: an HTTP server with a canned answer or
// none at all, a port that refuses connections, and a real SMTP peer that keeps what arrives.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace informe_pares {

// A listening socket on 127.0.0.1 and a port of the system's choosing.
inline int AbreEscucha(quint16& puerto) {
    const int enchufe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (enchufe < 0) throw std::runtime_error("socket");
    sockaddr_in direccion{};
    direccion.sin_family = AF_INET;
    direccion.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t largo = sizeof direccion;
    if (::bind(enchufe, reinterpret_cast<sockaddr*>(&direccion), largo) != 0 || ::listen(enchufe, 8) != 0 ||
        ::getsockname(enchufe, reinterpret_cast<sockaddr*>(&direccion), &largo) != 0) {
        ::close(enchufe);
        throw std::runtime_error("bind/listen");
    }
    puerto = ntohs(direccion.sin_port);
    return enchufe;
}

// "127.0.0.1:<port>" of a port nobody listens on: connections to it are refused.
inline QString ServidorRechaza() {
    quint16 puerto = 0;
    ::close(AbreEscucha(puerto));
    return QStringLiteral("127.0.0.1:%1").arg(puerto);
}

// Answers every request with the same bytes and closes; with no answer given it accepts
// connections (the kernel completes them) and never says a word.
class ServidorHttp {
public:
    explicit ServidorHttp(std::optional<QByteArray> respuesta) : respuesta_(std::move(respuesta)) {
        escucha_ = AbreEscucha(puerto_);
        if (respuesta_) hilo_ = std::thread([this] { Atiende(); });
    }
    ~ServidorHttp() {
        parar_ = true;
        if (hilo_.joinable()) hilo_.join();
        ::close(escucha_);
    }
    QString Servidor() const { return QStringLiteral("127.0.0.1:%1").arg(puerto_); }
    // Every request received, each up to the blank line that ends its header.
    std::vector<QByteArray> Peticiones() const {
        std::lock_guard<std::mutex> cerrojo(mutex_);
        return peticiones_;
    }
    // A status line, Content-Length and the body, then the connection closes.
    static QByteArray Respuesta(int estado, const QByteArray& cuerpo, const QByteArray& extra = {}) {
        return "HTTP/1.1 " + QByteArray::number(estado) + " X\r\nContent-Length: " + QByteArray::number(cuerpo.size()) +
               "\r\nConnection: close\r\n" + extra + "\r\n" + cuerpo;
    }

private:
    void Atiende() {
        while (!parar_) {
            pollfd espera{escucha_, POLLIN, 0};
            if (::poll(&espera, 1, 50) <= 0) continue;
            const int conexion = ::accept4(escucha_, nullptr, nullptr, SOCK_CLOEXEC);
            if (conexion < 0) continue;
            QByteArray peticion;
            char bufer[4096];
            while (!peticion.contains("\r\n\r\n")) {
                pollfd lectura{conexion, POLLIN, 0};
                if (::poll(&lectura, 1, 2000) <= 0) break;
                const ssize_t leidos = ::read(conexion, bufer, sizeof bufer);
                if (leidos <= 0) break;
                peticion.append(bufer, leidos);
            }
            {
                std::lock_guard<std::mutex> cerrojo(mutex_);
                peticiones_.push_back(peticion);
            }
            qsizetype escritos = 0;
            while (escritos < respuesta_->size()) {
                const ssize_t n =
                    ::send(conexion, respuesta_->constData() + escritos, respuesta_->size() - escritos, MSG_NOSIGNAL);
                if (n <= 0) break;
                escritos += n;
            }
            ::close(conexion);
        }
    }

    std::optional<QByteArray> respuesta_;
    quint16 puerto_ = 0;
    int escucha_ = -1;
    std::atomic<bool> parar_{false};
    std::thread hilo_;
    mutable std::mutex mutex_;
    std::vector<QByteArray> peticiones_;
};

// The SMTP peer of tests/fixtures/informe/buzon_smtp.py, a real SMTP server; optionally
// rejects one recipient with 550.
class BuzonSmtp {
public:
    explicit BuzonSmtp(const QString& rechazado = {}) {
        if (!carpeta_.isValid()) throw std::runtime_error("carpeta temporal");
        int tubo[2];
        if (::pipe2(tubo, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        const QByteArray guion = QByteArray(CARPETA_FIXTURES) + "/informe/buzon_smtp.py";
        const QByteArray carpeta = carpeta_.path().toUtf8();
        const QByteArray rechazo = rechazado.toUtf8();
        proceso_ = ::fork();
        if (proceso_ == 0) {
            ::dup2(tubo[1], STDOUT_FILENO);
            const char* argumentos[] = {"/usr/bin/python3",
                                        guion.constData(),
                                        carpeta.constData(),
                                        rechazado.isEmpty() ? nullptr : rechazo.constData(),
                                        nullptr};
            ::execv(argumentos[0], const_cast<char* const*>(argumentos));
            ::_exit(127);
        }
        ::close(tubo[1]);
        QByteArray linea;
        char c;
        pollfd lectura{tubo[0], POLLIN, 0};
        while (!linea.endsWith('\n') && ::poll(&lectura, 1, 15000) > 0 && ::read(tubo[0], &c, 1) == 1) linea += c;
        ::close(tubo[0]);
        puerto_ = linea.trimmed().toUShort();
        if (puerto_ == 0) {
            Termina();
            throw std::runtime_error("el buzón SMTP de prueba no arrancó");
        }
    }
    ~BuzonSmtp() { Termina(); }

    QString Servidor() const { return QStringLiteral("127.0.0.1:%1").arg(puerto_); }
    // Raw bytes of the n-th message delivered (1, 2, ...); empty when there is none.
    QByteArray Mensaje(int n = 1) const { return Lee(QStringLiteral("mensaje-%1.eml").arg(n)); }
    // Envelope of the n-th message: sender, then each recipient, one a line.
    QByteArray Sobre(int n = 1) const { return Lee(QStringLiteral("mensaje-%1.sobre").arg(n)); }
    bool HayMensajes() const { return QFile::exists(carpeta_.filePath(QStringLiteral("mensaje-1.eml"))); }
    // Commands seen, one a line: "<client port> <command>". QUIT is written as the peer
    // answers it, which may be a moment after the client has closed.
    QByteArray Diario(const QByteArray& esperaHasta = {}) const {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        QByteArray diario = Lee(QStringLiteral("diario"));
        while (!esperaHasta.isEmpty() && !diario.contains(esperaHasta) && std::chrono::steady_clock::now() < limite) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            diario = Lee(QStringLiteral("diario"));
        }
        return diario;
    }

private:
    QByteArray Lee(const QString& nombre) const {
        QFile fichero(carpeta_.filePath(nombre));
        return fichero.open(QIODevice::ReadOnly) ? fichero.readAll() : QByteArray();
    }
    void Termina() {
        if (proceso_ <= 0) return;
        ::kill(proceso_, SIGTERM);
        ::waitpid(proceso_, nullptr, 0);
        proceso_ = -1;
    }

    QTemporaryDir carpeta_;
    pid_t proceso_ = -1;
    quint16 puerto_ = 0;
};

} // namespace informe_pares
