// Jet's rule on grouping, checked on the syntax tree for every SELECT of a statement (subqueries
// in any clause, the parts of a UNION, the SELECT of an INSERT): with GROUP BY or an aggregate, a
// field shown, filtered by HAVING or sorted must be grouped (alone or inside a grouped expression)
// or be inside an aggregate.
#pragma once

#include "db/jet/sql/ArbolJet.h"

namespace jet::sql {

// Raises 3122 naming the first field that breaks the rule.
void CompruebaAgrupacion(const ArbolJet& arbol);

} // namespace jet::sql
