// Which name of a statement the file does not hold, read from the statement's tree once the
// storage has refused it: the storage says only that something was not found, in its own words.
// Run after a failure only, so a name this pass cannot place never stops a working statement.
#include <QStringList>
#include <deque>
#include <map>

#include "db/jet/TraductorSQL.h"
#include "db/jet/sql/ArbolJet.h"
#include "db/jet/sql/ReescrituraJet.h"
#include "db/jet/sql/ResolucionJet.h"

namespace jet {

namespace {

using namespace sql;

// Jet matches names regardless of case, so "Clientes" and "CLIENTES" name the same table or field.
bool Igual(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The tables of one statement and the names of its result columns, inside those of the
// statements around it (none for a query in FROM, which sees its own tables only).
struct Ambito {
    // The scope searched next when a name is not found here; null ends the search, as for a query
    // in FROM.
    const Ambito* fuera = nullptr;
    std::vector<FuenteFrom> fuentes;
    // Result-column aliases of this SELECT, which only an unqualified name can match.
    QStringList alias;
};

// One instance per search: the text is read into arbol_, rewritten, then walked twice, tables
// first and fields second. Scopes live in ambitos_ and are pointed at from the walk's stack and
// from seleccion_.
class Diagnostico {
public:
    // res_ is given the addresses of parametros_ and leidos_, so what later fills those members is
    // what the resolver reads.
    Diagnostico(const BuscaConsulta& consultas, const BuscaCampos& campos, const BuscaTablaAjena& ajenas)
        : consultas_(consultas), ajenas_(ajenas), res_(&campos, &consultas, &parametros_, &leidos_) {}

    std::optional<ErrorJet> Busca(const QString& jet) {
        LeeSentencia(jet, arbol_);
        switch (arbol_.raiz->clase) {
            case ClaseNodo::CreaTabla:
            case ClaseNodo::BorraTabla:
            case ClaseNodo::CreaIndice:
            case ClaseNodo::BorraIndice:
            case ClaseNodo::AlteraTabla: return std::nullopt; // their names are checked before they run
            default: break;
        }
        // parametros_ is the same vector res_ was built with, so the parameters it holds after the
        // rewrite are the ones NumeroParametro accepts in Conocido.
        const Nodo* raiz = Reescribe(arbol_, &consultas_, parametros_);
        // Jet looks for the tables before the fields.
        if (auto tabla = TablaDesconocida(raiz)) return ErrorJet{NumeroError::TablaNoEncontrada, *tabla};
        // A field name that no scope knows is reported as too few parameters, the number Jet gives
        // for a name it cannot place.
        if (auto campo = CampoDesconocido(raiz)) return ErrorJet{NumeroError::ParametrosInsuficientes, *campo};
        return std::nullopt;
    }

    // Checks one expression against a single table whose fields the caller supplies. That table's
    // scope has no outer scope, and no table pass is run.
    std::optional<ErrorJet> BuscaEnExpresion(const QString& jet, const QString& tabla,
                                             const std::vector<DefinicionCampo>& campos) {
        LeeExpresion(jet, arbol_);
        Ambito& filas = ambitos_.emplace_back();
        FuenteFrom f;
        f.nombre = tabla;
        f.fijos = &campos;
        filas.fuentes.push_back(f);
        if (auto campo = CampoDesconocido(arbol_.raiz, &filas))
            return ErrorJet{NumeroError::ParametrosInsuficientes, *campo};
        return std::nullopt;
    }

private:
    // A plain name exists if it is a saved query or has fields; a bare reference to another file
    // is never a table. A qualified name whose first part is not a reference is not checked here.
    // A reference that cannot be read, or no lookup for other files, counts as existing, so only
    // an explicit refusal is reported.
    bool ExisteTabla(const Nodo* fuente) {
        if (fuente->clase == ClaseNodo::Nombre)
            return !EsReferencia(fuente) &&
                   ((consultas_ && consultas_(fuente->texto)) || !res_.CamposDe(fuente->texto).empty());
        if (fuente->clase != ClaseNodo::Calificado || !EsReferencia(fuente->hijos[0])) return true;
        const auto ref = LeeReferencia(fuente->hijos[0]->texto);
        return !ref || !ajenas_ || ajenas_(*ref, fuente->hijos[1]->texto);
    }

    // Depth-first walk on an explicit stack; the first unknown table in text order is returned,
    // and for T.X that is the X part.
    std::optional<QString> TablaDesconocida(const Nodo* raiz) {
        std::vector<const Nodo*> pendientes{raiz};
        while (!pendientes.empty()) {
            const Nodo* n = pendientes.back();
            pendientes.pop_back();
            if (n->clase == ClaseNodo::Tabla) {
                const Nodo* fuente = n->hijos[0];
                if (!ExisteTabla(fuente))
                    return fuente->clase == ClaseNodo::Nombre ? fuente->texto : fuente->hijos[1]->texto;
                continue;
            }
            // Children are pushed right to left so the leftmost is popped first.
            for (size_t i = n->hijos.size(); i-- > 0;)
                if (n->clase != ClaseNodo::Seleccion || i != 3) // the table SELECT ... INTO makes
                    pendientes.push_back(n->hijos[i]);
        }
        return std::nullopt;
    }

    // Appends a scope; only columns whose alias child is a plain name add an alias.
    const Ambito* Nuevo(const Ambito* fuera, const Nodo* tablas, const Nodo* columnas = nullptr) {
        Ambito& a = ambitos_.emplace_back();
        a.fuera = fuera;
        a.fuentes = FuentesDe(tablas);
        if (columnas)
            for (const Nodo* c : columnas->hijos)
                if (c->clase == ClaseNodo::Columna && c->hijos[1]->clase == ClaseNodo::Nombre)
                    a.alias << c->hijos[1]->texto;
        return &a;
    }

    // A SELECT's scope, made once: the ORDER BY of its query sees it too.
    const Ambito* DeSeleccion(const Nodo* s, const Ambito* fuera) {
        // Keyed by the SELECT node, so the scope made when its Consulta is visited, with that
        // outer scope, is the one reused when the SELECT itself is popped.
        auto& a = seleccion_[s];
        if (!a) a = Nuevo(fuera, s->hijos[4], s->hijos[2]);
        return a;
    }

    // Checks run in this order: unqualified statement parameters, rowid, then each scope outward.
    // A source whose fields are unknown accepts any name. A qualified name stops at the first
    // source with that name. For example, T.X where T has fields A and B is false at once, without
    // looking outward, while an unqualified X in that scope with an alias X is true.
    bool Conocido(const QString& tabla, const QString& campo, const Ambito* ambito) {
        if (tabla.isEmpty() && res_.NumeroParametro(campo)) return true;
        if (Igual(campo, QStringLiteral("rowid"))) return true; // the storage's row key
        for (const Ambito* a = ambito; a; a = a->fuera) {
            for (const FuenteFrom& f : a->fuentes) {
                if (!tabla.isEmpty() && !Igual(f.nombre, tabla)) continue;
                if (f.otraBase) return true; // that file's fields are not known here
                const auto campos = res_.CamposDeFuente(f);
                if (campos.empty()) return true;
                for (const auto& c : campos)
                    if (Igual(c.nombre, campo)) return true;
                if (!tabla.isEmpty()) return false;
            }
            if (tabla.isEmpty() && a->alias.contains(campo, Qt::CaseInsensitive)) return true;
        }
        return false;
    }

    // Each node is checked in the scope it was pushed with. An unknown qualified name is rebuilt
    // with the node's own text between table and field.
    std::optional<QString> CampoDesconocido(const Nodo* raiz, const Ambito* ambitoRaiz = nullptr) {
        std::vector<std::pair<const Nodo*, const Ambito*>> pendientes{{raiz, ambitoRaiz}};
        const auto agrega = [&](const Nodo* n, const Ambito* a) { pendientes.emplace_back(n, a); };
        while (!pendientes.empty()) {
            const auto [n, ambito] = pendientes.back();
            pendientes.pop_back();
            QString tabla, campo;
            switch (n->clase) {
                case ClaseNodo::Nombre:
                case ClaseNodo::Calificado:
                    if (EsCampo(n, &tabla, &campo) && !Conocido(tabla, campo, ambito))
                        return tabla.isEmpty() ? campo : tabla + n->texto + campo;
                    continue;
                case ClaseNodo::Tabla: continue;
                case ClaseNodo::Columna: agrega(n->hijos[0], ambito); continue; // not its alias
                case ClaseNodo::SubconsultaFrom: agrega(n->hijos[0], nullptr); continue;
                // The ORDER BY of a query (or union) is checked in the scope of its leftmost
                // SELECT.
                case ClaseNodo::Consulta: {
                    const Nodo* s = n->hijos[0];
                    while (s->clase == ClaseNodo::Union || s->clase == ClaseNodo::Consulta) s = s->hijos[0];
                    if (s->clase == ClaseNodo::Seleccion) agrega(n->hijos[1], DeSeleccion(s, ambito));
                    agrega(n->hijos[0], ambito);
                    continue;
                }
                case ClaseNodo::Seleccion: {
                    const Ambito* suyo = DeSeleccion(n, ambito);
                    // Children are popped in the order columns, FROM, WHERE, GROUP BY, HAVING. The
                    // predicate, TOP and INTO are skipped, and FROM is walked only for its join
                    // conditions and subqueries.
                    for (const int i : {7, 6, 5, 4, 2}) agrega(n->hijos[i], suyo);
                    continue;
                }
                case ClaseNodo::Actualizacion:
                case ClaseNodo::Borrado: {
                    // In DELETE the first child lists the tables whose rows go, so the FROM tables
                    // are the second child.
                    const Nodo* tablas = n->hijos[n->clase == ClaseNodo::Borrado ? 1 : 0];
                    const Ambito* suyo = Nuevo(ambito, tablas);
                    for (const int i : {2, 1, 0}) agrega(n->hijos[i], suyo);
                    continue;
                }
                case ClaseNodo::Insercion:
                    // Values see the outer scope; the written field list sees only the target
                    // table. The target itself was checked by TablaDesconocida.
                    agrega(n->hijos[2], ambito);
                    agrega(n->hijos[1], Nuevo(nullptr, n->hijos[0])); // the fields written
                    continue;
                default:
                    for (auto h = n->hijos.rbegin(); h != n->hijos.rend(); ++h) agrega(*h, ambito);
                    continue;
            }
        }
        return std::nullopt;
    }

    const BuscaConsulta& consultas_;
    const BuscaTablaAjena& ajenas_;
    std::vector<ParametroJet> parametros_;
    CamposLeidos leidos_;
    Resolucion res_;
    ArbolJet arbol_;
    std::deque<Ambito> ambitos_; // stable addresses
    std::map<const Nodo*, const Ambito*> seleccion_;
};

// The error found, with its text; nothing when the text cannot be read again (it was translated
// once, so nothing is known of it).
template <class Busca>
std::optional<ErrorJet> Diagnostica(Busca busca) {
    try {
        auto encontrado = busca();
        if (encontrado) encontrado->Description = TextoError(encontrado->Number, encontrado->Description);
        return encontrado;
    } catch (const ErrorMotor&) {
        return std::nullopt;
    }
}

} // namespace

std::optional<ErrorJet> BuscaNombreDesconocido(const QString& jet, const BuscaConsulta& consultas,
                                               const BuscaCampos& campos, const BuscaTablaAjena& ajenas) {
    // A fresh Diagnostico per call, so no tree, scope or parameter carries over between
    // statements.
    return Diagnostica([&] { return Diagnostico(consultas, campos, ajenas).Busca(jet); });
}

std::optional<ErrorJet> BuscaCampoDesconocido(const QString& expresion, const QString& tabla,
                                              const std::vector<DefinicionCampo>& campos) {
    // Built with empty lookups; the only fields are those passed in, attached to the one source
    // made in BuscaEnExpresion.
    return Diagnostica([&] { return Diagnostico({}, {}, {}).BuscaEnExpresion(expresion, tabla, campos); });
}

} // namespace jet
