#include "platform/FicheroRegular.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ErrorPlataforma.h"

int AbreFicheroRegular(const QString& rutaHost) {
    const QByteArray ruta = QFile::encodeName(rutaHost);
    struct stat st {};
    if (::stat(ruta.constData(), &st) != 0) throw ErrorPlataforma::DeErrno(errno);
    if (!S_ISREG(st.st_mode)) throw ErrorPlataforma::DeNumero(ErrorPlataforma::ErrorAcceso);
    // Not blocking while opening, in case the name was swapped for a FIFO since the check;
    // the descriptor is checked again before reads are made blocking.
    const int fd = ::open(ruta.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw ErrorPlataforma::DeErrno(errno);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        throw ErrorPlataforma::DeNumero(ErrorPlataforma::ErrorAcceso);
    }
    return fd;
}
