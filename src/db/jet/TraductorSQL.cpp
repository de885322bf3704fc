// Jet SQL to storage SQL: the tokens (sql/LexicoJet) rewritten at token level. Only what has the
// same meaning on both sides passes through; Jet-only syntax is rewritten; the rest is refused.
#include "db/jet/TraductorSQL.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <utility>

#include "db/jet/ErrorMotor.h"
#include "db/jet/FuncionesJet.h"
#include "db/jet/ValoresJet.h"
#include "db/jet/sql/AgrupacionJet.h"
#include "db/jet/sql/ArbolJet.h"
#include "db/jet/sql/DefinicionJet.h"
#include "db/jet/sql/LexicoJet.h"

namespace jet {

namespace {

// Jet reads a statement of about 64,000 characters at most; past that it is too complex, and
// nothing longer is read at all (a text of megabytes would take seconds just to be split).
constexpr qsizetype kLongitudMaximaJet = 64000;
void ExigeLongitudJet(const QString& jet) {
    if (jet.size() > kLongitudMaximaJet) throw ErrorMotor(NumeroError::ConsultaCompleja);
}

using namespace sql;

[[noreturn]] void Sintaxis(const QString& detalle) { throw ErrorMotor(NumeroError::ErrorSintaxis, detalle); }

[[noreturn]] void NoAdmite(const QString& que) { throw ErrorMotor(NumeroError::NoAdmitido, que); }

// A date in the form FechaJet gives, as the day number the storage keeps.
QString NumeroDeFecha(const QString& fecha) {
    return QString::number(DiaDeFecha(QDateTime::fromString(fecha, QStringLiteral("yyyy-MM-dd HH:mm:ss"))), 'g', 17);
}

QString Literal(const QString& valor) {
    QString v = valor;
    v.replace(u'\'', QStringLiteral("''"));
    return u'\'' + v + u'\'';
}

// Words that end a FROM clause at their depth.
bool TerminaFrom(const Token& t) {
    for (const char* p : {"WHERE", "GROUP", "ORDER", "HAVING", "UNION", "ON", "SET", "VALUES", "LIMIT", "SELECT"})
        if (Es(t, p)) return true;
    return false;
}

// A table of a FROM clause and the name the statement calls it by (its alias, or itself);
// tabla is empty for a subquery, and the table of another file has otraBase set.
struct TablaFrom {
    QString tabla;
    QString nombre;
    bool otraBase = false;
    // A subquery: its tokens [desde, hasta), without the parentheses.
    const std::vector<Token>* tokens = nullptr;
    size_t desde = 0;
    size_t hasta = 0;
};

bool EsPalabraDeFrom(const Token& k) {
    for (const char* p :
         {"INNER", "LEFT", "RIGHT", "OUTER", "JOIN", "ON", "WHERE", "GROUP", "ORDER", "HAVING", "UNION", "SET", "AS"})
        if (Es(k, p)) return true;
    return false;
}

// The tables of a FROM clause, tokens [desde, hasta), in the order written.
std::vector<TablaFrom> TablasFrom(const std::vector<Token>& t, size_t desde, size_t hasta) {
    std::vector<TablaFrom> tablas;
    bool espera = true;
    std::vector<bool> agrupa; // per open parenthesis: does it group joins (or hold an expression)?
    for (size_t i = desde; i < hasta; ++i) {
        const Token& k = t[i];
        if (EsOp(k, "(")) {
            if (espera && i + 1 < hasta && Es(t[i + 1], "SELECT")) {
                // A subquery as a table: skip it, keep its alias and where it is.
                TablaFrom sub;
                sub.tokens = &t;
                sub.desde = i + 1;
                int prof = 0;
                for (; i < hasta; ++i) {
                    if (EsOp(t[i], "(")) ++prof;
                    if (EsOp(t[i], ")") && --prof == 0) break;
                }
                sub.hasta = i;
                if (i + 1 < hasta && Es(t[i + 1], "AS")) ++i;
                if (i + 1 < hasta && EsNombreTabla(t[i + 1]) && !EsPalabraDeFrom(t[i + 1])) sub.nombre = t[++i].texto;
                tablas.push_back(sub);
                espera = false;
                continue;
            }
            agrupa.push_back(espera);
            continue;
        }
        if (EsOp(k, ")")) {
            if (!agrupa.empty()) agrupa.pop_back();
            continue;
        }
        if (Es(k, "JOIN") || (EsOp(k, ",") && (agrupa.empty() || agrupa.back()))) {
            espera = true;
            continue;
        }
        if (!espera) continue;
        espera = false;
        TablaFrom tabla;
        if (k.tipo == Lex::Referencia && i + 2 < hasta) {
            tabla.tabla = t[i + 2].texto;
            tabla.otraBase = true;
            i += 2;
        } else if (EsNombreTabla(k)) {
            tabla.tabla = k.texto;
        } else {
            continue;
        }
        tabla.nombre = tabla.tabla;
        if (i + 2 < hasta && Es(t[i + 1], "AS")) {
            tabla.nombre = t[i + 2].texto;
            i += 2;
        } else if (i + 1 < hasta && EsNombreTabla(t[i + 1]) && !EsPalabraDeFrom(t[i + 1])) {
            tabla.nombre = t[++i].texto;
        }
        tablas.push_back(tabla);
    }
    return tablas;
}

// The tables of every FROM clause of a statement at its own depth (those of a UNION's parts
// too), tokens [desde, hasta).
std::vector<TablaFrom> TablasDeSentencia(const std::vector<Token>& t, size_t desde, size_t hasta) {
    std::vector<TablaFrom> tablas;
    int prof = 0;
    for (size_t i = desde; i < hasta; ++i) {
        if (EsOp(t[i], "(")) ++prof;
        if (EsOp(t[i], ")")) --prof;
        if (prof != 0 || !Es(t[i], "FROM")) continue;
        size_t fin = i + 1;
        for (int p = 0; fin < hasta; ++fin) {
            if (EsOp(t[fin], "(")) ++p;
            if (EsOp(t[fin], ")") && --p < 0) break;
            if (p == 0 && (Es(t[fin], "WHERE") || Es(t[fin], "GROUP") || Es(t[fin], "HAVING") || Es(t[fin], "ORDER") ||
                           Es(t[fin], "UNION")))
                break;
        }
        const auto estas = TablasFrom(t, i + 1, fin);
        tablas.insert(tablas.end(), estas.begin(), estas.end());
        i = fin - 1;
    }
    return tablas;
}

struct Contexto {
    const BuscaConsulta* consultas = nullptr;
    const BuscaConsultaAjena* ajenas = nullptr;
    // Set while a query of another file is expanded: the alias its table names are read in.
    QString esquema;
    std::vector<ReferenciaBase>* referencias = nullptr;
    std::vector<ParametroJet>* parametros = nullptr;
    int profundidad = 0; // nested query expansions
    QString prefijoAlias = QStringLiteral("ext");
    // Computed texts carry Jet's collation (not in a default value, which the storage keeps as written).
    bool ordenTextos = true;
    // The computed columns of the statement's own SELECT list whose type is known; taken by the
    // first SELECT emitted, so subqueries do not add theirs.
    std::vector<std::pair<int, int>>* tiposCalculados = nullptr;
    const BuscaCampos* campos = nullptr;
    // The fields of the tables looked up so far, by table name in upper case.
    std::map<QString, std::vector<DefinicionCampo>>* camposLeidos = nullptr;
    // The tables of the statements being read, the innermost last: a field is looked up there.
    std::vector<std::vector<TablaFrom>>* ambitos = nullptr;
    QString tablaActualizada; // the table an UPDATE writes
    // Set just before a statement's own SELECT list is emitted (not a subquery's): its computed
    // columns get Jet's names, and columnas (when set) gets the names and types of its columns.
    bool listaDeSentencia = false;
    std::vector<DefinicionCampo>* columnas = nullptr;
};

QString TraduceInterno(const QString& jet, Contexto& ctx, Traduccion& salida, bool principal);
QString Emite(const std::vector<Token>& t, size_t desde, size_t hasta, Contexto& ctx, bool enFrom = false);

// The columns of a statement's own SELECT list as one translation of it gives them, by a
// translation of its own whose effects stay there; none when it fails here.
template <typename Traduce>
std::vector<DefinicionCampo> ColumnasDe(const Contexto& ctx, Traduce traduce) {
    Contexto sub = ctx;
    std::vector<ReferenciaBase> referencias;
    std::vector<ParametroJet> parametros;
    std::vector<std::vector<TablaFrom>> ambitos;
    std::vector<DefinicionCampo> columnas;
    sub.referencias = &referencias;
    sub.parametros = &parametros;
    sub.ambitos = &ambitos;
    sub.tiposCalculados = nullptr;
    sub.columnas = &columnas;
    sub.listaDeSentencia = false;
    try {
        traduce(sub);
    } catch (const ErrorMotor&) {
        return {};
    }
    return columnas;
}

// The columns of a saved query, with the types its translation gives them; none when it cannot
// be translated here (it is then refused where it is used).
std::vector<DefinicionCampo> CamposDeConsulta(const Contexto& ctx, const QString& nombre) {
    if (!ctx.consultas || !*ctx.consultas) return {};
    const auto consulta = (*ctx.consultas)(nombre);
    if (!consulta) return {};
    return ColumnasDe(ctx, [&](Contexto& sub) {
        Traduccion traduccion;
        TraduceInterno(*consulta, sub, traduccion, false);
    });
}

// The tables of a statement stay in scope while it is read.
class AmbitoTablas {
public:
    AmbitoTablas(Contexto& ctx, std::vector<TablaFrom> tablas) : ctx_(ctx) {
        if (ctx_.ambitos && !tablas.empty()) {
            ctx_.ambitos->push_back(std::move(tablas));
            puesto_ = true;
        }
    }
    ~AmbitoTablas() {
        if (puesto_) ctx_.ambitos->pop_back();
    }
    AmbitoTablas(const AmbitoTablas&) = delete;
    AmbitoTablas& operator=(const AmbitoTablas&) = delete;

private:
    Contexto& ctx_;
    bool puesto_ = false;
};

// The fields of a table or saved query of this file; none when the types cannot be known.
const std::vector<DefinicionCampo>& CamposDe(Contexto& ctx, const QString& tabla) {
    static const std::vector<DefinicionCampo> ninguno;
    if (!ctx.campos || !*ctx.campos || !ctx.camposLeidos || !ctx.esquema.isEmpty() || tabla.isEmpty()) return ninguno;
    const QString clave = tabla.toUpper();
    auto it = ctx.camposLeidos->find(clave);
    if (it == ctx.camposLeidos->end()) {
        // Marked first: a query that names itself finds nothing rather than itself again.
        ctx.camposLeidos->emplace(clave, std::vector<DefinicionCampo>{});
        auto campos = (*ctx.campos)(tabla);
        if (campos.empty()) campos = CamposDeConsulta(ctx, tabla);
        it = ctx.camposLeidos->find(clave);
        it->second = std::move(campos);
    }
    return it->second;
}

// The fields of a table of a FROM clause: a table's or saved query's, or a subquery's columns.
std::vector<DefinicionCampo> CamposDeFrom(Contexto& ctx, const TablaFrom& t) {
    if (!t.tokens) return t.otraBase ? std::vector<DefinicionCampo>{} : CamposDe(ctx, t.tabla);
    if (!ctx.campos || !*ctx.campos || !ctx.esquema.isEmpty()) return {};
    return ColumnasDe(ctx, [&](Contexto& sub) {
        sub.listaDeSentencia = true;
        Emite(*t.tokens, t.desde, t.hasta, sub);
    });
}

int TipoEn(const std::vector<DefinicionCampo>& campos, const QString& campo) {
    for (const auto& c : campos)
        if (c.nombre.compare(campo, Qt::CaseInsensitive) == 0) return c.tipo;
    return 0;
}

// The type of a field in a table of this file; 0 when not known.
int TipoEnTabla(Contexto& ctx, const QString& tabla, const QString& campo) {
    return TipoEn(CamposDe(ctx, tabla), campo);
}

// The type of a field named in an expression (tabla: the name it is qualified with, or empty),
// looked up in the tables in scope, the innermost statement first; 0 when not known.
int TipoCampo(Contexto& ctx, const QString& tabla, const QString& campo) {
    if (!ctx.ambitos) return 0;
    for (auto ambito = ctx.ambitos->rbegin(); ambito != ctx.ambitos->rend(); ++ambito) {
        for (const TablaFrom& t : *ambito) {
            if (!tabla.isEmpty() && t.nombre.compare(tabla, Qt::CaseInsensitive) != 0) continue;
            if (t.otraBase) {
                if (!tabla.isEmpty()) return 0;
                continue;
            }
            if (const int tipo = TipoEn(CamposDeFrom(ctx, t), campo)) return tipo;
            if (!tabla.isEmpty()) return 0;
        }
    }
    return 0;
}

// The place (from 1) of the parameter of that name declared by PARAMETERS; 0 when none.
int NumeroParametro(const Contexto& ctx, const QString& nombre) {
    if (!ctx.parametros) return 0;
    for (size_t n = 0; n < ctx.parametros->size(); ++n)
        if ((*ctx.parametros)[n].nombre.compare(nombre, Qt::CaseInsensitive) == 0) return static_cast<int>(n) + 1;
    return 0;
}

QString AliasReferencia(Contexto& ctx, const QString& conexion) {
    ReferenciaBase ref;
    bool hayRuta = false;
    for (const QString& parte : conexion.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype igual = parte.indexOf(u'=');
        if (igual < 0) continue;
        const QString clave = parte.left(igual).trimmed().toUpper();
        const QString valor = parte.mid(igual + 1);
        if (clave == QLatin1String("DATABASE")) {
            ref.ruta = valor;
            hayRuta = true;
        } else if (clave == QLatin1String("PWD")) {
            ref.clave = valor;
        }
    }
    if (!hayRuta || ref.ruta.isEmpty()) Sintaxis(QStringLiteral("referencia a otra base de datos sin 'database='"));
    for (const auto& r : *ctx.referencias)
        if (r.ruta == ref.ruta && r.clave == ref.clave) return r.alias;
    ref.alias = ctx.prefijoAlias + QString::number(ctx.referencias->size());
    ctx.referencias->push_back(ref);
    return ref.alias;
}

QString TraduceInterno(const QString& jet, Contexto& ctx, Traduccion& salida, bool principal);

// ---- Expressions: read with Jet's precedence, written so that the storage gives Jet's answer ----

// What an emitted piece of an expression is, for the operator that takes it.
enum class Forma {
    Valor,
    Numero,    // surely a number: + beside it can stay the storage's own
    Texto,     // surely a text: + beside it joins
    Condicion, // the storage's comparison or logic (1/0/Null); as a value Jet's True is -1
    Lista,     // a parenthesised list, only after In or VALUES
};

struct Pieza {
    QString sql;
    Forma forma = Forma::Valor;
    bool simple = true;                 // an operand as it is, without parentheses
    bool columna = false;               // a plain field reference
    int tipo = 0;                       // Jet's type (DAO type code) when the translation knows it
    std::vector<Pieza> elementos = {};  // of a list: its members, as values
    bool ordenJet = false;              // carries Jet's collation itself
    bool agrupada = false;              // one value between parentheses, as read
    std::optional<QString> cadena = {}; // a quoted text as written: its content
    bool Fecha() const { return tipo == Tipo::dbDate; }
    bool Textual() const { return forma == Forma::Texto || tipo == Tipo::dbText || tipo == Tipo::dbMemo; }
};

bool EsNumerico(int tipo);

// A computed text where the storage compares, sorts, groups or takes Min/Max of it carries Jet's
// collation, so that it follows Jet's order; a field brings it from its definition.
Pieza OrdenJet(Pieza p, const Contexto& ctx) {
    if (!ctx.ordenTextos || p.columna || p.ordenJet || !p.Textual() || p.forma == Forma::Condicion ||
        p.forma == Forma::Lista)
        return p;
    p.sql = (p.simple ? p.sql : u'(' + p.sql + u')') + QStringLiteral(" COLLATE JET");
    p.simple = true; // the storage binds COLLATE tighter than any operator
    p.ordenJet = true;
    return p;
}

// The type two values that may stand for each other share (the branches of IIf, the value and
// the replacement of Nz): Null and a number written as it is take the other's; 0 when none.
int TipoComun(const Pieza& a, const Pieza& b) {
    const auto nulo = [](const Pieza& p) { return p.sql == QLatin1String("NULL"); };
    const auto literal = [](const Pieza& p) { return p.forma == Forma::Numero && p.simple && !p.columna; };
    if (a.tipo == b.tipo || nulo(b)) return a.tipo;
    if (nulo(a)) return b.tipo;
    if (EsNumerico(a.tipo) && EsNumerico(b.tipo)) {
        if (literal(b)) return a.tipo;
        if (literal(a)) return b.tipo;
    }
    return 0;
}

bool EsNumerico(int tipo) {
    switch (tipo) {
        case Tipo::dbBoolean:
        case Tipo::dbByte:
        case Tipo::dbInteger:
        case Tipo::dbLong:
        case Tipo::dbCurrency:
        case Tipo::dbSingle:
        case Tipo::dbDouble: return true;
        default: return false;
    }
}

// The type of a + b, a - b (producto: a * b) when both are numbers of known types: the more
// precise one. Currency ranks above Double in a sum and below it in a product, as in Jet.
int TipoAritmetico(int a, int b, bool producto) {
    if (!EsNumerico(a) || !EsNumerico(b)) return 0;
    const auto rango = [producto](int tipo) {
        switch (tipo) {
            case Tipo::dbByte: return 1;
            case Tipo::dbBoolean:
            case Tipo::dbInteger: return 2;
            case Tipo::dbLong: return 3;
            case Tipo::dbSingle: return 4;
            case Tipo::dbCurrency: return producto ? 5 : 7;
            default: return 6; // Double
        }
    };
    const int mayor = rango(a) >= rango(b) ? a : b;
    return mayor == Tipo::dbBoolean ? Tipo::dbInteger : mayor;
}

// Words of the storage's SQL that are not Jet's: as names they are quoted, never obeyed.
bool SoloDelAlmacen(const Token& k) {
    for (const char* p : {"CASE",
                          "CAST",
                          "COLLATE",
                          "GLOB",
                          "REGEXP",
                          "MATCH",
                          "ESCAPE",
                          "ISNULL",
                          "NOTNULL",
                          "RAISE",
                          "WHEN",
                          "THEN",
                          "ELSE",
                          "END",
                          "CURRENT_DATE",
                          "CURRENT_TIME",
                          "CURRENT_TIMESTAMP"})
        if (Es(k, p)) return true;
    return false;
}

class LectorExpresion {
public:
    LectorExpresion(const std::vector<Token>& t, size_t i, size_t hasta, Contexto& ctx)
        : t_(t), i_(i), hasta_(hasta), ctx_(ctx) {}

