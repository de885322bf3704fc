// Names and types on the syntax tree: which table of which statement a field belongs to, which
// name is a declared parameter, and the DAO type of every expression, read from the schema
// (tables, saved queries, subqueries in FROM) through the caller's lookups.
#pragma once

#include <QString>
#include <map>
#include <memory>
#include <vector>

#include "db/jet/TraductorSQL.h"
#include "db/jet/sql/ArbolJet.h"

namespace jet::sql {

// A table of a FROM clause (or the table an UPDATE writes) and the name the statement calls it by.
struct FuenteFrom {
    QString tabla;                  // a table or saved query of the file; empty for a subquery
    QString nombre;                 // its alias, or the table itself; empty for a subquery without one
    bool otraBase = false;          // a table of another file: its fields are not known here
    const Nodo* consulta = nullptr; // a subquery in FROM
    const std::vector<DefinicionCampo>* fijos = nullptr; // fields given by the caller (a criterion's)
};

// The tables of a FROM clause, joins and parentheses flattened, in the order written.
std::vector<FuenteFrom> FuentesDe(const Nodo* tablas);

// The fields of the tables and saved queries looked up during one translation, by name in upper
// case: shared by the resolutions of the saved queries it reads.
using CamposLeidos = std::map<QString, std::vector<DefinicionCampo>>;

class Resolucion {
public:
    // campos: the file's tables (none: no type is known); consultas: its saved queries.
    Resolucion(const BuscaCampos* campos, const BuscaConsulta* consultas, std::vector<ParametroJet>* parametros,
               CamposLeidos* leidos);

    // The tables of a statement, seen by its expressions (and its subqueries') until Sale.
    void Entra(std::vector<FuenteFrom> fuentes);
    void Sale();

    // The place (from 1) of the PARAMETERS declaration a lone name stands for; 0 when none.
    int NumeroParametro(const QString& nombre) const;
    // The DAO type of an expression in the tables in scope (0: not known), kept on its nodes.
    int Tipo(Nodo* n);
    // The columns a query gives (its first SELECT's list), with their names and types.
    std::vector<DefinicionCampo> Columnas(const Nodo* consulta);
    // The fields of a table of a FROM clause: a table's or saved query's, a subquery's columns.
    std::vector<DefinicionCampo> CamposDeFuente(const FuenteFrom& f);
    // The fields of a table or saved query of this file; none when not known.
    const std::vector<DefinicionCampo>& CamposDe(const QString& tabla);
    // The type of a field (tabla: the name it is qualified with, or empty) in the tables in scope,
    // the innermost statement first; 0 when not known.
    int TipoCampo(const QString& tabla, const QString& campo);

private:
    int TipoLlamada(Nodo* n);
    std::vector<DefinicionCampo> ColumnasDeConsultaGuardada(const QString& nombre);

    const BuscaCampos* campos_;
    const BuscaConsulta* consultas_;
    std::vector<ParametroJet>* parametros_;
    CamposLeidos* leidos_;
    std::vector<std::vector<FuenteFrom>> ambitos_;
};

// The type two values that may stand for each other share (the branches of IIf, the value and
// the replacement of Nz): Null and a literal number take the other's; 0 when none.
int TipoComun(const Nodo* a, int tipoA, const Nodo* b, int tipoB);
bool EsNumerico(int tipo);

// The name Jet gives a result column: its alias, the field it shows, or ExprN for the others
// (n counts them from 0); empty for * and T.*.
QString NombreColumna(const Nodo* columna, int& sinNombre, const Resolucion& res);

// Adds a PARAMETERS list's declarations to parametros (a name declared twice is refused).
void DeclaraParametros(const Nodo* declaraciones, std::vector<ParametroJet>& parametros);

// A lone name or T.F / T!F: the field it names (tabla empty when not qualified).
bool EsCampo(const Nodo* n, QString* tabla = nullptr, QString* campo = nullptr);

} // namespace jet::sql
