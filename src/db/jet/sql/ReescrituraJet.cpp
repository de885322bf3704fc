// The rewrites of the Jet-only forms on the tree.
#include "db/jet/sql/ReescrituraJet.h"

#include <QStringList>

#include "db/jet/ErrorMotor.h"
#include "db/jet/sql/ResolucionJet.h"

namespace jet::sql {

namespace {

// Reescribe starts at depth 1, so the chain of saved queries stops at 16; this also ends a query
// that names itself.
constexpr int kConsultasAnidadas = 16;

[[noreturn]] void NoAdmite(const QString& que) { throw ErrorMotor(NumeroError::NoAdmitido, que); }

class Reescritor {
public:
    Reescritor(ArbolJet& arbol, const BuscaConsulta* consultas, std::vector<ParametroJet>& parametros)
        : arbol_(arbol), consultas_(consultas), parametros_(parametros) {}

    // A PARAMETERS node holds its declarations in its first child and the statement in its second.
    // Saved queries come back through here, so their parameters join the same list.
    Nodo* Sentencia(Nodo* raiz, int profundidad) {
        if (raiz->clase == ClaseNodo::Parametros) {
            DeclaraParametros(raiz->hijos[0], parametros_);
            raiz = raiz->hijos[1];
        }
        InjertaConsultas(raiz, profundidad);
        if (raiz->clase == ClaseNodo::Consulta) DistinctRow(raiz->hijos[0], raiz->hijos[0]->clase == ClaseNodo::Union);
        return raiz;
    }

private:
    // Every table of a FROM clause (not the table an INSERT writes) that is a saved query.
    void InjertaConsultas(Nodo* raiz, int profundidad) {
        // Without a lookup, or with an empty one, no table is replaced.
        if (!consultas_ || !*consultas_) return;
        std::vector<Nodo*> pendientes{raiz};
        while (!pendientes.empty()) {
            Nodo* n = pendientes.back();
            pendientes.pop_back();
            // After a graft the walk does not enter the new subtree, because Injerta has already
            // rewritten it.
            if (n->clase == ClaseNodo::Tabla && n->hijos[0]->clase == ClaseNodo::Nombre && !EsReferencia(n->hijos[0])) {
                if (const auto texto = (*consultas_)(n->hijos[0]->texto)) Injerta(n, *texto, profundidad);
                continue;
            }
            // The first child of an INSERT is the table it writes, which is never replaced by a
            // query.
            const size_t desde = n->clase == ClaseNodo::Insercion ? 1 : 0;
            for (size_t i = desde; i < n->hijos.size(); ++i) pendientes.push_back(n->hijos[i]);
        }
    }

    // The saved query read into this tree, in place of the table that names it.
    void Injerta(Nodo* tabla, const QString& texto, int profundidad) {
        if (profundidad >= kConsultasAnidadas)
            NoAdmite(QStringLiteral("consultas guardadas anidadas en exceso o que se llaman a sí mismas"));
        // LeeSentencia puts its tree in arbol_.raiz; the outer root is put back so the saved
        // query's nodes share this tree.
        Nodo* const raiz = arbol_.raiz;
        LeeSentencia(texto, arbol_);
        Nodo* guardada = std::exchange(arbol_.raiz, raiz);
        guardada = Sentencia(guardada, profundidad + 1);
        if (guardada->clase != ClaseNodo::Consulta)
            NoAdmite(QStringLiteral("una consulta guardada que no es un SELECT usada como tabla"));
        // The left side of each UNION is followed down to the first SELECT, whose fourth child
        // holds INTO.
        const Nodo* primera = guardada->hijos[0];
        while (primera->clase != ClaseNodo::Seleccion) primera = primera->hijos[0];
        if (primera->hijos[3]->clase != ClaseNodo::Vacio)
            NoAdmite(QStringLiteral("INTO en una consulta guardada usada como tabla"));
        // The explicit alias is used, or else the table's own name, so outer references to the
        // query name still resolve.
        Nodo* alias = tabla->hijos[1]->clase == ClaseNodo::Nombre ? tabla->hijos[1] : tabla->hijos[0];
        // The node is changed in place, so its parent keeps pointing at it.
        tabla->clase = ClaseNodo::SubconsultaFrom;
        tabla->hijos = {guardada, alias};
    }

    // SELECT DISTINCTROW: one row per combination of rows of the tables whose fields are shown;
    // over one table, or when fields of every table are shown, the same as without it.
    void DistinctRow(Nodo* u, bool enUnion) {
        if (u->clase == ClaseNodo::Union) {
            DistinctRow(u->hijos[0], true);
            if (u->hijos[1]->clase == ClaseNodo::Seleccion) DistinctRow(u->hijos[1], true);
            return;
        }
        if (u->clase != ClaseNodo::Seleccion || u->hijos[0]->texto != QLatin1String("DISTINCTROW")) return;
        const auto fuentes = FuentesDe(u->hijos[4]);
        // The quantifier is dropped in every case; over one source nothing more is needed.
        u->hijos[0] = arbol_.Nuevo(ClaseNodo::Vacio);
        if (fuentes.size() <= 1) return;
        if (enUnion || u->hijos[6]->clase != ClaseNodo::Vacio)
            NoAdmite(QStringLiteral("DISTINCTROW con GROUP BY o UNION"));
        QStringList mostradas;
        for (const Nodo* c : u->hijos[2]->hijos) {
            // With a * among the columns every table is shown, and plain removal is enough.
            if (c->clase == ClaseNodo::Todas) return; // every table shown
            // The visitor does not enter subqueries or qualified names; the innermost part of a
            // qualified name is taken as the table name.
            Recorre(c->hijos[0], [&](const Nodo* n) {
                if (n->clase == ClaseNodo::Subconsulta || n->clase == ClaseNodo::Existe) return false;
                if (n->clase == ClaseNodo::Calificado) {
                    const Nodo* x = n;
                    while (x->clase == ClaseNodo::Calificado) x = x->hijos[0];
                    if (!mostradas.contains(x->texto, Qt::CaseInsensitive)) mostradas << x->texto;
                    return false;
                }
                if (n->clase == ClaseNodo::Nombre)
                    NoAdmite(QStringLiteral("DISTINCTROW con campos sin el nombre de su tabla en una combinación"));
                return true;
            });
        }
        // When as many tables are shown as there are sources, plain removal is enough.
        if (mostradas.size() >= static_cast<qsizetype>(fuentes.size())) return;
        // The grouping keeps one row per row of each shown table: FROM A, B showing only A.x
        // becomes GROUP BY [A].rowid.
        Nodo* grupo = arbol_.Nuevo(ClaseNodo::Lista, QStringLiteral("EXPR"));
        for (const QString& m : mostradas) {
            Nodo* tabla = arbol_.Nuevo(ClaseNodo::Nombre, m);
            tabla->citado = true;
            arbol_.Agrega(grupo,
                          arbol_.Nuevo(ClaseNodo::Calificado,
                                       QStringLiteral("."),
                                       {tabla, arbol_.Nuevo(ClaseNodo::Nombre, QStringLiteral("rowid"))}));
        }
        u->hijos[6] = grupo;
    }

    ArbolJet& arbol_;
    const BuscaConsulta* consultas_;
    std::vector<ParametroJet>& parametros_;
};

} // namespace

Nodo* Reescribe(ArbolJet& arbol, const BuscaConsulta* consultas, std::vector<ParametroJet>& parametros) {
    return Reescritor(arbol, consultas, parametros).Sentencia(arbol.raiz, 1);
}

} // namespace jet::sql
