// Scripted frontend for tests: answers given in advance by box identifier, and everything the
// logic shows recorded in order, so a test can check exact texts and sequences.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "ui/Interfaz.h"

struct MensajeMostrado {
    QString texto;
    Icono icono;
    Botones botones;
    IdMensaje id;
    Respuesta respuesta;
};

class InterfazGuion : public Interfaz {
public:
    // Answers for questions: taken in order per identifier; a question without a prepared
    // answer is answered No (so a forgotten answer never installs anything by accident).
    void Responde(IdMensaje id, Respuesta respuesta) { respuestas_[id].push_back(respuesta); }
    // What the folder browser returns on its next opening (empty: cancelled).
    void PreparaBuscaCarpeta(const QString& seleccion) { seleccionCarpeta_ = seleccion; }
    // Called whenever the logic yields (Cede), e.g. to look at the screen mid-installation.
    std::function<void()> alCeder;

    // --- Recorded state ---
    std::vector<MensajeMostrado> mensajes;
    QStringList eventos;                 // every call, in order, as readable text
    int panelVisible = -1;               // -1: none
    QString textosPantalla[4];
    QString titulosBoton[2];
    bool botonVisible[2] = {true, true};
    bool botonActivo[2] = {true, true};
    QString textoCarpeta;
    QString titulo;
    QString textoCopiando;
    bool barraVisible = true;
    double valorBarra = 0;
    std::vector<double> valoresBarra;    // every value set, in order
    QStringList textosCopiando;          // every caption set, in order
    bool cursorEspera = false;
    bool ventanaVisible = true;
    int temporizadorMs = 0;
    int cesiones = 0;
    int focoCarpeta = 0;

    // Texts of the recorded boxes, in order.
    QStringList TextosMensajes() const;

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
    Respuesta Mensaje(const QString& texto, Icono icono, Botones botones, IdMensaje id) override;

private:
    std::map<IdMensaje, std::deque<Respuesta>> respuestas_;
    QString seleccionCarpeta_;
};
