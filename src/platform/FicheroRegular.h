// Opening a file for reading only when it is an ordinary file. A FIFO, a device or a socket
// under a name the installer reads (package description, archive, settings) would block the
// opening or the first read for ever; they are refused before anything waits on them.
#pragma once

#include <QString>

// A descriptor open for reading (close-on-exec, blocking reads). Raises ErrorPlataforma: 53 when
// the file is missing, 75 when it is a folder or not an ordinary file, the host's error otherwise.
int AbreFicheroRegular(const QString& rutaHost);
