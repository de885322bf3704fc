// The frontends' one policy for the end of the program.
#include "ui/Interfaz.h"

#include <exception>

#include "platform/FinPrograma.h"
#include "platform/Bitacora.h"

namespace {

// Each IdMensaje value maps to its enumerator's name for the log line. The switch has no default,
// so a value outside the listed enumerators falls through to "?"; the two helpers below work the
// same way.
const char* NombreId(IdMensaje id) {
    switch (id) {
        case IdMensaje::Aviso: return "Aviso";
        case IdMensaje::CrearDirectorio: return "CrearDirectorio";
        case IdMensaje::CancelarActualizacion: return "CancelarActualizacion";
        case IdMensaje::RepararBaseDatos: return "RepararBaseDatos";
    }
    return "?";
}

const char* NombreIcono(Icono icono) {
    switch (icono) {
        case Icono::Ninguno: return "ninguno";
        case Icono::Critico: return "critico";
        case Icono::Pregunta: return "pregunta";
        case Icono::Exclamacion: return "exclamacion";
        case Icono::Informacion: return "informacion";
    }
    return "?";
}

const char* NombreRespuesta(Respuesta respuesta) {
    switch (respuesta) {
        case Respuesta::Aceptar: return "Aceptar";
        case Respuesta::Si: return "Si";
        case Respuesta::No: return "No";
    }
    return "?";
}

} // namespace

// The frontend's box is shown first and logged only afterwards, so the log line can carry the
// answer. For example: "CrearDirectorio pregunta respuesta=Si texto=...".
Respuesta Interfaz::Mensaje(const QString& texto, Icono icono, Botones botones, IdMensaje id) {
    const Respuesta respuesta = MuestraMensaje(texto, icono, botones, id);
    Anota(registro_,
          QStringLiteral("MENSAJE"),
          QStringLiteral("%1 %2 respuesta=%3 texto=%4")
              .arg(QLatin1String(NombreId(id)),
                   QLatin1String(NombreIcono(icono)),
                   QLatin1String(NombreRespuesta(respuesta)),
                   texto));
    return respuesta;
}

// FinPrograma is caught first, so a planned end keeps its own status. Any other std::exception
// becomes a critical box and ErrorInstalacion. An exception not derived from std::exception is not
// caught here.
std::optional<int> EjecutaEvento(Interfaz& interfaz, const std::function<void()>& evento) {
    try {
        evento();
    } catch (const FinPrograma& fin) {
        return fin.Estado();
    } catch (const std::exception& error) {
        interfaz.Mensaje(QString::fromUtf8(error.what()), Icono::Critico, Botones::Aceptar);
        return static_cast<int>(CodigoSalida::ErrorInstalacion);
    }
    // A normal return gives no status, so the frontend goes on to its next event.
    return std::nullopt;
}
