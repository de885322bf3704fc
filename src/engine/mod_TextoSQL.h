// Joining pieces of SQL text the way the database routines build their statements.
#pragma once

#include <QString>

// " AND " when the upper-case SQL text holds "WHERE" anywhere, otherwise " WHERE ".
QString ConectorWhere(const QString& sql);
// " AND " when the trimmed filter is not empty, otherwise "".
QString ConectorAnd(const QString& filtro);
