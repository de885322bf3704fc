// The Windows platform emulated on a POSIX host.
//
// Paths: drive letters map to host folders (C: configurable, Z: the host root "/"); a path
// rooted without a drive ("\SQLLOG") is on the current drive, C:; a relative path is relative to
// the current folder, C:\. "/" is accepted as a separator, doubled separators are tolerated,
// "." and ".." are resolved by text and never climb above a drive's root. Existing names are
// found without regard to letter case; new entries are created with the case given. Names with
// the characters < > : " | or control characters are malformed (error 52); * and ? are
// wildcards in the last component of a listing and malformed anywhere else. A drive letter that
// is not mapped, or whose host folder is missing, is an unusable device (error 68). Network
// paths ("\\server\share") are not mapped: they fail like an unreachable share (error 76).
//
// Listings follow the Windows rules: "*.*" matches every name, "name.*" also matches "name",
// "*." matches names without an extension. A path ending in "\" lists like "*.*": the folder's
// "." (and, below a drive's root, "..") entries come first; a drive's root also gives "." so an
// empty emulated drive is seen to exist.
//
// Errors: a missing file is 53, a missing folder on the way 76, an existing entry where a new
// folder goes 58, a full disk 61, a refused host call 70, anything else 75. As on Windows, a
// read-only file cannot be deleted (75) or written (70), even where the host would allow it.
//
// Attributes on the host: read-only = the owner may not write; hidden = the name starts with
// "." or the extended attribute "user.atributos" holds "H"; system = that attribute holds "S".
// Folders report Atributo::Directorio; ordinary files Atributo::Archivo.
//
// Settings store (unless configuracion.leeAjuste replaces it): ${XDG_CONFIG_HOME:-$HOME/.config}/ajustes-programas/<APLICACION>.ini, one file
// per application, "[Seccion]" headers and "Clave=Valor" lines; application, section and key
// found without regard to case; the value is the text after the first "=", taken literally;
// UTF-8 or Windows-1252. CR LF or LF line ends; lines starting with ";" or "#" are comments; a
// missing file, section or key reads as empty text.
//
// Single instance: an exclusive flock(2) on the host folder of drive C (the machine the run
// works on; nothing in the environment changes it), or on the file ficheroBloqueo when one is
// configured, claimed by the first OtraInstanciaEnMarcha() and held while the object lives. The
// kernel drops it when the process ends, however it ends, so a lock left by a run that died is
// never in the way. A lock file stays (removing it would let two runs lock two different files)
// and holds the owner's process number, name and host, one per line. A lock that cannot be taken
// at all (no such folder, no permission, not a regular file) does not count as another instance.
//
// Background commits (configuracion.confirmacionesEnSegundoPlano): a file written through
// CreaEscritura is flushed and renamed by ColaConfirmaciones while the run goes on. Every call
// that looks at or changes an entry whose commit is unfinished (the entry itself, a level above
// it, or a listing of the folder it goes into) waits for the commits first, so the file system
// looks as if each commit had finished when it returned; LanzaProceso and AsientaEscrituras wait
// for all of them and flush the folders.
//
// Batch files: LanzaProceso starts a launcher program with the batch file's host path as its only
// argument, through no shell, and does not wait. The launcher is configuracion.lanzador, else
// the environment variable INSTALADOR_LANZADOR, else "wine cmd /c <Z: path>" when Wine is found
// (BuscaProgramaWine). With none of them, or a batch file that is not there, it raises 53. The launcher is
// spawned without copying the installer's process, in a session of its own; launchers that
// have ended are reaped at the next start and when the platform goes, never waited for. Under
// a Wine prefix the launcher gets WINEPREFIX set to it.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "platform/Plataforma.h"

// The Wine program that starts batch files: "wine" on PATH (or in `carpetas` when given), else
// the first of `alternativas` that can be run. Empty when there is none.
QString BuscaProgramaWine(const QStringList& carpetas, const QStringList& alternativas);

