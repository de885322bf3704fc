// The Jet SQL that the layer and its callers write, turned into SQL for the storage engine.
// Pure text work (no file is touched), so it can be fuzzed on its own. Whatever it cannot
// translate faithfully raises ErrorMotor with a clear description.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

#include "db/jet/ErrorMotor.h"

namespace jet {

// DAO type codes.
namespace Tipo {
constexpr int dbBoolean = 1;
constexpr int dbByte = 2;
constexpr int dbInteger = 3;
constexpr int dbLong = 4;
constexpr int dbCurrency = 5;
constexpr int dbSingle = 6;
constexpr int dbDouble = 7;
constexpr int dbDate = 8;
constexpr int dbBinary = 9;
constexpr int dbText = 10;
constexpr int dbLongBinary = 11;
constexpr int dbMemo = 12;
constexpr int dbGUID = 15;
} // namespace Tipo

constexpr long dbAutoIncrField = 16;

struct DefinicionCampo {
    QString nombre;
    int tipo = Tipo::dbText;
    long tamano = 0;        // characters for text; fixed sizes for the others
    long atributos = 0;     // dbAutoIncrField
    bool requerido = false; // NOT NULL
    QString predeterminado; // DefaultValue as the engine's expression text; empty: none
    long semilla = 1;       // auto-number: the first value (read from a table: the next one)
    long incremento = 1;    // auto-number: added to the last value given for the next; never 0
};

struct DefinicionIndice {
    QString nombre;
    QStringList campos;
    QList<bool> descendentes; // per field; missing entries are ascending
    bool unico = false;
    bool primario = false;
    bool requerido = false;   // DISALLOW NULL: no field of the index may be Null
    bool ignoraNulos = false; // IGNORE NULL: rows with a Null field have no entry
    bool Descendente(qsizetype i) const { return i < descendentes.size() && descendentes[i]; }
};

// A [;database=PATH;pwd=PASSWORD] reference found in a statement; alias is the schema name
// the translated SQL uses for it.
struct ReferenciaBase {
    QString ruta;
    std::optional<QString> clave;
    QString alias;
};

enum class ClaseSQL {
    Seleccion,     // SELECT
    SeleccionInto, // SELECT ... INTO table FROM ...: sql holds the SELECT without INTO
    Modificacion,  // INSERT, UPDATE, DELETE
    CreaTabla,     // CREATE TABLE: campos and indices
    BorraTabla,    // DROP TABLE: tabla
    CreaIndice,    // CREATE INDEX: tabla and indices (one)
    BorraIndice,   // DROP INDEX name ON table: tabla and nombreIndice
    AlteraTabla,   // ALTER TABLE: tabla, alteracion and what it names
};

enum class Alteracion {
    Ninguna,
    AgregaCampo,       // ADD COLUMN: campos (one) and the indexes its constraints make
    BorraCampo,        // DROP COLUMN: campo
    CambiaCampo,       // ALTER COLUMN: campos (one)
    AgregaRestriccion, // ADD CONSTRAINT: indices (one)
    BorraRestriccion,  // DROP CONSTRAINT: nombreIndice
};

// A parameter declared by PARAMETERS: its name and DAO type code. The statement reads it as
// the storage parameter ?n, n being its place in the declaration (from 1).
struct ParametroJet {
    QString nombre;
    int tipo = Tipo::dbText;
};

struct Traduccion {
    ClaseSQL clase = ClaseSQL::Seleccion;
    QString jet; // the statement as written
    QString sql;
    QString tabla; // INTO target, created, dropped or indexed table
    QString nombreIndice;
    Alteracion alteracion = Alteracion::Ninguna;
    QString campo; // the dropped field
    std::vector<DefinicionCampo> campos;
    std::vector<DefinicionIndice> indices;
    std::vector<ReferenciaBase> referencias;
    std::vector<ParametroJet> parametros;
    std::vector<QVariant> valores; // the parameters' values, set by whoever runs the statement
    // A SELECT over one table with plain columns: its rows can be edited through their key.
    bool actualizable = false;
    QString tablaBase; // the table of an updatable SELECT
    QString aliasBase; // its alias in the statement (the table name when none)
    // Computed result columns whose type the translation knows to be a date or currency:
    // (column, DAO type).
    std::vector<std::pair<int, int>> tiposCalculados;
    int TipoCalculado(int columna) const;
};

// Looks up a saved query by name: its Jet SQL, or nothing when no query has that name.
using BuscaConsulta = std::function<std::optional<QString>(const QString& nombre)>;

// Looks up a saved query of the file a reference names: its Jet SQL, or nothing.
using BuscaConsultaAjena = std::function<std::optional<QString>(const ReferenciaBase& ref, const QString& nombre)>;

// The fields of a table of the file, with their types; empty when there is no such table.
using BuscaCampos = std::function<std::vector<DefinicionCampo>(const QString& tabla)>;

// Translates one Jet statement. Queries named in a FROM clause are expanded in place, those of
// another file ([;database=...].Q) too, reading that file's tables.
// References get the aliases prefijoAlias + 0, 1, ... With campos, expressions get the types of
// the fields they name: currency arithmetic is exact, a date field's arithmetic is a date, and
// values written into currency and Yes/No fields take the form those fields keep.
Traduccion TraduceSQL(const QString& jet, const BuscaConsulta& consultas = {},
                      const QString& prefijoAlias = QStringLiteral("ext"), const BuscaConsultaAjena& ajenas = {},
                      const BuscaCampos& campos = {});

// Looks up whether the file a reference names holds a table or saved query of that name.
using BuscaTablaAjena = std::function<bool(const ReferenciaBase& ref, const QString& nombre)>;

// After the storage refused to prepare a translated statement (it gives one code for every
// such fault): the first table or field the statement names that the file does not hold, as
// Jet reports it (3078 for a table, 3061 for a field, which Jet takes for a parameter without
// a value); nothing when every name is known, or the statement is a definition.
std::optional<ErrorJet> BuscaNombreDesconocido(const QString& jet, const BuscaConsulta& consultas,
                                               const BuscaCampos& campos, const BuscaTablaAjena& ajenas = {});

// The same for a criterion over the fields given (named alone or after tabla): the first name
// that is none of them (3061).
std::optional<ErrorJet> BuscaCampoDesconocido(const QString& expresion, const QString& tabla,
                                              const std::vector<DefinicionCampo>& campos);

// The path and password a [;database=PATH;pwd=PASSWORD] reference names; nothing without a path.
std::optional<ReferenciaBase> LeeReferencia(const QString& conexion);

// Translates one Jet expression: a FindFirst criterion (condicion: kept as the storage's truth
// value, so indexes serve it) or a default value. The fields it names have the types in campos,
// named alone or after tabla.
QString TraduceExpresion(const QString& jet, bool condicion = false, const QString& tabla = {},
                         const std::vector<DefinicionCampo>& campos = {});

// A value (storage SQL) written into a field of that type, in the form the field keeps: currency
// rounded to four decimals, Yes/No as -1 or 0; other types as it is.
QString FormaGuardada(const QString& sql, int tipo);

// A Jet date literal's content ("1/31/2024", "2024-01-31 10:00") in the stored form
// "YYYY-MM-DD HH:MM:SS"; nothing when it is not a date.
std::optional<QString> FechaJet(const QString& texto);

// Names of tables, fields, indexes and queries: no . ! ` [ ] and no control characters.
bool NombreValido(const QString& nombre);

// Column type of the storage for a field definition, keeping the Jet type name and giving
// the right affinity (e.g. "TEXT(50)", "MEMO TEXT", "BYTE INTEGER").
QString TipoAlmacen(const DefinicionCampo& campo);
// The reverse: type code and size of a declared storage type; nothing when it is not ours.
std::optional<std::pair<int, long>> TipoDeAlmacen(const QString& declarado);

// Doubles the quotes of a name and puts it between double quotes.
QString Cita(const QString& nombre);

} // namespace jet
