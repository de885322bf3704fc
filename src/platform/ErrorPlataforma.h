// The platform's own error, raised to callers that do not catch it (copy, header write, folder
// creation, process start). Carries a Windows-style runtime error number and a Spanish description,
// and beside them the host's errno when a host call failed (0 otherwise), so a log or a test can
// tell a full disk from a refused permission even where both read the same to the user.
#pragma once

#include <QString>
#include <stdexcept>

class ErrorPlataforma : public std::runtime_error {
public:
    ErrorPlataforma(int numero, const QString& descripcion, int errorHost = 0)
        : std::runtime_error(descripcion.toStdString()),
          numero_(numero),
          descripcion_(descripcion),
          errorHost_(errorHost) {}

    int Numero() const { return numero_; }
    const QString& Descripcion() const { return descripcion_; }
    // The host's errno behind the error; 0 when no host call failed.
    int ErrorHost() const { return errorHost_; }

    // The run-time error numbers the platform raises, with the texts a Spanish Windows shows.
    static constexpr int NombreIncorrecto = 52;        // "Nombre o número de archivo incorrecto"
    static constexpr int ArchivoNoEncontrado = 53;     // "No se encontró el archivo"
    static constexpr int ArchivoYaExiste = 58;         // "El archivo ya existe"
    static constexpr int DiscoLleno = 61;              // "Disco lleno"
    static constexpr int DispositivoNoDisponible = 68; // "Dispositivo no disponible"
    static constexpr int PermisoDenegado = 70;         // "Permiso denegado"
    static constexpr int ErrorAcceso = 75;             // "Error de acceso a la ruta o el archivo"
    static constexpr int RutaNoEncontrada = 76;        // "No se encontró la ruta de acceso"

    // Builds the error for a number of the list above with its standard description.
    static ErrorPlataforma DeNumero(int numero, int errorHost = 0);
    // The error for a failed host call: its number from errno, with errno kept beside it.
    static ErrorPlataforma DeErrno(int errorHost);

private:
    int numero_;
    QString descripcion_;
    int errorHost_;
};
