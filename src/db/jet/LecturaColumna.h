// Reading one value of the row under a statement, as a recordset hands it over. The common
// values (the text of a text field, a whole number of a whole-number field, a number of a
// number field) are read inline: a recordset read asks for one per field of every record, and
// a call per value costs more than the reading itself. The rest is read out of line.
#pragma once

#include <sqlite3.h>

#include <QString>

#include "db/jet/TraductorSQL.h"
#include "db/jet/ValorCampo.h"

namespace jet {

// Dates, Yes/No, numbers stored in another class than their field's, texts of other fields,
// bytes and Null of a number field.
ValorCampo LeeOtroValor(sqlite3_value* valor, int clase, int tipo);

[[gnu::always_inline]] inline ValorCampo LeeColumna(sqlite3_stmt* st, int columna, int tipo) {
    // One lookup of the column, then the value's own accessors: each sqlite3_column_* call
    // looks the column up again. The connection is used by one thread only (opened without
    // mutexes), so reading the statement's value object directly is safe.
    sqlite3_value* valor = sqlite3_column_value(st, columna);
    if (tipo == Tipo::dbText || tipo == Tipo::dbMemo) {
        // Text columns hold text: one call tells Null (no pointer) from a value.
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(valor));
        if (!p) return {};
        return ValorCampo::Texto(QString::fromUtf8(p, sqlite3_value_bytes(valor)));
    }
    const int clase = sqlite3_value_type(valor);
    if (clase == SQLITE_INTEGER && (tipo == Tipo::dbLong || tipo == Tipo::dbInteger || tipo == Tipo::dbByte))
        return ValorCampo::Entero(sqlite3_value_int64(valor));
    if (clase == SQLITE_FLOAT && (tipo == Tipo::dbDouble || tipo == Tipo::dbSingle || tipo == Tipo::dbCurrency))
        return ValorCampo::Doble(sqlite3_value_double(valor));
    return LeeOtroValor(valor, clase, tipo);
}

} // namespace jet
