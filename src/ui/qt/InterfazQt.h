// Interfaz over the Qt window: carries out the wizard's window operations on VentanaInstalacion
// and forwards the window's events (timer, buttons, browse, frame close) to the wizard.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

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

private:
    // Runs a wizard event; the program's end never crosses the event loop.
    void Ejecuta(const std::function<void()>& evento);
    void Termina(int estado);
    // Places the window with CentraFormulario and shows it; the panels are laid out the first
    // time.
    void MuestraVentana();
    void PonCursorEspera(bool espera);

    // The seam, bound to the widgets; the wizard reaches it through Interfaz only.
    void Muestra(const EstadoVentana& estado) override;
    QString TextoCarpeta() override;
    QString BuscaCarpeta() override;
    void Cede() override;
    Respuesta MuestraMensaje(const QString& texto, Icono icono, Botones botones, IdMensaje id) override;

    Plataforma& plataforma_;
    std::unique_ptr<VentanaInstalacion> ventana_;
    frm_Instalacion* logica_ = nullptr;
    bool terminado_ = false;
    int estado_ = 0;
    bool cursorEspera_ = false;
    // What the widgets show now; nullopt until the first state arrives.
    std::optional<EstadoVentana> mostrado_;
    bool pantallasColocadas_ = false;
};

// The caption of every message box of the installer.
QString TituloAplicacion();
