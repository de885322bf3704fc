/*
 * Appends timestamped event lines to a host file through a raw descriptor. The constructor opens
 * and checks the file, and stores a reason in error_ when it cannot. Anota writes each line with
 * write() until every byte is out. The first failed line is reported through alFallar, and later
 * failures stay silent. EnUnaLinea turns CR, LF and tab into two-character escapes, so one event
 * stays on one line.
 */
#include "platform/Registro.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Registro::Registro(const QString& rutaHost, std::function<QDateTime()> reloj,
                   std::function<void(const QString&)> alFallar)
    : ruta_(rutaHost), reloj_(std::move(reloj)), alFallar_(std::move(alFallar)) {
    // O_NOFOLLOW refuses a final symbolic link (ELOOP). O_NONBLOCK keeps the open from waiting on
    // a FIFO with no reader. O_APPEND puts every write at the current end of the file.
    const int fd = ::open(QFile::encodeName(rutaHost).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        // A FIFO without a reader answers ENXIO to a writer that does not wait.
        error_ = errno == ELOOP   ? QStringLiteral("es un enlace simbólico")
                 : errno == ENXIO ? QStringLiteral("no es un fichero regular")
                                  : QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    struct stat st {};
    // fstat checks the file that was actually opened, not whatever the name points to now.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error_ = QStringLiteral("no es un fichero regular");
        return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
}

Registro::~Registro() {
    if (fd_ >= 0) ::close(fd_);
}

void Registro::Anota(const QString& suceso, const QString& detalle) {
    if (!Abierto()) return;
    const QString momento = reloj_().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    QString linea = momento + u' ' + suceso;
    if (!detalle.isEmpty()) linea += u' ' + EnUnaLinea(detalle);
    linea += u'\n';
    const QByteArray bytes = linea.toUtf8();
    qsizetype escrito = 0;
    int error = 0;
    // write may store fewer bytes than asked, so the loop resumes at escrito; a 40-byte line
    // written as 30 then 10 ends with escrito 40. A return of 0 is taken as ENOSPC, so the loop
    // cannot spin.
    while (escrito < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.constData() + escrito, size_t(bytes.size() - escrito));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        escrito += n;
    }
    // avisado_ lets the callback run at most once for this Registro, however many lines fail.
    if (error != 0 && !avisado_) {
        avisado_ = true;
        if (alFallar_)
            alFallar_(QStringLiteral("no se puede escribir en el registro %1: %2")
                          .arg(ruta_, QString::fromLocal8Bit(std::strerror(error))));
    }
}

QString EnUnaLinea(const QString& texto) {
    QString linea;
    linea.reserve(texto.size());
    for (const QChar c : texto) {
        if (c == u'\r')
            linea += QStringLiteral("\\r");
        else if (c == u'\n')
            linea += QStringLiteral("\\n");
        else if (c == u'\t')
            linea += QStringLiteral("\\t");
        else
            linea += c;
    }
    return linea;
}
