// The storage under the engine: one SQLite 3 file per database. The file keeps Jet's field
// types and sizes in the declared column types (TipoAlmacen), defaults in the columns' DEFAULT,
// indexes as SQLite indexes named "TABLE.INDEX" (or "TABLE!INDEX" for the primary one; Jet
// names cannot hold "." or "!"), and two engine tables: MSysPropiedades (password hash, locale
// text) and MSysConsultas (saved query definitions). Writes to engine tables, PRAGMA and ATTACH
// are refused to statements that come from outside the engine.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "db/jet/FuncionesJet.h"
#include "db/jet/TraductorSQL.h"

struct sqlite3;
struct sqlite3_stmt;

namespace jet {

class Recordset;
namespace mdb {
class BaseJet;
}

// Marks the files of this engine (PRAGMA application_id).
constexpr int kIdAplicacion = 0x4A455431;

// The flags with which the engine opens its storage files (sqlite3_open_v2).
int ModoApertura(bool soloLectura);

class Conexion {
public:
    // Opens an existing database file (host path from the engine's path mapping) and, unless
    // told not to, checks the password. nombre is the path as the caller gave it.
    static std::shared_ptr<Conexion> Abre(const QString& nombre, bool soloLectura, const std::optional<QString>& clave,
                                          bool compruebaClave = true);
    // Serves a real Jet 3/4 file read-only: its tables become virtual tables of an in-memory
    // storage database, read through mdbtools as rows are asked for (mdb/TablaVirtualJet.cpp).
    static std::shared_ptr<Conexion> AbreJet(const QString& nombre, const QString& host,
                                             const std::optional<QString>& clave, bool compruebaClave);
    // The Jet file behind this connection; null for a database of this engine.
    const std::shared_ptr<mdb::BaseJet>& Jet() const { return jet_; }
    // Raises "read-only" on a Jet file: nothing is ever written into a customer's file.
    void ExigeEscritura() const;
    // Writes a compacted copy of the database to a new file.
    void CompactaEn(const QString& destino);
    // Creates a new, empty database file; fails when the file exists.
    static std::shared_ptr<Conexion> Crea(const QString& nombre, const QString& configuracion);
    // Makes a new database in an empty file the caller created (host path; a link there is
    // refused); nombre is for messages.
    static std::shared_ptr<Conexion> CreaEnVacio(const QString& host, const QString& nombre,
                                                 const QString& configuracion);
    ~Conexion();
    Conexion(const Conexion&) = delete;
    Conexion& operator=(const Conexion&) = delete;

    const QString& Nombre() const { return nombre_; }
    sqlite3* Db() const { return db_; }
    bool Cerrada() const { return db_ == nullptr; }
    // Closes the database's recordsets first, so no statement of theirs keeps the file.
    void Cierra();

    // Recordsets open on this database, told when its tables change or it closes.
    void RegistraRecordset(Recordset* rs) { recordsets_.push_back(rs); }
    void OlvidaRecordset(Recordset* rs) { std::erase(recordsets_, rs); }
    // Before a definition changes: every recordset part-way through its rows reads the rest
    // of its keys and lets go of its statement, which would otherwise hold the table.
    void SueltaLecturas();
    // Raises "object not valid" once closed.
    void Vigente() const;

    // Counts writes, so readers know when what they hold may be stale.
    long Version() const { return version_; }
    void Modificada() { ++version_; }

    // Prepares one statement; with interno the engine's own guards are lifted.
    sqlite3_stmt* Prepara(const QString& sql, bool interno = false);
    // Prepares a translated statement; a name the file does not hold is Jet's error for it.
    sqlite3_stmt* Prepara(const Traduccion& tr);
    // Runs one statement of the engine itself (no rows).
    void EjecutaInterno(const QString& sql);
    // Raises the storage error of the last call as a two-entry collection: the storage
    // detail, then the engine's error.
    [[noreturn]] void LanzaAlmacen(int rc) const;
    // Steps a statement of the engine's own: true for a row, false at the end; anything else
    // (a lock held past the wait included) is the storage's error, never an empty answer.
    bool Fila(sqlite3_stmt* st) const;

    // Translates with this database's saved queries and a fresh alias prefix. The fields and
    // saved queries it looks up are kept until the file changes (see EsquemaVisto).
    Traduccion Traduce(const QString& jet);
    std::optional<QString> ConsultaAjena(const ReferenciaBase& ref, const QString& nombre);
    // The lookups of translations, through what was seen of the file (see EsquemaVisto).
    BuscaConsulta ConsultasVistas();
    BuscaCampos CamposVistos();
    std::optional<QString> Consulta(const QString& nombre);
    // The stored name of a saved query (case ignored).
    std::optional<QString> NombreConsulta(const QString& nombre);
    // The stored name of a table of this database (case ignored); engine tables excluded.
    std::optional<QString> NombreTabla(const QString& nombre);
    QStringList Tablas();

    // Makes the other files of a statement reachable (password checked), returns the aliases.
    std::vector<QString> Adjunta(const std::vector<ReferenciaBase>& referencias);
    void Separa(const std::vector<QString>& alias);

