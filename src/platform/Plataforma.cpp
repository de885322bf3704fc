#include "platform/Plataforma.h"

#include <QFile>
#include <QFileInfo>

std::unique_ptr<QIODevice> Plataforma::AbreLectura(const QString& ruta) {
    const QString host = RutaHost(ruta);
    const QFileInfo info(host);
    if (!info.exists() || info.isDir()) throw ErrorPlataforma::DeNumero(ErrorPlataforma::ArchivoNoEncontrado);
    auto fichero = std::make_unique<QFile>(host);
    if (!fichero->open(QIODevice::ReadOnly)) throw ErrorPlataforma::DeNumero(ErrorPlataforma::PermisoDenegado);
    return fichero;
}

std::unique_ptr<EscrituraAtomica> Plataforma::CreaEscritura(const QString& ruta) {
    return std::make_unique<EscrituraAtomicaPosix>(RutaHost(ruta));
}
