// Jet-only forms rewritten as changes of the syntax tree, before names and types are resolved:
// the PARAMETERS declarations join the statement's list, a saved query named in FROM becomes the
// subquery it stands for (its own saved queries and parameters with it), and DISTINCTROW over
// joined tables becomes a grouping by the row keys of the tables shown.
#pragma once

#include <vector>

#include "db/jet/TraductorSQL.h"
#include "db/jet/sql/ArbolJet.h"

namespace jet::sql {

// Rewrites the statement arbol holds; gives the statement to print (PARAMETERS taken off).
// Saved queries nest at most 16 deep (3251, also for one that names itself); one that is not a
// SELECT, or writes INTO a table, is refused where it is named as a table (3251).
Nodo* Reescribe(ArbolJet& arbol, const BuscaConsulta* consultas, std::vector<ParametroJet>& parametros);

} // namespace jet::sql
