// The grouping rule over the tree: one pass, no storage involved.
#include "db/jet/sql/AgrupacionJet.h"

#include <QSet>
#include <optional>
#include <utility>

#include "db/jet/ErrorMotor.h"
#include "db/jet/FuncionesJet.h"

namespace jet::sql {

namespace {

bool Igual(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool EsAgregado(const Nodo* n) {
    if (n->clase != ClaseNodo::Llamada) return false;
    const FuncionJet* f = BuscaFuncionJet(n->texto);
    return f && f->clase == ClaseFuncion::Agregado;
}

// A query inside the expression has its own rule; its fields are not this one's.
bool EsConsulta(const Nodo* n) {
    return n->clase == ClaseNodo::Subconsulta || n->clase == ClaseNodo::Existe || n->clase == ClaseNodo::Consulta;
}

// (x) is x.
const Nodo* SinParentesis(const Nodo* n) {
    while (n->clase == ClaseNodo::Parentesis && n->hijos.size() == 1 && n->hijos[0]->hijos.size() == 1)
        n = n->hijos[0]->hijos[0];
    return n;
}

bool MismaExpresion(const Nodo* a, const Nodo* b) {
    std::vector<std::pair<const Nodo*, const Nodo*>> pendientes{{a, b}};
    while (!pendientes.empty()) {
        auto [x, y] = pendientes.back();
        pendientes.pop_back();
        x = SinParentesis(x);
        y = SinParentesis(y);
        if (x->clase != y->clase || !Igual(x->texto, y->texto) || x->hijos.size() != y->hijos.size()) return false;
        for (size_t i = 0; i < x->hijos.size(); ++i) pendientes.emplace_back(x->hijos[i], y->hijos[i]);
    }
    return true;
}

struct Campo {
    QString tabla; // empty when not qualified
    QString campo;
};

// The field a node names: F, T.F, T!F (not T.*, not a reference to another file).
std::optional<Campo> CampoDe(const Nodo* n) {
    if (n->clase == ClaseNodo::Nombre) return Campo{{}, n->texto};
    if (n->clase == ClaseNodo::Calificado && n->hijos.size() == 2 && n->hijos[1]->clase == ClaseNodo::Nombre)
        return Campo{n->hijos[0]->clase == ClaseNodo::Nombre ? n->hijos[0]->texto : QString(), n->hijos[1]->texto};
    return std::nullopt;
}

class Regla {
public:
    Regla(const Nodo* grupo, QSet<QString> libres) : libres_(std::move(libres)) {
        if (grupo->clase != ClaseNodo::Lista) return;
        grupos_.assign(grupo->hijos.begin(), grupo->hijos.end());
        for (const Nodo* g : grupos_)
            Recorre(g, [&](const Nodo* n) {
                if (EsConsulta(n)) return false;
                if (const auto c = CampoDe(n)) {
                    camposAgrupados_.push_back(*c);
                    return false;
                }
                return true;
            });
    }

    // Refuses the first field of e outside every grouped expression and every aggregate.
    void Comprueba(const Nodo* e) const {
        Recorre(e, [&](const Nodo* n) {
            if (EsConsulta(n) || EsAgregado(n)) return false;
            for (const Nodo* g : grupos_)
                if (MismaExpresion(n, g)) return false;
            if (const auto c = CampoDe(n)) {
                if (c->tabla.isEmpty() && libres_.contains(c->campo.toUpper())) return false;
                if (!Agrupado(*c)) throw ErrorMotor(NumeroError::FueraDeAgregado, c->campo);
                return false;
            }
            return true;
        });
    }

private:
    bool Agrupado(const Campo& c) const {
        for (const Campo& g : camposAgrupados_)
            if (Igual(g.campo, c.campo) && (c.tabla.isEmpty() || g.tabla.isEmpty() || Igual(c.tabla, g.tabla)))
                return true;
        return false;
    }

    std::vector<const Nodo*> grupos_;
    std::vector<Campo> camposAgrupados_;
    QSet<QString> libres_; // parameters and, in ORDER BY, the list's aliases: not fields
};

bool TieneAgregado(const Nodo* e) {
    bool hay = false;
    Recorre(e, [&](const Nodo* n) {
        if (hay || EsConsulta(n)) return false;
        if (EsAgregado(n)) hay = true;
        return !hay;
    });
    return hay;
}

// One SELECT: [predicado, top, columnas, into, from, where, grupo, teniendo]; orden is the ORDER BY
// of the query it alone makes, if any.
void CompruebaSeleccion(const Nodo* s, const Nodo* orden, const QSet<QString>& parametros) {
    const Nodo* columnas = s->hijos[2];
    const Nodo* grupo = s->hijos[6];
    const Nodo* teniendo = s->hijos[7];
    const bool agrupa = grupo->clase == ClaseNodo::Lista;
    if (!agrupa && !TieneAgregado(columnas) && !TieneAgregado(teniendo)) return;
    const Regla regla(grupo, parametros);
    QSet<QString> alias = parametros;
    for (const Nodo* c : columnas->hijos) {
        if (c->clase != ClaseNodo::Columna) continue; // * is refused by the storage's own rule
        regla.Comprueba(c->hijos[0]);
        if (c->hijos[1]->clase == ClaseNodo::Nombre) alias.insert(c->hijos[1]->texto.toUpper());
    }
    if (teniendo->clase != ClaseNodo::Vacio) regla.Comprueba(teniendo);
    if (!orden || orden->clase != ClaseNodo::Lista) return;
    const Regla reglaOrden(grupo, alias);
    for (const Nodo* o : orden->hijos)
        if (o->hijos[0]->clase != ClaseNodo::Numero) reglaOrden.Comprueba(o->hijos[0]);
}

} // namespace

void CompruebaAgrupacion(const ArbolJet& arbol) {
    if (!arbol.raiz) return;
    QSet<QString> parametros;
    if (arbol.raiz->clase == ClaseNodo::Parametros)
        for (const Nodo* d : arbol.raiz->hijos[0]->hijos) parametros.insert(d->texto.toUpper());
    QSet<const Nodo*> conOrden;
    Recorre(arbol.raiz, [&](const Nodo* n) {
        if (n->clase == ClaseNodo::Consulta && n->hijos[0]->clase == ClaseNodo::Seleccion) {
            conOrden.insert(n->hijos[0]);
            CompruebaSeleccion(n->hijos[0], n->hijos[1], parametros);
        } else if (n->clase == ClaseNodo::Seleccion && !conOrden.contains(n)) {
            CompruebaSeleccion(n, nullptr, parametros); // a part of a UNION
        }
        return true;
    });
}

} // namespace jet::sql
