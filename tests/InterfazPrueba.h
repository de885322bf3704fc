// A window that shows nothing: it records every message box and answers them from a queue.
#pragma once

#include <QString>
#include <deque>
#include <vector>

#include "ui/Interfaz.h"

// One box as the wizard asked for it: its text, icon, buttons and identifier, kept so a test can
// check what was shown.
struct MensajeMostrado {
    QString texto;
    Icono icono;
    Botones botones;
    IdMensaje id;
};

// Every call that would draw does nothing; only the folder text and the message boxes keep state
// between calls.
class InterfazPrueba : public Interfaz {
public:
    // Grows by one per Mensaje call, in call order, whether the answer came from the queue or not.
    std::vector<MensajeMostrado> mensajes;
    std::deque<Respuesta> respuestas;  // answers in order; Aceptar/Si when empty
    // Set by PonTextoCarpeta and returned by TextoCarpeta; a test writes it directly to stand for
    // what the user types.
    QString textoCarpeta;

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
    QString TextoCarpeta() override { return textoCarpeta; }
    void PonTextoCarpeta(const QString& texto) override { textoCarpeta = texto; }
    void FocoCarpeta() override {}
    QString BuscaCarpeta() override { return {}; }
    void PonBarraVisible(bool) override {}
    void PonValorBarra(double) override {}
    void PonTextoCopiando(const QString&) override {}
    void PonCursorEspera(bool) override {}
    void Cede() override {}
    Respuesta Mensaje(const QString& texto, Icono icono, Botones botones, IdMensaje id) override {
        mensajes.push_back({texto, icono, botones, id});
        // Each queued answer is used once and then removed; with the queue empty, a yes/no box
        // gets Si and any other gets Aceptar.
        if (!respuestas.empty()) {
            const Respuesta r = respuestas.front();
            respuestas.pop_front();
            return r;
        }
        return botones == Botones::SiNo ? Respuesta::Si : Respuesta::Aceptar;
    }
};
