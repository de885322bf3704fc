/*
 * Implements Plataforma's file access on the host; every logical path becomes a host path through
 * RutaHost first. Reads open only ordinary files. Whole-file writes go through
 * EscrituraAtomicaPosix with no queue, so Confirma flushes and renames directly. State files live
 * in the folder CarpetaEstado() names, which is made on demand. A state file can be read, written
 * whole, appended with a flush, or removed; creating or removing one also flushes the folder so
 * that the entry change lasts.
 */
#include "platform/Plataforma.h"

#include <QFile>
#include <QFileInfo>

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/FicheroRegular.h"

std::unique_ptr<QIODevice> Plataforma::AbreLectura(const QString& ruta) {
    const QString host = RutaHost(ruta);
    const QFileInfo info(host);
    // A missing path and a folder both raise 53 here, before AbreFicheroRegular would raise 75 for
    // a folder.
    if (!info.exists() || info.isDir()) throw ErrorPlataforma::DeNumero(ErrorPlataforma::ArchivoNoEncontrado);
    const int fd = AbreFicheroRegular(host);
    auto fichero = std::make_unique<QFile>();
    // With AutoCloseHandle, QFile owns the descriptor only once open succeeds; on failure it is
    // closed by hand.
    if (!fichero->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw ErrorPlataforma::DeNumero(ErrorPlataforma::PermisoDenegado);
    }
    return fichero;
}

std::unique_ptr<EscrituraAtomica> Plataforma::CreaEscritura(const QString& ruta) {
    return std::make_unique<EscrituraAtomicaPosix>(RutaHost(ruta));
}

namespace {

// The host path of a state file, its folder made when missing.
QString RutaEstado(Plataforma& plataforma, const QString& nombre) {
    const QString carpeta = plataforma.CarpetaEstado();
    // An empty folder name means there is no place for state, which raises 76.
    if (carpeta.isEmpty()) throw ErrorPlataforma::DeNumero(ErrorPlataforma::RutaNoEncontrada);
    // A mkpath failure is reported as permission denied, whatever its real cause.
    if (!QDir().mkpath(carpeta)) throw ErrorPlataforma::DeErrno(EACCES);
    return carpeta + u'/' + nombre;
}

// The folder's entry list on the disk, so a created or removed name lasts.
void VuelcaCarpeta(const QString& carpeta) {
    const int fd = ::open(QFile::encodeName(carpeta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The folder flush is best effort: an open or fsync failure is ignored.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::optional<QByteArray> Plataforma::LeeEstado(const QString& nombre) {
    QFile fichero(RutaEstado(*this, nombre));
    // A missing file returns nullopt rather than raising, so "never written" differs from a
    // failure.
    if (!fichero.exists()) return std::nullopt;
    if (!fichero.open(QIODevice::ReadOnly)) throw ErrorPlataforma::DeNumero(ErrorPlataforma::PermisoDenegado);
    return fichero.readAll();
}

void Plataforma::EscribeEstado(const QString& nombre, const QByteArray& datos) {
    EscrituraAtomicaPosix escritura(RutaEstado(*this, nombre), 0600);
    escritura.Escribe(datos.constData(), static_cast<std::size_t>(datos.size()));
    escritura.Confirma();
}

void Plataforma::AnadeEstado(const QString& nombre, const QByteArray& datos) {
    const QString ruta = RutaEstado(*this, nombre);
    // Checked before open, so only a file this call creates leads to the folder flush.
    const bool nuevo = !QFileInfo::exists(ruta);
    const int fd = ::open(QFile::encodeName(ruta).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw ErrorPlataforma::DeErrno(errno);
    qsizetype hecho = 0;
    while (hecho < datos.size()) {
        const ssize_t n = ::write(fd, datos.constData() + hecho, static_cast<std::size_t>(datos.size() - hecho));
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 with bytes still left is reported as ENOSPC.
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            throw ErrorPlataforma::DeErrno(error);
        }
        hecho += n;
    }
    const int vuelco = ::fdatasync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (vuelco != 0) throw ErrorPlataforma::DeErrno(vuelco);
    if (nuevo) VuelcaCarpeta(QFileInfo(ruta).path());
}

void Plataforma::BorraEstado(const QString& nombre) {
    const QString ruta = RutaEstado(*this, nombre);
    if (::unlink(QFile::encodeName(ruta).constData()) != 0) {
        // A name that is already gone is not an error, and there is no folder flush.
        if (errno == ENOENT) return;
        throw ErrorPlataforma::DeErrno(errno);
    }
    VuelcaCarpeta(QFileInfo(ruta).path());
}
