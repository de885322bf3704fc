// The Windows platform as the logic sees it. Every file-system, settings, environment, process
// and clock call of the logic goes through this one table, so tests can replace any entry
// (a failing folder creation, a clock that does not sleep) and the product wires the real one.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ErrorPlataforma.h"
#include "platform/EscrituraAtomica.h"

class QIODevice;

// File attributes, with the values of the Windows attribute bits.
namespace Atributo {
constexpr unsigned Normal = 0;
constexpr unsigned SoloLectura = 1;
constexpr unsigned Oculto = 2;
constexpr unsigned Sistema = 4;
constexpr unsigned Directorio = 16;
constexpr unsigned Archivo = 32;
} // namespace Atributo

struct EntradaListado {
    QString nombre;     // name as stored, without folder
    unsigned atributos; // Atributo bits
};

class Plataforma {
public:
    virtual ~Plataforma() = default;

    // --- Files and folders, by Windows path (see PlataformaPosix for the mapping rules) ---

    // Directory listing with an attribute filter, like the Windows one: ordinary files always;
    // folders, hidden and system entries only when their bit is asked for. The last component
    // may hold the wildcards * and ?; a path ending in "\" lists the folder's contents (its own
    // entry "." included). A missing entry gives an empty list; an unusable drive or a malformed
    // path raises ErrorPlataforma.
    virtual std::vector<EntradaListado> Lista(const QString& ruta, unsigned atributos) = 0;

    // Creates the last level of the path; its parent must exist.
    virtual void CreaCarpeta(const QString& ruta) = 0;
    // Removes an empty folder.
    virtual void BorraCarpeta(const QString& ruta) = 0;
    // Sets the attributes of a file (Atributo::Normal clears read-only, hidden and system).
    virtual void PonAtributos(const QString& ruta, unsigned atributos) = 0;
    // Deletes one file.
    virtual void BorraArchivo(const QString& ruta) = 0;
    // Copies a file, replacing the destination when it exists.
    virtual void CopiaArchivo(const QString& origen, const QString& destino) = 0;
    // Copies a file as CopiaArchivo does (`destino` names the file), with `cabecera` over its
    // first bytes (a shorter file grows to hold them). The copy gets its final name only with
    // them, so it is never seen, nor left by a crash, with its old first bytes. Default: the
    // copy, then EscribeBytes over it.
    virtual void CopiaArchivoConCabecera(const QString& origen, const QString& destino, const QByteArray& cabecera) {
        CopiaArchivo(origen, destino);
        EscribeBytes(destino, 0, cabecera);
    }
    // Writes bytes at a position of a file without truncating it; a missing file is created.
    virtual void EscribeBytes(const QString& ruta, qint64 posicion, const QByteArray& bytes) = 0;
    // Opens a file for reading, streamed (the caller reads as much as it needs). Raises
    // ErrorPlataforma when it is missing or cannot be read. Default: the host file of RutaHost.
    virtual std::unique_ptr<QIODevice> AbreLectura(const QString& ruta);
    // Starts writing a file whole or not at all (see EscrituraAtomica): nothing appears under
    // the name until the commit. Raises ErrorPlataforma when the temporary cannot be made.
    // Default: the host implementation at RutaHost.
    virtual std::unique_ptr<EscrituraAtomica> CreaEscritura(const QString& ruta);
    // Waits until every file written through CreaEscritura has its final name and, with its
    // folder entry, is on the disk; returns the writes that failed since the last call (their
    // files are not installed). Default: writes are finished by their own commit.
    virtual std::vector<EscrituraFallida> AsientaEscrituras() { return {}; }
    // Host path of a Windows path, for libraries that open files themselves (archive, database).
    // Existing levels are found whatever their letter case; missing ones keep the case given.
    virtual QString RutaHost(const QString& ruta) = 0;
    // Windows path of a host path (the inverse mapping; used for what the host reports).
    virtual QString RutaWindows(const QString& rutaHost) = 0;
    // Drive letters that are mapped, in order ("C", "Z", ...).
    virtual std::vector<QChar> Unidades() = 0;

    // --- Locations and environment ---

    // The Windows system folder, without a trailing separator; empty when unknown.
    virtual QString DirectorioSistema() = 0;
    // An environment variable; empty when it is not set.
    virtual QString VariableEntorno(const QString& nombre) = 0;
    // The folder that holds the installer's executable: no trailing separator, except at a
    // drive's root ("C:\").
    virtual QString DirectorioAplicacion() = 0;

    // --- Per-user application settings store (read only) ---

    // One text value by application, section and key; a missing value reads as empty text.
    virtual QString LeeAjuste(const QString& aplicacion, const QString& seccion, const QString& clave) = 0;

    // --- Lasting state of the installer (pending batch files, the all-or-nothing journal) ---
    // Small files by name in a host folder that a restart does not clear (not the runtime folder
    // of the lock). Each call is on the disk when it returns. Raise ErrorPlataforma.

    // Host folder of the lasting state; empty: none (every call below raises).
    virtual QString CarpetaEstado() { return {}; }
    // The bytes of a state file; nullopt when it does not exist.
    virtual std::optional<QByteArray> LeeEstado(const QString& nombre);
    // Replaces a state file whole (atomic write; the folder is made when missing).
    virtual void EscribeEstado(const QString& nombre, const QByteArray& datos);
    // Appends to a state file (made when missing) and flushes it.
    virtual void AnadeEstado(const QString& nombre, const QByteArray& datos);
    // Removes a state file; a missing one is fine.
    virtual void BorraEstado(const QString& nombre);

    // --- Processes and time ---

    // Starts a batch file (Windows path) as a separate process and does not wait for it.
    // Raises ErrorPlataforma when it cannot be started.
    virtual void LanzaProceso(const QString& ruta) = 0;
    // True when another copy of the installer is running. The first call claims the
    // single-instance lock for this process.
    virtual bool OtraInstanciaEnMarcha() = 0;
    // The thread sleeps; the window is not serviced.
    virtual void Espera(int milisegundos) = 0;
    // Local date and time.
    virtual QDateTime Ahora() = 0;
};