    size_t Posicion() const { return i_; }
    // What GROUP BY decides on: whether an aggregate was read, and the fields read outside every
    // aggregate (table as written, or empty; field).

    // One expression; a condition stays the storage's truth value, any other use gets Jet's value.
    // A parenthesised list is allowed where the statement takes one (the rows of VALUES).
    Pieza Lee(bool condicion, bool lista = false) {
        Pieza p = OExclusivo();
        if (p.forma == Forma::Lista && lista) return p;
        return condicion ? p : Valor(p);
    }

private:
    bool Hay() const { return i_ < hasta_; }
    const Token& Actual() const { return t_[i_]; }
    bool Palabra(const char* p) const { return Hay() && Es(Actual(), p); }
    bool Op(const char* op) const { return Hay() && EsOp(Actual(), op); }
    bool PalabraTras(const char* p) const { return i_ + 1 < hasta_ && Es(t_[i_ + 1], p); }

    static QString Operando(const Pieza& p) { return p.simple ? p.sql : u'(' + p.sql + u')'; }

    static Pieza Valor(const Pieza& p) {
        if (p.forma == Forma::Lista) Sintaxis(QStringLiteral("una lista entre paréntesis solo va tras IN"));
        if (p.forma != Forma::Condicion) return p;
        return {QStringLiteral("-(") + p.sql + u')', Forma::Numero, true};
    }

    static Pieza Llamada(const char* funcion, std::initializer_list<Pieza> args, Forma forma) {
        QStringList partes;
        for (const auto& a : args) partes << Valor(a).sql;
        return {QString::fromLatin1(funcion) + u'(' + partes.join(QStringLiteral(", ")) + u')', forma, true};
    }

    static Pieza Binario(const Pieza& a, const char* op, const Pieza& b, Forma forma) {
        return {Operando(Valor(a)) + u' ' + QLatin1String(op) + u' ' + Operando(Valor(b)), forma, false};
    }

    // Logic: two truth values of the storage combine as the storage's; whole numbers bit by bit.
    static Pieza Logica(const Pieza& a, const char* op, const char* funcion, const Pieza& b) {
        if (a.forma == Forma::Condicion || b.forma == Forma::Condicion)
            return {Operando(a) + u' ' + QLatin1String(op) + u' ' + Operando(b), Forma::Condicion, false};
        return Llamada(funcion, {a, b}, Forma::Numero);
    }

    Pieza OExclusivo() {
        Pieza a = O();
        while (true) {
            if (Palabra("EQV") || Palabra("IMP")) NoAdmite(QStringLiteral("el operador ") + Actual().texto);
            if (!Palabra("XOR")) return a;
            ++i_;
            const Pieza b = O();
            if (a.forma == Forma::Condicion && b.forma == Forma::Condicion)
                a = {Operando(a) + QStringLiteral(" <> ") + Operando(b), Forma::Condicion, false};
            else
                a = Llamada("jet_ox", {a, b}, Forma::Numero);
        }
    }

    Pieza O() {
        Pieza a = Y();
        while (Palabra("OR")) {
            ++i_;
            a = Logica(a, "OR", "jet_o", Y());
        }
        return a;
    }

    Pieza Y() {
        Pieza a = No();
        while (Palabra("AND")) {
            ++i_;
            a = Logica(a, "AND", "jet_y", No());
        }
        return a;
    }

    Pieza No() {
        if (!Palabra("NOT")) return Comparacion();
        ++i_;
        const Pieza a = No();
        if (a.forma == Forma::Condicion) return {QStringLiteral("NOT ") + Operando(a), Forma::Condicion, false};
        return Llamada("jet_no", {a}, Forma::Numero);
    }

    Pieza Ordenada(const Pieza& p) const { return OrdenJet(p, ctx_); }

