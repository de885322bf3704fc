// The Jet SQL tokenizer, the first pass of the translation.
#include "db/jet/sql/LexicoJet.h"

#include "db/jet/ErrorMotor.h"

namespace jet::sql {

namespace {

// Every lexical failure leaves through this throw, so Tokeniza returns only after it has read the
// whole text.
[[noreturn]] void Sintaxis(const QString& detalle) { throw ErrorMotor(NumeroError::ErrorSintaxis, detalle); }

// A name starts with a letter or underscore only, so text such as "2x" falls to the number branch
// and is rejected there.
bool EsInicioNombre(QChar c) { return c.isLetter() || c == u'_'; }
bool EsParteNombre(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

} // namespace

std::vector<Token> Tokeniza(const QString& s) {
    std::vector<Token> tokens;
    qsizetype i = 0;
    const qsizetype n = s.size();
    // Records whether whitespace came before the next token; it is cleared once that token is
    // begun.
    bool espacio = false;
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            espacio = true;
            ++i;
            continue;
        }
        Token t{Lex::Operador, {}, espacio};
        espacio = false;
        if (EsInicioNombre(c)) {
            qsizetype j = i + 1;
            while (j < n && EsParteNombre(s[j])) ++j;
            // The text form of a function (Left$, Mid$, ...): the $ belongs to its name.
            if (j + 1 < n && s[j] == u'$' && s[j + 1] == u'(') ++j;
            t.tipo = Lex::Nombre;
            t.texto = s.mid(i, j - i);
            i = j;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit() &&
                                   (tokens.empty() || tokens.back().tipo == Lex::Operador))) {
            qsizetype j = i;
            while (j < n && s[j].isDigit()) ++j;
            if (j < n && s[j] == u'.') {
                ++j;
                while (j < n && s[j].isDigit()) ++j;
            }
            if (j < n && (s[j] == u'e' || s[j] == u'E')) {
                qsizetype k = j + 1;
                if (k < n && (s[k] == u'+' || s[k] == u'-')) ++k;
                if (k < n && s[k].isDigit()) {
                    while (k < n && s[k].isDigit()) ++k;
                    j = k;
                }
            }
            // A letter straight after the digits, as in "12abc", is an error rather than a number
            // followed by a name.
            if (j < n && EsInicioNombre(s[j])) Sintaxis(QStringLiteral("número mal formado"));
            t.tipo = Lex::Numero;
            t.texto = s.mid(i, j - i);
            i = j;
        } else if (c == u'\'' || c == u'"') {
            QString valor;
            qsizetype j = i + 1;
            bool cerrada = false;
            while (j < n) {
                // A doubled quote of the opening kind stands for one quote: 'it''s' reads as it's.
                // The other quote character is kept as ordinary text.
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) {
                        valor += c;
                        j += 2;
                        continue;
                    }
                    cerrada = true;
                    ++j;
                    break;
                }
                valor += s[j++];
            }
            if (!cerrada) Sintaxis(QStringLiteral("falta el cierre de una cadena"));
            t.tipo = Lex::Cadena;
            t.texto = valor;
            i = j;
        } else if (c == u'[' || c == u'`') {
            const QChar cierre = c == u'[' ? QChar(u']') : QChar(u'`');
            // The first closing bracket or backquote ends the name; there is no escape for it
            // inside.
            const qsizetype j = s.indexOf(cierre, i + 1);
            if (j < 0) Sintaxis(QStringLiteral("falta el cierre de un nombre entre corchetes"));
            t.texto = s.mid(i + 1, j - i - 1);
            // A bracketed text starting with ';' is a reference to another database; an empty
            // name, bracketed or backquoted, is refused.
            t.tipo = (c == u'[' && t.texto.startsWith(u';')) ? Lex::Referencia : Lex::NombreCitado;
            if (t.tipo == Lex::NombreCitado && t.texto.isEmpty())
                Sintaxis(QStringLiteral("nombre vacío entre corchetes"));
            i = j + 1;
        } else if (c == u'#') {
            const qsizetype j = s.indexOf(u'#', i + 1);
            if (j < 0) Sintaxis(QStringLiteral("falta el cierre de una fecha"));
            t.tipo = Lex::Fecha;
            // The date's text is kept as written between the hashes; it is not checked here.
            t.texto = s.mid(i + 1, j - i - 1);
            i = j + 1;
        } else {
            // The two-character operators are tried first, so "<>" is one token and not "<" then
            // ">".
            static const QString dobles[] = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
            t.tipo = Lex::Operador;
            bool doble = false;
            for (const auto& d : dobles) {
                if (s.mid(i, 2) == d) {
                    t.texto = d;
                    i += 2;
                    doble = true;
                    break;
                }
            }
            if (!doble) {
                // Shared texts, so that a long run of operators allocates nothing per token.
                static const QString operadores = QStringLiteral("=<>+-*/\\^&(),.;!");
                static const std::vector<QString> textos = [] {
                    std::vector<QString> v;
                    for (const QChar o : operadores) v.emplace_back(o);
                    return v;
                }();
                const qsizetype cual = operadores.indexOf(c);
                if (cual < 0) Sintaxis(QStringLiteral("carácter no admitido '%1'").arg(c));
                // textos was built in the order of operadores, so the same index picks the
                // matching text.
                t.texto = textos[static_cast<size_t>(cual)];
                ++i;
            }
        }
        tokens.push_back(std::move(t));
    }
    return tokens;
}

bool Es(const Token& t, const char* palabra) {
    // Only unquoted names match a keyword, so [Select] is never taken as SELECT.
    return t.tipo == Lex::Nombre && t.texto.compare(QLatin1String(palabra), Qt::CaseInsensitive) == 0;
}
bool EsOp(const Token& t, const char* op) { return t.tipo == Lex::Operador && t.texto == QLatin1String(op); }
// A table may be named plainly or quoted, but a database reference does not count.
bool EsNombreTabla(const Token& t) { return t.tipo == Lex::NombreCitado || t.tipo == Lex::Nombre; }

} // namespace jet::sql
