// Messages for the archive result codes: one table holds every code, its text and its icon.
#pragma once

#include <QString>
#include <QtGlobal>

#include "ui/Interfaz.h"

// Result codes the extraction gives. Only these come out of our own extraction; the other
// codes of the table are kept so any code reads the same message.
namespace CodigoZip {
constexpr qint16 Correcto = 0;
constexpr qint16 ArchivoVacio = 50;         // a valid archive with no members
constexpr qint16 ArchivoNoEncontrado = 100; // the archive file is missing
constexpr qint16 ArchivoDanado = 110;       // not an archive, damaged, truncated, bad CRC
constexpr qint16 CarpetaDestino = 510;      // the destination folder cannot be created
// Not in the table, so they read "An error occured while ... the specified files.":
constexpr qint16 MiembroAusente = 1000;  // no member of that name
constexpr qint16 ErrorExtraccion = 1001; // anything else (write, full disk, method, ...)
} // namespace CodigoZip

struct FilaResultadoZip {
    qint16 codigo;
    const char* texto; // nullptr: the code shows nothing; "%1" stands for the operation word
    Icono icono;
};

// The whole table, in code order; a code not in it takes FilaResultadoZipDesconocido().
const FilaResultadoZip* TablaResultadoZip(std::size_t& filas);
const FilaResultadoZip& FilaResultadoZipDesconocido();

// Text of a positive code with the operation word inserted; empty for codes without text.
QString TextoResultadoZip(qint16 codigo, const QString& palabra, Icono* icono = nullptr);

// Shows the code's message box (nothing for 0, negative codes and rows without text).
void MuestraResultadoZip(Interfaz& interfaz, qint16 codigo, const QString& palabra);