    // A text compared with a date is read as a date, as Jet does: a quoted one here (a text that
    // is no date is refused), any other when the statement runs.
    static Pieza ComoFecha(const Pieza& fecha, const Pieza& otro) {
        if (!fecha.Fecha() || otro.Fecha() || !otro.Textual()) return otro;
        Pieza p;
        if (otro.cadena) {
            const auto leida = FechaJet(*otro.cadena);
            if (!leida) throw ErrorMotor(NumeroError::TiposNoCoinciden);
            p = {NumeroDeFecha(*leida), Forma::Numero, true};
        } else {
            p = Llamada("jet_cdate", {otro}, Forma::Numero);
        }
        p.tipo = Tipo::dbDate;
        return p;
    }

    // Texts compare in Jet's order: a field or a computed text brings it, two other values get it here.
    Pieza Compara(const Pieza& izquierda, const QString& op, const Pieza& derecha) {
        const Pieza a = ComoFecha(derecha, izquierda), b = ComoFecha(izquierda, derecha);
        const bool textos = !a.columna && !b.columna && !a.ordenJet && !b.ordenJet && a.forma != Forma::Numero &&
                            b.forma != Forma::Numero;
        const QString orden = textos ? QStringLiteral(" COLLATE JET") : QString();
        return {Operando(Valor(a)) + orden + u' ' + op + u' ' + Operando(Valor(b)), Forma::Condicion, false};
    }

