// The wizard: its state, the start-up, the package description and title, the screens and the
// two buttons. A thin layer over Interfaz; every decision is made here, none in a frontend.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/ResultadoInstalacion.h"
#include "platform/FinPrograma.h"
#include "engine/FirmaPaquete.h"
#include "ui/EstadoVentana.h"

class Plataforma;
class Interfaz;
class ClienteRed;
class Bitacora;
class ArchivoPaquete;
struct ContextoInstalacion;

class frm_Instalacion {
public:
    frm_Instalacion(Plataforma& plataforma, Interfaz& interfaz, QString idPaqueteCompilado);
    ~frm_Instalacion();

    // --- Events, called by the frontend ---
    void Form_Load();                  // hides the window, enables Timer1 (500 ms)
    void Timer1_Timer();               // runs the start-up once
    void SSCommand1_Click(int indice); // 0 forward, 1 exit
    void cmdExaminar_Click();          // folder browser

    // --- Procedures ---
    void IniciaInstalacion();
    // With ClavesPaquete: the archive and Setup.lst must carry a valid signature by one of them
    // for this package, or the program ends (status 7) after its box. Without: logged as not
    // checked.
    void CompruebaFirmas();
    void LeeVersionInstalada();
    void CargaDescripcionPaquete();
    void MuestraPantalla(Pantalla pantalla);
    // Shows Ventana through the frontend; called after every change of it.
    void Refresca();
    // What the package's script reads from the wizard (state, archive, pause, identifiers).
    ContextoInstalacion Contexto();
    // Destination folder check of the folder screen; true when the installation may start.
    bool CompruebaCarpetaDestino();
    // Public address request (progress screen) and installation report (finish screen).
    void ConsultaIPPublica();
    void EnviaInforme(const QString& destinatario);
    void Mail1_Done(); // completion handler of the send sequence
    // Exit status of a run that reached the finish screen: 0 only when no step failed.
    CodigoSalida EstadoFinal() const;

    // --- Wizard state ---
    QString IdPaquete;
    QString CodigoPrograma;
    Pantalla PantallaActual = Pantalla::Ninguna;
    QString RutaFicheroZip;
    QString DirectorioUbi;
    QString NombrePrograma;
    QString VersionPaquete;
    QString RevisionPaquete;
    QString FechaVersionPaquete;
    QString TituloActualizacion;
    qint16 EstadoEnvio = 0;
    QString LbIPPublica;     // hidden label: public address as received
    QString LbVersionActual; // hidden label: installed-version text
    // What the window shows; the frontends hold no copy of their own.
    EstadoVentana Ventana;
    // The outcome of the package's script, set when it has ended.
    ResultadoInstalacion Resultado;

    // --- Collaborators and seams, wired by main (tests wire their own) ---
    Plataforma& plataforma;
    Interfaz& interfaz;
    // Runs the package's script; returns when the script has ended, and the wizard then moves
    // on to the finish screen.
    std::function<void(ContextoInstalacion&)> InstalaPaquete;
    // Network client for the address request and the report; null: no address, no report.
    ClienteRed* red = nullptr;
    // The maker's support mailbox, recipient of the report.
    QString BuzonSoporte;
    // The maker's address service and mail server ("host" or "host:port" each) and the
    // report's sender mailbox; empty service: no address, hence no report.
    QString ServidorIP;
    QString ServidorSmtp;
    QString BuzonRemitente;
    // Pause after each install step and at the end of the script, in ms (--pausa; 1000).
    int PausaMs = 1000;
    // The installation log (--registro); null: none. Its boxes are logged by the frontend.
    Bitacora* registro = nullptr;
    // All-or-nothing mode (--todo-o-nada, INSTALADOR_TODO_O_NADA=1).
    bool TodoONada = false;
    // The command line as given, for the log's first line.
    QString OpcionesRegistro;
    // The build (version and commit), for the same line; empty: not known.
    QString Compilacion;
    // Where the outcome is copied as well when the script ends (main's last log line); null: nowhere.
    ResultadoInstalacion* resultadoFinal = nullptr;
    // The maker's public keys this build carries; empty: packages are not checked.
    std::vector<ClavePublica> ClavesPaquete;

private:
    void PonBotonesActivos(bool activos);
    // First line of the log: the package and the drives as the platform maps them.
    void AnotaInicio();

    const QString idPaqueteCompilado_;
    // After a signature check: the archive opened on the checked file, handed to the script's
    // context, and the checked bytes of Setup.lst, parsed instead of reading the file again.
    std::unique_ptr<ArchivoPaquete> archivoComprobado_;
    std::optional<QByteArray> setupLstComprobado_;
};