struct ConfiguracionPosix {
    // Where Wine is looked for when "wine" is not on PATH: Debian's wine64 package alone leaves
    // it off PATH.
    QStringList alternativasWine{QStringLiteral("/usr/lib/wine/wine64")};
    // Drive letter (upper case) -> host folder. Z: -> "/" is added unless given.
    std::map<QChar, QString> unidades;
    // Host folder that holds the installer's executable.
    QString directorioAplicacionHost;
    // What the system folder query answers.
    QString directorioSistema = QStringLiteral("C:\\WINDOWS\\system32");
    // Host folder of the settings store; empty: ${XDG_CONFIG_HOME:-$HOME/.config}/ajustes-programas.
    QString carpetaAjustes;
    // Host path of the single-instance lock file; empty: the lock is on drive C's host folder.
    QString ficheroBloqueo;
    // Host folder of the lasting state (CarpetaEstado); empty: ${XDG_STATE_HOME:-$HOME/.local/state}/instalador.
    QString carpetaEstado;
    // Environment seen by VariableEntorno; unset: the process environment.
    std::optional<std::map<QString, QString>> entorno;
    // Program that starts a batch file (its host path as the only argument); empty: the
    // process variable INSTALADOR_LANZADOR, then the documented default.
    QString lanzador;
    // False: Espera() returns at once (tests, benchmarks); the asked pauses are still counted.
    bool pausasReales = true;
    // Clock seen by Ahora(); empty: the real local time.
    std::function<QDateTime()> reloj;
    // True: files written through CreaEscritura are flushed and renamed in the background (see
    // "Background commits" above); false: each commit finishes before it returns.
    bool confirmacionesEnSegundoPlano = false;
    // Flush of one written file before its rename (0 or an errno); empty: fsync.
    std::function<int(int)> volcado;

    // --- A Wine prefix as the machine (see PrefijoWine.h, which fills these) ---

    // Settings store (application, section, key); empty: the INI store above.
    std::function<QString(const QString&, const QString&, const QString&)> leeAjuste;
    // Windows folder -> the folder its paths really go to (a 32-bit program's system32 on a
    // 64-bit prefix). Compared without regard to letter case, whole components only.
    std::vector<std::pair<QString, QString>> redirecciones;
    // Variables the machine defines, seen when the environment does not set them.
    std::map<QString, QString> entornoPrefijo;
    // Host folder of the prefix: WINEPREFIX of the started batch files; empty: left as it is.
    QString prefijoWine;
};

class PlataformaPosix : public Plataforma {
public:
    explicit PlataformaPosix(ConfiguracionPosix configuracion);
    ~PlataformaPosix() override;

    std::vector<EntradaListado> Lista(const QString& ruta, unsigned atributos) override;
    void CreaCarpeta(const QString& ruta) override;
    void BorraCarpeta(const QString& ruta) override;
    void PonAtributos(const QString& ruta, unsigned atributos) override;
    void BorraArchivo(const QString& ruta) override;
    void CopiaArchivo(const QString& origen, const QString& destino) override;
    // A read-only source raises PermisoDenegado, as writing over its copy would, and copies nothing.
    void CopiaArchivoConCabecera(const QString& origen, const QString& destino, const QByteArray& cabecera) override;
    std::unique_ptr<EscrituraAtomica> CreaEscritura(const QString& ruta) override;
    std::vector<EscrituraFallida> AsientaEscrituras() override;
    void EscribeBytes(const QString& ruta, qint64 posicion, const QByteArray& bytes) override;
    QString RutaHost(const QString& ruta) override;
    QString RutaWindows(const QString& rutaHost) override;
    std::vector<QChar> Unidades() override;

    QString DirectorioSistema() override;
    QString VariableEntorno(const QString& nombre) override;
    QString DirectorioAplicacion() override;

    // Settings values are paths and short texts: one longer than this many bytes in its file is
    // refused (ErrorPlataforma 75 naming the key) and never held whole.
    static constexpr qint64 kLargoMaximoAjuste = 1024;
    QString LeeAjuste(const QString& aplicacion, const QString& seccion, const QString& clave) override;
    QString CarpetaEstado() override;

    void LanzaProceso(const QString& ruta) override;
    bool OtraInstanciaEnMarcha() override;
    void Espera(int milisegundos) override;
    QDateTime Ahora() override;

    // Sum of the pauses asked for, in milliseconds (also when pausasReales is false).
    qint64 PausaTotal() const { return pausaTotal_; }
    const ConfiguracionPosix& Configuracion() const { return configuracion_; }

private:
    void RecogeLanzados();
    void Copia(const QString& origen, const QString& destino, const QByteArray& cabecera);
    // Waits for the background commits when one of them touches the entry at `rutaHost`, or,
    // with `contenido`, puts a file below that folder. True when it waited.
    bool EsperaConfirmaciones(const QString& rutaHost, bool contenido = false);

    ConfiguracionPosix configuracion_;
    int bloqueo_ = -1; // descriptor holding the single-instance lock
    std::optional<bool> otraInstancia_;
    qint64 pausaTotal_ = 0;
    std::vector<pid_t> lanzados_; // started launchers not yet reaped
    std::unique_ptr<ColaConfirmaciones> confirmaciones_;
};

// One value of the --unidad option of the programs, LETRA=CARPETA ("C=/srv/c", "d:=/media/d"):
// the letter in upper case and the folder as given. nullopt with a Spanish message in `error`
// for anything else: no letter, a letter outside A-Z, an empty folder, and Z:, which is always
// the host root.
std::optional<std::pair<QChar, QString>> AnalizaOpcionUnidad(const QString& valor, QString& error);
