// The printer of the storage's SQL from a resolved Jet syntax tree (SELECT, INSERT, UPDATE,
// DELETE and expressions); definitions are read by DefinicionJet.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "db/jet/TraductorSQL.h"
#include "db/jet/sql/ArbolJet.h"
#include "db/jet/sql/ResolucionJet.h"

namespace jet::sql {

// What one translation shares with the saved queries it expands.
struct ContextoImpresion {
    const BuscaConsulta* consultas = nullptr;
    const BuscaConsultaAjena* ajenas = nullptr;
    // Set while a query of another file is expanded: the alias its table names are read in.
    QString esquema;
    std::vector<ReferenciaBase>* referencias = nullptr;
    std::vector<ParametroJet>* parametros = nullptr;
    int profundidad = 0; // nested saved queries
    QString prefijoAlias = QStringLiteral("ext");
    // Computed texts carry Jet's collation (not in a default value, which the storage keeps as written).
    bool ordenTextos = true;
    Resolucion* res = nullptr;
};

struct OpcionesSeleccion {
    Traduccion* salida = nullptr;                   // the statement's own query (not a subquery)
    bool principal = false;                         // the statement itself, not a saved query it expands
    bool unica = false;                             // not a part of a UNION
    const std::vector<int>* tiposDestino = nullptr; // INSERT ... SELECT: the types of the fields written
};

enum class Forma;
struct Pieza;

class Impresora {
public:
    explicit Impresora(ContextoImpresion& ctx);

    // One expression; a condition stays the storage's truth value, any other use gets Jet's value.
    Pieza Lee(Nodo* n, bool condicion);
    QString Consulta(Nodo* consulta, const OpcionesSeleccion& op);
    QString Insercion(Nodo* n);
    QString Actualizacion(Nodo* n);
    QString Borrado(Nodo* n);

private:
    Pieza Expresion(Nodo* n);
    Pieza Binario(Nodo* n);
    Pieza UnBinario(Nodo* n, const Pieza& a);
    Pieza Parentesis(Nodo* n);
    Pieza Unario(Nodo* n);
    Pieza Entre(Nodo* n);
    Pieza EnLista(Nodo* n);
    Pieza Funcion(Nodo* n);
    Pieza Campo(Nodo* n);
    Pieza Compara(const Pieza& izquierda, const QString& op, const Pieza& derecha);
    // A computed text compared, sorted, grouped or shown carries Jet's collation.
    Pieza Ordenada(Pieza p) const;
    QString Condicion(Nodo* n);
    QString Donde(Nodo* n); // " WHERE condition", or nothing
    QString Mostrado(Nodo* n);

    QString AliasReferencia(const QString& conexion);
    QString Fuente(Nodo* fuente, Nodo* alias, bool expande);
    QString Tablas(Nodo* n);

    QString Seleccion(Nodo* s, Nodo* orden, const OpcionesSeleccion& op);
    QString Union(Nodo* u, const OpcionesSeleccion& op);
    QString ConsultaAnidada(Nodo* consulta);
    QString Orden(Nodo* orden);
    QString LimiteTop(Nodo* s, Nodo* top, const QString& orden, const QString& filas, const QString& seleccion,
                      bool distinto);
    std::optional<QString> CamposConvertidos(const std::vector<FuenteFrom>& fuentes,
                                             const std::vector<int>& tiposDestino);

    ContextoImpresion& ctx_;
};

// A statement's tree (PARAMETERS, SELECT, INSERT, UPDATE, DELETE) printed; salida gets its class,
// an INTO table, whether its rows can be written back and the types of its computed columns.
QString TraduceArbol(Nodo* raiz, ContextoImpresion& ctx, Traduccion& salida, bool principal);
// A saved query read and printed for the statement that names it (at most 16 deep).
QString TraduceConsultaGuardada(const QString& jet, ContextoImpresion& ctx, Traduccion& salida);
// One expression printed in the tables in scope of ctx.res.
QString ImprimeExpresion(Nodo* raiz, ContextoImpresion& ctx, bool condicion);

} // namespace jet::sql
