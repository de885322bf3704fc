// The platform's own error, raised to callers that do not catch it (copy, header write, folder
// creation, process start). Carries a Windows-style runtime error number and a Spanish description.
#pragma once

#include <QString>
#include <stdexcept>

class ErrorPlataforma : public std::runtime_error {
public:
    ErrorPlataforma(int numero, const QString& descripcion)
        : std::runtime_error(descripcion.toStdString()), numero_(numero), descripcion_(descripcion) {}

    int Numero() const { return numero_; }
    const QString& Descripcion() const { return descripcion_; }

    // The run-time error numbers the platform raises, with the texts a Spanish Windows shows.
    static constexpr int NombreIncorrecto = 52;      // "Nombre o número de archivo incorrecto"
    static constexpr int ArchivoNoEncontrado = 53;   // "No se encontró el archivo"
    static constexpr int ArchivoYaExiste = 58;       // "El archivo ya existe"
    static constexpr int DiscoLleno = 61;            // "Disco lleno"
    static constexpr int DispositivoNoDisponible = 68;  // "Dispositivo no disponible"
    static constexpr int PermisoDenegado = 70;       // "Permiso denegado"
    static constexpr int ErrorAcceso = 75;           // "Error de acceso a la ruta o el archivo"
    static constexpr int RutaNoEncontrada = 76;      // "No se encontró la ruta de acceso"

    // Builds the error for a number of the list above with its standard description.
    static ErrorPlataforma DeNumero(int numero);

private:
    int numero_;
    QString descripcion_;
};
