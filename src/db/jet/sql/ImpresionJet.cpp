// The printer: the resolved tree of a Jet statement written as the storage's SQL, so that the
// storage gives Jet's answer. The Jet-only forms that have no Jet equivalent to be rewritten into
// (TOP, UPDATE and DELETE over joins, a saved query of another file) take their storage form
// here; everything else the storage would read differently is written out explicitly (Jet's
// collation, its operators, its dates).
// Joins of QString pieces are built in one allocation.
#define QT_USE_QSTRINGBUILDER
#include "db/jet/sql/ImpresionJet.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <utility>

#include "db/jet/ErrorMotor.h"
#include "db/jet/FuncionesJet.h"
#include "db/jet/ValoresJet.h"
#include "db/jet/sql/ReescrituraJet.h"
#include "db/jet/sql/ResolucionJet.h"

namespace jet::sql {

// What a printed piece of an expression is, for the operator that takes it.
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
    bool columna = false;               // a field reference
    int tipo = 0;                       // the resolver's type
    std::vector<Pieza> elementos = {};  // of a list: its members, as values
    bool ordenJet = false;              // carries Jet's collation itself
    std::optional<QString> cadena = {}; // a quoted text as written: its content
    bool Fecha() const { return tipo == Tipo::dbDate; }
    bool Textual() const { return forma == Forma::Texto || tipo == Tipo::dbText || tipo == Tipo::dbMemo; }
};

