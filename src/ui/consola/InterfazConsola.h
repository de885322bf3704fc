// Interfaz as text: the wizard's screens are written to an output stream and the user answers
// on an input stream (numbered choices for the buttons, a line for the folder). Used on
// machines without a display.
#pragma once

#include <QString>
#include <QStringList>
#include <iosfwd>

#include "ui/Interfaz.h"

class Plataforma;
class frm_Instalacion;

class InterfazConsola : public Interfaz {
public:
    InterfazConsola(Plataforma& plataforma, std::istream& entrada, std::ostream& salida);

    // Runs the wizard from its load event until it ends the program; returns the exit status.
    int Ejecuta(frm_Instalacion& logica);

private:
    enum class Accion { Adelante, Salida, Examinar };

    // The seam, printed on the terminal; the wizard reaches it through Interfaz only.
    void Muestra(const EstadoVentana& estado) override;
    QString TextoCarpeta() override;
    QString BuscaCarpeta() override;
    void Cede() override;
    Respuesta MuestraMensaje(const QString& texto, Icono icono, Botones botones, IdMensaje id) override;

    // Writes what changed on the window since the last time: title, screen text, progress.
    void Pinta();
    void Escribe(const QString& texto);
    // "[ 33%] texto" with the bar's value as shown, or "[    ] texto" before it is known.
    QString LineaProgreso(const QString& texto, bool conPorcentaje) const;
    // One line of input without its line end; false at the end of the input.
    bool LeeLinea(QString& linea);
    // Asks for one of the numbered choices; -1 at the end of the input.
    int Elige(const QStringList& opciones);
    // On the folder screen: shows the folder box and lets the user type a new one.
    void PideCarpeta();
    Accion PideAccion();

    Plataforma& plataforma_;
    std::istream& entrada_;
    std::ostream& salida_;

    EstadoVentana estado_; // as last shown by the wizard
    QString tituloEscrito_;
    int panelEscrito_ = -1;
    QString textoEscrito_;
    QString carpeta_;
    // A file's caption waits for the bar value of its own step, so each line shows that
    // step's percentage.
    QString copiandoPendiente_;
    QStringList lineasProgreso_;
};
