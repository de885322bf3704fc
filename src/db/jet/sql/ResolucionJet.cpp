// The resolver: names and types on the tree, before anything is printed.
#include "db/jet/sql/ResolucionJet.h"

#include <utility>

#include "db/jet/ErrorMotor.h"
#include "db/jet/FuncionesJet.h"
#include "db/jet/sql/DefinicionJet.h"

namespace jet::sql {

namespace {

// Jet names compare without regard to case, so "precio" and "PRECIO" match here and in every
// lookup below.
bool Igual(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The type of a + b, a - b (producto: a * b) when both are numbers of known types: the more
// precise one. Currency ranks above Double in a sum and below it in a product, as in Jet.
int TipoAritmetico(int a, int b, bool producto) {
    // An operand of unknown or non-numeric type (0, Text, Date) makes the result unknown: 0.
    if (!EsNumerico(a) || !EsNumerico(b)) return 0;
    // Only numeric types get here, so the default rank stands for Double alone.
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
    // Example: Long + Single ranks 3 against 4 and gives Single; Currency + Double ranks 7 over 6
    // and gives Currency, but Currency * Double ranks 5 under 6 and gives Double. Ties keep a.
    const int mayor = rango(a) >= rango(b) ? a : b;
    // Boolean never comes out as a result: True + True is Integer, and so is Boolean with Integer,
    // which tie at rank 2.
    return mayor == Tipo::dbBoolean ? Tipo::dbInteger : mayor;
}

// The first field whose name matches, case ignored; 0 when none does.
int TipoEn(const std::vector<DefinicionCampo>& campos, const QString& campo) {
    for (const auto& c : campos)
        if (Igual(c.nombre, campo)) return c.tipo;
    return 0;
}

// Walks the FROM tree depth first, left before right, so fuentes keep the written order.
void AgregaFuentes(const Nodo* n, std::vector<FuenteFrom>& fuentes) {
    switch (n->clase) {
        case ClaseNodo::Lista:
            for (const Nodo* h : n->hijos) AgregaFuentes(h, fuentes);
            return;
        // A join's two sides are its children 0 and 1; nothing else of the join becomes a source.
        case ClaseNodo::Combinacion:
            AgregaFuentes(n->hijos[0], fuentes);
            AgregaFuentes(n->hijos[1], fuentes);
            return;
        // Without an alias nombre stays empty, so such a subquery is reached only by unqualified
        // names or *.
        case ClaseNodo::SubconsultaFrom: {
            FuenteFrom f;
            f.consulta = n->hijos[0];
            if (n->hijos[1]->clase == ClaseNodo::Nombre) f.nombre = n->hijos[1]->texto;
            fuentes.push_back(f);
            return;
        }
        case ClaseNodo::Tabla: {
            FuenteFrom f;
            const Nodo* fuente = n->hijos[0];
            // Only a qualifier that is a reference to another database file marks otraBase; its
            // fields are then not looked up.
            if (fuente->clase == ClaseNodo::Calificado) {
                f.otraBase = EsReferencia(fuente->hijos[0]);
                f.tabla = fuente->hijos[1]->texto;
            } else {
                f.tabla = fuente->texto;
            }
            // Without an alias the table answers to its own name.
            f.nombre = n->hijos[1]->clase == ClaseNodo::Nombre ? n->hijos[1]->texto : f.tabla;
            fuentes.push_back(f);
            return;
        }
        // Other node classes add no source.
        default: return;
    }
}

} // namespace

// Boolean counts as a number and so takes part in arithmetic; Date does not.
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

// Example for IIf(c, 0, [Precio]) with Precio Currency: tipoA Long, tipoB Currency, a is a
// literal, so the result is Currency.
int TipoComun(const Nodo* a, int tipoA, const Nodo* b, int tipoB) {
    const auto literal = [](const Nodo* n) {
        return n->clase == ClaseNodo::Numero || n->clase == ClaseNodo::Logico || n->clase == ClaseNodo::Fecha;
    };
    // Equal types or a Null b give tipoA, so two Nulls give tipoA as well.
    if (tipoA == tipoB || b->clase == ClaseNodo::Nulo) return tipoA;
    if (a->clase == ClaseNodo::Nulo) return tipoB;
    // Only numbers give way, and only to a non-literal: two literals keep tipoA because b is
    // tested first, and two non-literal numbers of different types give 0.
    if (EsNumerico(tipoA) && EsNumerico(tipoB)) {
        if (literal(b)) return tipoA;
        if (literal(a)) return tipoB;
    }
    return 0;
}

bool EsCampo(const Nodo* n, QString* tabla, QString* campo) {
    if (n->clase == ClaseNodo::Nombre) {
        if (tabla) tabla->clear();
        if (campo) *campo = n->texto;
        return true;
    }
    // Both parts must be plain names, and a qualifier that is a reference to another database file
    // is not a table name here.
    if (n->clase == ClaseNodo::Calificado && n->hijos[1]->clase == ClaseNodo::Nombre &&
        n->hijos[0]->clase == ClaseNodo::Nombre && !EsReferencia(n->hijos[0])) {
        if (tabla) *tabla = n->hijos[0]->texto;
        if (campo) *campo = n->hijos[1]->texto;
        return true;
    }
    return false;
}

std::vector<FuenteFrom> FuentesDe(const Nodo* tablas) {
    std::vector<FuenteFrom> fuentes;
    // A statement without FROM (null or Vacio) gives no sources.
    if (tablas && tablas->clase != ClaseNodo::Vacio) AgregaFuentes(tablas, fuentes);
    return fuentes;
}

// Each declaration's place in parametros is its number for NumeroParametro (index + 1), so the
// order of push_back decides the numbering.
void DeclaraParametros(const Nodo* declaraciones, std::vector<ParametroJet>& parametros) {
    for (const Nodo* d : declaraciones->hijos) {
        ParametroJet p;
        p.nombre = d->texto;
        p.tipo = DefineTipo(*d->hijos[1]).tipo;
        // Checked against every parameter already in the list, those added before this call
        // included, case ignored.
        for (const auto& otro : parametros)
            if (Igual(otro.nombre, p.nombre))
                throw ErrorMotor(NumeroError::ErrorSintaxis, QStringLiteral("parámetro repetido %1").arg(p.nombre));
        parametros.push_back(p);
    }
}

QString NombreColumna(const Nodo* columna, int& sinNombre, const Resolucion& res) {
    // Not a Columna (a bare *): empty, and sinNombre is not advanced.
    if (columna->clase != ClaseNodo::Columna) return {};
    if (columna->hijos[1]->clase == ClaseNodo::Nombre) return columna->hijos[1]->texto;
    const Nodo* e = columna->hijos[0];
    // T.* stands for many columns and has no single name.
    if (e->clase == ClaseNodo::Calificado && e->hijos[1]->clase == ClaseNodo::Todas) return {};
    QString campo;
    // A lone name that is a declared parameter is an expression, not a field, so it falls to
    // ExprN; a qualified T.F always keeps F.
    if (EsCampo(e, nullptr, &campo) && (e->clase != ClaseNodo::Nombre || !res.NumeroParametro(campo))) return campo;
    // Counting starts at 1000: with sinNombre 0 the first unnamed column is Expr1000, the next
    // Expr1001.
    return QStringLiteral("Expr%1").arg(1000 + sinNombre++);
}

Resolucion::Resolucion(const BuscaCampos* campos, const BuscaConsulta* consultas, std::vector<ParametroJet>* parametros,
                       CamposLeidos* leidos)
    : campos_(campos), consultas_(consultas), parametros_(parametros), leidos_(leidos) {}

// Scopes stack; each Entra must be matched by a Sale, as Columnas does around its typing.
void Resolucion::Entra(std::vector<FuenteFrom> fuentes) { ambitos_.push_back(std::move(fuentes)); }

void Resolucion::Sale() { ambitos_.pop_back(); }

// Linear search with case ignored; the first match gives the number.
int Resolucion::NumeroParametro(const QString& nombre) const {
    if (!parametros_) return 0;
    for (size_t n = 0; n < parametros_->size(); ++n)
        if (Igual((*parametros_)[n].nombre, nombre)) return static_cast<int>(n) + 1;
    return 0;
}

// The reference points into leidos_ or at a static empty list, so it stays valid only while that
// map entry lives.
const std::vector<DefinicionCampo>& Resolucion::CamposDe(const QString& tabla) {
    static const std::vector<DefinicionCampo> ninguno;
    // Without lookups, a cache or a name there are no fields, and every field of such a table
    // types as 0.
    if (!campos_ || !*campos_ || !leidos_ || tabla.isEmpty()) return ninguno;
    // Keyed in upper case, so "Clientes" and "CLIENTES" are read once.
    const QString clave = tabla.toUpper();
    auto it = leidos_->find(clave);
    if (it == leidos_->end()) {
        // Marked first: a query that names itself finds nothing rather than itself again.
        leidos_->emplace(clave, std::vector<DefinicionCampo>{});
        auto campos = (*campos_)(tabla);
        // A name that gives no fields as a table is tried as a saved query.
        if (campos.empty()) campos = ColumnasDeConsultaGuardada(tabla);
        // The reads above may add entries for the tables they touch, so the entry is found again
        // before it is filled.
        it = leidos_->find(clave);
        // A name found nowhere is cached as an empty list and not looked up again.
        it->second = std::move(campos);
    }
    return it->second;
}

// A saved query's columns, read from its own tree with its own parameters; none when it cannot
// be read here (it is then refused where it is used).
std::vector<DefinicionCampo> Resolucion::ColumnasDeConsultaGuardada(const QString& nombre) {
    // Without a lookup, or when the name has no saved text, there are no columns.
    if (!consultas_ || !*consultas_) return {};
    const auto texto = (*consultas_)(nombre);
    if (!texto) return {};
    try {
        ArbolJet arbol;
        LeeSentencia(*texto, arbol);
        std::vector<ParametroJet> parametros;
        const Nodo* raiz = arbol.raiz;
        // A PARAMETERS wrapper holds its declarations in child 0 and the statement in child 1.
        if (raiz->clase == ClaseNodo::Parametros) {
            DeclaraParametros(raiz->hijos[0], parametros);
            raiz = raiz->hijos[1];
        }
        // A root that is not a Consulta gives no columns.
        if (raiz->clase != ClaseNodo::Consulta) return {};
        // Shares leidos_, so tables already read and the empty mark of a query being read are
        // seen; the parameters are the saved query's own, not the caller's.
        Resolucion suya(campos_, consultas_, &parametros, leidos_);
        return suya.Columnas(raiz);
    } catch (const ErrorMotor&) {
        return {};
    }
}

std::vector<DefinicionCampo> Resolucion::CamposDeFuente(const FuenteFrom& f) {
    // Fields given by the caller take precedence over every other source.
    if (f.fijos) return *f.fijos;
    if (f.otraBase) return {};
    if (f.consulta) {
        // A subquery in FROM sees its own tables only.
        auto fuera = std::exchange(ambitos_, {});
        auto columnas = Columnas(f.consulta);
        ambitos_ = std::move(fuera);
        return columnas;
    }
    return CamposDe(f.tabla);
}

std::vector<DefinicionCampo> Resolucion::Columnas(const Nodo* consulta) {
    const Nodo* s = consulta;
    while (s->clase == ClaseNodo::Consulta || s->clase == ClaseNodo::Union) s = s->hijos[0];
    if (s->clase != ClaseNodo::Seleccion) return {};
    // Child 4 of a Seleccion is its FROM, child 2 its column list.
    auto fuentes = FuentesDe(s->hijos[4]);
    std::vector<DefinicionCampo> columnas;
    // An empty tabla (*) adds every source's fields in FROM order; T.* only those of sources
    // called T.
    const auto todas = [&](const QString& tabla) {
        for (const FuenteFrom& f : fuentes)
            if (tabla.isEmpty() || Igual(f.nombre, tabla))
                for (const auto& c : CamposDeFuente(f)) columnas.push_back(c);
    };
    // Entered before typing so the column expressions see this SELECT's tables ahead of any outer
    // ones.
    Entra(fuentes);
    // Per SELECT, so each query numbers its ExprN columns from Expr1000.
    int sinNombre = 0;
    for (const Nodo* c : s->hijos[2]->hijos) {
        if (c->clase == ClaseNodo::Todas) {
            todas({});
            continue;
        }
        const Nodo* e = c->hijos[0];
        if (e->clase == ClaseNodo::Calificado && e->hijos[1]->clase == ClaseNodo::Todas) {
            todas(e->hijos[0]->texto);
            continue;
        }
        DefinicionCampo campo;
        campo.nombre = NombreColumna(c, sinNombre, *this);
        // Tipo records the type and the resolved mark on the nodes themselves, hence the
        // const_cast.
        campo.tipo = Tipo(const_cast<Nodo*>(e));
        columnas.push_back(campo);
    }
    Sale();
    return columnas;
}

// Example: a subquery's WHERE naming a field its own tables lack finds it in the enclosing
// statement's scope.
int Resolucion::TipoCampo(const QString& tabla, const QString& campo) {
    for (auto ambito = ambitos_.rbegin(); ambito != ambitos_.rend(); ++ambito) {
        for (const FuenteFrom& f : *ambito) {
            // A qualified name looks only at sources called by that name.
            if (!tabla.isEmpty() && !Igual(f.nombre, tabla)) continue;
            if (f.otraBase) {
                // A qualified name stops at the first source it names, found or not; an
                // unqualified one passes over other-file sources and sources without the field.
                if (!tabla.isEmpty()) return 0;
                continue;
            }
            if (const int tipo = TipoEn(CamposDeFuente(f), campo)) return tipo;
            if (!tabla.isEmpty()) return 0;
        }
    }
    return 0;
}

int Resolucion::TipoLlamada(Nodo* n) {
    const FuncionJet* f = BuscaFuncionJet(n->texto);
    // An unknown function gives 0 and its arguments are not typed.
    if (!f) return 0;
    if (EsFormaDeTexto(n->texto)) return Tipo::dbText;
    static const std::vector<Nodo*> ninguno;
    // Arguments exist only when child 0 is a Lista; otherwise the call is typed as having none.
    const bool lista = !n->hijos.empty() && n->hijos[0]->clase == ClaseNodo::Lista;
    const auto& args = lista ? n->hijos[0]->hijos : ninguno;
    const int primero = args.empty() ? 0 : Tipo(args[0]);
    // Every argument is typed, used or not, so the printer finds types on all of them.
    for (size_t i = 1; i < args.size(); ++i) Tipo(args[i]);
    if (f->clase == ClaseFuncion::Condicional)
        return args.size() == 3 ? TipoComun(args[1], args[1]->tipo, args[2], args[2]->tipo) : 0;
    if (f->clase == ClaseFuncion::EsNulo) return 0;
    if (f->clase == ClaseFuncion::EscalarFecha) return Tipo::dbDate;
    // Checked before the fixed type, so a function marked almacenMoneda keeps Currency from its
    // first argument even when it has a fixed type.
    if (f->almacenMoneda && primero == Tipo::dbCurrency) return Tipo::dbCurrency;
    if (f->tipo) return f->tipo;
    // Over a Date argument such a function gives a Date.
    if (f->clase == ClaseFuncion::Agregado && primero == Tipo::dbDate) return primero;
    // tipoDeArgumentos 1: the first argument's type; 2: the type the first two share, or the
    // first's when it is alone.
    if (f->tipoDeArgumentos == 1 || (f->tipoDeArgumentos == 2 && args.size() == 1)) return primero;
    if (f->tipoDeArgumentos == 2 && args.size() >= 2) return TipoComun(args[0], primero, args[1], args[1]->tipo);
    return 0;
}

int Resolucion::Tipo(Nodo* n) {
    if (n->resuelto) return n->tipo;
    n->resuelto = true; // a name that leads back to itself has no type
    int tipo = 0;
    switch (n->clase) {
        case ClaseNodo::Numero:
            // "1.5" and "2E3" are Double, "42" is Long.
            tipo =
                n->texto.contains(u'.') || n->texto.contains(u'e', Qt::CaseInsensitive) ? Tipo::dbDouble : Tipo::dbLong;
            break;
        case ClaseNodo::Cadena: tipo = Tipo::dbText; break;
        case ClaseNodo::Fecha: tipo = Tipo::dbDate; break;
        case ClaseNodo::Logico: tipo = Tipo::dbBoolean; break;
        case ClaseNodo::Nombre:
            // A declared parameter hides a field of the same name.
            if (const int p = NumeroParametro(n->texto))
                tipo = (*parametros_)[static_cast<size_t>(p) - 1].tipo;
            else
                tipo = TipoCampo({}, n->texto);
            break;
        case ClaseNodo::Calificado: {
            QString tabla, campo;
            if (EsCampo(n, &tabla, &campo)) tipo = TipoCampo(tabla, campo);
            break;
        }
        case ClaseNodo::Parentesis:
            // Only a single expression in parentheses is typed through; a list such as (1, 2)
            // stays 0.
            if (n->hijos[0]->hijos.size() == 1) tipo = Tipo(n->hijos[0]->hijos[0]);
            break;
        case ClaseNodo::Unario:
            // NOT gives 0 but still types its operand; any other unary operator takes its
            // operand's type.
            tipo = n->texto == QLatin1String("NOT") ? 0 : Tipo(n->hijos[0]);
            if (n->texto == QLatin1String("NOT")) Tipo(n->hijos[0]);
            break;
        case ClaseNodo::Binario: {
            // A chain leaning left is typed from its innermost operator out, in a loop.
            std::vector<Nodo*> espina;
            // Stops at a node already resolved; typing the spine deepest first means each later
            // call finds its left child done, so recursion stays shallow however long the chain.
            for (Nodo* x = n->hijos[0]; x->clase == ClaseNodo::Binario && !x->resuelto; x = x->hijos[0])
                espina.push_back(x);
            for (auto it = espina.rbegin(); it != espina.rend(); ++it) Tipo(*it);
            const int a = Tipo(n->hijos[0]), b = Tipo(n->hijos[1]);
            const QString& op = n->texto;
            if (op == QLatin1String("&")) {
                tipo = Tipo::dbText;
            } else if (op == QLatin1String("+") || op == QLatin1String("-")) {
                // A date plus or minus days is a date; the difference of two dates is a number.
                const bool mas = op == QLatin1String("+");
                const bool fa = a == Tipo::dbDate, fb = b == Tipo::dbDate;
                // 3 + Date, Date + 3 and Date - 3 are dates; 3 - Date and Date + Date are not, and
                // reach TipoAritmetico, which gives 0 for a Date.
                const bool fecha = mas ? fa != fb : fa && !fb;
                tipo = fecha ? Tipo::dbDate : TipoAritmetico(a, b, false);
            } else if (op == QLatin1String("*")) {
                tipo = TipoAritmetico(a, b, true);
            } else if (op == QLatin1String("/") || op == QLatin1String("^")) {
                // Division and power are Double whatever the operands.
                tipo = Tipo::dbDouble;
            } else if (op == QLatin1String("MOD") || op == QLatin1String("\\")) {
                tipo = Tipo::dbLong;
            }
            // Any other operator leaves 0.
            break;
        }
        case ClaseNodo::Llamada: tipo = TipoLlamada(n); break;
        // Subqueries and Consulta children are not typed from here; a list's elements are, one by
        // one.
        default:
            // Comparisons, logic, subqueries: their parts are typed for the printer.
            for (Nodo* h : n->hijos)
                if (h->clase != ClaseNodo::Subconsulta && h->clase != ClaseNodo::Consulta &&
                    h->clase != ClaseNodo::Lista)
                    Tipo(h);
                else if (h->clase == ClaseNodo::Lista)
                    for (Nodo* e : h->hijos) Tipo(e);
            break;
    }
    // Stored even when 0, so later calls answer from the node without another lookup.
    n->tipo = tipo;
    return tipo;
}

} // namespace jet::sql