namespace {

[[noreturn]] void Sintaxis(const QString& detalle) { throw ErrorMotor(NumeroError::ErrorSintaxis, detalle); }

[[noreturn]] void NoAdmite(const QString& que) { throw ErrorMotor(NumeroError::NoAdmitido, que); }

bool Igual(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A date in the form FechaJet gives, as the day number the storage keeps.
QString NumeroDeFecha(const QString& fecha) {
    return QString::number(DiaDeFecha(QDateTime::fromString(fecha, QStringLiteral("yyyy-MM-dd HH:mm:ss"))), 'g', 17);
}

QString Literal(const QString& valor) {
    QString v = valor;
    v.replace(u'\'', QStringLiteral("''"));
    return u'\'' + v + u'\'';
}

// A name as the storage reads it: always quoted, so no word of the storage's own is obeyed.
QString NombreAlmacen(Nodo* n) {
    if (n->citado && !NombreValido(n->texto)) throw ErrorMotor(NumeroError::NombreNoValido, n->texto);
    return Cita(n->texto);
}

bool EsTodasDe(Nodo* e) { return e->clase == ClaseNodo::Calificado && e->hijos[1]->clase == ClaseNodo::Todas; }

QString Operando(const Pieza& p) { return p.simple ? p.sql : u'(' + p.sql + u')'; }

Pieza Valor(const Pieza& p) {
    if (p.forma == Forma::Lista) Sintaxis(QStringLiteral("una lista entre paréntesis solo va tras IN"));
    if (p.forma != Forma::Condicion) return p;
    return {QStringLiteral("-(") + p.sql + u')', Forma::Numero, true};
}

Pieza Llamada(const char* funcion, std::initializer_list<Pieza> args, Forma forma, int tipo = 0) {
    QStringList partes;
    for (const auto& a : args) partes << Valor(a).sql;
    Pieza p{QString::fromLatin1(funcion) + u'(' + partes.join(QStringLiteral(", ")) + u')', forma, true};
    p.tipo = tipo;
    return p;
}

// A text compared with a date is read as a date, as Jet does: a quoted one here (a text that is
// no date is refused), any other when the statement runs.
Pieza ComoFecha(const Pieza& fecha, const Pieza& otro) {
    if (!fecha.Fecha() || otro.Fecha() || !otro.Textual()) return otro;
    Pieza p;
    if (otro.cadena) {
        const auto leida = FechaJet(*otro.cadena);
        if (!leida) throw ErrorMotor(NumeroError::TiposNoCoinciden);
        p = {NumeroDeFecha(*leida), Forma::Numero, true};
        p.simple = !p.sql.startsWith(u'-');
    } else {
        p = Llamada("jet_cdate", {otro}, Forma::Numero);
    }
    p.tipo = Tipo::dbDate;
    return p;
}

class ActivaAmbito {
public:
    ActivaAmbito(Resolucion& res, std::vector<FuenteFrom> fuentes) : res_(res) { res_.Entra(std::move(fuentes)); }
    ~ActivaAmbito() { res_.Sale(); }
    ActivaAmbito(const ActivaAmbito&) = delete;
    ActivaAmbito& operator=(const ActivaAmbito&) = delete;

private:
    Resolucion& res_;
};

} // namespace

Impresora::Impresora(ContextoImpresion& ctx) : ctx_(ctx) {}

Pieza Impresora::Ordenada(Pieza p) const {
    if (!ctx_.ordenTextos || p.columna || p.ordenJet || !p.Textual() || p.forma == Forma::Condicion ||
        p.forma == Forma::Lista)
        return p;
    p.sql = Operando(p) + QStringLiteral(" COLLATE JET");
    p.simple = true; // the storage binds COLLATE tighter than any operator
    p.ordenJet = true;
    return p;
}

Pieza Impresora::Lee(Nodo* n, bool condicion) {
    const Pieza p = Expresion(n);
    if (p.forma == Forma::Lista) Sintaxis(QStringLiteral("una lista entre paréntesis solo va tras IN"));
    return condicion ? p : Valor(p);
}

QString Impresora::Condicion(Nodo* n) { return Ordenada(Lee(n, true)).sql; }

QString Impresora::Donde(Nodo* n) {
    return n->clase == ClaseNodo::Vacio ? QString() : QStringLiteral(" WHERE ") + Condicion(n);
}

QString Impresora::Mostrado(Nodo* n) { return Ordenada(Lee(n, false)).sql; }

Pieza Impresora::Compara(const Pieza& izquierda, const QString& op, const Pieza& derecha) {
    const Pieza a = ComoFecha(derecha, izquierda), b = ComoFecha(izquierda, derecha);
    // Texts compare in Jet's order: a field or a computed text brings it, two other values get it here.
    const bool textos =
        !a.columna && !b.columna && !a.ordenJet && !b.ordenJet && a.forma != Forma::Numero && b.forma != Forma::Numero;
    const QString orden = textos ? QStringLiteral(" COLLATE JET") : QString();
    return {Operando(Valor(a)) + orden + u' ' + op + u' ' + Operando(Valor(b)), Forma::Condicion, false};
}

Pieza Impresora::Binario(Nodo* n) {
    // A chain of operators (A + B + C ..., ... AND ...) leans left and is as deep as it is long:
    // its left spine is walked in a loop, only the right operands by recursion.
    std::vector<Nodo*> espina;
    for (Nodo* x = n; x->clase == ClaseNodo::Binario; x = x->hijos[0]) espina.push_back(x);
    Pieza a = Expresion(espina.back()->hijos[0]);
    for (auto it = espina.rbegin(); it != espina.rend(); ++it) a = UnBinario(*it, a);
    return a;
}

Pieza Impresora::UnBinario(Nodo* n, const Pieza& a) {
    const QString& op = n->texto;
    const Pieza b = Expresion(n->hijos[1]);
    const int tipo = ctx_.res->Tipo(n);
    const auto binario = [&](const char* simbolo) {
        Pieza p{Operando(Valor(a)) + u' ' + QLatin1String(simbolo) + u' ' + Operando(Valor(b)), Forma::Numero, false};
        p.tipo = tipo;
        return p;
    };
    if (op == QLatin1String("AND") || op == QLatin1String("OR")) {
        // Two truth values of the storage combine as the storage's; whole numbers bit by bit.
        if (a.forma == Forma::Condicion || b.forma == Forma::Condicion)
            return {Operando(a) + u' ' + op + u' ' + Operando(b), Forma::Condicion, false};
        return Llamada(op == QLatin1String("AND") ? "jet_y" : "jet_o", {a, b}, Forma::Numero);
    }
    if (op == QLatin1String("XOR")) {
        if (a.forma == Forma::Condicion && b.forma == Forma::Condicion)
            return {Operando(a) + QStringLiteral(" <> ") + Operando(b), Forma::Condicion, false};
        return Llamada("jet_ox", {a, b}, Forma::Numero);
    }
    if (op == QLatin1String("=") || op == QLatin1String("<>") || op == QLatin1String("<") || op == QLatin1String(">") ||
        op == QLatin1String("<=") || op == QLatin1String(">="))
        return Compara(a, op, b);
    if (op == QLatin1String("&")) return Llamada("jet_une", {a, b}, Forma::Texto, tipo);
    if (op == QLatin1String("MOD")) return Llamada("jet_mod", {a, b}, Forma::Numero, tipo);
    if (op == QLatin1String("\\")) return Llamada("jet_divent", {a, b}, Forma::Numero, tipo);
    if (op == QLatin1String("^")) return Llamada("jet_pot", {a, b}, Forma::Numero, tipo);
    if (op == QLatin1String("/")) return Llamada("jet_div", {a, b}, Forma::Numero, tipo);
    if (op == QLatin1String("*"))
        return tipo == Tipo::dbCurrency ? Llamada("jet_mpor", {a, b}, Forma::Numero, tipo) // exact, 4 decimals
                                        : binario("*");
    // + and -
    const bool mas = op == QLatin1String("+");
    if (tipo == Tipo::dbCurrency) return Llamada(mas ? "jet_msuma" : "jet_mresta", {a, b}, Forma::Numero, tipo);
    const bool numero = a.forma == Forma::Numero || b.forma == Forma::Numero;
    const bool texto = a.forma == Forma::Texto || b.forma == Forma::Texto;
    // Texts join, and a text must read as a number.
    if (mas && (texto || !numero)) return Llamada("jet_suma", {a, b}, Forma::Valor, tipo);
    return binario(mas ? "+" : "-");
}

Pieza Impresora::Funcion(Nodo* n) {
    const FuncionJet* f = BuscaFuncionJet(n->texto);
    if (!f) throw ErrorMotor(NumeroError::FuncionNoDefinida, n->texto);
    if (n->hijos.size() > 1) NoAdmite(QStringLiteral("DISTINCT dentro de %1").arg(f->nombre));
    const int tipo = ctx_.res->Tipo(n);
    if (!n->hijos.empty() && n->hijos[0]->clase == ClaseNodo::Todas) {
        if (!Igual(n->texto, QStringLiteral("Count"))) Sintaxis(QStringLiteral("'*' no se esperaba"));
        Pieza p{QStringLiteral("count(*)"), Forma::Numero, true};
        p.tipo = tipo;
        return p;
    }
    std::vector<Pieza> args;
    if (!n->hijos.empty())
        for (Nodo* e : n->hijos[0]->hijos) {
            args.push_back(Expresion(e));
            if (args.back().forma == Forma::Lista)
                Sintaxis(QStringLiteral("una lista entre paréntesis solo va tras IN"));
        }
    const int cuantos = static_cast<int>(args.size());
    if (cuantos < f->minimo || cuantos > f->maximo)
        Sintaxis(QStringLiteral("número de argumentos incorrecto para la función %1").arg(f->nombre));
    Pieza p;
    p.tipo = tipo;
    switch (f->clase) {
        case ClaseFuncion::Condicional:
            // Only the branch taken is evaluated; Null as the condition takes the second.
            p.sql = QStringLiteral("CASE WHEN ") + args[0].sql + QStringLiteral(" THEN ") + Valor(args[1]).sql +
                    QStringLiteral(" ELSE ") + Valor(args[2]).sql + QStringLiteral(" END");
            return p;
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
    p.sql =
        QString::fromLatin1(moneda ? f->almacenMoneda : f->almacen) + u'(' + partes.join(QStringLiteral(", ")) + u')';
    if (EsFormaDeTexto(n->texto)) p.sql = QStringLiteral("jet_cadena(") + p.sql + u')';
    return p;
}

Pieza Impresora::Campo(Nodo* n) {
    if (n->clase == ClaseNodo::Nombre) {
        if (EsReferencia(n)) Sintaxis(QStringLiteral("una referencia a otra base de datos fuera de FROM"));
        if (const int numero = ctx_.res->NumeroParametro(n->texto)) {
            Pieza p{QStringLiteral("?%1").arg(numero), Forma::Valor, true};
            p.tipo = ctx_.res->Tipo(n);
            return p;
        }
        Pieza p{NombreAlmacen(n), Forma::Valor, true, true};
        p.tipo = ctx_.res->Tipo(n);
        return p;
    }
    // T.F, T!F, T.*: the parts joined by the storage's dot.
    QStringList partes;
    Nodo* x = n;
    std::vector<Nodo*> nombres;
    while (x->clase == ClaseNodo::Calificado) {
        nombres.push_back(x->hijos[1]);
        x = x->hijos[0];
    }
    nombres.push_back(x);
    for (auto it = nombres.rbegin(); it != nombres.rend(); ++it) {
        Nodo* parte = *it;
        if (parte->clase == ClaseNodo::Todas)
            partes << QStringLiteral("*");
        else if (EsReferencia(parte))
            Sintaxis(QStringLiteral("una referencia a otra base de datos fuera de FROM"));
        else if (parte->clase == ClaseNodo::Nombre)
            partes << NombreAlmacen(parte);
        else
            Sintaxis(QStringLiteral("se esperaba un nombre tras '.'"));
    }
    const bool todas = n->hijos[1]->clase == ClaseNodo::Todas;
    Pieza p{partes.join(u'.'), Forma::Valor, true, !todas};
    p.tipo = todas ? 0 : ctx_.res->Tipo(n);
    return p;
}

Pieza Impresora::Parentesis(Nodo* n) {
    const auto& elementos = n->hijos[0]->hijos;
    if (elementos.size() == 1) {
        Pieza p = Expresion(elementos[0]);
        p.sql = u'(' + p.sql + u')';
        p.simple = true;
        return p;
    }
    Pieza lista{{}, Forma::Lista, true};
    QStringList partes;
    for (Nodo* e : elementos) {
        lista.elementos.push_back(Lee(e, false));
        partes << lista.elementos.back().sql;
    }
    lista.sql = u'(' + partes.join(QStringLiteral(", ")) + u')';
    return lista;
}

Pieza Impresora::Unario(Nodo* n) {
    const Pieza a = Expresion(n->hijos[0]);
    if (n->texto == QLatin1String("+")) return a;
    if (n->texto == QLatin1String("NOT")) {
        if (a.forma == Forma::Condicion) return {QStringLiteral("NOT ") + Operando(a), Forma::Condicion, false};
        return Llamada("jet_no", {a}, Forma::Numero);
    }
    Pieza p{u'-' + Operando(Valor(a)), Forma::Numero, false};
    p.tipo = a.tipo;
    return p;
}

Pieza Impresora::Entre(Nodo* n) {
    const Pieza a = Expresion(n->hijos[0]);
    const Pieza desde = ComoFecha(a, Expresion(n->hijos[1]));
    const Pieza hasta = ComoFecha(a, Expresion(n->hijos[2]));
    // Jet takes the bounds in either order: the lower one is the lower bound.
    const QString bajo = Ordenada(Valor(desde)).sql, alto = Ordenada(Valor(hasta)).sql;
    const QString no = n->texto.isEmpty() ? QString() : QStringLiteral("NOT ");
    return {Operando(Ordenada(Valor(a))) + u' ' + no + QStringLiteral("BETWEEN min(") + bajo + QStringLiteral(", ") +
                alto + QStringLiteral(") AND max(") + bajo + QStringLiteral(", ") + alto + u')',
            Forma::Condicion,
            false};
}

Pieza Impresora::EnLista(Nodo* n) {
    const Pieza a = Expresion(n->hijos[0]);
    Nodo* lista = n->hijos[1];
    QString valores;
    if (lista->clase == ClaseNodo::Subconsulta) {
        valores = u'(' + ConsultaAnidada(lista->hijos[0]) + u')';
    } else {
        QStringList partes;
        for (Nodo* e : lista->hijos) partes << ComoFecha(a, Lee(e, false)).sql;
        valores = u'(' + partes.join(QStringLiteral(", ")) + u')';
    }
    const QString no = n->texto.isEmpty() ? QString() : QStringLiteral("NOT ");
    return {Operando(Ordenada(Valor(a))) + u' ' + no + QStringLiteral("IN ") + valores, Forma::Condicion, false};
}

Pieza Impresora::Expresion(Nodo* n) {
    switch (n->clase) {
        case ClaseNodo::Numero: {
            Pieza p{n->texto, Forma::Numero, true};
            p.tipo = ctx_.res->Tipo(n);
            return p;
        }
        case ClaseNodo::Cadena: {
            Pieza p{Literal(n->texto), Forma::Texto, true};
            p.tipo = Tipo::dbText;
            p.cadena = n->texto;
            return p;
        }
        case ClaseNodo::Fecha: {
            const auto fecha = FechaJet(n->texto);
            if (!fecha) Sintaxis(QStringLiteral("fecha no válida #%1#").arg(n->texto));
            Pieza p{NumeroDeFecha(*fecha), Forma::Numero, true};
            p.tipo = Tipo::dbDate;
            // A day before 1899 is negative: behind another minus it goes in parentheses, so
            // the two never read as a comment.
            p.simple = !p.sql.startsWith(u'-');
            return p;
        }
        case ClaseNodo::Nulo: return {QStringLiteral("NULL"), Forma::Valor, true};
        case ClaseNodo::Logico: {
            Pieza p{
                n->texto == QLatin1String("TRUE") ? QStringLiteral("-1") : QStringLiteral("0"), Forma::Numero, true};
            p.tipo = Tipo::dbBoolean;
            return p;
        }
        case ClaseNodo::Nombre:
        case ClaseNodo::Calificado: return Campo(n);
        case ClaseNodo::Parentesis: return Parentesis(n);
        case ClaseNodo::Unario: return Unario(n);
        case ClaseNodo::Binario: return Binario(n);
        case ClaseNodo::Como: {
            const Pieza a = Expresion(n->hijos[0]);
            return Compara(
                a, n->texto.isEmpty() ? QStringLiteral("LIKE") : QStringLiteral("NOT LIKE"), Expresion(n->hijos[1]));
        }
        case ClaseNodo::EsNulo:
            return {Operando(Valor(Expresion(n->hijos[0]))) +
                        (n->texto.isEmpty() ? QStringLiteral(" IS NULL") : QStringLiteral(" IS NOT NULL")),
                    Forma::Condicion,
                    false};
        case ClaseNodo::Entre: return Entre(n);
        case ClaseNodo::En: return EnLista(n);
        case ClaseNodo::Subconsulta: return {u'(' + ConsultaAnidada(n->hijos[0]) + u')', Forma::Valor, true};
        case ClaseNodo::Existe:
            return {QStringLiteral("EXISTS (") + ConsultaAnidada(n->hijos[0]) + u')', Forma::Condicion, false};
        case ClaseNodo::Llamada: return Funcion(n);
        case ClaseNodo::Todas: Sintaxis(QStringLiteral("'*' no se esperaba"));
        default: Sintaxis(QStringLiteral("expresión mal formada"));
    }
}

// ---- FROM ----

QString Impresora::AliasReferencia(const QString& conexion) {
    auto leida = LeeReferencia(conexion);
    if (!leida) Sintaxis(QStringLiteral("referencia a otra base de datos sin 'database='"));
    ReferenciaBase& ref = *leida;
    for (const auto& r : *ctx_.referencias)
        if (r.ruta == ref.ruta && r.clave == ref.clave) return r.alias;
    ref.alias = ctx_.prefijoAlias + QString::number(ctx_.referencias->size());
    ctx_.referencias->push_back(ref);
    return ref.alias;
}

// A table, saved query or table of another file named in FROM (or written by INSERT, UPDATE,
// DELETE). A saved query is expanded in place; one of another file too, reading that file's names.
QString Impresora::Fuente(Nodo* fuente, Nodo* alias, bool expande) {
    const QString comoAlias =
        alias && alias->clase == ClaseNodo::Nombre ? QStringLiteral(" AS ") + NombreAlmacen(alias) : QString();
    if (fuente->clase == ClaseNodo::Nombre) {
        if (EsReferencia(fuente))
            Sintaxis(QStringLiteral("una referencia a otra base de datos debe ir seguida de '.' y una tabla"));
        const QString nombre = NombreAlmacen(fuente);
        if (!ctx_.esquema.isEmpty()) return ctx_.esquema + u'.' + nombre + comoAlias;
        return nombre + comoAlias;
    }
    Nodo* base = fuente->hijos[0];
    Nodo* tabla = fuente->hijos[1];
    if (!EsReferencia(base)) return NombreAlmacen(base) + u'.' + NombreAlmacen(tabla) + comoAlias;
    const QString esquema = AliasReferencia(base->texto);
    if (expande && ctx_.ajenas && *ctx_.ajenas) {
        const auto ref = std::find_if(ctx_.referencias->begin(), ctx_.referencias->end(), [&](const ReferenciaBase& r) {
            return r.alias == esquema;
        });
        const ReferenciaBase copia = *ref;
        if (const auto consulta = (*ctx_.ajenas)(copia, tabla->texto)) {
            const BuscaConsulta suyas = [&](const QString& nombre) { return (*ctx_.ajenas)(copia, nombre); };
            // That file's fields are not known here: its names are its own.
            CamposLeidos leidos;
            Resolucion res(nullptr, &suyas, ctx_.parametros, &leidos);
            ContextoImpresion sub = ctx_;
            sub.consultas = &suyas;
            sub.esquema = esquema;
            sub.res = &res;
            Traduccion trad;
            return u'(' + TraduceConsultaGuardada(*consulta, sub, trad) + u')' +
                   (comoAlias.isEmpty() ? QStringLiteral(" AS ") + NombreAlmacen(tabla) : comoAlias);
        }
    }
    return esquema + u'.' + NombreAlmacen(tabla) + comoAlias;
}

QString Impresora::Tablas(Nodo* n) {
    switch (n->clase) {
        case ClaseNodo::Lista: {
            QStringList partes;
            for (Nodo* h : n->hijos) partes << Tablas(h);
            return partes.join(QStringLiteral(", "));
        }
        case ClaseNodo::Combinacion: {
            Nodo* derecha = n->hijos[1];
            const QString otra =
                derecha->clase == ClaseNodo::Combinacion ? u'(' + Tablas(derecha) + u')' : Tablas(derecha);
            return Tablas(n->hijos[0]) + u' ' + n->texto + QStringLiteral(" JOIN ") + otra + QStringLiteral(" ON ") +
                   Condicion(n->hijos[2]);
        }
        case ClaseNodo::SubconsultaFrom:
            return u'(' + ConsultaAnidada(n->hijos[0]) + u')' +
                   (n->hijos[1]->clase == ClaseNodo::Nombre ? QStringLiteral(" AS ") + NombreAlmacen(n->hijos[1])
                                                            : QString());
        case ClaseNodo::Tabla: return Fuente(n->hijos[0], n->hijos[1], true);
        default: Sintaxis(QStringLiteral("FROM mal formado"));
    }
}

// ---- SELECT ----

namespace {

// A SELECT whose rows can be written back through their key: plain fields of one table of this
// file, no grouping, no DISTINCT, no alias.
bool EsActualizable(Nodo* s, const ContextoImpresion& ctx) {
    Nodo* from = s->hijos[4];
    if (s->hijos[0]->texto == QLatin1String("DISTINCT") || s->hijos[3]->clase != ClaseNodo::Vacio ||
        s->hijos[6]->clase != ClaseNodo::Vacio || s->hijos[7]->clase != ClaseNodo::Vacio)
        return false;
    if (from->clase != ClaseNodo::Lista || from->hijos.size() != 1 || from->hijos[0]->clase != ClaseNodo::Tabla ||
        from->hijos[0]->hijos[0]->clase != ClaseNodo::Nombre || EsReferencia(from->hijos[0]->hijos[0]))
        return false;
    for (Nodo* c : s->hijos[2]->hijos) {
        if (c->clase == ClaseNodo::Todas) continue;
        if (c->hijos[1]->clase != ClaseNodo::Vacio) return false;
        Nodo* e = c->hijos[0];
        if (EsTodasDe(e)) continue;
        if (!EsCampo(e) || (e->clase == ClaseNodo::Nombre && ctx.res->NumeroParametro(e->texto))) return false;
    }
    return true;
}

} // namespace

// INSERT INTO T SELECT * FROM ...: the fields * stands for, each in the form the field it is
// written into keeps; nothing when no field needs it or the fields are not all known.
std::optional<QString> Impresora::CamposConvertidos(const std::vector<FuenteFrom>& fuentes,
                                                    const std::vector<int>& tiposDestino) {
    QStringList campos;
    bool convierte = false;
    for (const FuenteFrom& f : fuentes) {
        const auto suyos = ctx_.res->CamposDeFuente(f);
        if (suyos.empty() || f.nombre.isEmpty()) return std::nullopt;
        for (const auto& c : suyos) {
            const auto j = static_cast<size_t>(campos.size());
            const int tipo = j < tiposDestino.size() ? tiposDestino[j] : 0;
            const QString campo = Cita(f.nombre) + u'.' + Cita(c.nombre);
            campos << FormaGuardada(campo, tipo);
            convierte = convierte || campos.back() != campo;
        }
    }
    if (!convierte || campos.size() != static_cast<qsizetype>(tiposDestino.size())) return std::nullopt;
    return campos.join(QStringLiteral(", "));
}

QString Impresora::Seleccion(Nodo* s, Nodo* orden, const OpcionesSeleccion& op) {
    Nodo* predicado = s->hijos[0];
    Nodo* top = s->hijos[1];
    Nodo* into = s->hijos[3];
    Nodo* from = s->hijos[4];
    const auto fuentes = FuentesDe(from);
    const ActivaAmbito ambito(*ctx_.res, fuentes);

    if (into->clase != ClaseNodo::Vacio) {
        if (!op.salida) NoAdmite(QStringLiteral("INTO dentro de una subconsulta"));
        if (!op.principal) NoAdmite(QStringLiteral("INTO en una consulta guardada usada como tabla"));
        Nodo* destino = into->hijos[0];
        if (destino->clase != ClaseNodo::Nombre || EsReferencia(destino))
            NoAdmite(QStringLiteral("INTO en otra base de datos"));
        if (!NombreValido(destino->texto)) throw ErrorMotor(NumeroError::NombreNoValido, destino->texto);
        op.salida->clase = ClaseSQL::SeleccionInto;
        op.salida->tabla = destino->texto;
    }
    const QString& pred = predicado->texto;
    // The statement's own DISTINCTROW is rewritten before: one left is in a subquery.
    if (pred == QLatin1String("DISTINCTROW")) NoAdmite(QStringLiteral("DISTINCTROW"));

    // The list, each computed column named as Jet names it.
    QStringList columnas;
    int sinNombre = 0;
    bool cuenta = true;                             // the columns after * are not counted
    const bool primera = op.principal && op.salida; // the statement's own list
    for (size_t j = 0; j < s->hijos[2]->hijos.size(); ++j) {
        Nodo* c = s->hijos[2]->hijos[j];
        if (c->clase == ClaseNodo::Todas) {
            const auto convertidos =
                j == 0 && op.tiposDestino ? CamposConvertidos(fuentes, *op.tiposDestino) : std::nullopt;
            columnas << convertidos.value_or(QStringLiteral("*"));
            cuenta = false;
            continue;
        }
        Nodo* e = c->hijos[0];
        if (EsTodasDe(e)) {
            columnas << Campo(e).sql;
            cuenta = false;
            continue;
        }
        const Pieza p = Ordenada(Lee(e, false));
        QString texto = p.sql;
        if (cuenta && op.tiposDestino && j < op.tiposDestino->size())
            texto = FormaGuardada(texto, (*op.tiposDestino)[j]);
        const QString nombre = NombreColumna(c, sinNombre, *ctx_.res);
        QString campo;
        if (c->hijos[1]->clase != ClaseNodo::Vacio || !EsCampo(e, nullptr, &campo) || !p.columna)
            texto += QStringLiteral(" AS ") + Cita(nombre);
        columnas << texto;
        if (primera && cuenta && (p.tipo == Tipo::dbDate || p.tipo == Tipo::dbCurrency))
            op.salida->tiposCalculados.emplace_back(static_cast<int>(j), p.tipo);
    }
    const bool actualizable =
        op.principal && op.unica && op.salida->clase == ClaseSQL::Seleccion && EsActualizable(s, ctx_);
    if (actualizable) {
        Nodo* tabla = from->hijos[0];
        op.salida->actualizable = true;
        op.salida->tablaBase = tabla->hijos[0]->texto;
        op.salida->aliasBase =
            tabla->hijos[1]->clase == ClaseNodo::Nombre ? tabla->hijos[1]->texto : op.salida->tablaBase;
        columnas << Cita(op.salida->aliasBase) + QStringLiteral(".rowid");
    }

    // FROM ... HAVING: the rows the list is read from.
    QString filas;
    if (from->clase != ClaseNodo::Vacio) filas += QStringLiteral(" FROM ") + Tablas(from);
    filas += Donde(s->hijos[5]);
    QStringList grupo;
    if (s->hijos[6]->clase == ClaseNodo::Lista)
        for (Nodo* g : s->hijos[6]->hijos) grupo << Mostrado(g);
    if (!grupo.isEmpty()) filas += QStringLiteral(" GROUP BY ") + grupo.join(QStringLiteral(", "));
    if (s->hijos[7]->clase != ClaseNodo::Vacio) filas += QStringLiteral(" HAVING ") + Condicion(s->hijos[7]);

    const bool distinto = pred == QLatin1String("DISTINCT");
    QString sql = QStringLiteral("SELECT ") + (distinto ? QStringLiteral("DISTINCT ") : QString()) +
                  columnas.join(QStringLiteral(", ")) + filas;
    const QString ordenSql = Orden(orden);
    if (!ordenSql.isEmpty()) sql += QStringLiteral(" ORDER BY ") + ordenSql;
    if (top->clase == ClaseNodo::Top) sql += LimiteTop(s, top, ordenSql, filas, sql, distinto && grupo.isEmpty());
    return sql;
}

QString Impresora::Orden(Nodo* orden) {
    if (!orden || orden->clase != ClaseNodo::Lista) return {};
    QStringList partes;
    for (Nodo* o : orden->hijos) {
        QString parte = Mostrado(o->hijos[0]);
        if (o->hijos[1]->clase == ClaseNodo::Marca) parte += u' ' + o->hijos[1]->texto;
        partes << parte;
    }
    return partes.join(QStringLiteral(", "));
}

// The LIMIT of SELECT TOP n [PERCENT]. With ORDER BY, Jet also returns the rows tied with the
// last one: the limit counts the rows whose rank is within n (or n percent of the rows).
QString Impresora::LimiteTop(Nodo* s, Nodo* top, const QString& orden, const QString& filas, const QString& seleccion,
                             bool distinto) {
    const QString& n = top->texto;
    if (n.contains(u'.') || n.contains(u'e', Qt::CaseInsensitive))
        Sintaxis(QStringLiteral("TOP necesita un número entero"));
    const bool porcentaje = top->hijos[0]->clase == ClaseNodo::Marca;
    if (porcentaje && n.toLong() > 100) Sintaxis(QStringLiteral("TOP ... PERCENT de más de 100"));
    if (orden.isEmpty()) {
        if (!porcentaje) return QStringLiteral(" LIMIT ") + n;
        return QStringLiteral(" LIMIT (SELECT (COUNT(*) * %1 + 99) / 100 FROM (%2))").arg(n, seleccion);
    }
    if (filas.isEmpty()) Sintaxis(QStringLiteral("TOP con ORDER BY sin FROM"));
    QString rango = filas;
    if (distinto) {
        // The rows ranked are the distinct ones: grouping by every field shown gives them.
        QStringList grupo;
        for (Nodo* c : s->hijos[2]->hijos) {
            if (c->clase == ClaseNodo::Todas || EsTodasDe(c->hijos[0]))
                NoAdmite(QStringLiteral("SELECT DISTINCT TOP con * y ORDER BY"));
            grupo << Mostrado(c->hijos[0]);
        }
        rango += QStringLiteral(" GROUP BY ") + grupo.join(QStringLiteral(", "));
    }
    const QString cuantas = porcentaje ? QStringLiteral("(jet_total * %1 + 99) / 100").arg(n) : n;
    return QStringLiteral(
               " LIMIT (SELECT COUNT(*) FROM (SELECT RANK() OVER (ORDER BY %1) AS jet_rango, "
               "COUNT(*) OVER () AS jet_total%2) WHERE jet_rango <= %3)")
        .arg(orden, rango, cuantas);
}

QString Impresora::Union(Nodo* u, const OpcionesSeleccion& op) {
    if (u->clase == ClaseNodo::Seleccion) {
        if (u->hijos[1]->clase == ClaseNodo::Top) NoAdmite(QStringLiteral("TOP con UNION"));
        return Seleccion(u, nullptr, op);
    }
    if (u->clase == ClaseNodo::Consulta) {
        // A parenthesised query as a part: the storage takes it as the rows of a subquery.
        OpcionesSeleccion dentro = op;
        dentro.salida = nullptr;
        return QStringLiteral("SELECT * FROM (") + Consulta(u, dentro) + u')';
    }
    const QString todos = u->texto == QLatin1String("ALL") ? QStringLiteral(" UNION ALL ") : QStringLiteral(" UNION ");
    const QString izquierda = Union(u->hijos[0], op);
    OpcionesSeleccion derecha = op;
    derecha.principal = false;
    return izquierda + todos + Union(u->hijos[1], derecha);
}

QString Impresora::Consulta(Nodo* consulta, const OpcionesSeleccion& op) {
    Nodo* u = consulta->hijos[0];
    Nodo* orden = consulta->hijos[1];
    if (u->clase == ClaseNodo::Seleccion) {
        OpcionesSeleccion unica = op;
        unica.unica = true;
        return Seleccion(u, orden, unica);
    }
    QString sql = Union(u, op);
    if (orden->clase == ClaseNodo::Lista) {
        // The order of a UNION names its first part's fields.
        Nodo* primera = u;
        while (primera->clase != ClaseNodo::Seleccion) primera = primera->hijos[0];
        const ActivaAmbito ambito(*ctx_.res, FuentesDe(primera->hijos[4]));
        sql += QStringLiteral(" ORDER BY ") + Orden(orden);
    }
    return sql;
}

QString Impresora::ConsultaAnidada(Nodo* consulta) { return Consulta(consulta, OpcionesSeleccion{}); }

// ---- INSERT, UPDATE, DELETE ----

namespace {

QString NombreDeCampo(Nodo* c) { return c->clase == ClaseNodo::Calificado ? c->hijos[1]->texto : c->texto; }

// The table that an action on several joined tables changes: the one called nombre, or the
// first one when no name is given. Only a table of this database can be changed that way.
FuenteFrom TablaDestino(const std::vector<FuenteFrom>& fuentes, const QString& nombre) {
    const auto it =
        nombre.isEmpty()
            ? fuentes.begin()
            : std::find_if(fuentes.begin(), fuentes.end(), [&](const auto& f) { return Igual(f.nombre, nombre); });
    if (it == fuentes.end()) throw ErrorMotor(NumeroError::EspecificaTabla);
    if (it->tabla.isEmpty() || it->otraBase)
        NoAdmite(QStringLiteral("cambiar filas de una subconsulta o de otra base de datos en una combinación"));
    return *it;
}

int TipoEnCampos(const std::vector<DefinicionCampo>& campos, const QString& campo) {
    for (const auto& c : campos)
        if (Igual(c.nombre, campo)) return c.tipo;
    return 0;
}

} // namespace

QString Impresora::Insercion(Nodo* n) {
    Nodo* destino = n->hijos[0]->hijos[0];
    Nodo* campos = n->hijos[1];
    Nodo* valores = n->hijos[2];
    // The types of the fields written, in the order the values come.
    std::vector<int> tipos;
    const auto& suyos = destino->clase == ClaseNodo::Nombre && ctx_.esquema.isEmpty()
                            ? ctx_.res->CamposDe(destino->texto)
                            : std::vector<DefinicionCampo>{};
    QString sql = QStringLiteral("INSERT INTO ") + Fuente(destino, nullptr, false);
    if (campos->clase == ClaseNodo::Lista) {
        QStringList nombres;
        for (Nodo* c : campos->hijos) {
            nombres << Cita(NombreDeCampo(c));
            tipos.push_back(TipoEnCampos(suyos, NombreDeCampo(c)));
        }
        sql += QStringLiteral(" (") + nombres.join(QStringLiteral(", ")) + u')';
    } else {
        for (const auto& c : suyos) tipos.push_back(c.tipo);
    }
    if (valores->clase == ClaseNodo::Lista) {
        QStringList partes;
        for (size_t j = 0; j < valores->hijos.size(); ++j) {
            const QString valor = Lee(valores->hijos[j], false).sql;
            partes << (j < tipos.size() ? FormaGuardada(valor, tipos[j]) : valor);
        }
        return sql + QStringLiteral(" VALUES (") + partes.join(QStringLiteral(", ")) + u')';
    }
    OpcionesSeleccion op;
    op.tiposDestino = &tipos;
    return sql + u' ' + Consulta(valores, op);
}

QString Impresora::Actualizacion(Nodo* n) {
    Nodo* tablas = n->hijos[0];
    Nodo* asignaciones = n->hijos[1];
    Nodo* donde = n->hijos[2];
    const auto fuentes = FuentesDe(tablas);
    const ActivaAmbito ambito(*ctx_.res, fuentes);
    const bool combinada = tablas->hijos.size() > 1 || tablas->hijos[0]->clase != ClaseNodo::Tabla;
    // The table written: the one the fields are qualified with, or the only one.
    QString nombre;
    for (Nodo* a : asignaciones->hijos) {
        Nodo* campo = a->hijos[0];
        if (campo->clase != ClaseNodo::Calificado) continue;
        const QString tabla = campo->hijos[0]->texto;
        if (!nombre.isEmpty() && !Igual(nombre, tabla))
            NoAdmite(QStringLiteral("un UPDATE que cambia campos de más de una tabla"));
        nombre = tabla;
    }
    const FuenteFrom destino = combinada ? TablaDestino(fuentes, nombre) : fuentes.front();
    const auto& suyos = ctx_.esquema.isEmpty() ? ctx_.res->CamposDe(destino.tabla) : std::vector<DefinicionCampo>{};
    QStringList campos, valores;
    for (Nodo* a : asignaciones->hijos) {
        const QString campo = NombreDeCampo(a->hijos[0]);
        campos << Cita(campo);
        valores << FormaGuardada(Lee(a->hijos[1], false).sql, TipoEnCampos(suyos, campo));
    }
    if (!combinada) {
        QStringList sets;
        for (qsizetype j = 0; j < campos.size(); ++j) sets << campos[j] + QStringLiteral(" = ") + valores[j];
        return QStringLiteral("UPDATE ") + Tablas(tablas) + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
               Donde(donde);
    }
    // Over joined tables: the joined rows are read first (every expression evaluated on the
    // values before the change), then written to the one table whose fields are set.
    QString lectura = QStringLiteral("SELECT ") + Cita(destino.nombre) + QStringLiteral(".rowid AS jet_clave");
    QStringList sets;
    for (qsizetype j = 0; j < campos.size(); ++j) {
        lectura += QStringLiteral(", (%1) AS jet_v%2").arg(valores[j]).arg(j);
        sets << QStringLiteral("%1 = jet_fila.jet_v%2").arg(campos[j]).arg(j);
    }
    lectura += QStringLiteral(" FROM ") + Tablas(tablas) + Donde(donde);
    return QStringLiteral("UPDATE ") + Cita(destino.tabla) + QStringLiteral(" AS jet_destino SET ") +
           sets.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") + lectura +
           QStringLiteral(") AS jet_fila WHERE jet_destino.rowid = jet_fila.jet_clave");
}

QString Impresora::Borrado(Nodo* n) {
    Nodo* lista = n->hijos[0];
    Nodo* tablas = n->hijos[1];
    Nodo* donde = n->hijos[2];
    const auto fuentes = FuentesDe(tablas);
    const ActivaAmbito ambito(*ctx_.res, fuentes);
    const QString condicion = Donde(donde);
    if (fuentes.size() <= 1) return QStringLiteral("DELETE FROM ") + Tablas(tablas) + condicion;
    // Jet asks which table's rows go when several are joined.
    QString nombre;
    if (lista->clase == ClaseNodo::Lista)
        for (Nodo* b : lista->hijos) nombre = b->clase == ClaseNodo::Calificado ? b->hijos[0]->texto : b->texto;
    if (nombre.isEmpty()) throw ErrorMotor(NumeroError::EspecificaTabla);
    const FuenteFrom destino = TablaDestino(fuentes, nombre);
    return QStringLiteral("DELETE FROM ") + Cita(destino.tabla) + QStringLiteral(" WHERE rowid IN (SELECT ") +
           Cita(destino.nombre) + QStringLiteral(".rowid FROM ") + Tablas(tablas) + condicion + u')';
}

// ---- Whole statements ----

QString TraduceArbol(Nodo* raiz, ContextoImpresion& ctx, Traduccion& salida, bool principal) {
    Impresora imp(ctx);
    switch (raiz->clase) {
        case ClaseNodo::Consulta: {
            salida.clase = ClaseSQL::Seleccion;
            OpcionesSeleccion op;
            op.salida = &salida;
            op.principal = principal;
            return imp.Consulta(raiz, op);
        }
        case ClaseNodo::Insercion: salida.clase = ClaseSQL::Modificacion; return imp.Insercion(raiz);
        case ClaseNodo::Actualizacion: salida.clase = ClaseSQL::Modificacion; return imp.Actualizacion(raiz);
        case ClaseNodo::Borrado: salida.clase = ClaseSQL::Modificacion; return imp.Borrado(raiz);
        default: throw ErrorMotor(NumeroError::InstruccionNoValida);
    }
}

QString TraduceConsultaGuardada(const QString& jet, ContextoImpresion& ctx, Traduccion& salida) {
    if (++ctx.profundidad > 16)
        NoAdmite(QStringLiteral("consultas guardadas anidadas en exceso o que se llaman a sí mismas"));
    ArbolJet arbol;
    LeeSentencia(jet, arbol);
    const QString sql = TraduceArbol(Reescribe(arbol, ctx.consultas, *ctx.parametros), ctx, salida, false);
    --ctx.profundidad;
    return sql;
}

QString ImprimeExpresion(Nodo* raiz, ContextoImpresion& ctx, bool condicion) {
    Impresora imp(ctx);
    return imp.Lee(raiz, condicion).sql;
}

} // namespace jet::sql
