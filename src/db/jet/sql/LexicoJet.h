// Jet SQL read into tokens: names (also [bracketed] and `quoted`), references to another
// database ([;database=...]), texts in either quote, numbers, #dates# and operators.
#pragma once

#include <QString>
#include <vector>

namespace jet::sql {

enum class Lex { Nombre, NombreCitado, Referencia, Cadena, Numero, Fecha, Operador };

struct Token {
    Lex tipo;
    QString texto; // Nombre: as written; NombreCitado/Cadena/Fecha/Referencia: content
    bool espacioAntes = false;
};

// The tokens of a statement; raises a syntax error (3075) on text that cannot be read.
std::vector<Token> Tokeniza(const QString& s);

// A word (any letter case), an operator, a name that may stand for a table.
bool Es(const Token& t, const char* palabra);
bool EsOp(const Token& t, const char* op);
bool EsNombreTabla(const Token& t);

} // namespace jet::sql
