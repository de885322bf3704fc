/*
 * Appends event lines to a support log through one POSIX descriptor opened in the constructor. If
 * the open or the type check fails, the constructor keeps an error text instead, and Anota does
 * nothing. Each line is stamped by the injected clock, escaped with EnUnaLinea, and written in a
 * loop until all its bytes are out. Only the first write failure reaches the callback. DeUnaLinea
 * reverses the escaping and refuses any text EnUnaLinea could not have produced.
 */
#include "platform/Bitacora.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Bitacora::Bitacora(const QString& rutaHost, std::function<QDateTime()> reloj,
                   std::function<void(const QString&)> alFallar)
    : ruta_(rutaHost), reloj_(std::move(reloj)), alFallar_(std::move(alFallar)) {
    // O_NOFOLLOW makes the open fail with ELOOP on a link, O_NONBLOCK keeps a FIFO from blocking
    // the open, and O_APPEND puts every write at the file's current end.
    const int fd = ::open(QFile::encodeName(rutaHost).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                          0644);
    if (fd < 0) {
        // A FIFO without a reader answers ENXIO to a writer that does not wait.
        error_ = errno == ELOOP   ? QStringLiteral("es un enlace simbólico")
                 : errno == ENXIO ? QStringLiteral("no es un fichero regular")
                                  : QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    struct stat st {};
    // fstat checks what was actually opened, so a device that opened without error is still closed
    // and refused.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error_ = QStringLiteral("no es un fichero regular");
        return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The descriptor is stored only after every check, so Abierto() is true only for a regular
    // file, already switched back to blocking writes.
    fd_ = fd;
}

Bitacora::~Bitacora() {
    if (fd_ >= 0) ::close(fd_);
}

void Bitacora::Anota(const QString& suceso, const QString& detalle) {
    if (!Abierto()) return;
    const QString momento = reloj_().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    QString linea = momento + u' ' + suceso;
    if (!detalle.isEmpty()) linea += u' ' + EnUnaLinea(detalle);
    linea += u'\n';
    const QByteArray bytes = linea.toUtf8();
    qsizetype escrito = 0;
    int error = 0;
    // Partial writes go on from where they stopped, and EINTR is retried. A write of zero bytes
    // counts as ENOSPC, so the loop cannot spin forever.
    while (escrito < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.constData() + escrito, size_t(bytes.size() - escrito));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        escrito += n;
    }
    // avisado_ makes the callback fire at most once per log. Later lines are still attempted.
    if (error != 0 && !avisado_) {
        avisado_ = true;
        if (alFallar_)
            alFallar_(QStringLiteral("no se puede escribir en el registro %1: %2")
                          .arg(ruta_, QString::fromLocal8Bit(std::strerror(error))));
    }
}

namespace {

// Characters that would break a line or hide in it: C0, DEL and C1 controls, and the Unicode line
// and paragraph separators.
bool EsControl(char16_t u) { return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029; }

int ValorHex(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

} // namespace

QString EnUnaLinea(const QString& texto) {
    QString linea;
    linea.reserve(texto.size());
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        if (u == u'\\')
            linea += QStringLiteral("\\\\");
        else if (u == u'\r')
            linea += QStringLiteral("\\r");
        else if (u == u'\n')
            linea += QStringLiteral("\\n");
        else if (u == u'\t')
            linea += QStringLiteral("\\t");
        else if (EsControl(u))
            linea += QStringLiteral("\\u{%1}").arg(static_cast<unsigned>(u), 0, 16);
        else
            linea += c;
    }
    return linea;
}

std::optional<QString> DeUnaLinea(const QString& linea) {
    QString texto;
    texto.reserve(linea.size());
    for (qsizetype i = 0; i < linea.size(); ++i) {
        const QChar c = linea[i];
        if (EsControl(c.unicode())) return std::nullopt; // never written raw
        if (c != u'\\') {
            texto += c;
            continue;
        }
        // A backslash at the very end of the line is a cut-off escape.
        if (++i >= linea.size()) return std::nullopt;
        switch (linea[i].unicode()) {
            case u'\\': texto += u'\\'; break;
            case u'r': texto += u'\r'; break;
            case u'n': texto += u'\n'; break;
            case u't': texto += u'\t'; break;
            case u'u': {
                if (++i >= linea.size() || linea[i] != u'{') return std::nullopt;
                const qsizetype cierre = linea.indexOf(u'}', i);
                // Between the braces there must be 1 to 4 digits: cierre == i + 1 means none, and
                // cierre - i > 5 means more than four.
                if (cierre < 0 || cierre == i + 1 || cierre - i > 5) return std::nullopt;
                unsigned valor = 0;
                for (qsizetype j = i + 1; j < cierre; ++j) {
                    const int d = ValorHex(linea[j]);
                    if (d < 0) return std::nullopt;
                    valor = valor * 16 + static_cast<unsigned>(d);
                }
                if (!EsControl(static_cast<char16_t>(valor)) || valor > 0xFFFF) return std::nullopt;
                texto += QChar(static_cast<char16_t>(valor));
                i = cierre;
                break;
            }
            default: return std::nullopt;
        }
    }
    return texto;
}
