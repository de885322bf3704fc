// The DDL of Jet read from the syntax tree: CREATE / DROP TABLE, CREATE / DROP INDEX and
// ALTER TABLE become the definitions the storage layer carries out; the types of fields and of
// PARAMETERS declarations come from one table of Jet's type names.
#pragma once

#include "db/jet/TraductorSQL.h"
#include "db/jet/sql/ArbolJet.h"

namespace jet::sql {

// The type, size, auto-number attribute, seed and step that a TipoCampo node names; the name is
// left empty. Raises 3075 for a size or a COUNTER(seed, step) that cannot be, 3251 for a type
// Jet has that is not kept here.
DefinicionCampo DefineTipo(const Nodo& tipo);

// Fills salida from a CreaTabla, BorraTabla, CreaIndice, BorraIndice or AlteraTabla node; false
// (salida untouched) for any other statement.
bool TraduceDefinicion(const Nodo& sentencia, Traduccion& salida);

} // namespace jet::sql
