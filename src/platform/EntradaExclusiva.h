// New entries made without following or replacing anything: a file created only where nothing
// is yet, and names moved or added only where they are free. A link at the target (even one
// that points nowhere) counts as an entry that exists; it is never followed.
#pragma once

#include <QString>

// Creates an empty file at a host path where nothing may be yet. 0 or the host's errno (EEXIST
// when something is there).
int CreaVacioExclusivo(const QString& rutaHost);
// Gives a file a second name (host paths) that must be free; where the host has no hard links,
// the file moves to it instead (`movido`). 0 or the host's errno.
int ApartaSinReemplazar(const QString& origenHost, const QString& destinoHost, bool& movido);
// Moves an entry to a free name. 0 or the host's errno.
int RenombraSinReemplazar(const QString& origenHost, const QString& destinoHost);