    void CreaTabla(const QString& nombre, const std::vector<DefinicionCampo>& campos,
                   const std::vector<DefinicionIndice>& indices);
    void CreaIndice(const QString& tabla, const DefinicionIndice& indice);
    void BorraIndice(const QString& tabla, const QString& indice);
    std::vector<DefinicionCampo> CamposTabla(const QString& tabla);
    std::vector<DefinicionIndice> IndicesTabla(const QString& tabla);
    // The row number of the row the last INSERT into tabla wrote: the value an auto-number with
    // a step other than one was given, else the storage's own.
    qint64 FilaInsertada(const QString& tabla);
    // New defaults or required flags for a table's fields (same fields, same order): the
    // definition changes in place, with no copy of the rows.
    void CambiaDefinicion(const QString& tabla, const std::vector<DefinicionCampo>& campos);
    // A field added to a table that may hold rows (they get Null, or No in a Yes/No field),
    // then the indexes of its constraints.
    void AgregaCampo(const QString& tabla, const DefinicionCampo& campo,
                     const std::vector<DefinicionIndice>& indices = {});
    // Refused for a field of an index (3280) and for the auto-number.
    void BorraCampo(const QString& tabla, const QString& campo);
    // A field's new type, size, required flag and (when given) default; every stored value
    // must fit the new type, or nothing changes.
    void CambiaCampo(const QString& tabla, const DefinicionCampo& campo);

    void PonClave(const QString& antigua, const QString& nueva);
    // Runs the work as one unit: all of it or, when it raises, none of it.
    void EnTransaccion(const std::function<void()>& trabajo);

    bool interno_ = false;        // read by the authorizer
    bool soloLecturaJet_ = false; // read by the authorizer: every write refused, even internal

private:
    Conexion(sqlite3* db, const QString& nombre);
    void Prepara();
    void CompruebaFormato(const QString& esquema, const QString& ruta);
    void CompruebaClave(const QString& esquema, const std::optional<QString>& clave, const QString& ruta);
    // Forgets what translations looked up when the file may have changed since.
    void RenuevaEsquemaVisto();
    std::optional<QString> LeeDeOtroFichero(const ReferenciaBase& ref, const char* sql, const QString& nombre);
    // An auto-number with a step other than one: its record of steps and its triggers.
    void NumeraConIncremento(const QString& tabla, const DefinicionCampo& campo);
    // An auto-number that counts by other than one: its step, the last value it gave, and the
    // row number the storage gave the last row it renumbered.
    struct Numeracion {
        qint64 incremento;
        qint64 ultimo;
        std::optional<qint64> fila;
    };
    std::optional<Numeracion> LeeNumeracion(const QString& tabla);

    // What translations looked up, valid while the file's mark stays the same: outside a
    // transaction the change counter and schema cookie of its header (any commit, this
    // connection's or another process's), inside one the storage's schema version; and the rows
    // this connection changed (its own writes not yet committed).
    struct EsquemaVisto {
        std::array<qint64, 3> marca{-1, -1, -1};
        std::map<QString, std::vector<DefinicionCampo>> campos;
        std::map<QString, std::optional<QString>> consultas;
    };
    EsquemaVisto visto_;
    sqlite3_stmt* versionEsquema_ = nullptr;

    sqlite3* db_ = nullptr;
    QString nombre_;
    std::shared_ptr<mdb::BaseJet> jet_;
    long version_ = 0;
    int siguienteAlias_ = 0;
    int unidades_ = 0;
    std::vector<Recordset*> recordsets_;
    // The error of the engine's own functions in the statement that runs (LanzaAlmacen reads it).
    mutable ErrorFuncion errorFuncion_;
};

// What a repair did: nothing visible for a healthy file; for a damaged one, where the original
// was kept and one line per table that lost rows.
struct InformeReparacion {
    bool rehecha = false;
    QString copiaOriginal; // path of the kept original, in the caller's form
    QStringList perdidas;
};
// Told now and then while a damaged file is rebuilt: the table being copied and its rows so far.
using AvanceReparacion = std::function<void(const QString& tabla, long filas)>;
// Repairs the database file at ruta (Reparacion.cpp).
InformeReparacion ReparaFichero(const QString& ruta, const AvanceReparacion& avance = {});

// The host path of a database path (the engine's path mapping); 3044 when it has none.
QString RutaHostDe(const QString& nombre);

// Column definition for CREATE TABLE.
QString DefinicionColumna(const DefinicionCampo& campo);
// Whether a write to tabla comes from a trigger that numbers an auto-number with a step into
// the engine's table of steps: the one write of an engine table that anyone's INSERT makes.
bool NumeraAutonumerico(const char* disparador, const char* tabla);
// A default value's engine text as storage DEFAULT clause text, and back.
QString PredeterminadoAlmacen(const QString& valor);
QString PredeterminadoJet(const QString& almacen);

// Registers Jet's LIKE and the Jet functions on a storage connection; their errors go into the
// slot when there is one, and as the engine's text in the storage's message always.
void RegistraFunciones(sqlite3* db, ErrorFuncion* ranura = nullptr);

// Salted, slow hash of a password (PBKDF2-HMAC-SHA256).
QByteArray DerivaClave(const QString& clave, const QByteArray& sal, int iteraciones);

// Runs while alive with the engine's own guards lifted on a connection.
class Interno {
public:
    explicit Interno(Conexion& c) : c_(c), antes_(c.interno_) { c_.interno_ = true; }
    ~Interno() { c_.interno_ = antes_; }

private:
    Conexion& c_;
    bool antes_;
};

// Finalizes a statement at the end of a scope.
class Sentencia {
public:
    explicit Sentencia(sqlite3_stmt* st) : st_(st) {}
    ~Sentencia();
    Sentencia(const Sentencia&) = delete;
    Sentencia& operator=(const Sentencia&) = delete;
    sqlite3_stmt* get() const { return st_; }
    operator sqlite3_stmt*() const { return st_; }

private:
    sqlite3_stmt* st_;
};

QString TextoColumna(sqlite3_stmt* st, int columna);
// Binds the values of a statement's declared parameters, each as its declared type; a
// parameter without a value is error 3061, a value that does not convert 3464.
void EnlazaParametros(sqlite3_stmt* st, const Traduccion& tr);
void EnlazaTexto(sqlite3_stmt* st, int indice, const QString& texto);

} // namespace jet
