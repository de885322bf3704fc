// The syntax tree of one Jet statement or expression, as the grammar (GramaticaJet.y) builds it.
// Every node belongs to the tree's arena, so a statement refused halfway leaks nothing.
#pragma once

#include <QString>
#include <deque>
#include <initializer_list>
#include <vector>

#include "db/jet/sql/LexicoJet.h"

namespace jet::sql {

enum class ClaseNodo {
    // Statements
    Seleccion,     // SELECT: [predicado, top, columnas, into, from, where, group, having]
    Union,         // [izquierda, derecha]; texto "ALL" for UNION ALL
    Consulta,      // a query with its ORDER BY: [select, orden]
    Parametros,    // PARAMETERS declarations: [declaraciones..., sentencia]
    Declaracion,   // a parameter: texto the name, [nombre, tipo]
    Insercion,     // INSERT INTO: [destino, campos, valores o consulta]
    Actualizacion, // UPDATE: [tablas, asignaciones, where]
    Borrado,       // DELETE: [lista, tablas, where]
    CreaTabla,     // [nombre, definiciones...]
    BorraTabla,    // [nombre]
    CreaIndice,    // texto "UNIQUE" or empty: [nombre, tabla, campos, opciones]
    BorraIndice,   // [nombre, tabla]
    AlteraTabla,   // texto ADD/DROP/ALTER: [tabla, what]
    // Clauses and their parts
    Lista,           // any list; texto names what it lists
    Vacio,           // an absent optional part
    Predicado,       // DISTINCT / DISTINCTROW / ALL
    Top,             // texto n; hijos: the PERCENT marker or Vacio
    Marca,           // a bare word kept for a later pass (PERCENT, ASC, DESC, PRIMARY...)
    Columna,         // [expresion, alias]
    Todas,           // * in a list
    Tabla,           // a table or saved query: [nombre, alias]
    SubconsultaFrom, // [consulta, alias]
    Combinacion,     // texto INNER/LEFT/RIGHT: [izquierda, derecha, condicion]
    Asignacion,      // [campo, valor]
    Orden,           // [expresion, marca ASC/DESC]
    DefineCampo,     // [nombre, tipo, restricciones...]
    TipoCampo,       // texto the type name: [tamaños...]
    Restriccion,     // texto PRIMARY/UNIQUE/FOREIGN/NULL/NOTNULL/DEFAULT: [nombre, campos o valor]
    // Expressions
    Binario,     // texto the operator (upper case for words): [a, b]
    Unario,      // texto -, +, NOT: [a]
    Entre,       // texto "NOT" when negated: [a, desde, hasta]
    En,          // texto "NOT" when negated: [a, lista o consulta]
    EsNulo,      // texto "NOT" when negated: [a]
    Como,        // texto "NOT" when negated: [a, patron]
    Existe,      // [consulta]
    Subconsulta, // [consulta]
    Llamada,     // texto the function: [argumentos...]; Marca DISTINCT first when Count(DISTINCT x)
    Nombre,      // a name as written (texto), or a reference to another file (citado)
    Calificado,  // a.b or a!b (texto "." or "!"): [a, b]; b may be Todas
    Numero,
    Cadena,
    Fecha,
    Nulo,
    Logico,     // TRUE / FALSE in texto
    Parentesis, // [a] or a list of values (IN)
};

struct Nodo {
    ClaseNodo clase;
    QString texto;
    std::vector<Nodo*> hijos; // owned by the tree
    bool citado = false;      // a name written [between brackets]
    int profundidad = 1;      // of the subtree under it
    // Set by the resolver: the expression's DAO type (0: not known before it runs).
    int tipo = 0;
    bool resuelto = false;
};

// A reference to another file ([;database=...]), which the grammar keeps as a quoted name.
inline bool EsReferencia(const Nodo* n) {
    return n->clase == ClaseNodo::Nombre && n->citado && n->texto.startsWith(u';');
}

class ArbolJet {
public:
    ArbolJet() = default;
    ArbolJet(const ArbolJet&) = delete;
    ArbolJet& operator=(const ArbolJet&) = delete;

    Nodo* Nuevo(ClaseNodo clase, QString texto = {}, std::initializer_list<Nodo*> hijos = {});
    // A node whose hijos are those of lista (a Lista node) followed by ultimo.
    Nodo* Agrega(Nodo* lista, Nodo* ultimo);
    // The depth of the deepest node made so far.
    int Profundidad() const { return profundidad_; }
    Nodo* raiz = nullptr;

private:
    std::deque<Nodo> nodos_; // stable addresses
    int profundidad_ = 0;
};

// Visits the nodes under raiz, parents first, without recursion: a long chain of one operator
// (A + B + C ...) is as deep as it is long, which the parser's stack does not bound. visita
// answers whether to go into the node's children.
template <class Visita>
void Recorre(const Nodo* raiz, Visita&& visita) {
    std::vector<const Nodo*> pendientes{raiz};
    while (!pendientes.empty()) {
        const Nodo* n = pendientes.back();
        pendientes.pop_back();
        if (!visita(n)) continue;
        for (auto h = n->hijos.rbegin(); h != n->hijos.rend(); ++h) pendientes.push_back(*h);
    }
}

// Reads a whole statement (trailing ";" allowed) into arbol. Raises 3075 with the place of a
// syntax error, 3251 for Jet forms that are refused, and 3360 when it nests past the parser's
// stack (expressions, subqueries, parentheses) or makes a tree deeper than 1000 nodes (a chain
// of one operator), so no later walk of the tree can run deeper.
void AnalizaSentencia(const std::vector<Token>& tokens, ArbolJet& arbol);
// The same for one expression (a criterion or a default value).
void AnalizaExpresion(const std::vector<Token>& tokens, ArbolJet& arbol);

// A statement's text read whole: refused when longer than Jet reads (3360) or empty (3129); one
// or more trailing ";" allowed; then Jet's grouping rule is checked on the tree.
void LeeSentencia(const QString& jet, ArbolJet& arbol);
// An expression's text read whole.
void LeeExpresion(const QString& jet, ArbolJet& arbol);

} // namespace jet::sql
