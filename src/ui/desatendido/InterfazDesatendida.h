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

    void OcultaVentana() override {}
    void ActivaTemporizador(int) override {}
    void MuestraVentana() override {}
    void ColocaPantallas() override {}
    void PonTitulo(const QString&) override {}
    void OcultaPantallas() override {}
    void MuestraPanel(int) override {}
    void PonTextoPantalla(int, const QString&) override {}
    void PonTituloBoton(int, const QString&) override {}
    void PonBotonVisible(int, bool) override {}
    void PonBotonActivo(int, bool) override {}
    QString TextoCarpeta() override { return carpeta_; }
    void PonTextoCarpeta(const QString& texto) override { carpeta_ = texto; }
    void FocoCarpeta() override {}
    QString BuscaCarpeta() override { return {}; }
    void PonBarraVisible(bool) override {}
    void PonValorBarra(double) override {}
    void PonTextoCopiando(const QString& texto) override;
    void PonCursorEspera(bool) override {}
    void Cede() override {}
    Respuesta Mensaje(const QString& texto, Icono icono, Botones botones, IdMensaje id) override;

private:
    std::ostream& salida_;
    std::ostream& errores_;
    QString carpeta_;
};

// Runs the wizard from start-up to the finish screen without a user: the forward button is
// pressed on each screen; `carpeta`, when not empty, is typed into the folder box first.
// Returns the exit status; the ends of the program arrive as FinPrograma.
int EjecutaDesatendido(frm_Instalacion& asistente, InterfazDesatendida& interfaz, const QString& carpeta);
