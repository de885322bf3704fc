#include "platform/Plataforma.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include "platform/FicheroRegular.h"

std::unique_ptr<QIODevice> Plataforma::AbreLectura(const QString& ruta) {
    const QString host = RutaHost(ruta);
    const QFileInfo info(host);
    if (!info.exists() || info.isDir()) throw ErrorPlataforma::DeNumero(ErrorPlataforma::ArchivoNoEncontrado);
    const int fd = AbreFicheroRegular(host);
    auto fichero = std::make_unique<QFile>();
    if (!fichero->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw ErrorPlataforma::DeNumero(ErrorPlataforma::PermisoDenegado);
    }
    return fichero;
}

std::unique_ptr<EscrituraAtomica> Plataforma::CreaEscritura(const QString& ruta) {
    return std::make_unique<EscrituraAtomicaPosix>(RutaHost(ruta));
}
