// Copies every table of an open database (a real Jet file, typically) into another database of
// this engine, as one unit: fields with their types, sizes, required flags and defaults, the
// rows, then the indexes. What cannot be carried (a default, an index, a row) is reported by
// table and field and left out; the rest of its table comes across. A file that cannot be
// read raises and leaves the destination without any of its tables.
#pragma once

#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

#include "db/jet/Dao.h"

namespace jet::mdb {

struct InformeImportacion {
    int tablas = 0;                                 // tables created in the destination
    long filas = 0;                                 // rows copied
    QStringList avisos;                             // one line per thing left out, in Spanish
    std::vector<std::pair<QString, long>> porTabla; // rows copied, per table
};

// Told now and then while rows are copied: the table and its rows read so far.
using AvanceImportacion = std::function<void(const QString& tabla, long filas)>;

InformeImportacion ImportaBase(Database& origen, Database& destino, const AvanceImportacion& avance = {});

} // namespace jet::mdb
