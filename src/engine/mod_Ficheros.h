// File-system and environment utilities shared by the wizard, the install step, the scripts
// and the database layer. Existence tests show nothing; deletion and folder creation report
// their own failures and carry on; copy and header writing leave failures to the caller.
#pragma once

#include <QByteArray>
#include <QString>

class Plataforma;
class Interfaz;

// True when an ordinary file (read-only or archive included; not hidden, not system, not a
// folder) matches the path, which may hold * and ?.
bool ExisteFichero(Plataforma& plataforma, const QString& ruta);
// True when a folder or an ordinary file matches the path. "C:\X\" is true when folder X exists.
bool ExisteDirectorio(Plataforma& plataforma, const QString& ruta);
// Creates every missing level of the path. On failure shows the "CreaDirectorio " box and
// returns false; levels created before the failure stay.
bool CreaDirectorio(Plataforma& plataforma, Interfaz& interfaz, const QString& ruta);
// Clears the attributes and deletes the file; any failure shows
// "No se ha podido borrar el fichero" with the path and returns normally; false then, so the
// caller can count the failed step.
bool BorraFichero(Plataforma& plataforma, Interfaz& interfaz, const QString& ruta);
// Copies, replacing the destination. Raises ErrorPlataforma.
void CopiaFichero(Plataforma& plataforma, const QString& origen, const QString& destino);
// The executable signature: 4D 5A 90.
QByteArray CabeceraEjecutable();
// Writes CabeceraEjecutable() over the first three bytes (a missing file is created). Raises
// ErrorPlataforma.
void RestauraCabeceraEjecutable(Plataforma& plataforma, const QString& ruta);
// The Windows system folder, no trailing separator; empty when unknown.
QString DirectorioSistema(Plataforma& plataforma);
// The variable CommonProgramFiles; empty when not set.
QString DirectorioArchivosComunes(Plataforma& plataforma);
// The installer's folder; ends in "\" only at a drive's root.
QString DirectorioAplicacion(Plataforma& plataforma);
