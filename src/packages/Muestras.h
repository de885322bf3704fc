// The maker's package tool: sample packages for trying a script without the real files, and the
// check of a real archive against the scripts that read it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

struct FilaCatalogo;

// Members the archive of `fila` must hold: those of every script of every catalogue row that
// shares its archive, every version branch included, without repeats, in script order.
// Executables appear under their stored names. Empty when no script reads the archive.
QStringList MiembrosNecesarios(const FilaCatalogo& fila);

// Writes a ZIP archive at `rutaHost` holding the given members (deflated). Raises
// std::runtime_error with the reason when it cannot be written.
void EscribeZip(const QString& rutaHost, const std::vector<std::pair<QString, QByteArray>>& miembros);

// Lays a sample package for `fila` into the host folder `carpetaHost` (created when missing):
// the archive under its catalogue name with one small member per needed name, and Setup.lst
// with the product code as program name and `version`. Returns the members written. Raises
// std::runtime_error when the package has no script or a file cannot be written.
QStringList ConstruyeMuestra(const FilaCatalogo& fila, const QString& carpetaHost, const QString& version);

// The needed members of `fila` that the archive at `archivoHost` lacks, by the extraction's
// lookup rule. `codigo` gets 0 or the archive's result code (missing, damaged, ...).
QStringList MiembrosAusentes(const FilaCatalogo& fila, const QString& archivoHost, qint16& codigo);
