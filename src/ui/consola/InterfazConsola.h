// Interfaz as text: the wizard's screens are written to an output stream and the user answers
// on an input stream (numbered choices for the buttons, a line for the folder). Used on
// machines without a display.
#pragma once

#include <QString>
#include <array>
#include <iosfwd>

#include "ui/Interfaz.h"

class Plataforma;
class frm_Instalacion;

class InterfazConsola : public Interfaz {
public:
    InterfazConsola(Plataforma& plataforma, std::istream& entrada, std::ostream& salida);

    // Runs the wizard from its load event until it ends the program; returns the exit status.
    int Ejecuta(frm_Instalacion& logica);

    // --- Interfaz ---
    void OcultaVentana() override;
    void ActivaTemporizador(int milisegundos) override;
    void MuestraVentana() override;
    void ColocaPantallas() override;
    void PonTitulo(const QString& texto) override;
    void OcultaPantallas() override;
    void MuestraPanel(int indice) override;
    void PonTextoPantalla(int indice, const QString& texto) override;
    void PonTituloBoton(int indice, const QString& titulo) override;
    void PonBotonVisible(int indice, bool visible) override;
    void PonBotonActivo(int indice, bool activo) override;
    QString TextoCarpeta() override;
    void PonTextoCarpeta(const QString& texto) override;
    void FocoCarpeta() override;
    QString BuscaCarpeta() override;
    void PonBarraVisible(bool visible) override;
    void PonValorBarra(double valor) override;
    void PonTextoCopiando(const QString& texto) override;
    void PonCursorEspera(bool espera) override;
    void Cede() override;
    Respuesta Mensaje(const QString& texto, Icono icono, Botones botones,
                      IdMensaje id = IdMensaje::Aviso) override;

private:
    enum class Accion { Adelante, Salida, Examinar };

    // Writes what changed on the window since the last time: title, screen text, progress.
    void Pinta();
    void Escribe(const QString& texto);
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

    bool ventanaVisible_ = false;
    int temporizador_ = -1;
    QString titulo_;
    QString tituloEscrito_;
    int panel_ = -1;
    int panelEscrito_ = -1;
    QString textoEscrito_;
    std::array<QString, 4> textos_;
    std::array<QString, 2> titulosBoton_{QStringLiteral("&Continuar"), QStringLiteral("S&alir")};
    std::array<bool, 2> botonVisible_{true, true};
    std::array<bool, 2> botonActivo_{true, true};
    QString carpeta_;
    bool barraVisible_ = true;
    int porcentaje_ = 0;
    QString copiando_;
    QString copiandoEscrito_;
};
