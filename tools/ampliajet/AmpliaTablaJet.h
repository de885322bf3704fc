// Makes a larger Jet 4 file from a small one: a copy whose table holds more rows, laid on new
// data pages in the format's own layout and registered where a reader looks for a table's
// pages (its usage map) and rows (the row count of its definition). For benchmarks and tests
// of the read-only Jet reader; never used on a customer's file.
#pragma once

#include <QString>
#include <functional>
#include <stdexcept>
#include <vector>

#include "db/jet/mdb/LectorJet.h"

namespace jet::mdb {

struct ErrorAmpliacion : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A column of the table as the generator writes it.
struct ColumnaAmpliada {
    QString nombre;
    int tipo = 0;   // the file's type code (equal to DAO's: 1 yes/no ... 12 memo)
    int tamano = 0; // bytes in the file (Jet 4 text: two per character)
    bool autonumerico = false;
};

// A fixed-size column given another type in the copy; the new size must fit in the old place.
struct CambioTipo {
    QString campo;
    int tipo = 0;
};

// The values of one new row, one per column in column order. Integers for yes/no (0 is
// false), byte, integer and long; reals for currency, single, double and dates (Jet's day
// number); UTF-8 text for text and memo; Nulo for Null. An auto-number column left Null gets
// the table's next number.
using FilaNueva = std::vector<ValorJet>;

// Copies origen to destino with `filas` rows added at the end of table `tabla`, after
// applying `cambios` to its column types; `fila(columnas, n)` gives the values of the new row
// n (from 0). Raises ErrorAmpliacion when the file is not Jet 4, the table is unknown, a
// change or a value does not fit the column, or a row does not fit a page. The indexes of
// the table are not rebuilt: the copy serves full table reads, not index look-ups.
void AmpliaTablaJet(const QString& origen, const QString& destino, const QString& tabla,
                    const std::vector<CambioTipo>& cambios, long filas,
                    const std::function<FilaNueva(const std::vector<ColumnaAmpliada>&, long)>& fila);

// A plausible value of every column for row n, by type: texts "Fila n ..." cut to their
// size, numbers from n, auto-numbers left to the table.
FilaNueva FilaGenerada(const std::vector<ColumnaAmpliada>& columnas, long n);

} // namespace jet::mdb
