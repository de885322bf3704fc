// Interfaz over the Qt window: carries out the wizard's window operations on VentanaInstalacion
// and forwards the window's events (timer, buttons, browse, frame close) to the wizard.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "ui/Interfaz.h"

class Plataforma;
class VentanaInstalacion;
class frm_Instalacion;

class InterfazQt : public QObject, public Interfaz {
    Q_OBJECT
public:
    explicit InterfazQt(Plataforma& plataforma, QObject* padre = nullptr);
    ~InterfazQt() override;

    VentanaInstalacion& Ventana() { return *ventana_; }

    // Forwards the window's events to the wizard. Call once, before Inicia.
    void Conecta(frm_Instalacion& logica);
    // Runs the wizard's load event. False when the program already ended there.
    bool Inicia();

    // Receives the exit status when the wizard ends the program; the default ends the event
    // loop with it. Events arriving after the end are dropped.
    std::function<void(int)> AlTerminar;
    bool Terminado() const { return terminado_; }
    int EstadoSalida() const { return estado_; }

    // Frame close: ignored while the exit button is disabled (the installation is running, or
    // a click is being handled); otherwise it does what the exit button does.
    void CierreVentana();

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
    // Runs a wizard event; the program's end never crosses the event loop.
    void Ejecuta(const std::function<void()>& evento);
    void Termina(int estado);

    Plataforma& plataforma_;
    std::unique_ptr<VentanaInstalacion> ventana_;
    frm_Instalacion* logica_ = nullptr;
    bool terminado_ = false;
    int estado_ = 0;
    bool cursorEspera_ = false;
};

// The caption of every message box of the installer.
QString TituloAplicacion();
