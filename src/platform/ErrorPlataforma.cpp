/*
 * Turns platform error numbers and host errno values into ErrorPlataforma objects. DeErrno chooses
 * a number from errno, and DeNumero adds the fixed Spanish description and keeps the host errno
 * beside it.
 */
#include "platform/ErrorPlataforma.h"

#include <cerrno>

namespace {

QString DescripcionDe(int numero) {
    switch (numero) {
        case ErrorPlataforma::NombreIncorrecto: return QStringLiteral("Nombre o número de archivo incorrecto");
        case ErrorPlataforma::ArchivoNoEncontrado: return QStringLiteral("No se encontró el archivo");
        case ErrorPlataforma::ArchivoYaExiste: return QStringLiteral("El archivo ya existe");
        case ErrorPlataforma::DiscoLleno: return QStringLiteral("Disco lleno");
        case ErrorPlataforma::DispositivoNoDisponible: return QStringLiteral("Dispositivo no disponible");
        case ErrorPlataforma::PermisoDenegado: return QStringLiteral("Permiso denegado");
        case ErrorPlataforma::ErrorAcceso: return QStringLiteral("Error de acceso a la ruta o el archivo");
        case ErrorPlataforma::RutaNoEncontrada: return QStringLiteral("No se encontró la ruta de acceso");
        // Any number outside the list gets this generic text, so DeNumero accepts any number.
        default: return QStringLiteral("Error definido por la aplicación o el objeto");
    }
}

// Several errno values collapse into one number: EACCES, EPERM and EROFS all read as 70, and
// ENOSPC and EDQUOT both as 61.
int NumeroDeErrno(int error) {
    switch (error) {
        case ENOENT: return ErrorPlataforma::ArchivoNoEncontrado;
        case ENOTDIR: return ErrorPlataforma::RutaNoEncontrada;
        case EACCES:
        case EPERM:
        case EROFS: return ErrorPlataforma::PermisoDenegado;
        case EEXIST: return ErrorPlataforma::ArchivoYaExiste;
        case ENOSPC:
        case EDQUOT: return ErrorPlataforma::DiscoLleno;
        // Any errno not listed above, such as EIO, becomes 75.
        default: return ErrorPlataforma::ErrorAcceso;
    }
}

} // namespace

ErrorPlataforma ErrorPlataforma::DeNumero(int numero, int errorHost) {
    return {numero, DescripcionDe(numero), errorHost};
}

// For example, DeErrno(ENOENT) gives 53, "No se encontró el archivo", while ErrorHost() still
// returns ENOENT.
ErrorPlataforma ErrorPlataforma::DeErrno(int errorHost) { return DeNumero(NumeroDeErrno(errorHost), errorHost); }
