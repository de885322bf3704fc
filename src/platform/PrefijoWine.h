// A Wine prefix as the machine the installer works on: its drive letters, its per-user
// settings (user.reg), its system and common files folders, and WINEPREFIX for batch files.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <map>

#include "platform/RegistroWine.h"

struct ConfiguracionPosix;

// Where the family's programs keep their settings, below HKEY_CURRENT_USER.
inline const QString kClaveAjustesProgramas = QStringLiteral("Software\\VB and VBA Program Settings");

// Drive letters of the prefix at `carpetaHost` from its `dosdevices` links ("c:" -> drive_c,
// "z:" -> "/", ...), each to the host folder the link leads to, as written (not resolved
// further, so drive_c may itself be a link). Entries with two colons (raw devices) and other
// names are ignored. Without a "c:" link, C: is drive_c. A "c:" link that leads to no folder,
// or whose whole chain of links (drive_c included) ends outside the prefix, raises ErrorPrefijoWine; any other letter whose link leads to no
// folder is left out with a line in `avisos`.
std::map<QChar, QString> UnidadesPrefijoWine(const QString& carpetaHost, QStringList& avisos);

// Sets up `configuracion` for the prefix at `carpetaHost`: its drives (replacing those given
// before), the settings store read from user.reg, the system folder C:\windows\system32 (on a
// 64-bit prefix, where a 32-bit program's system32 is the prefix's syswow64, that folder is
// redirected there), CommonProgramFiles from system.reg for when the environment lacks it,
// and WINEPREFIX for the batch-file launcher. Raises ErrorPrefijoWine when the folder is not a
// usable prefix. Returns warnings for the user (drive letters left out).
QStringList ConfiguraPrefijoWine(const QString& carpetaHost, ConfiguracionPosix& configuracion);

// True for a Windows path with a drive letter ("C:\x", "c:/x"): the tools take such an
// argument as a path of the machine rather than of the host.
bool EsRutaConUnidad(const QString& ruta);
