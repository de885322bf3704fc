#include "platform/ErrorPlataforma.h"

ErrorPlataforma ErrorPlataforma::DeNumero(int numero) {
    switch (numero) {
    case NombreIncorrecto: return {numero, QStringLiteral("Nombre o número de archivo incorrecto")};
    case ArchivoNoEncontrado: return {numero, QStringLiteral("No se encontró el archivo")};
    case ArchivoYaExiste: return {numero, QStringLiteral("El archivo ya existe")};
    case DiscoLleno: return {numero, QStringLiteral("Disco lleno")};
    case DispositivoNoDisponible: return {numero, QStringLiteral("Dispositivo no disponible")};
    case PermisoDenegado: return {numero, QStringLiteral("Permiso denegado")};
    case ErrorAcceso: return {numero, QStringLiteral("Error de acceso a la ruta o el archivo")};
    case RutaNoEncontrada: return {numero, QStringLiteral("No se encontró la ruta de acceso")};
    default: return {numero, QStringLiteral("Error definido por la aplicación o el objeto")};
    }
}
