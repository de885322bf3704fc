#include "engine/mod_TextoSQL.h"

QString ConectorWhere(const QString& sql) {
    return sql.toUpper().contains(QLatin1String("WHERE")) ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ");
}

QString ConectorAnd(const QString& filtro) {
    // Only blanks are trimmed, as the original's Trim does; a tab is text.
    for (const QChar c : filtro)
        if (c != u' ') return QStringLiteral(" AND ");
    return {};
}
