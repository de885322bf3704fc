// What the generated parser's actions share with the routine that feeds it tokens.
#pragma once

#include <QString>
#include <optional>

#include "db/jet/sql/ArbolJet.h"

namespace jet::sql {

struct Analisis {
    explicit Analisis(ArbolJet& a) : arbol(a) {}
    ArbolJet& arbol;
    const Token* errorEn = nullptr; // the token the grammar could not take; null at the end
    bool error = false;
    bool fallido = false;
    bool desbordado = false;
    std::optional<QString> noAdmitido; // the first Jet form read but refused

    void Error(const Token* token) {
        if (error) return;
        error = true;
        errorEn = token;
    }
    void NoAdmite(const QString& que) {
        if (!noAdmitido) noAdmitido = que;
    }
};

} // namespace jet::sql
