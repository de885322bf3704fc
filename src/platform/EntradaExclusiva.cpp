/*
 * Host calls that make or name an entry only where nothing exists yet. Each returns 0 or the errno
 * of the call that failed.
 */
#include "platform/EntradaExclusiva.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

int CreaVacioExclusivo(const QString& rutaHost) {
    const int fd = ::open(
        QFile::encodeName(rutaHost).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(0666));
    // errno is read before close() so that close cannot overwrite it.
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

int RenombraSinReemplazar(const QString& origenHost, const QString& destinoHost) {
    // RENAME_NOREPLACE makes the check for a free name and the rename one step, failing with
    // EEXIST when the target is taken.
    return ::renameat2(AT_FDCWD,
                       QFile::encodeName(origenHost).constData(),
                       AT_FDCWD,
                       QFile::encodeName(destinoHost).constData(),
                       RENAME_NOREPLACE) == 0
               ? 0
               : errno;
}

int ApartaSinReemplazar(const QString& origenHost, const QString& destinoHost, bool& movido) {
    movido = false;
    if (::link(QFile::encodeName(origenHost).constData(), QFile::encodeName(destinoHost).constData()) == 0) return 0;
    const int error = errno;
    // Only the errors that mean the host cannot make hard links fall back to a rename; EEXIST and
    // the rest are returned as they are.
    if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS) return error;
    const int otro = RenombraSinReemplazar(origenHost, destinoHost);
    movido = otro == 0;
    return otro;
}
