// The tree's arena and the routine that feeds the tokens of LexicoJet to the generated parser.
#include "db/jet/sql/ArbolJet.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>

#include "GramaticaJet.h"
#include "db/jet/ErrorMotor.h"
#include "db/jet/sql/AgrupacionJet.h"
#include "db/jet/sql/AnalisisJet.h"

// The parser lemon generates from GramaticaJet.y.
void* JetAnalizaAlloc(void* (*reserva)(size_t), jet::sql::Analisis* an);
void JetAnaliza(void* parser, int clase, const jet::sql::Token* token);
void JetAnalizaFree(void* parser, void (*libera)(void*));

namespace jet::sql {

Nodo* ArbolJet::Nuevo(ClaseNodo clase, QString texto, std::initializer_list<Nodo*> hijos) {
    nodos_.push_back(Nodo{clase, std::move(texto), std::vector<Nodo*>(hijos)});
    Nodo* n = &nodos_.back();
    for (const Nodo* h : hijos) n->profundidad = std::max(n->profundidad, h->profundidad + 1);
    profundidad_ = std::max(profundidad_, n->profundidad);
    return n;
}

Nodo* ArbolJet::Agrega(Nodo* lista, Nodo* ultimo) {
    lista->hijos.push_back(ultimo);
    lista->profundidad = std::max(lista->profundidad, ultimo->profundidad + 1);
    profundidad_ = std::max(profundidad_, lista->profundidad);
    return lista;
}

namespace {

struct Palabra {
    const char* texto;
    int clase;
};

// The words the grammar knows, in alphabetical order; any other word is a name (ID). Those of
// class NOADMITIDO are Jet forms that are read but not carried out: no rule takes them.
constexpr Palabra kPalabras[] = {
    {"ADD", TK_ADD},
    {"ALL", TK_ALL},
    {"ALTER", TK_ALTER},
    {"AND", TK_AND},
    {"AS", TK_AS},
    {"ASC", TK_ASC},
    {"BETWEEN", TK_BETWEEN},
    {"BY", TK_BY},
    {"COLUMN", TK_COLUMN},
    {"CONSTRAINT", TK_CONSTRAINT},
    {"CREATE", TK_CREATE},
    {"DEFAULT", TK_DEFAULT},
    {"DELETE", TK_DELETE},
    {"DESC", TK_DESC},
    {"DISALLOW", TK_DISALLOW},
    {"DISTINCT", TK_DISTINCT},
    {"DISTINCTROW", TK_DISTINCTROW},
    {"DROP", TK_DROP},
    {"EQV", TK_NOADMITIDO},
    {"ESCAPE", TK_NOADMITIDO},
    {"EXISTS", TK_EXISTS},
    {"FALSE", TK_FALSE},
    {"FOREIGN", TK_FOREIGN},
    {"FROM", TK_FROM},
    {"GROUP", TK_GROUP},
    {"HAVING", TK_HAVING},
    {"IGNORE", TK_IGNORE},
    {"IMP", TK_NOADMITIDO},
    {"IN", TK_IN},
    {"INDEX", TK_INDEX},
    {"INNER", TK_INNER},
    {"INSERT", TK_INSERT},
    {"INTO", TK_INTO},
    {"IS", TK_IS},
    {"JOIN", TK_JOIN},
    {"KEY", TK_KEY},
    {"LEFT", TK_LEFT},
    {"LIKE", TK_LIKE},
    {"MOD", TK_MOD},
    {"NOT", TK_NOT},
    {"NULL", TK_NULL},
    {"ON", TK_ON},
    {"OR", TK_OR},
    {"ORDER", TK_ORDER},
    {"OUTER", TK_OUTER},
    {"OWNERACCESS", TK_NOADMITIDO},
    {"PARAMETERS", TK_PARAMETERS},
    {"PERCENT", TK_PERCENT},
    {"PIVOT", TK_NOADMITIDO},
    {"PRIMARY", TK_PRIMARY},
    {"REFERENCES", TK_REFERENCES},
    {"RIGHT", TK_RIGHT},
    {"SELECT", TK_SELECT},
    {"SET", TK_SET},
    {"TABLE", TK_TABLE},
    {"TOP", TK_TOP},
    {"TRANSFORM", TK_NOADMITIDO},
    {"TRUE", TK_TRUE},
    {"UNION", TK_UNION},
    {"UNIQUE", TK_UNIQUE},
    {"UPDATE", TK_UPDATE},
    {"VALUES", TK_VALUES},
    {"WHERE", TK_WHERE},
    {"WITH", TK_WITH},
    {"XOR", TK_XOR},
};

int ClaseDePalabra(const QString& texto) {
    // Binary search without changing the word's case: no allocation per token.
    size_t desde = 0, hasta = std::size(kPalabras);
    while (desde < hasta) {
        const size_t medio = (desde + hasta) / 2;
        const int c = texto.compare(QLatin1String(kPalabras[medio].texto), Qt::CaseInsensitive);
        if (c == 0) return kPalabras[medio].clase;
        if (c < 0)
            hasta = medio;
        else
            desde = medio + 1;
    }
    return TK_ID;
}

int ClaseDeOperador(const QString& texto) {
    if (texto.size() == 2) {
        if (texto == QLatin1String("<>")) return TK_NE;
        if (texto == QLatin1String("<=")) return TK_LE;
        if (texto == QLatin1String(">=")) return TK_GE;
        return TK_NOADMITIDO;
    }
    switch (texto.isEmpty() ? u'\0' : texto[0].unicode()) {
        case u'=': return TK_EQ;
        case u'<': return TK_LT;
        case u'>': return TK_GT;
        case u'+': return TK_PLUS;
        case u'-': return TK_MINUS;
        case u'*': return TK_STAR;
        case u'/': return TK_SLASH;
        case u'\\': return TK_BACKSLASH;
        case u'^': return TK_CARET;
        case u'&': return TK_AMP;
        case u'(': return TK_LP;
        case u')': return TK_RP;
        case u',': return TK_COMMA;
        case u'.': return TK_DOT;
        case u';': return TK_SEMI;
        case u'!': return TK_BANG;
        default: return TK_NOADMITIDO;
    }
}

int Clase(const Token& t) {
    switch (t.tipo) {
        case Lex::Nombre: return ClaseDePalabra(t.texto);
        case Lex::NombreCitado: return TK_NOMBRECITADO;
        case Lex::Referencia: return TK_REFERENCIA;
        case Lex::Cadena: return TK_CADENA;
        case Lex::Numero: return TK_NUMERO;
        case Lex::Fecha: return TK_FECHA;
        case Lex::Operador: break;
    }
    return ClaseDeOperador(t.texto);
}

// A word the grammar refused where Jet has a meaning for it that is not carried out here.
std::optional<QString> NoAdmitida(const Token& t) {
    if (t.tipo != Lex::Nombre) return std::nullopt;
    const QString palabra = t.texto.toUpper();
    if (palabra == QLatin1String("EQV") || palabra == QLatin1String("IMP"))
        return QStringLiteral("el operador ") + t.texto;
    if (palabra == QLatin1String("TOP")) return QStringLiteral("TOP fuera del principio de una consulta");
    if (palabra == QLatin1String("INTO")) return QStringLiteral("INTO dentro de una subconsulta");
    for (const char* p : {"TRANSFORM", "PIVOT", "OWNERACCESS", "ESCAPE", "DISTINCTROW", "PARAMETERS"})
        if (palabra == QLatin1String(p)) return palabra;
    return std::nullopt;
}

// The deepest tree read: the storage refuses an expression deeper than this as well.
constexpr int kProfundidadMaxima = 1000;

struct Resultado {
    bool desbordado = false;
    bool error = false;
    const Token* errorEn = nullptr; // null: the text ended too soon
    std::optional<QString> noAdmitido;
};

Resultado Lee(int inicio, const Token* desde, const Token* hasta, ArbolJet& arbol) {
    Analisis an(arbol);
    const std::unique_ptr<void, void (*)(void*)> parser(JetAnalizaAlloc(std::malloc, &an),
                                                        [](void* p) { JetAnalizaFree(p, std::free); });
    if (!parser) throw std::bad_alloc();
    JetAnaliza(parser.get(), inicio, nullptr);
    const auto sigue = [&] {
        // A chain of one operator (A + B + C ...) leaves the parser's stack flat but makes the
        // tree as deep as the chain is long: that depth is bounded too.
        if (arbol.Profundidad() > kProfundidadMaxima) an.desbordado = true;
        return !an.error && !an.desbordado;
    };
    for (const Token* t = desde; t != hasta && sigue(); ++t) JetAnaliza(parser.get(), Clase(*t), t);
    if (sigue()) JetAnaliza(parser.get(), 0, nullptr);
    sigue();
    return {an.desbordado, an.error || an.fallido, an.errorEn, an.noAdmitido};
}

bool EsDefinicion(const Token& t) {
    return t.tipo == Lex::Nombre && (Es(t, "CREATE") || Es(t, "DROP") || Es(t, "ALTER"));
}

// The engine's error for a statement the grammar refused at token i.
ErrorMotor ErrorDeSentencia(const std::vector<Token>& t, size_t i) {
    const auto dosPalabras = [&] {
        return t[0].texto.toUpper() + (t.size() > 1 ? u' ' + t[1].texto.toUpper() : QString());
    };
    if (i == 0) {
        if (Es(t[0], "TRANSFORM")) return ErrorMotor(NumeroError::NoAdmitido, dosPalabras());
        return ErrorMotor(NumeroError::InstruccionNoValida);
    }
    // CREATE, DROP or ALTER of something that is not a table or an index.
    if (i == 1 && EsDefinicion(t[0])) return ErrorMotor(NumeroError::NoAdmitido, dosPalabras());
    if (EsOp(t[i - 1], ";")) return ErrorMotor(NumeroError::CaracteresTrasFin);
    if (EsDefinicion(t[0])) {
        // A whole definition followed by more text.
        ArbolJet prueba;
        if (!Lee(TK_SENTENCIA, t.data(), t.data() + i, prueba).error) return ErrorMotor(NumeroError::CaracteresTrasFin);
    }
    if (const auto que = NoAdmitida(t[i])) return ErrorMotor(NumeroError::NoAdmitido, *que);
    const QString texto = t[i].tipo == Lex::Cadena ? u'\'' + t[i].texto + u'\'' : t[i].texto;
    return ErrorMotor(NumeroError::ErrorSintaxis, QStringLiteral("'%1' no se esperaba").arg(texto));
}

void Analiza(int inicio, const std::vector<Token>& tokens, ArbolJet& arbol) {
    const Resultado r = Lee(inicio, tokens.data(), tokens.data() + tokens.size(), arbol);
    if (r.desbordado) throw ErrorMotor(NumeroError::ConsultaCompleja);
    if (r.error) {
        if (!r.errorEn) throw ErrorMotor(NumeroError::ErrorSintaxis, QStringLiteral("la instrucción está incompleta"));
        const auto i = static_cast<size_t>(r.errorEn - tokens.data());
        if (inicio == TK_SENTENCIA) throw ErrorDeSentencia(tokens, i);
        if (const auto que = NoAdmitida(tokens[i])) throw ErrorMotor(NumeroError::NoAdmitido, *que);
        throw ErrorMotor(NumeroError::ErrorSintaxis,
                         QStringLiteral("'%1' no se esperaba en la expresión").arg(tokens[i].texto));
    }
    if (r.noAdmitido) throw ErrorMotor(NumeroError::NoAdmitido, *r.noAdmitido);
}

} // namespace

void AnalizaSentencia(const std::vector<Token>& tokens, ArbolJet& arbol) { Analiza(TK_SENTENCIA, tokens, arbol); }

void AnalizaExpresion(const std::vector<Token>& tokens, ArbolJet& arbol) { Analiza(TK_EXPRESION, tokens, arbol); }

namespace {

// Jet reads a statement of about 64,000 characters at most; past that it is too complex, and
// nothing longer is read at all (a text of megabytes would take seconds just to be split).
constexpr qsizetype kLongitudMaximaJet = 64000;

void ExigeLongitudJet(const QString& jet) {
    if (jet.size() > kLongitudMaximaJet) throw ErrorMotor(NumeroError::ConsultaCompleja);
}

} // namespace

void LeeSentencia(const QString& jet, ArbolJet& arbol) {
    ExigeLongitudJet(jet);
    std::vector<Token> t = Tokeniza(jet);
    while (!t.empty() && EsOp(t.back(), ";")) t.pop_back();
    if (t.empty()) throw ErrorMotor(NumeroError::InstruccionNoValida);
    AnalizaSentencia(t, arbol);
    CompruebaAgrupacion(arbol);
}

void LeeExpresion(const QString& jet, ArbolJet& arbol) {
    ExigeLongitudJet(jet);
    const std::vector<Token> t = Tokeniza(jet);
    if (t.empty()) throw ErrorMotor(NumeroError::ErrorSintaxis, QStringLiteral("expresión vacía"));
    AnalizaExpresion(t, arbol);
}

} // namespace jet::sql
