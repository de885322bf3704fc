// The frontends' one policy for the end of the program.
#include "ui/Interfaz.h"

#include <exception>

#include "platform/FinPrograma.h"

std::optional<int> EjecutaEvento(Interfaz& interfaz, const std::function<void()>& evento) {
    try {
        evento();
    } catch (const FinPrograma& fin) {
        return fin.Estado();
    } catch (const std::exception& error) {
        interfaz.Mensaje(QString::fromUtf8(error.what()), Icono::Critico, Botones::Aceptar);
        return static_cast<int>(CodigoSalida::ErrorInstalacion);
    }
    return std::nullopt;
}
