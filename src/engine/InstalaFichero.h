// The install step: one archive member into its folder, with caption, progress and pause.
#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

#include "engine/ResultadoInstalacion.h"
#include "engine/mod_Zip.h"
#include "ui/EstadoVentana.h"

class Plataforma;
class Interfaz;
class Bitacora;

// What the install step reads from the main window: the window's state (shown through
// Interfaz), the archive path, the pause after each step and the package being installed. The
// archive is opened at the first extraction of the run and every later one reads that same
// open file.
struct ContextoInstalacion {
    ContextoInstalacion(Plataforma& plataforma, Interfaz& interfaz, EstadoVentana& ventana, QString rutaFicheroZip,
                        int pausaMs = 1000)
        : plataforma(plataforma),
          interfaz(interfaz),
          ventana(ventana),
          RutaFicheroZip(rutaFicheroZip),
          PausaMs(pausaMs),
          archivo(std::make_unique<ArchivoPaquete>(std::move(rutaFicheroZip))) {}

    Plataforma& plataforma;
    Interfaz& interfaz;
    EstadoVentana& ventana;
    QString RutaFicheroZip;
    int PausaMs = 1000;
    std::unique_ptr<ArchivoPaquete> archivo;
    QString IdPaquete;
    QString VersionPaquete;
    Bitacora* registro = nullptr;   // installation log, null: none
    ResultadoInstalacion resultado; // the steps of this run that failed
    // All-or-nothing mode: the run's changes are journalled and undone when a step fails, and
    // batch files start only once every file step succeeded.
    bool todoONada = false;
};

// Counts a failed step in the run's outcome and logs it ("FALLO" line).
void AnotaFallo(ContextoInstalacion& c, const QString& descripcion, bool fichero);

// Shows the changed window state; every caption, bar and pointer change goes through here.
void Refresca(ContextoInstalacion& c);

// Whole part of 100 x (contador / total), the quotient taken as a double first.
double ValorProgreso(qint16 contador, qint16 total);

// Stored name of an executable: the name without its last character, "_", trimmed.
QString NombreAlmacenado(const QString& fichero);

// Extracts `fichero` into `carpeta` (replace: an existing file is deleted and extracted again),
// moves the bar, adds one to `contador` and pauses. Failures are shown, counted in the run's
// outcome, and the step goes on. Returns the archive result code (0 also for a kept file).
qint16 InstalaFichero(ContextoInstalacion& c, qint16& contador, qint16 total, const QString& fichero,
                      const QString& carpeta, bool reemplazar);

// Installs an executable from its stored member: one counted step. The installed program is
// replaced only by the rename that puts its successor in place, so a failed extraction leaves
// it as it was. A copy or header write that fails raises ErrorPlataforma.
void InstalaEjecutable(ContextoInstalacion& c, qint16& contador, qint16 total, const QString& carpeta,
                       const QString& fichero);
