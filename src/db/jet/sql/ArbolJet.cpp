// The tree's arena and the routine that feeds the tokens of LexicoJet to the generated parser.
#include "db/jet/sql/ArbolJet.h"

#include <QHash>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "GramaticaJet.h"
#include "db/jet/ErrorMotor.h"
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

// The words the grammar knows; any other word is a name (ID).
const QHash<QString, int>& Palabras() {
    static const QHash<QString, int> palabras = {
        {QStringLiteral("ADD"), TK_ADD},
        {QStringLiteral("ALL"), TK_ALL},
        {QStringLiteral("ALTER"), TK_ALTER},
        {QStringLiteral("AND"), TK_AND},
        {QStringLiteral("AS"), TK_AS},
        {QStringLiteral("ASC"), TK_ASC},
        {QStringLiteral("BETWEEN"), TK_BETWEEN},
        {QStringLiteral("BY"), TK_BY},
        {QStringLiteral("COLUMN"), TK_COLUMN},
        {QStringLiteral("CONSTRAINT"), TK_CONSTRAINT},
        {QStringLiteral("CREATE"), TK_CREATE},
        {QStringLiteral("DEFAULT"), TK_DEFAULT},
        {QStringLiteral("DELETE"), TK_DELETE},
        {QStringLiteral("DESC"), TK_DESC},
        {QStringLiteral("DISALLOW"), TK_DISALLOW},
        {QStringLiteral("DISTINCT"), TK_DISTINCT},
        {QStringLiteral("DISTINCTROW"), TK_DISTINCTROW},
        {QStringLiteral("DROP"), TK_DROP},
        {QStringLiteral("EXISTS"), TK_EXISTS},
        {QStringLiteral("FALSE"), TK_FALSE},
        {QStringLiteral("FOREIGN"), TK_FOREIGN},
        {QStringLiteral("FROM"), TK_FROM},
        {QStringLiteral("GROUP"), TK_GROUP},
        {QStringLiteral("HAVING"), TK_HAVING},
        {QStringLiteral("IGNORE"), TK_IGNORE},
        {QStringLiteral("IN"), TK_IN},
        {QStringLiteral("INDEX"), TK_INDEX},
        {QStringLiteral("INNER"), TK_INNER},
        {QStringLiteral("INSERT"), TK_INSERT},
        {QStringLiteral("INTO"), TK_INTO},
        {QStringLiteral("IS"), TK_IS},
        {QStringLiteral("JOIN"), TK_JOIN},
        {QStringLiteral("KEY"), TK_KEY},
        {QStringLiteral("LEFT"), TK_LEFT},
        {QStringLiteral("LIKE"), TK_LIKE},
        {QStringLiteral("MOD"), TK_MOD},
        {QStringLiteral("NOT"), TK_NOT},
        {QStringLiteral("NULL"), TK_NULL},
        {QStringLiteral("ON"), TK_ON},
        {QStringLiteral("OR"), TK_OR},
        {QStringLiteral("ORDER"), TK_ORDER},
        {QStringLiteral("OUTER"), TK_OUTER},
        {QStringLiteral("PARAMETERS"), TK_PARAMETERS},
        {QStringLiteral("PERCENT"), TK_PERCENT},
        {QStringLiteral("PRIMARY"), TK_PRIMARY},
        {QStringLiteral("REFERENCES"), TK_REFERENCES},
        {QStringLiteral("RIGHT"), TK_RIGHT},
        {QStringLiteral("SELECT"), TK_SELECT},
        {QStringLiteral("SET"), TK_SET},
        {QStringLiteral("TABLE"), TK_TABLE},
        {QStringLiteral("TOP"), TK_TOP},
        {QStringLiteral("TRUE"), TK_TRUE},
        {QStringLiteral("UNION"), TK_UNION},
        {QStringLiteral("UNIQUE"), TK_UNIQUE},
        {QStringLiteral("UPDATE"), TK_UPDATE},
        {QStringLiteral("VALUES"), TK_VALUES},
        {QStringLiteral("WHERE"), TK_WHERE},
        {QStringLiteral("WITH"), TK_WITH},
        {QStringLiteral("XOR"), TK_XOR},
        // Jet forms that are read but not carried out: no rule takes them.
        {QStringLiteral("TRANSFORM"), TK_NOADMITIDO},
        {QStringLiteral("PIVOT"), TK_NOADMITIDO},
        {QStringLiteral("OWNERACCESS"), TK_NOADMITIDO},
        {QStringLiteral("ESCAPE"), TK_NOADMITIDO},
        {QStringLiteral("EQV"), TK_NOADMITIDO},
        {QStringLiteral("IMP"), TK_NOADMITIDO},
    };
    return palabras;
}

int Clase(const Token& t) {
    switch (t.tipo) {
        case Lex::Nombre: return Palabras().value(t.texto.toUpper(), TK_ID);
        case Lex::NombreCitado: return TK_NOMBRECITADO;
        case Lex::Referencia: return TK_REFERENCIA;
        case Lex::Cadena: return TK_CADENA;
        case Lex::Numero: return TK_NUMERO;
        case Lex::Fecha: return TK_FECHA;
        case Lex::Operador: break;
    }
    static const QHash<QString, int> operadores = {
        {QStringLiteral("="), TK_EQ},    {QStringLiteral("<>"), TK_NE},        {QStringLiteral("<"), TK_LT},
        {QStringLiteral(">"), TK_GT},    {QStringLiteral("<="), TK_LE},        {QStringLiteral(">="), TK_GE},
        {QStringLiteral("+"), TK_PLUS},  {QStringLiteral("-"), TK_MINUS},      {QStringLiteral("*"), TK_STAR},
        {QStringLiteral("/"), TK_SLASH}, {QStringLiteral("\\"), TK_BACKSLASH}, {QStringLiteral("^"), TK_CARET},
        {QStringLiteral("&"), TK_AMP},   {QStringLiteral("("), TK_LP},         {QStringLiteral(")"), TK_RP},
        {QStringLiteral(","), TK_COMMA}, {QStringLiteral("."), TK_DOT},        {QStringLiteral(";"), TK_SEMI},
        {QStringLiteral("!"), TK_BANG},
    };
    return operadores.value(t.texto, TK_NOADMITIDO);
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

} // namespace jet::sql
