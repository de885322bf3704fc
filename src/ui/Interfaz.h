// What the logic needs of a frontend: show the window's state (the start-up timer and the
// folder box's focus included), read the folder box, message boxes, the folder browser and
// yield. The Qt window, the text console, the unattended mode and the scripted test frontend
// implement this seam.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "ui/EstadoVentana.h"

class Bitacora;

enum class Icono { Ninguno, Critico, Pregunta, Exclamacion, Informacion };
enum class Botones { Aceptar, SiNo };
enum class Respuesta { Aceptar, Si, No };

// Names each box, so a frontend can answer a question without reading its text.
enum class IdMensaje {
    Aviso,                 // any box with an OK button
    CrearDirectorio,       // "El directorio especificado no existe. ¿Desea crearlo?"
    CancelarActualizacion, // "¿Desea cancelar la actualización del programa?"
    RepararBaseDatos,      // "¿Desea reparar la base de datos ?"
};

class Interfaz {
public:
    virtual ~Interfaz() = default;

    // Shows the window as `estado` says. Called whenever the wizard's state changed. While
    // `estado.temporizadorMs` is not 0, frm_Instalacion::Timer1_Timer must be called once that
    // time after.
    virtual void Muestra(const EstadoVentana& estado) = 0;
    // The text of the folder box txtDirectorioUbi as it is now (the user may have typed).
    virtual QString TextoCarpeta() = 0;
    // Shows frm_BuscarCarpeta modally; returns DirectorioSeleccionado (empty unless accepted).
    virtual QString BuscaCarpeta() = 0;
    // Lets pending window events run.
    virtual void Cede() = 0;
    // Modal message box with the application's title as caption; returns the button pressed.
    // Every box, whoever shows it, is written to the installation log with its answer.
    Respuesta Mensaje(const QString& texto, Icono icono, Botones botones, IdMensaje id = IdMensaje::Aviso);

    // The installation log the boxes go to (null: none).
    void PonRegistro(Bitacora* registro) { registro_ = registro; }

protected:
    // The frontend's own box.
    virtual Respuesta MuestraMensaje(const QString& texto, Icono icono, Botones botones, IdMensaje id) = 0;

private:
    Bitacora* registro_ = nullptr;
};

// Runs one event of the wizard for a frontend. Returns the exit status when the program ended
// in it: the status of FinPrograma, or 3 after an error box for anything the wizard left
// unhandled (never a silent end). Returns nothing when the event returned normally.
std::optional<int> EjecutaEvento(Interfaz& interfaz, const std::function<void()>& evento);