    Pieza Comparacion() {
        Pieza a = Concatenacion();
        while (Hay()) {
            const Token& k = Actual();
            if (k.tipo == Lex::Operador &&
                (k.texto == QLatin1String("=") || k.texto == QLatin1String("<>") || k.texto == QLatin1String("<") ||
                 k.texto == QLatin1String(">") || k.texto == QLatin1String("<=") || k.texto == QLatin1String(">="))) {
                const QString op = k.texto;
                ++i_;
                a = Compara(a, op, Concatenacion());
                continue;
            }
            const bool niega = Palabra("NOT") && (PalabraTras("LIKE") || PalabraTras("IN") || PalabraTras("BETWEEN"));
            if (niega) ++i_;
            const QString no = niega ? QStringLiteral("NOT ") : QString();
            if (Palabra("LIKE")) {
                ++i_;
                a = Compara(a, no + QStringLiteral("LIKE"), Concatenacion());
            } else if (Palabra("IS")) {
                ++i_;
                const bool isNot = Palabra("NOT");
                if (isNot) ++i_;
                if (!Palabra("NULL")) Sintaxis(QStringLiteral("IS solo va seguido de NULL o NOT NULL"));
                ++i_;
                a = {Operando(Valor(a)) + (isNot ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL")),
                     Forma::Condicion,
                     false};
            } else if (Palabra("IN")) {
                ++i_;
                if (!Op("(")) Sintaxis(QStringLiteral("IN necesita una lista entre paréntesis"));
                Pieza lista = Primario();
                if (lista.forma == Forma::Lista) {
                    QStringList partes;
                    for (auto& e : lista.elementos) partes << (e = ComoFecha(a, e)).sql;
                    lista.sql = u'(' + partes.join(QStringLiteral(", ")) + u')';
                } else {
                    lista = ComoFecha(a, lista);
                }
                a = {Operando(Ordenada(Valor(a))) + u' ' + no + QStringLiteral("IN ") +
                         (lista.forma == Forma::Lista ||
                                  lista.sql.startsWith(QLatin1String("(SELECT"), Qt::CaseInsensitive)
                              ? lista.sql
                              : u'(' + Valor(lista).sql + u')'),
                     Forma::Condicion,
                     false};
            } else if (Palabra("BETWEEN")) {
                ++i_;
                const Pieza desde = ComoFecha(a, Concatenacion());
                if (!Palabra("AND")) Sintaxis(QStringLiteral("BETWEEN sin AND"));
                ++i_;
                const Pieza hasta = ComoFecha(a, Concatenacion());
                // Jet takes the bounds in either order: the lower one is the lower bound.
                const QString bajo = Ordenada(Valor(desde)).sql, alto = Ordenada(Valor(hasta)).sql;
                a = {Operando(Ordenada(Valor(a))) + u' ' + no + QStringLiteral("BETWEEN min(") + bajo +
                         QStringLiteral(", ") + alto + QStringLiteral(") AND max(") + bajo + QStringLiteral(", ") +
                         alto + u')',
                     Forma::Condicion,
                     false};
            } else {
                if (niega) --i_;
                return a;
            }
        }
        return a;
    }

    // One left-associative level whose operator is a storage function: a op b op c.
    Pieza NivelDeFuncion(Pieza (LectorExpresion::*siguiente)(), bool (LectorExpresion::*es)(const char*) const,
                         const char* op, const char* funcion, Forma forma, int tipo) {
        Pieza a = (this->*siguiente)();
        while ((this->*es)(op)) {
            ++i_;
            a = Llamada(funcion, {a, (this->*siguiente)()}, forma);
            a.tipo = tipo;
        }
        return a;
    }

    Pieza Concatenacion() {
        return NivelDeFuncion(&LectorExpresion::Suma, &LectorExpresion::Op, "&", "jet_une", Forma::Texto, Tipo::dbText);
    }

    Pieza Suma() {
        Pieza a = Resto();
        while (Op("+") || Op("-")) {
            const bool mas = Op("+");
            ++i_;
            const Pieza b = Resto();
            // A date plus or minus days is a date; the difference of two dates is a number.
            const bool fecha = mas ? a.Fecha() != b.Fecha() : a.Fecha() && !b.Fecha();
            const int tipo = fecha ? Tipo::dbDate : TipoAritmetico(a.tipo, b.tipo, false);
            const bool numero = a.forma == Forma::Numero || b.forma == Forma::Numero;
            const bool texto = a.forma == Forma::Texto || b.forma == Forma::Texto;
            if (tipo == Tipo::dbCurrency)
                a = Llamada(mas ? "jet_msuma" : "jet_mresta", {a, b}, Forma::Numero); // exact
            else if (mas && (texto || !numero))
                a = Llamada("jet_suma", {a, b}, Forma::Valor); // texts join, and a text must read as a number
            else
                a = Binario(a, mas ? "+" : "-", b, Forma::Numero);
            a.tipo = tipo;
        }
        return a;
    }

    Pieza Resto() {
        return NivelDeFuncion(
            &LectorExpresion::DivisionEntera, &LectorExpresion::Palabra, "MOD", "jet_mod", Forma::Numero, Tipo::dbLong);
    }

    Pieza DivisionEntera() {
        return NivelDeFuncion(
            &LectorExpresion::Producto, &LectorExpresion::Op, "\\", "jet_divent", Forma::Numero, Tipo::dbLong);
    }

    Pieza Producto() {
        Pieza a = Unario();
        while (Op("*") || Op("/")) {
            const bool por = Op("*");
            ++i_;
            const Pieza b = Unario();
            const int tipo = por ? TipoAritmetico(a.tipo, b.tipo, true) : Tipo::dbDouble;
            if (tipo == Tipo::dbCurrency)
                a = Llamada("jet_mpor", {a, b}, Forma::Numero); // exact, rounded to four decimals
            else
                a = por ? Binario(a, "*", b, Forma::Numero) : Llamada("jet_div", {a, b}, Forma::Numero);
            a.tipo = tipo;
        }
        return a;
    }

    Pieza Unario() {
        if (Op("-")) {
            ++i_;
            const Pieza a = Valor(Unario());
            Pieza p{u'-' + Operando(a), Forma::Numero, false};
            p.tipo = a.tipo;
            return p;
        }
        if (Op("+")) {
            ++i_;
            return Unario();
        }
        return Potencia();
    }

    Pieza Potencia() {
        Pieza a = Primario();
        while (Op("^")) {
            ++i_;
            Pieza b;
            if (Op("-")) {
                ++i_;
                b = {u'-' + Operando(Valor(Primario())), Forma::Numero, false};
            } else {
                b = Primario();
            }
            a = Llamada("jet_pot", {a, b}, Forma::Numero);
            a.tipo = Tipo::dbDouble;
        }
        return a;
    }

    // The index of the parenthesis that closes the one at i_.
    size_t Cierre() const {
        int prof = 0;
        for (size_t j = i_; j < hasta_; ++j) {
            if (EsOp(t_[j], "("))
                ++prof;
            else if (EsOp(t_[j], ")") && --prof == 0)
                return j;
        }
        Sintaxis(QStringLiteral("falta cerrar un paréntesis"));
    }

    Pieza Subconsulta() {
        const size_t cierre = Cierre();
        const QString sql = u'(' + Emite(t_, i_ + 1, cierre, ctx_) + u')';
        i_ = cierre + 1;
        return {sql, Forma::Valor, true};
    }

    QString Nombre(const Token& k) const {
        if (k.tipo == Lex::NombreCitado || SoloDelAlmacen(k)) {
            if (!NombreValido(k.texto)) throw ErrorMotor(NumeroError::NombreNoValido, k.texto);
            return Cita(k.texto);
        }
        return k.texto;
    }

    Pieza Funcion(const Token& nombre) {
        const FuncionJet* f = BuscaFuncionJet(nombre.texto);
        if (!f) throw ErrorMotor(NumeroError::FuncionNoDefinida, nombre.texto);
        ++i_; // (
        std::vector<Pieza> args;
        if (f->clase == ClaseFuncion::Agregado && Palabra("DISTINCT"))
            NoAdmite(QStringLiteral("DISTINCT dentro de %1").arg(f->nombre));
        if (Es(nombre, "COUNT") && Op("*") && i_ + 1 < hasta_ && EsOp(t_[i_ + 1], ")")) {
            i_ += 2;
            return {QStringLiteral("count(*)"), Forma::Numero, true};
        }
        if (!Op(")")) {
            while (true) {
                args.push_back(OExclusivo());
                if (args.back().forma == Forma::Lista)
                    Sintaxis(QStringLiteral("una lista entre paréntesis solo va tras IN"));
                if (Op(",")) {
                    ++i_;
                    continue;
                }
                break;
            }
        }
        if (!Op(")")) Sintaxis(QStringLiteral("falta cerrar los argumentos de %1").arg(f->nombre));
        ++i_;
        const int n = static_cast<int>(args.size());
        if (n < f->minimo || n > f->maximo)
            Sintaxis(QStringLiteral("número de argumentos incorrecto para la función %1").arg(f->nombre));
        switch (f->clase) {
            case ClaseFuncion::Condicional: {
                // Only the branch taken is evaluated; Null as the condition takes the second.
                Pieza p{QStringLiteral("CASE WHEN ") + args[0].sql + QStringLiteral(" THEN ") + Valor(args[1]).sql +
                            QStringLiteral(" ELSE ") + Valor(args[2]).sql + QStringLiteral(" END"),
                        Forma::Valor,
                        true};
                p.tipo = TipoComun(args[1], args[2]);
                return p;
            }
            case ClaseFuncion::EsNulo:
                return {Operando(Valor(args[0])) + QStringLiteral(" IS NULL"), Forma::Condicion, false};
            default: break;
        }
        QStringList partes;
        // Min and Max of a text take Jet's order from their argument.
        for (const auto& a : args) partes << (f->clase == ClaseFuncion::Agregado ? Ordenada(Valor(a)) : Valor(a)).sql;
        const int primero = args.empty() ? 0 : args[0].tipo;
        if (f->pideTipo) partes << QString::number(primero);
        // Sum and Avg of currency have exact versions of their own.
        const bool moneda = f->almacenMoneda && primero == Tipo::dbCurrency;
        Pieza p{QString::fromLatin1(moneda ? f->almacenMoneda : f->almacen) + u'(' + partes.join(QStringLiteral(", ")) +
                    u')',
                Forma::Valor,
                true};
        if (f->clase == ClaseFuncion::EscalarFecha || moneda)
            p.tipo = f->clase == ClaseFuncion::EscalarFecha ? Tipo::dbDate : Tipo::dbCurrency;
        else if (f->tipo)
            p.tipo = f->tipo;
        else if (f->clase == ClaseFuncion::Agregado && primero == Tipo::dbDate)
            p.tipo = primero;
        else if (f->tipoDeArgumentos == 1 || (f->tipoDeArgumentos == 2 && n == 1))
            p.tipo = primero;
        else if (f->tipoDeArgumentos == 2)
            p.tipo = TipoComun(args[0], args[1]);
        return p;
    }

    Pieza Primario() {
        if (!Hay()) Sintaxis(QStringLiteral("falta una expresión"));
        const Token& k = Actual();
        switch (k.tipo) {
            case Lex::Numero: {
                ++i_;
                Pieza p{k.texto, Forma::Numero, true};
                p.tipo = k.texto.contains(u'.') || k.texto.contains(u'e', Qt::CaseInsensitive) ? Tipo::dbDouble
                                                                                               : Tipo::dbLong;
                return p;
            }
            case Lex::Cadena: {
                ++i_;
                Pieza p{Literal(k.texto), Forma::Texto, true};
                p.tipo = Tipo::dbText;
                p.cadena = k.texto;
                return p;
            }
            case Lex::Fecha: {
                const auto fecha = FechaJet(k.texto);
                if (!fecha) Sintaxis(QStringLiteral("fecha no válida #%1#").arg(k.texto));
                ++i_;
                Pieza p{NumeroDeFecha(*fecha), Forma::Numero, true};
                p.tipo = Tipo::dbDate;
                return p;
            }
            case Lex::Operador: {
                if (k.texto != QLatin1String("(")) Sintaxis(QStringLiteral("'%1' no se esperaba").arg(k.texto));
                if (i_ + 1 < hasta_ && Es(t_[i_ + 1], "SELECT")) return Subconsulta();
                ++i_;
                std::vector<Pieza> elementos;
                while (true) {
                    elementos.push_back(OExclusivo());
                    if (!Op(",")) break;
                    ++i_;
                }
                if (!Op(")")) Sintaxis(QStringLiteral("falta cerrar un paréntesis"));
                ++i_;
                if (elementos.size() == 1) {
                    Pieza p = elementos[0];
                    if (p.forma == Forma::Lista) Sintaxis(QStringLiteral("listas anidadas"));
                    p.sql = u'(' + p.sql + u')';
                    p.simple = true;
                    p.agrupada = true;
                    return p;
                }
                Pieza lista{{}, Forma::Lista, true};
                QStringList partes;
                for (const auto& e : elementos) {
                    lista.elementos.push_back(Valor(e));
                    partes << lista.elementos.back().sql;
                }
                lista.sql = u'(' + partes.join(QStringLiteral(", ")) + u')';
                return lista;
            }
            case Lex::Referencia: Sintaxis(QStringLiteral("una referencia a otra base de datos fuera de FROM"));
            case Lex::Nombre:
                if (Es(k, "NULL")) {
                    ++i_;
                    return {QStringLiteral("NULL"), Forma::Valor, true};
                }
                if (Es(k, "TRUE") || Es(k, "FALSE")) {
                    ++i_;
                    Pieza p{Es(k, "TRUE") ? QStringLiteral("-1") : QStringLiteral("0"), Forma::Numero, true};
                    p.tipo = Tipo::dbBoolean;
                    return p;
                }
                if (Es(k, "EXISTS")) {
                    ++i_;
                    if (!(Op("(") && i_ + 1 < hasta_ && Es(t_[i_ + 1], "SELECT")))
                        Sintaxis(QStringLiteral("EXISTS necesita una subconsulta"));
                    Pieza p = Subconsulta();
                    return {QStringLiteral("EXISTS ") + p.sql, Forma::Condicion, false};
                }
                if (i_ + 1 < hasta_ && EsOp(t_[i_ + 1], "(")) {
                    ++i_;
                    return Funcion(k);
                }
                [[fallthrough]];
            case Lex::NombreCitado: {
                const bool calificado = i_ + 1 < hasta_ && (EsOp(t_[i_ + 1], ".") || EsOp(t_[i_ + 1], "!"));
                if (const int n = calificado ? 0 : NumeroParametro(ctx_, k.texto)) {
                    ++i_;
                    Pieza p{QStringLiteral("?%1").arg(n), Forma::Valor, true};
                    p.tipo = (*ctx_.parametros)[static_cast<size_t>(n) - 1].tipo;
                    return p;
                }
                // A field, maybe qualified by its table: T.F, [T].[F], T.*
                QString sql = Nombre(k);
                QString tabla, campo = k.texto;
                ++i_;
                while ((Op(".") || Op("!")) && i_ + 1 < hasta_) {
                    const Token& sig = t_[i_ + 1];
                    // T!F names the field F of T, as T.F does.
                    if (Op("!") && (Actual().espacioAntes || sig.espacioAntes || !EsNombreTabla(sig)))
                        Sintaxis(QStringLiteral("'!' debe ir entre el nombre de una tabla y el de un campo"));
                    if (EsOp(sig, "*")) {
                        i_ += 2;
                        return {sql + QStringLiteral(".*"), Forma::Valor, true};
                    }
                    if (!EsNombreTabla(sig)) Sintaxis(QStringLiteral("se esperaba un nombre tras '.'"));
                    sql += u'.' + Nombre(sig);
                    tabla = std::exchange(campo, sig.texto);
                    i_ += 2;
                }
                Pieza p{sql, Forma::Valor, true, true};
                p.tipo = TipoCampo(ctx_, tabla, campo);
                return p;
            }
        }
        Sintaxis(QStringLiteral("expresión mal formada"));
    }

    const std::vector<Token>& t_;
    size_t i_;
    size_t hasta_;
    Contexto& ctx_;
};

// Words of a statement's frame: never the start of an expression.
bool PalabraDeSentencia(const Token& k) {
    for (const char* p :
         {"SELECT", "FROM",        "WHERE",  "GROUP",    "BY",          "ORDER",     "HAVING",  "AS",
          "ON",     "UNION",       "ALL",    "DISTINCT", "DISTINCTROW", "INSERT",    "INTO",    "VALUES",
          "UPDATE", "SET",         "DELETE", "INNER",    "LEFT",        "RIGHT",     "OUTER",   "JOIN",
          "ASC",    "DESC",        "TOP",    "PERCENT",  "LIMIT",       "TRANSFORM", "PIVOT",   "PARAMETERS",
          "ESCAPE", "OWNERACCESS", "WITH",   "IN",       "CROSS",       "FULL",      "NATURAL", "USING"})
        if (Es(k, p)) return true;
    return false;
}

bool EmpiezaExpresion(const std::vector<Token>& t, size_t i, size_t hasta) {
    const Token& k = t[i];
    // Left(, Right( and Asc( are the functions, not a join or the sort word: the grammar has
    // already refused a sort word followed by a parenthesis.
    if ((Es(k, "LEFT") || Es(k, "RIGHT") || Es(k, "ASC")) && i + 1 < hasta && EsOp(t[i + 1], "(")) return true;
    switch (k.tipo) {
        case Lex::Numero:
        case Lex::Cadena:
        case Lex::Fecha:
        case Lex::NombreCitado: return true;
        case Lex::Nombre: return !PalabraDeSentencia(k);
        case Lex::Operador:
            return k.texto == QLatin1String("(") || k.texto == QLatin1String("-") || k.texto == QLatin1String("+");
        default: return false;
    }
}

size_t BuscaNivel0(const std::vector<Token>& t, size_t desde, size_t hasta, const char* palabra);

// INSERT INTO T ... SELECT * FROM ...: the fields * stands for, each in the form the field it is
// written into keeps; nothing when no field needs it or the fields are not all known (then * stays).
std::optional<QString> CamposConvertidos(const std::vector<Token>& t, size_t desde, size_t hasta,
                                         const std::vector<int>& tiposDestino, Contexto& ctx) {
    QStringList campos;
    bool convierte = false;
    for (const TablaFrom& tf : TablasDeSentencia(t, desde, BuscaNivel0(t, desde, hasta, "UNION"))) {
        const auto suyos = CamposDeFrom(ctx, tf);
        if (suyos.empty() || tf.nombre.isEmpty()) return std::nullopt;
        for (const auto& c : suyos) {
            const int tipo = campos.size() < static_cast<qsizetype>(tiposDestino.size())
                                 ? tiposDestino[static_cast<size_t>(campos.size())]
                                 : 0;
            const QString campo = Cita(tf.nombre) + u'.' + Cita(c.nombre);
            campos << FormaGuardada(campo, tipo);
            convierte = convierte || campos.back() != campo;
        }
    }
    if (!convierte || campos.size() != static_cast<qsizetype>(tiposDestino.size())) return std::nullopt;
    return campos.join(QStringLiteral(", "));
}

// INSERT INTO T [(F, ...)]: the types of the fields written, in the order the values come; k is T.
std::vector<int> TiposInsercion(const std::vector<Token>& t, size_t k, size_t hasta, Contexto& ctx) {
    std::vector<int> tipos;
    if (k + 1 < hasta && EsOp(t[k + 1], "(")) {
        for (size_t j = k + 2; j < hasta && !EsOp(t[j], ")"); ++j)
            if (EsNombreTabla(t[j]) && !(j + 1 < hasta && (EsOp(t[j + 1], ".") || EsOp(t[j + 1], "!"))))
                tipos.push_back(TipoEnTabla(ctx, t[k].texto, t[j].texto));
    } else {
        for (const auto& c : CamposDe(ctx, t[k].texto)) tipos.push_back(c.tipo);
    }
    return tipos;
}

// Rewrites tokens [desde, hasta) of an expression, SELECT, INSERT, UPDATE or DELETE; enFrom: they
// are the tables of a FROM clause without the word.
QString Emite(const std::vector<Token>& t, size_t desde, size_t hasta, Contexto& ctx, bool enFrom) {
    QString sql;
    // Per parenthesis depth: inside a FROM clause, and whether a table name may come next.
    struct Nivel {
        bool enFrom = false;
        bool esperaTabla = false;
        bool condicion = false;     // after WHERE, HAVING, ON: expressions are conditions
        bool enSet = false;         // the assignments of an UPDATE
        bool esperaDestino = false; // the field an assignment writes comes next
    };
    bool tablaCruda = false; // the last token was a table written as is: a "(" after it lists fields
    std::vector<std::pair<int, int>>* tipos = nullptr;
    int columna = -1; // in the SELECT list: the column being read; -1 outside it
    const bool seleccion = !enFrom && desde < hasta && Es(t[desde], "SELECT");
    if (seleccion) {
        tipos = std::exchange(ctx.tiposCalculados, nullptr);
        columna = 0;
    }
    // A subquery's fields are looked up in its own tables first.
    const std::vector<TablaFrom> tablasLista =
        seleccion ? TablasDeSentencia(t, desde, hasta) : std::vector<TablaFrom>{};
    const AmbitoTablas ambito(ctx, tablasLista);
    // The statement's own SELECT list: a computed column without a name of its own is named as
    // Jet names it, Expr1000, Expr1001, ... in order.
    bool nombraColumnas = seleccion && std::exchange(ctx.listaDeSentencia, false);
    std::vector<DefinicionCampo>* columnas = nombraColumnas ? std::exchange(ctx.columnas, nullptr) : nullptr;
    int sinNombre = 0;
    // The fields * or T.* stands for (T: the name the statement calls the table by; empty: all).
    auto anotaTodos = [&](const QString& tabla) {
        for (const TablaFrom& tf : tablasLista)
            if (tabla.isEmpty() || tf.nombre.compare(tabla, Qt::CaseInsensitive) == 0)
                for (const auto& c : CamposDeFrom(ctx, tf)) columnas->push_back(c);
    };
    std::vector<int> tiposDestino; // INSERT: the types of the fields written, in order
    bool enValores = false;        // the rows after VALUES
    QString campoDestino;          // UPDATE: the field the assignment being read writes
    std::vector<Nivel> niveles(1);
    niveles[0].enFrom = niveles[0].esperaTabla = enFrom;
    auto agrega = [&sql](const QString& pieza, bool espacio) {
        if (!sql.isEmpty() && !pieza.isEmpty()) {
            const QChar a = sql.back(), b = pieza.front();
            // Never let two tokens form a comment opener ("--", "/*").
            if (espacio || (a == u'-' && b == u'-') || (a == u'/' && b == u'*')) sql += u' ';
        }
        sql += pieza;
    };
    // A value read at the statement's own depth, in the form the field it is written into keeps.
    auto EnFormaDeGuardar = [&](const Pieza& p, bool nivelSentencia) -> QString {
        if (!nivelSentencia) return p.sql;
        if (enValores && !tiposDestino.empty()) {
            // A row of one value: the conversion goes inside its parentheses.
            if (p.forma != Forma::Lista)
                return p.agrupada ? u'(' + FormaGuardada(p.sql, tiposDestino[0]) + u')'
                                  : FormaGuardada(p.sql, tiposDestino[0]);
            QStringList partes;
            for (size_t j = 0; j < p.elementos.size(); ++j)
                partes << (j < tiposDestino.size() ? FormaGuardada(p.elementos[j].sql, tiposDestino[j])
                                                   : p.elementos[j].sql);
            return u'(' + partes.join(QStringLiteral(", ")) + u')';
        }
        if (columna >= 0 && static_cast<size_t>(columna) < tiposDestino.size())
            return FormaGuardada(p.sql, tiposDestino[static_cast<size_t>(columna)]);
        if (niveles.back().enSet && !campoDestino.isEmpty())
            return FormaGuardada(p.sql, TipoEnTabla(ctx, ctx.tablaActualizada, campoDestino));
        return p.sql;
    };
    // True when the statement gives the table at j - 1 an alias of its own.
    auto llevaAlias = [&](size_t j) {
        if (j >= hasta) return false;
        if (Es(t[j], "AS")) return true;
        if (!EsNombreTabla(t[j]) || TerminaFrom(t[j])) return false;
        for (const char* p : {"INNER", "LEFT", "RIGHT", "JOIN", "FROM"})
            if (Es(t[j], p)) return false;
        return true;
    };
    // A saved query named where a table may stand is expanded in place.
    auto expandeConsulta = [&](const Token& k) {
        if (!ctx.consultas || !*ctx.consultas) return false;
        const auto consulta = (*ctx.consultas)(k.texto);
        if (!consulta) return false;
        Traduccion sub;
        const size_t j = static_cast<size_t>(&k - t.data()) + 1;
        agrega(u'(' + TraduceInterno(*consulta, ctx, sub, false) + u')' +
                   (llevaAlias(j) ? QString() : QStringLiteral(" AS ") + Cita(k.texto)),
               k.espacioAntes);
        return true;
    };
    // A saved query of another file, named through a reference, is expanded in place too; its
    // table and query names are that file's.
    auto expandeConsultaAjena = [&](const QString& alias, const Token& k) {
        if (!ctx.ajenas || !*ctx.ajenas) return false;
        const auto ref = std::find_if(ctx.referencias->begin(), ctx.referencias->end(), [&](const ReferenciaBase& r) {
            return r.alias == alias;
        });
        if (ref == ctx.referencias->end()) return false;
        const ReferenciaBase copia = *ref;
        const auto consulta = (*ctx.ajenas)(copia, k.texto);
        if (!consulta) return false;
        const BuscaConsulta suyas = [&](const QString& nombre) { return (*ctx.ajenas)(copia, nombre); };
        Contexto sub = ctx;
        sub.consultas = &suyas;
        sub.esquema = alias;
        Traduccion trad;
        const size_t j = static_cast<size_t>(&k - t.data()) + 1;
        agrega(u'(' + TraduceInterno(*consulta, sub, trad, false) + u')' +
                   (llevaAlias(j) ? QString() : QStringLiteral(" AS ") + Cita(k.texto)),
               k.espacioAntes);
        return true;
    };
    // A table name of the other file whose query is being expanded.
    auto tablaAjena = [&](const Token& k) {
        if (ctx.esquema.isEmpty()) return false;
        agrega(ctx.esquema + u'.' + Cita(k.texto), k.espacioAntes);
        return true;
    };
    // A name declared by PARAMETERS, standing alone (not T.F, not a function), is that parameter.
    auto parametro = [&](size_t i) -> int {
        if (i > desde && (EsOp(t[i - 1], ".") || EsOp(t[i - 1], "!"))) return 0;
        if (i + 1 < hasta && (EsOp(t[i + 1], ".") || EsOp(t[i + 1], "!") || EsOp(t[i + 1], "("))) return 0;
        return NumeroParametro(ctx, t[i].texto);
    };
    for (size_t i = desde; i < hasta; ++i) {
        const Token& k = t[i];
        Nivel& nivel = niveles.back();
        if (EsNombreTabla(k) && !nivel.esperaTabla) {
            if (const int n = parametro(i)) {
                agrega(QStringLiteral("?%1").arg(n), k.espacioAntes);
                continue;
            }
        }
        const bool esperaTabla = nivel.esperaTabla;
        nivel.esperaTabla = false;
        const bool siguientePunto = i + 1 < hasta && (EsOp(t[i + 1], ".") || EsOp(t[i + 1], "!"));
        const bool siguienteParentesis = i + 1 < hasta && EsOp(t[i + 1], "(");
        const bool siguienteNombre = i + 1 < hasta && EsNombreTabla(t[i + 1]);
        const bool trasTabla = tablaCruda;
        tablaCruda = false;
        const bool trasInto = i > desde && Es(t[i - 1], "INTO");
        if (!nivel.enFrom && !nivel.esperaDestino && !trasInto && !(trasTabla && EsOp(k, "(")) &&
            EmpiezaExpresion(t, i, hasta)) {
            LectorExpresion lector(t, i, hasta, ctx);
            Pieza p = lector.Lee(nivel.condicion, EsOp(k, "("));
            // A text shown, sorted or grouped follows Jet's order; one only written needs none.
            if (!enValores && !nivel.enSet) p = OrdenJet(p, ctx);
            QString texto = EnFormaDeGuardar(p, niveles.size() == 1);
            if (nombraColumnas && niveles.size() == 1) {
                const size_t sig = lector.Posicion();
                const bool conNombre =
                    sig < hasta && (Es(t[sig], "AS") || (EsNombreTabla(t[sig]) && !PalabraDeSentencia(t[sig])));
                const bool todos = p.sql.endsWith(QLatin1String(".*"));
                const bool campo = p.columna && !p.sql.startsWith(u'(');
                QString nombre;
                if (conNombre)
                    nombre = Es(t[sig], "AS") ? (sig + 1 < hasta ? t[sig + 1].texto : QString()) : t[sig].texto;
                else if (campo)
                    nombre = t[sig - 1].texto;
                else if (!todos)
                    nombre = QStringLiteral("Expr%1").arg(1000 + sinNombre++);
                if (!campo && !conNombre && !todos) texto += QStringLiteral(" AS ") + nombre;
                if (columnas && todos) anotaTodos(t[i].texto);
                if (columnas && !todos) {
                    DefinicionCampo c;
                    c.nombre = nombre;
                    c.tipo = p.tipo;
                    columnas->push_back(c);
                }
            }
            agrega(texto, k.espacioAntes);
            if (tipos && columna >= 0 && niveles.size() == 1 && (p.tipo == Tipo::dbDate || p.tipo == Tipo::dbCurrency))
                tipos->emplace_back(columna, p.tipo);
            i = lector.Posicion() - 1;
            continue;
        }
        if (nivel.esperaDestino && EsNombreTabla(k)) campoDestino = k.texto;
        if (trasInto && EsNombreTabla(k)) {
            tablaCruda = true;
            if (i >= desde + 2 && Es(t[i - 2], "INSERT")) tiposDestino = TiposInsercion(t, i, hasta, ctx);
        }
        switch (k.tipo) {
            case Lex::Nombre: {
                if (Es(k, "TRUE")) {
                    agrega(QStringLiteral("-1"), k.espacioAntes);
                } else if (Es(k, "FALSE")) {
                    agrega(QStringLiteral("0"), k.espacioAntes);
                } else if (Es(k, "DISTINCTROW") || Es(k, "PIVOT") || Es(k, "TRANSFORM") || Es(k, "PARAMETERS") ||
                           Es(k, "ESCAPE") || Es(k, "OWNERACCESS")) {
                    NoAdmite(k.texto.toUpper());
                } else if (Es(k, "TOP")) {
                    NoAdmite(QStringLiteral("TOP fuera del principio de una consulta"));
                } else if (Es(k, "INTO") && i > desde && !Es(t[i - 1], "INSERT")) {
                    NoAdmite(QStringLiteral("INTO dentro de una subconsulta"));
                } else if (Es(k, "IN") && i + 1 < hasta && t[i + 1].tipo == Lex::Cadena) {
                    NoAdmite(QStringLiteral("IN con la ruta de otra base de datos"));
                } else {
                    if (esperaTabla && !siguientePunto && !siguienteParentesis && expandeConsulta(k)) break;
                    if (esperaTabla && !siguientePunto && !siguienteParentesis && !Es(k, "SELECT") && tablaAjena(k)) {
                        tablaCruda = true;
                        break;
                    }
                    agrega(k.texto, k.espacioAntes);
                    if (Es(k, "WHERE") || Es(k, "HAVING") || Es(k, "ON")) {
                        nivel.condicion = true;
                        nivel.enSet = nivel.esperaDestino = false;
                    } else if (Es(k, "SET")) {
                        nivel.condicion = false;
                        nivel.enSet = nivel.esperaDestino = true;
                    } else if (PalabraDeSentencia(k)) {
                        nivel.condicion = false;
                    }
                    if (nivel.enFrom && !siguientePunto) tablaCruda = true;
                    if (niveles.size() == 1 && (Es(k, "FROM") || Es(k, "INTO"))) {
                        columna = -1;
                        nombraColumnas = false;
                    }
                    if (niveles.size() == 1 && Es(k, "VALUES")) enValores = true;
                    if (niveles.size() == 1 && Es(k, "SELECT") && !tiposDestino.empty()) columna = 0;
                    if (Es(k, "FROM") || Es(k, "JOIN")) {
                        nivel.enFrom = true;
                        nivel.esperaTabla = true;
                    } else if (TerminaFrom(k)) {
                        nivel.enFrom = false;
                    }
                }
                break;
            }
            case Lex::NombreCitado:
                if (!NombreValido(k.texto)) throw ErrorMotor(NumeroError::NombreNoValido, k.texto);
                if (esperaTabla && !siguientePunto && expandeConsulta(k)) break;
                if (esperaTabla && !siguientePunto && tablaAjena(k)) {
                    tablaCruda = true;
                    break;
                }
                agrega(Cita(k.texto), k.espacioAntes);
                if ((nivel.enFrom || trasInto) && !siguientePunto) tablaCruda = true;
                break;
            case Lex::Referencia: {
                if (!(i + 2 < hasta && EsOp(t[i + 1], ".") && EsNombreTabla(t[i + 2])))
                    Sintaxis(QStringLiteral("una referencia a otra base de datos debe ir seguida de '.' y una tabla"));
                const QString alias = AliasReferencia(ctx, k.texto);
                if (esperaTabla && !(i + 3 < hasta && EsOp(t[i + 3], ".")) && expandeConsultaAjena(alias, t[i + 2])) {
                    i += 2;
                    break;
                }
                agrega(alias + u'.' + Cita(t[i + 2].texto), k.espacioAntes);
                i += 2;
                tablaCruda = true;
                break;
            }
            case Lex::Cadena: agrega(Literal(k.texto), k.espacioAntes); break;
            case Lex::Fecha: {
                // Stored as Jet keeps dates: the day number.
                const auto fecha = FechaJet(k.texto);
                if (!fecha) Sintaxis(QStringLiteral("fecha no válida #%1#").arg(k.texto));
                agrega(NumeroDeFecha(*fecha), k.espacioAntes);
                break;
            }
            case Lex::Numero: agrega(k.texto, k.espacioAntes); break;
            case Lex::Operador:
                if (k.texto == QLatin1String(";")) {
                    throw ErrorMotor(NumeroError::CaracteresTrasFin);
                } else if (k.texto == QLatin1String("!")) {
                    // T!F names the field F of T, as T.F does.
                    if (i == desde || !EsNombreTabla(t[i - 1]) || !siguienteNombre || k.espacioAntes ||
                        t[i + 1].espacioAntes)
                        Sintaxis(QStringLiteral("'!' debe ir entre el nombre de una tabla y el de un campo"));
                    agrega(QStringLiteral("."), false);
                } else if (k.texto == QLatin1String("(")) {
                    agrega(k.texto, k.espacioAntes);
                    // A parenthesis inside FROM groups joins: a table name may follow.
                    niveles.push_back({nivel.enFrom, nivel.enFrom});
                } else if (k.texto == QLatin1String(")")) {
                    if (niveles.size() == 1) Sintaxis(QStringLiteral("paréntesis sin abrir"));
                    niveles.pop_back();
                    agrega(k.texto, k.espacioAntes);
                } else if (const auto lista =
                               columna == 0 && niveles.size() == 1 && !tiposDestino.empty() && EsOp(k, "*")
                                   ? CamposConvertidos(t, i + 1, hasta, tiposDestino, ctx)
                                   : std::nullopt) {
                    agrega(*lista, k.espacioAntes);
                    columna = -1;
                } else {
                    agrega(k.texto, k.espacioAntes);
                    if (k.texto == QLatin1String(",") && nivel.enFrom) nivel.esperaTabla = true;
                    if (k.texto == QLatin1String(",") && nivel.enSet) nivel.esperaDestino = true;
                    if (niveles.size() == 1 && columna >= 0) {
                        if (k.texto == QLatin1String(","))
                            ++columna;
                        else if (k.texto == QLatin1String("*"))
                            columna = -1; // the columns after * are not counted
                    }
                    if (columnas && nombraColumnas && niveles.size() == 1 && k.texto == QLatin1String("*")) {
                        anotaTodos({});
                    }
                    if (k.texto == QLatin1String("=") && nivel.esperaDestino) nivel.esperaDestino = false;
                }
                break;
        }
    }
    if (niveles.size() != 1) Sintaxis(QStringLiteral("falta cerrar un paréntesis"));
    return sql;
}

// Index of the first token at depth 0 in [desde, hasta) that is the word, or hasta.
size_t BuscaNivel0(const std::vector<Token>& t, size_t desde, size_t hasta, const char* palabra) {
    int prof = 0;
    for (size_t i = desde; i < hasta; ++i) {
        if (EsOp(t[i], "("))
            ++prof;
        else if (EsOp(t[i], ")"))
            --prof;
        else if (prof == 0 && Es(t[i], palabra))
            return i;
    }
    return hasta;
}

QString NombreDe(const Token& t) {
    if (t.tipo == Lex::Nombre || t.tipo == Lex::NombreCitado) return t.texto;
    Sintaxis(QStringLiteral("se esperaba un nombre"));
}

// A top-level SELECT that reads plain columns (*, T.*, C, T.C) of one table: gives the index
// of its FROM, the table and its alias. Its rows can then be written back through their key.
struct BaseSeleccion {
    size_t from;
    QString tabla;
    QString alias;
};

std::optional<BaseSeleccion> BaseActualizable(const std::vector<Token>& t, size_t inicioLista) {
    const size_t fin = t.size();
    const size_t desde = BuscaNivel0(t, 0, fin, "FROM");
    if (desde == fin || desde + 1 >= fin) return std::nullopt;
    for (const char* p : {"DISTINCT", "GROUP", "HAVING", "UNION", "JOIN"})
        if (BuscaNivel0(t, 0, fin, p) != fin) return std::nullopt;
    for (size_t i = inicioLista; i < desde; ++i) {
        const Token& k = t[i];
        const bool nombre = (k.tipo == Lex::Nombre && !Es(k, "AS")) || k.tipo == Lex::NombreCitado;
        if (!(nombre || EsOp(k, "*") || EsOp(k, ",") || EsOp(k, ".") || EsOp(k, "!"))) return std::nullopt;
        if (nombre && i + 1 < desde && EsNombreTabla(t[i + 1])) return std::nullopt; // an alias without AS
    }
    size_t i = desde + 1;
    if (!EsNombreTabla(t[i])) return std::nullopt;
    BaseSeleccion base{desde, t[i].texto, t[i].texto};
    ++i;
    if (i < fin && Es(t[i], "AS")) ++i;
    if (i < fin && EsNombreTabla(t[i]) && !Es(t[i], "WHERE") && !Es(t[i], "ORDER")) base.alias = t[i++].texto;
    if (i < fin && !Es(t[i], "WHERE") && !Es(t[i], "ORDER")) return std::nullopt;
    return base;
}

// The table that an action on several joined tables changes: the one called nombre, or the
// first one when no name is given. Only a table of this database can be changed that way.
TablaFrom TablaDestino(const std::vector<TablaFrom>& tablas, const QString& nombre) {
    const auto it = nombre.isEmpty() ? tablas.begin() : std::find_if(tablas.begin(), tablas.end(), [&](const auto& t) {
        return t.nombre.compare(nombre, Qt::CaseInsensitive) == 0;
    });
    if (it == tablas.end()) throw ErrorMotor(NumeroError::EspecificaTabla);
    if (it->tabla.isEmpty() || it->otraBase)
        NoAdmite(QStringLiteral("cambiar filas de una subconsulta o de otra base de datos en una combinación"));
    return *it;
}

// Splits [desde, hasta) at the commas of depth 0.
std::vector<std::pair<size_t, size_t>> PartesNivel0(const std::vector<Token>& t, size_t desde, size_t hasta) {
    std::vector<std::pair<size_t, size_t>> partes;
    int prof = 0;
    size_t inicio = desde;
    for (size_t i = desde; i < hasta; ++i) {
        if (EsOp(t[i], "("))
            ++prof;
        else if (EsOp(t[i], ")"))
            --prof;
        else if (prof == 0 && EsOp(t[i], ",")) {
            partes.emplace_back(inicio, i);
            inicio = i + 1;
        }
    }
    partes.emplace_back(inicio, hasta);
    return partes;
}

// DELETE X.* FROM A INNER JOIN B ON ... [WHERE ...]: the rows of X's table that the join
// selects. antes: the tokens between DELETE and FROM.
QString BorradoCombinado(const std::vector<Token>& t, size_t desde, size_t from, size_t fin,
                         const std::vector<TablaFrom>& tablas, Contexto& ctx) {
    QString nombre;
    for (size_t i = desde; i < from; ++i)
        if (EsNombreTabla(t[i]) && !Es(t[i], "DISTINCTROW")) nombre = t[i].texto;
    // Jet asks which table's rows go when several are joined.
    if (nombre.isEmpty()) throw ErrorMotor(NumeroError::EspecificaTabla);
    const TablaFrom destino = TablaDestino(tablas, nombre);
    return QStringLiteral("DELETE FROM ") + Cita(destino.tabla) + QStringLiteral(" WHERE rowid IN (SELECT ") +
           Cita(destino.nombre) + QStringLiteral(".rowid ") + Emite(t, from, fin, ctx) + u')';
}

// UPDATE A INNER JOIN B ON ... SET A.F = expr, ... [WHERE ...]: the joined rows are read
// first (every expression evaluated on the values before the change), then written to the
// one table whose fields are set.
QString ActualizacionCombinada(const std::vector<Token>& t, size_t desde, size_t set, size_t fin,
                               const std::vector<TablaFrom>& tablas, Contexto& ctx) {
    const size_t donde = BuscaNivel0(t, set + 1, fin, "WHERE");
    QString nombre;
    QStringList nombres, campos, valores;
    for (const auto& [a, b] : PartesNivel0(t, set + 1, donde)) {
        size_t igual = a;
        while (igual < b && !EsOp(t[igual], "=")) ++igual;
        if (igual + 1 >= b) Sintaxis(QStringLiteral("asignación mal formada tras SET"));
        QString tabla;
        if (igual == a + 3 && (EsOp(t[a + 1], ".") || EsOp(t[a + 1], "!")))
            tabla = NombreDe(t[a]);
        else if (igual != a + 1)
            Sintaxis(QStringLiteral("asignación mal formada tras SET"));
        if (!tabla.isEmpty()) {
            if (!nombre.isEmpty() && nombre.compare(tabla, Qt::CaseInsensitive) != 0)
                NoAdmite(QStringLiteral("un UPDATE que cambia campos de más de una tabla"));
            nombre = tabla;
        }
        nombres << NombreDe(t[igual - 1]);
        campos << Cita(nombres.back());
        valores << Emite(t, igual + 1, b, ctx);
    }
    const TablaFrom destino = TablaDestino(tablas, nombre);
    for (qsizetype j = 0; j < campos.size(); ++j)
        valores[j] = FormaGuardada(valores[j], TipoEnTabla(ctx, destino.tabla, nombres[j]));
    QString lectura = QStringLiteral("SELECT ") + Cita(destino.nombre) + QStringLiteral(".rowid AS jet_clave");
    QStringList asignaciones;
    for (qsizetype j = 0; j < campos.size(); ++j) {
        lectura += QStringLiteral(", (%1) AS jet_v%2").arg(valores[j]).arg(j);
        asignaciones << QStringLiteral("%1 = jet_fila.jet_v%2").arg(campos[j]).arg(j);
    }
    lectura += QStringLiteral(" FROM ") + Emite(t, desde, set, ctx, true);
    if (donde < fin) lectura += u' ' + Emite(t, donde, fin, ctx);
    return QStringLiteral("UPDATE ") + Cita(destino.tabla) + QStringLiteral(" AS jet_destino SET ") +
           asignaciones.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") + lectura +
           QStringLiteral(") AS jet_fila WHERE jet_destino.rowid = jet_fila.jet_clave");
}

Token Palabra(const QString& texto, Lex tipo = Lex::Nombre, bool espacio = true) { return Token{tipo, texto, espacio}; }

// SELECT DISTINCTROW over joined tables: one row per combination of rows of the tables whose
// fields are shown (grouped by their row keys); over one table, or when fields of every table
// are shown, it changes nothing. u has DISTINCTROW removed already.
void AplicaDistinctRow(std::vector<Token>& u, size_t inicioLista) {
    const size_t from = BuscaNivel0(u, 0, u.size(), "FROM");
    if (from == u.size()) return;
    size_t finFrom = u.size();
    for (const char* p : {"WHERE", "GROUP", "HAVING", "ORDER", "UNION"})
        finFrom = std::min(finFrom, BuscaNivel0(u, from + 1, u.size(), p));
    const auto tablas = TablasFrom(u, from + 1, finFrom);
    if (tablas.size() <= 1) return;
    if (BuscaNivel0(u, from, u.size(), "GROUP") != u.size() || BuscaNivel0(u, from, u.size(), "UNION") != u.size())
        NoAdmite(QStringLiteral("DISTINCTROW con GROUP BY o UNION"));
    QStringList mostradas;
    for (size_t i = inicioLista; i < from; ++i) {
        const Token& k = u[i];
        if (EsOp(k, "*") && (i == inicioLista || !EsOp(u[i - 1], "."))) return; // every table shown
        const bool nombre = k.tipo == Lex::Nombre || k.tipo == Lex::NombreCitado;
        if (!nombre || (k.tipo == Lex::Nombre && (Es(k, "AS") || EsPalabraDeFrom(k)))) continue;
        const bool tras = i > inicioLista && (EsOp(u[i - 1], ".") || EsOp(u[i - 1], "!") || Es(u[i - 1], "AS"));
        const bool funcion = i + 1 < from && EsOp(u[i + 1], "(");
        if (i + 1 < from && (EsOp(u[i + 1], ".") || EsOp(u[i + 1], "!"))) {
            if (!mostradas.contains(k.texto, Qt::CaseInsensitive)) mostradas << k.texto;
        } else if (!tras && !funcion) {
            NoAdmite(QStringLiteral("DISTINCTROW con campos sin el nombre de su tabla en una combinación"));
        }
    }
    if (mostradas.size() >= static_cast<qsizetype>(tablas.size())) return;
    std::vector<Token> grupo{Palabra(QStringLiteral("GROUP")), Palabra(QStringLiteral("BY"))};
    for (const QString& m : mostradas) {
        if (grupo.size() > 2) grupo.push_back(Palabra(QStringLiteral(","), Lex::Operador, false));
        grupo.push_back(Palabra(m, Lex::NombreCitado));
        grupo.push_back(Palabra(QStringLiteral("."), Lex::Operador, false));
        grupo.push_back(Palabra(QStringLiteral("rowid"), Lex::Nombre, false));
    }
    const size_t orden = BuscaNivel0(u, from, u.size(), "ORDER");
    u.insert(u.begin() + static_cast<long>(orden), grupo.begin(), grupo.end());
}

struct Top {
    QString n;
    bool porcentaje = false;
};

// The LIMIT of SELECT TOP n [PERCENT]. With ORDER BY, Jet also returns the rows tied with the
// last one: the limit counts the rows whose rank is within n (or n percent of the rows).
QString LimiteTop(const std::vector<Token>& u, size_t inicioLista, bool distinto, const Top& top, Contexto& ctx) {
    const size_t orden = BuscaNivel0(u, 0, u.size(), "ORDER");
    if (orden == u.size()) {
        if (!top.porcentaje) return QStringLiteral(" LIMIT ") + top.n;
        // This copy of the query only counts rows: the column types are the statement's own list's.
        const auto tipos = std::exchange(ctx.tiposCalculados, nullptr);
        const QString filas = Emite(u, 0, u.size(), ctx);
        ctx.tiposCalculados = tipos;
        return QStringLiteral(" LIMIT (SELECT (COUNT(*) * %1 + 99) / 100 FROM (%2))").arg(top.n, filas);
    }
    if (orden + 1 >= u.size() || !Es(u[orden + 1], "BY")) Sintaxis(QStringLiteral("se esperaba ORDER BY"));
    const size_t from = BuscaNivel0(u, 0, orden, "FROM");
    if (from == orden) Sintaxis(QStringLiteral("TOP con ORDER BY sin FROM"));
    QString filas = Emite(u, from, orden, ctx);
    if (distinto && BuscaNivel0(u, from, orden, "GROUP") == orden) {
        // The rows ranked are the distinct ones: grouping by every field shown gives them.
        QStringList grupo;
        for (auto [a, b] : PartesNivel0(u, inicioLista, from)) {
            if (b >= a + 2 && Es(u[b - 2], "AS")) b -= 2;
            if (b == a || EsOp(u[b - 1], "*")) NoAdmite(QStringLiteral("SELECT DISTINCT TOP con * y ORDER BY"));
            grupo << Emite(u, a, b, ctx);
        }
        filas += QStringLiteral(" GROUP BY ") + grupo.join(QStringLiteral(", "));
    }
    const QString cuantas = top.porcentaje ? QStringLiteral("(jet_total * %1 + 99) / 100").arg(top.n) : top.n;
    return QStringLiteral(
               " LIMIT (SELECT COUNT(*) FROM (SELECT RANK() OVER (ORDER BY %1) AS jet_rango, "
               "COUNT(*) OVER () AS jet_total %2) WHERE jet_rango <= %3)")
        .arg(Emite(u, orden + 2, u.size(), ctx), filas, cuantas);
}

// "PARAMETERS name type [, ...]; statement": the parameters join the statement's list (a saved
// query expanded into another statement brings its own); gives the statement's tokens.
std::vector<Token> DeclaraParametros(const std::vector<Token>& t, const Nodo& declaraciones, Contexto& ctx) {
    for (const Nodo* d : declaraciones.hijos) {
        const ParametroJet p{d->texto, DefineTipo(*d->hijos[1]).tipo};
        for (const auto& otro : *ctx.parametros)
            if (otro.nombre.compare(p.nombre, Qt::CaseInsensitive) == 0)
                Sintaxis(QStringLiteral("parámetro repetido %1").arg(p.nombre));
        ctx.parametros->push_back(p);
    }
    // The declarations hold no ";": the first one ends them.
    const auto fin = std::find_if(t.begin(), t.end(), [](const Token& k) { return EsOp(k, ";"); });
    return std::vector<Token>(fin == t.end() ? fin : fin + 1, t.end());
}

QString TraduceInterno(const QString& jet, Contexto& ctx, Traduccion& salida, bool principal) {
    if (++ctx.profundidad > 16)
        NoAdmite(QStringLiteral("consultas guardadas anidadas en exceso o que se llaman a sí mismas"));
    ExigeLongitudJet(jet);
    std::vector<Token> t = Tokeniza(jet);
    // One trailing ";" is allowed; anything after a ";" is not.
    while (!t.empty() && EsOp(t.back(), ";")) t.pop_back();
    // The grammar reads the whole statement first: a syntax error or a nesting past the
    // parser's stack is refused before any clause is scanned, so no scan below runs deeper.
    if (t.empty()) throw ErrorMotor(NumeroError::InstruccionNoValida);
    ArbolJet arbol;
    AnalizaSentencia(t, arbol);
    CompruebaAgrupacion(arbol);
    if (TraduceDefinicion(*arbol.raiz, salida)) {
        --ctx.profundidad;
        return {};
    }
    if (arbol.raiz->clase == ClaseNodo::Parametros) t = DeclaraParametros(t, *arbol.raiz->hijos[0], ctx);
    const size_t fin = t.size();
    if (fin == 0) throw ErrorMotor(NumeroError::InstruccionNoValida);
    // The statement's tables, where its expressions' fields are looked up.
    std::vector<TablaFrom> tablas = TablasDeSentencia(t, 0, fin);
    if (Es(t[0], "UPDATE")) {
        const size_t desde = fin > 1 && Es(t[1], "DISTINCTROW") ? 2 : 1;
        const auto escritas = TablasFrom(t, desde, BuscaNivel0(t, desde, fin, "SET"));
        if (escritas.size() == 1) ctx.tablaActualizada = escritas[0].tabla;
        tablas.insert(tablas.end(), escritas.begin(), escritas.end());
    }
    const AmbitoTablas ambito(ctx, std::move(tablas));
    QString sql;
    const Token& primero = t[0];
    if (Es(primero, "SELECT")) {
        salida.clase = ClaseSQL::Seleccion;
        std::vector<Token> u = t;
        size_t inicioLista = 1;
        bool distinctRow = false, distinto = false;
        if (inicioLista < u.size() && Es(u[inicioLista], "DISTINCTROW")) {
            distinctRow = true;
            u.erase(u.begin() + static_cast<long>(inicioLista));
        } else if (inicioLista < u.size() && (Es(u[inicioLista], "DISTINCT") || Es(u[inicioLista], "ALL"))) {
            distinto = Es(u[inicioLista], "DISTINCT");
            ++inicioLista;
        }
        std::optional<Top> top;
        if (inicioLista < u.size() && Es(u[inicioLista], "TOP")) {
            if (inicioLista + 1 >= u.size() || u[inicioLista + 1].tipo != Lex::Numero ||
                u[inicioLista + 1].texto.contains(u'.'))
                Sintaxis(QStringLiteral("TOP necesita un número entero"));
            top = Top{u[inicioLista + 1].texto};
            long quitar = 2;
            if (inicioLista + 2 < u.size() && Es(u[inicioLista + 2], "PERCENT")) {
                top->porcentaje = true;
                quitar = 3;
                if (top->n.toLong() > 100) Sintaxis(QStringLiteral("TOP ... PERCENT de más de 100"));
            }
            if (BuscaNivel0(u, 0, u.size(), "UNION") != u.size()) NoAdmite(QStringLiteral("TOP con UNION"));
            u.erase(u.begin() + static_cast<long>(inicioLista), u.begin() + static_cast<long>(inicioLista) + quitar);
        }
        const size_t into = BuscaNivel0(u, 0, u.size(), "INTO");
        if (into != u.size()) {
            if (!principal) NoAdmite(QStringLiteral("INTO en una consulta guardada usada como tabla"));
            if (into + 1 >= u.size()) Sintaxis(QStringLiteral("falta la tabla tras INTO"));
            salida.clase = ClaseSQL::SeleccionInto;
            salida.tabla = NombreDe(u[into + 1]);
            if (!NombreValido(salida.tabla)) throw ErrorMotor(NumeroError::NombreNoValido, salida.tabla);
            if (into + 2 < u.size() && Es(u[into + 2], "IN"))
                NoAdmite(QStringLiteral("INTO ... IN otra base de datos"));
            u.erase(u.begin() + static_cast<long>(into), u.begin() + static_cast<long>(into) + 2);
        }
        if (distinctRow) AplicaDistinctRow(u, inicioLista);
        const QString limite = top ? LimiteTop(u, inicioLista, distinto, *top, ctx) : QString();
        std::optional<BaseSeleccion> base;
        if (principal && salida.clase == ClaseSQL::Seleccion) base = BaseActualizable(u, inicioLista);
        if (base && ctx.consultas && *ctx.consultas && (*ctx.consultas)(base->tabla)) base.reset();
        ctx.listaDeSentencia = true;
        if (base) {
            // The row key rides as a last, hidden column.
            salida.actualizable = true;
            salida.tablaBase = base->tabla;
            salida.aliasBase = base->alias;
            sql = Emite(u, 0, base->from, ctx) + QStringLiteral(", ") + Cita(base->alias) + QStringLiteral(".rowid ") +
                  Emite(u, base->from, u.size(), ctx) + limite;
        } else {
            sql = Emite(u, 0, u.size(), ctx) + limite;
        }
    } else if (Es(primero, "INSERT")) {
        salida.clase = ClaseSQL::Modificacion;
        sql = Emite(t, 0, fin, ctx);
    } else if (Es(primero, "UPDATE")) {
        salida.clase = ClaseSQL::Modificacion;
        const size_t desde = fin > 1 && Es(t[1], "DISTINCTROW") ? 2 : 1;
        const size_t set = BuscaNivel0(t, desde, fin, "SET");
        if (set == fin) Sintaxis(QStringLiteral("UPDATE sin SET"));
        const auto tablas = TablasFrom(t, desde, set);
        if (tablas.size() > 1) {
            sql = ActualizacionCombinada(t, desde, set, fin, tablas, ctx);
        } else {
            // The storage takes "SET F = ..." only: drop the table written before a field.
            std::vector<Token> u(t.begin(), t.begin() + static_cast<long>(set) + 1);
            const size_t donde = BuscaNivel0(t, set + 1, fin, "WHERE");
            for (const auto& [a, b] : PartesNivel0(t, set + 1, donde)) {
                if (!u.empty() && u.size() > set + 1) u.push_back(t[a - 1]);
                const bool conTabla = b > a + 3 && EsNombreTabla(t[a]) &&
                                      (EsOp(t[a + 1], ".") || EsOp(t[a + 1], "!")) && EsNombreTabla(t[a + 2]) &&
                                      EsOp(t[a + 3], "=");
                const size_t campo = u.size();
                u.insert(
                    u.end(), t.begin() + static_cast<long>(conTabla ? a + 2 : a), t.begin() + static_cast<long>(b));
                u[campo].espacioAntes = true;
            }
            u.insert(u.end(), t.begin() + static_cast<long>(donde), t.end());
            sql = QStringLiteral("UPDATE ") + Emite(u, desde, u.size(), ctx);
        }
    } else if (Es(primero, "DELETE")) {
        salida.clase = ClaseSQL::Modificacion;
        // Jet writes "DELETE * FROM T" or "DELETE T.* FROM T": drop what stands before FROM.
        const size_t from = BuscaNivel0(t, 0, fin, "FROM");
        if (from == fin) Sintaxis(QStringLiteral("DELETE sin FROM"));
        for (size_t i = 1; i < from; ++i)
            if (!(EsOp(t[i], "*") || EsOp(t[i], ".") || EsNombreTabla(t[i])))
                Sintaxis(QStringLiteral("DELETE mal formado"));
        const auto tablas = TablasFrom(t, from + 1, BuscaNivel0(t, from, fin, "WHERE"));
        if (tablas.size() > 1)
            sql = BorradoCombinado(t, 1, from, fin, tablas, ctx);
        else
            sql = QStringLiteral("DELETE ") + Emite(t, from, fin, ctx);
    } else if (Es(primero, "ALTER") || Es(primero, "CREATE") || Es(primero, "DROP") || Es(primero, "TRANSFORM") ||
               Es(primero, "PARAMETERS")) {
        NoAdmite(primero.texto.toUpper() + (fin > 1 ? u' ' + t[1].texto.toUpper() : QString()));
    } else {
        throw ErrorMotor(NumeroError::InstruccionNoValida);
    }
    --ctx.profundidad;
    return sql;
}

} // namespace

Traduccion TraduceSQL(const QString& jet, const BuscaConsulta& consultas, const QString& prefijoAlias,
                      const BuscaConsultaAjena& ajenas, const BuscaCampos& campos) {
    Traduccion salida;
    Contexto ctx;
    ctx.prefijoAlias = prefijoAlias;
    ctx.consultas = &consultas;
    ctx.ajenas = &ajenas;
    ctx.referencias = &salida.referencias;
    ctx.parametros = &salida.parametros;
    ctx.tiposCalculados = &salida.tiposCalculados;
    std::map<QString, std::vector<DefinicionCampo>> camposLeidos;
    std::vector<std::vector<TablaFrom>> ambitos;
    ctx.campos = &campos;
    ctx.camposLeidos = &camposLeidos;
    ctx.ambitos = &ambitos;
    salida.sql = TraduceInterno(jet, ctx, salida, true);
    return salida;
}

int Traduccion::TipoCalculado(int columna) const {
    for (const auto& [c, tipo] : tiposCalculados)
        if (c == columna) return tipo;
    return 0;
}

QString TraduceExpresion(const QString& jet, bool condicion, const QString& tabla,
                         const std::vector<DefinicionCampo>& campos) {
    ExigeLongitudJet(jet);
    const std::vector<Token> t = Tokeniza(jet);
    if (t.empty()) Sintaxis(QStringLiteral("expresión vacía"));
    ArbolJet arbol;
    AnalizaExpresion(t, arbol);
    std::vector<ReferenciaBase> referencias;
    Contexto ctx;
    ctx.referencias = &referencias;
    ctx.ordenTextos = condicion; // a default value is kept as the user wrote it
    // The fields are those given, named alone or after the table's name.
    const BuscaCampos buscaCampos = [&](const QString&) { return campos; };
    std::map<QString, std::vector<DefinicionCampo>> camposLeidos;
    std::vector<std::vector<TablaFrom>> ambitos{{TablaFrom{QStringLiteral("jet_filas"), tabla}}};
    ctx.campos = &buscaCampos;
    ctx.camposLeidos = &camposLeidos;
    ctx.ambitos = &ambitos;
    for (const auto& k : t)
        if (Es(k, "SELECT") || k.tipo == Lex::Referencia)
            NoAdmite(QStringLiteral("subconsultas o referencias en un criterio"));
    LectorExpresion lector(t, 0, t.size(), ctx);
    const QString sql = lector.Lee(condicion).sql;
    if (lector.Posicion() != t.size())
        Sintaxis(QStringLiteral("'%1' no se esperaba en la expresión").arg(t[lector.Posicion()].texto));
    return sql;
}

QString FormaGuardada(const QString& sql, int tipo) {
    if (tipo == Tipo::dbCurrency) return QStringLiteral("jet_amoneda(") + sql + u')';
    if (tipo == Tipo::dbBoolean) return QStringLiteral("jet_asino(") + sql + u')';
    return sql;
}

std::optional<QString> FechaJet(const QString& texto) {
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:(\\d{1,2})/(\\d{1,2})/(\\d{2,4})|(\\d{4})-(\\d{1,2})-(\\d{1,2}))?"
                       "\\s*(?:(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*(AM|PM)?)?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(texto);
    if (!m.hasMatch() || texto.trimmed().isEmpty()) return std::nullopt;
    int anio = 1899, mes = 12, dia = 30;
    if (m.capturedLength(1)) {
        mes = m.captured(1).toInt();
        dia = m.captured(2).toInt();
        anio = m.captured(3).toInt();
        if (m.capturedLength(3) == 2) anio += anio < 30 ? 2000 : 1900;
    } else if (m.capturedLength(4)) {
        anio = m.captured(4).toInt();
        mes = m.captured(5).toInt();
        dia = m.captured(6).toInt();
    }
    int hora = 0, minuto = 0, segundo = 0;
    if (m.capturedLength(7)) {
        hora = m.captured(7).toInt();
        minuto = m.captured(8).toInt();
        segundo = m.captured(9).toInt();
        const QString ampm = m.captured(10).toUpper();
        if (!ampm.isEmpty()) {
            if (hora < 1 || hora > 12) return std::nullopt;
            hora = (hora % 12) + (ampm == QLatin1String("PM") ? 12 : 0);
        }
    }
    const QDate fecha(anio, mes, dia);
    if (!fecha.isValid() || hora > 23 || minuto > 59 || segundo > 59) return std::nullopt;
    return QStringLiteral("%1 %2:%3:%4")
        .arg(fecha.toString(QStringLiteral("yyyy-MM-dd")))
        .arg(hora, 2, 10, QChar(u'0'))
        .arg(minuto, 2, 10, QChar(u'0'))
        .arg(segundo, 2, 10, QChar(u'0'));
}

bool NombreValido(const QString& nombre) {
    if (nombre.trimmed().isEmpty() || nombre.size() > 64 || nombre.startsWith(u' ')) return false;
    for (const QChar c : nombre)
        if (c == u'.' || c == u'!' || c == u'`' || c == u'[' || c == u']' || c.unicode() < 32) return false;
    return true;
}

QString TipoAlmacen(const DefinicionCampo& campo) {
    switch (campo.tipo) {
        case Tipo::dbBoolean: return QStringLiteral("YESNO INTEGER");
        case Tipo::dbByte: return QStringLiteral("BYTE INTEGER");
        case Tipo::dbInteger: return QStringLiteral("SHORT INTEGER");
        case Tipo::dbLong:
            // Only this exact declared type can carry the storage's own row numbering.
            return (campo.atributos & dbAutoIncrField) ? QStringLiteral("INTEGER") : QStringLiteral("LONG INTEGER");
        case Tipo::dbCurrency: return QStringLiteral("CURRENCY REAL");
        case Tipo::dbSingle: return QStringLiteral("SINGLE REAL");
        case Tipo::dbDouble: return QStringLiteral("DOUBLE");
        case Tipo::dbDate: return QStringLiteral("DATETIME REAL");
        case Tipo::dbBinary: return QStringLiteral("BINARY(%1) BLOB").arg(campo.tamano > 0 ? campo.tamano : 255);
        case Tipo::dbText: return QStringLiteral("TEXT(%1)").arg(campo.tamano > 0 ? campo.tamano : 255);
        case Tipo::dbLongBinary: return QStringLiteral("LONGBINARY BLOB");
        case Tipo::dbMemo: return QStringLiteral("MEMO TEXT");
        case Tipo::dbGUID: return QStringLiteral("GUID TEXT");
        default: throw ErrorMotor(NumeroError::NoAdmitido, QStringLiteral("tipo de campo %1").arg(campo.tipo));
    }
}

std::optional<std::pair<int, long>> TipoDeAlmacen(const QString& declarado) {
    const QString d = declarado.trimmed().toUpper();
    static const QRegularExpression conTamano(QStringLiteral("^(TEXT|BINARY)\\((\\d+)\\)"));
    if (const auto m = conTamano.match(d); m.hasMatch())
        return std::pair<int, long>{m.captured(1) == QLatin1String("TEXT") ? Tipo::dbText : Tipo::dbBinary,
                                    m.captured(2).toLong()};
    struct Fila {
        const char* prefijo;
        int tipo;
        long tamano;
    };
    static const Fila filas[] = {
        {"YESNO", Tipo::dbBoolean, 1},
        {"BYTE", Tipo::dbByte, 1},
        {"SHORT", Tipo::dbInteger, 2},
        {"LONG INTEGER", Tipo::dbLong, 4},
        {"LONGBINARY", Tipo::dbLongBinary, 0},
        {"CURRENCY", Tipo::dbCurrency, 8},
        {"SINGLE", Tipo::dbSingle, 4},
        {"DOUBLE", Tipo::dbDouble, 8},
        {"DATETIME", Tipo::dbDate, 8},
        {"MEMO", Tipo::dbMemo, 0},
        {"GUID", Tipo::dbGUID, 16},
    };
    for (const auto& f : filas)
        if (d.startsWith(QLatin1String(f.prefijo))) return std::pair<int, long>{f.tipo, f.tamano};
    if (d == QLatin1String("INTEGER")) return std::pair<int, long>{Tipo::dbLong, 4};
    return std::nullopt;
}

QString Cita(const QString& nombre) { return u'"' + QString(nombre).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

} // namespace jet
