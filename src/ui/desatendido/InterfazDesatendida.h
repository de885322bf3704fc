// Unattended mode: no window and no questions. Message boxes go to standard error, one after
// another; "¿Desea crearlo?" is answered Yes, any other question No; file captions go to
// standard output so a log shows the progress.
#pragma once

#include <QString>
#include <iosfwd>

#include "ui/Interfaz.h"

class frm_Instalacion;

class InterfazDesatendida : public Interfaz {
public:
    InterfazDesatendida(std::ostream& salida, std::ostream& errores) : salida_(salida), errores_(errores) {}

    // The folder box as if typed (--carpeta).
    void TecleaCarpeta(const QString& texto) { carpeta_ = texto; }

protected:
    // The seam, written to the two streams; the wizard reaches it through Interfaz, a frontend
    // built on this one through these.
    void Muestra(const EstadoVentana& estado) override;
    QString TextoCarpeta() override { return carpeta_; }
    QString BuscaCarpeta() override { return {}; }
    void Cede() override {}
    Respuesta MuestraMensaje(const QString& texto, Icono icono, Botones botones, IdMensaje id) override;

private:
    std::ostream& salida_;
    std::ostream& errores_;
    EstadoVentana mostrado_;
    QString carpeta_;
};

// Runs the wizard from start-up to the finish screen without a user: the forward button is
// pressed on each screen; `carpeta`, when not empty, is typed into the folder box first.
// Returns the exit status, also when the program ended on the way (FinPrograma, or an error
// the wizard left unhandled: its box, then status 3).
int EjecutaDesatendido(frm_Instalacion& asistente, InterfazDesatendida& interfaz, const QString& carpeta);
