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

    // --- Recorded ---
    std::vector<MensajeMostrado> mensajes;
    // Every change of the shown state and every box, in order, as readable text
    // ("MuestraPanel 1", "PonValorBarra 50", "Mensaje ...").
    QStringList eventos;
    EstadoVentana estado; // the state last shown
    int muestras = 0;     // calls of Muestra
    // The folder box: the wizard's text when it writes one; a test types by setting it.
    QString textoCarpeta;
    std::vector<double> valoresBarra; // every bar value shown, in order
    QStringList textosCopiando;       // every caption shown, in order
    int temporizadorMs = 0;
    int cesiones = 0;
    int focoCarpeta = 0;

    // The panel on view (-1: none) and the texts of the recorded boxes, in order.
    int PanelVisible() const { return IndicePanel(estado.pantalla); }
    QStringList TextosMensajes() const;

private:
    std::map<IdMensaje, std::deque<Respuesta>> respuestas_;
    QString seleccionCarpeta_;

    // The seam, recorded above; the wizard reaches it through Interfaz only.
    void Muestra(const EstadoVentana& nuevo) override;
    QString TextoCarpeta() override;
    QString BuscaCarpeta() override;
    void Cede() override;
    Respuesta MuestraMensaje(const QString& texto, Icono icono, Botones botones, IdMensaje id) override;
};
