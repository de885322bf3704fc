// Extraction of one named member of the package archive into a destination folder.
//
// Member lookup, by the bare file name the scripts give: a member whose whole stored name is
// that name wins; then one stored under folders inside the archive whose last component ("/" or
// "\" separated) is that name with the same letter case; then one whose last component matches
// without regard to letter case. Within each rank the first member in archive order wins;
// folder entries never match. The member's stored name is only used for lookup: the file is
// always written in the destination folder under the name the script gives, so names such as
// "..\x", "/etc/x" or "C:\x" inside the archive can never place a file elsewhere.
//
// The member is streamed through the platform's atomic write (a hidden temporary in the
// destination folder) and committed to its final name only after every byte was read, the sizes
// agreed and the CRC matched; any failure removes the temporary, so the final name never holds a
// partial file. An existing file under the final name is replaced by the rename.
//
// A run opens the package archive once (ArchivoPaquete) and reads every member from that one
// open file: an archive replaced on disk while a script runs cannot mix two packages. Archives
// whose central directory disagrees with the local headers are refused as damaged (110).
#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

class Plataforma;
class Interfaz;
class EscrituraAtomica;
struct ContextoInstalacion;

// How the compressed data is decoded. Automatica uses the fast inflater for deflated members
// when the build has it and libzip for everything else; Libzip always uses libzip's own
// decoding (the reference path).
enum class ViaExtraccion { Automatica, Libzip };

// True when this build carries the fast inflater.
bool HayInflaterRapido();

// One archive opened for reading, by host path.
class ArchivoZip {
public:
    ArchivoZip();
    ~ArchivoZip();
    ArchivoZip(const ArchivoZip&) = delete;
    ArchivoZip& operator=(const ArchivoZip&) = delete;

    // 0 or the result code (100 missing, 110 not an archive or damaged, unlisted otherwise).
    // `comprueba`, when given, gets the open descriptor before anything reads it as an archive
    // (it reads with pread, so the file offset stays); false stops the opening (unlisted code),
    // so what it checked is exactly what every later extraction reads.
    qint16 Abre(const QString& rutaHost, const std::function<bool(int fd)>& comprueba = {});
    // Index of the member found by the lookup rule above; -1 when there is none.
    qint64 BuscaMiembro(const QString& nombre) const;
    qint64 NumeroMiembros() const;
    // Stored name of a member (UTF-8; old CP437 names converted).
    QString NombreMiembro(qint64 indice) const;
    // Streams member `indice` into `destino` and commits it; 0 or the result code.
    qint16 Extrae(qint64 indice, EscrituraAtomica& destino, ViaExtraccion via = ViaExtraccion::Automatica) const;
    // The same into the host file `destinoHost`.
    qint16 Extrae(qint64 indice, const QString& destinoHost, ViaExtraccion via = ViaExtraccion::Automatica) const;

private:
    struct Estado;
    std::unique_ptr<Estado> estado_;
};

// The package archive of one run, by Windows path: opened at the first extraction, kept open for
// the later ones. A failed opening is kept too, so every step reports the same code.
class ArchivoPaquete {
public:
    explicit ArchivoPaquete(QString ruta);
    ~ArchivoPaquete();
    ArchivoPaquete(const ArchivoPaquete&) = delete;
    ArchivoPaquete& operator=(const ArchivoPaquete&) = delete;

    const QString& Ruta() const { return ruta_; }
    // 0, or the code of the opening (100 missing, 110 damaged, 50 without members); `comprueba`
    // as in ArchivoZip::Abre, given to the first opening only.
    qint16 Abre(Plataforma& plataforma, const std::function<bool(int fd)>& comprueba = {});
    // The open archive; nullptr unless Abre() gave 0.
    const ArchivoZip* Zip() const { return zip_.get(); }

private:
    QString ruta_;
    std::unique_ptr<ArchivoZip> zip_;
    std::optional<qint16> codigo_;
};

// True when the name is one plain file name: not empty, not "." or "..", no "\" "/" or ":".
bool EsNombreSimple(const QString& nombre);

// The extraction of the archive component: member `fichero` of the archive `archivo` into the
// folder `carpeta` (Windows paths), creating the missing levels of the folder. Returns the
// result code; shows nothing.
qint16 ExtraeFichero(Plataforma& plataforma, const QString& carpeta, ArchivoPaquete& archivo, const QString& fichero,
                     ViaExtraccion via = ViaExtraccion::Automatica);
// The same from an archive opened for this one call.
qint16 ExtraeFichero(Plataforma& plataforma, const QString& carpeta, const QString& archivo, const QString& fichero,
                     ViaExtraccion via = ViaExtraccion::Automatica);

// The extraction from the context's archive with its existing-file rule, its messages (naming
// the archive's path) and the hourglass. Returns the result code (0 also when an existing file
// was kept; `conservado`, when given, then says so). An existing file that cannot be deleted
// counts as a failed step of the run.
qint16 DescomprimeFichero(ContextoInstalacion& c, const QString& carpeta, const QString& fichero, bool reemplazar,
                          bool* conservado = nullptr);

// Waits until every extracted file has its final name and is on the disk (the platform may
// finish commits in the background) and shows, for each one that could not be finished, the
// messages of a failed extraction (code 1001); each is logged as a step with its destination
// and counted as a file not installed.
void AsientaExtracciones(ContextoInstalacion& c);
