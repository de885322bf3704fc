// Copies every table of an open database (a real Jet file, typically) into another database of
// this engine: fields with their types, sizes, required flags and defaults, indexes, then the
// rows. What cannot be carried is reported and left out; the rest goes on.
#pragma once

#include <QStringList>

#include "db/jet/Dao.h"

namespace jet::mdb {

struct InformeImportacion {
    int tablas = 0;     // tables created in the destination
    long filas = 0;     // rows copied
    QStringList avisos; // one line per thing left out, in Spanish
};

InformeImportacion ImportaBase(Database& origen, Database& destino);

} // namespace jet::mdb
