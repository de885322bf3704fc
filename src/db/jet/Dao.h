// Our engine behind the DAO object model that the database layer is written against: the
// engine object, a workspace, databases, recordsets, fields, table and query definitions,
// indexes. Storage is one SQLite file per database (see Almacen.h); every failure raises
// ErrorMotor and leaves its entries in the current engine's Errors().
#pragma once

#include <QString>
#include <QVariant>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "db/jet/Almacen.h"
#include "db/jet/Ambito.h"
#include "db/jet/Claves.h"
#include "db/jet/ErrorMotor.h"
#include "db/jet/LecturaColumna.h"
#include "db/jet/TraductorSQL.h"
#include "db/jet/ValorCampo.h"

namespace jet {

constexpr int dbOpenTable = 1;
constexpr int dbOpenDynaset = 2;
constexpr int dbOpenSnapshot = 4;
constexpr int dbFailOnError = 128;
constexpr int dbUpdateRegular = 1;
constexpr int dbEditNone = 0;
constexpr int dbEditInProgress = 1;
constexpr int dbEditAdd = 2;
// Attribute of an index's field: sorted from the highest value down.
constexpr long dbDescending = 1;

class Conexion;
class Recordset;
class TableDef;
class Database;

class Field {
public:
    Field() = default;
    Field(const QString& nombre, int tipo, long tamano = 0);

    QString Name() const { return def_.nombre; }
    int Type() const;
    long Size() const;
    long Attributes() const { return def_.atributos; }
    bool Required() const { return def_.requerido; }
    // The default value as an expression text ("0", "\"abc\""); empty when none.
    QString DefaultValue() const;

    // Only before the table exists, except DefaultValue, which an existing table takes too.
    void SetName(const QString& nombre);
    void SetType(int tipo);
    void SetSize(long tamano);
    void SetAttributes(long atributos);
    void SetRequired(bool requerido);
    void SetDefaultValue(const QString& valor);

    // A recordset field's value in the current record (or the edit buffer); as a QVariant, Null
    // is an invalid one.
    ValorCampo Value() const;
    void SetValue(const QVariant& valor);

    const DefinicionCampo& Definicion() const { return def_; }

private:
    friend class Recordset;
    friend class TableDef;
    friend class TableDefs;
    friend class Database;
    friend class Index;
    void ExigeNueva() const;
    // A value that is not the one under the statement's cursor: an edit buffer, a row read
    // before, or a field of no recordset (an error).
    ValorCampo ValorGuardado() const;

    DefinicionCampo def_;
    Recordset* rs_ = nullptr;
    int indice_ = -1;
    QString origenTabla_, origenColumna_; // where a recordset column comes from
    TableDef* td_ = nullptr;
};

class Fields {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    // Inline: read once per value on every record.
    Field& operator[](int indice) {
        if (indice < 0 || indice >= Count()) FueraDeRango(indice);
        return items_[static_cast<size_t>(indice)];
    }
    const Field& operator[](int indice) const { return const_cast<Fields&>(*this)[indice]; }
    Field& operator[](const QString& nombre);
    const Field& operator[](const QString& nombre) const;
    void Append(const Field& campo);
    // Index of the field with that name (case ignored); -1 when none.
    int Busca(const QString& nombre) const;

private:
    friend class Recordset;
    friend class TableDef;
    friend class TableDefs;
    friend class Index;
    [[noreturn]] static void FueraDeRango(int indice);
    std::vector<Field> items_; // appending may move them: hold no reference across Append
    std::function<void(const Field&)> alAgregar_;
};

class Index {
public:
    QString Name() const { return nombre_; }
    bool Unique() const { return unico_; }
    bool Primary() const { return primario_; }
    jet::Fields& Fields() { return campos_; }
    const jet::Fields& Fields() const { return campos_; }
    void SetName(const QString& nombre) { nombre_ = nombre; }
    void SetUnique(bool unico) { unico_ = unico; }
    // A primary index is unique too, and none of its fields may be Null.
    void SetPrimary(bool primario) { primario_ = primario; }
    // DISALLOW NULL: a row with Null in a field of the index is refused (3058).
    bool Required() const { return requerido_ || primario_; }
    void SetRequired(bool requerido) { requerido_ = requerido; }
    // IGNORE NULL: rows with Null in the index's fields are left out of it.
    bool IgnoreNulls() const { return ignoraNulos_; }
    void SetIgnoreNulls(bool ignora) { ignoraNulos_ = ignora; }
    void SetFields(const jet::Fields& campos);
    Field CreateField(const QString& nombre) const { return Field(nombre, Tipo::dbText); }

    DefinicionIndice Definicion() const;

private:
    QString nombre_;
    bool unico_ = false;
    bool primario_ = false;
    bool requerido_ = false;
    bool ignoraNulos_ = false;
    jet::Fields campos_;
};

class Indexes {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    Index& operator[](int indice);
    Index& operator[](const QString& nombre);
    void Append(const Index& indice);

private:
    friend class TableDef;
    friend class TableDefs;
    std::deque<Index> items_;
    TableDef* td_ = nullptr;
};

class TableDef {
public:
    explicit TableDef(const QString& nombre = {});
    TableDef(const TableDef&) = delete;
    TableDef& operator=(const TableDef&) = delete;

    QString Name() const { return nombre_; }
    void SetName(const QString& nombre);
    jet::Fields& Fields() { return campos_; }
    jet::Indexes& Indexes() { return indices_; }
    Field CreateField(const QString& nombre, int tipo = Tipo::dbText, long tamano = 0) const;
    Index CreateIndex(const QString& nombre = {}) const;

    // True once the table exists in a database.
    bool Existe() const { return conexion_ != nullptr; }

private:
    friend class Database;
    friend class TableDefs;
    friend class Field;
    friend class Indexes;
    void CambiaPredeterminado(const Field& campo, const QString& valor);
    void AgregaIndice(const Index& indice);
    // Ties the definition to its table in the database: later changes go to the file.
    void Vincula(const std::shared_ptr<Conexion>& conexion);

    QString nombre_;
    jet::Fields campos_;
    jet::Indexes indices_;
    std::shared_ptr<Conexion> conexion_;
};

class TableDefs {
public:
    int Count();
    // Read anew from the database on every access, so Refresh has nothing left to do.
    std::shared_ptr<TableDef> operator[](const QString& nombre);
    std::shared_ptr<TableDef> operator[](int indice);
    void Refresh() {}
    void Append(const std::shared_ptr<TableDef>& tabla);
    void Delete(const QString& nombre);

private:
    friend class Database;
    std::shared_ptr<Conexion> conexion_;
};

// A value for a parameter that a saved query declares with PARAMETERS.
class Parameter {
public:
    QString Name() const { return nombre_; }
    int Type() const { return tipo_; }
    // Null (an invalid QVariant) until given.
    QVariant Value() const { return valor_; }
    void SetValue(const QVariant& valor) {
        valor_ = valor;
        dado_ = true;
    }

private:
    friend class QueryDef;
    QString nombre_;
    int tipo_ = Tipo::dbText;
    QVariant valor_;
    bool dado_ = false;
};

class QueryDef {
public:
    QString Name() const { return nombre_; }
    QString SQL() const { return sql_; }
    // The parameters its PARAMETERS clause declares, in order.
    int ParameterCount() const { return static_cast<int>(parametros_.size()); }
    jet::Parameter& Parameters(int indice);
    jet::Parameter& Parameters(const QString& nombre);
    // Run with the parameters' values; one without a value is error 3061.
    std::shared_ptr<Recordset> OpenRecordset(int tipo = 0);
    void Execute(int opciones = 0);
    long RecordsAffected() const { return filasAfectadas_; }

private:
    friend class QueryDefs;
    friend class Database;
    void Vincula(const std::shared_ptr<Conexion>& conexion);
    Traduccion ConValores() const;
    QString nombre_, sql_;
    std::shared_ptr<Conexion> conexion_;
    std::vector<jet::Parameter> parametros_;
    long filasAfectadas_ = 0;
};

class QueryDefs {
public:
    int Count();
    QueryDef operator[](int indice);
    QueryDef operator[](const QString& nombre);
    void Refresh() {}
    void Delete(const QString& nombre);

private:
    friend class Database;
    std::shared_ptr<Conexion> conexion_;
};

class Database {
public:
    friend class MotorJet;
    explicit Database(std::shared_ptr<Conexion> conexion);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The path with which the database was opened or created.
    QString Name() const;
    // Runs an action statement; with or without dbFailOnError a failure raises (nothing is
    // ever half done silently).
    void Execute(const QString& sql, int opciones = 0);
    long RecordsAffected() const { return filasAfectadas_; }
    std::shared_ptr<Recordset> OpenRecordset(const QString& origen, int tipo = 0);
    jet::TableDefs& TableDefs() { return tablas_; }
    jet::QueryDefs& QueryDefs() { return consultas_; }
    std::shared_ptr<TableDef> CreateTableDef(const QString& nombre = {});
    // A named query definition is saved at once.
    QueryDef CreateQueryDef(const QString& nombre, const QString& sql);
    // Sets, changes or (empty new text) removes the database password; the old one must match.
    void NewPassword(const QString& antigua, const QString& nueva);
    // Runs the work as one unit on this database: all of it or, when it raises, none of it
    // (and one flush to the disk instead of one per change).
    void EnTransaccion(const std::function<void()>& trabajo);
    void Close();
    // Rows decoded and pages read so far from a real Jet file behind this database; both 0 for
    // the engine's own files.
    struct Lecturas {
        long filas = 0;
        long paginas = 0;
    };
    Lecturas LecturasJet() const;

private:
    std::shared_ptr<Conexion> conexion_;
    jet::TableDefs tablas_;
    jet::QueryDefs consultas_;
    long filasAfectadas_ = 0;
};

class Recordset {
public:
    Recordset(std::shared_ptr<Conexion> conexion, const QString& nombre, Traduccion tr, bool soloLectura);
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    QString Name() const { return nombre_; }
    jet::Fields& Fields();
    void AddNew();
    void Edit();
    void Update(int tipo = dbUpdateRegular, bool forzar = false);
    void CancelUpdate();
    void Delete();
    void Close();
    void MoveFirst();
    void MoveLast();
    void MoveNext() {
        // Inline, reading forward (the usual case): one step of the cursor.
        if (pos_ == alcanzadas_ - 1 && pos_ >= 0 && modoEdicion_ == dbEditNone && borrados_.empty() && !cerrado_) {
            pos_ = Avanza() ? alcanzadas_ - 1 : alcanzadas_;
            return;
        }
        MoveNextFuera();
    }
    void MovePrevious();
    bool Eof() {
        // Inline: asked once per record on every read loop. (Closing the connection closes
        // its recordsets first.)
        if (pos_ >= 0 && pos_ < alcanzadas_ && !cerrado_) return false;
        return EofFuera();
    }
    bool Bof();
    // Records reached so far (all of them after MoveLast), at least 1 when there are records.
    long RecordCount();
    void FindFirst(const QString& criterio);
    void FindNext(const QString& criterio);
    bool NoMatch() const { return sinCoincidencia_; }
    // 0-based position of the current record; -1 when there is none.
    long AbsolutePosition();
    int EditMode() const { return modoEdicion_; }
    // Reads the rest of the keys (or rows) and lets go of the statement that held the table.
    void TerminaLectura();
    bool Updatable() const { return actualizable_; }

private:
    friend class Field;
    ValorCampo Valor(int indice);
    bool EofFuera();
    int TipoColumna(int indice) const { return campos_.items_[static_cast<size_t>(indice)].def_.tipo; }
    // The current record is the row under an updatable recordset's cursor, as read: its values
    // come straight from the statement. A closed recordset has no row under its cursor.
    bool LecturaDirecta() const {
        return posCursor_ == pos_ && modoEdicion_ == dbEditNone && versionCursor_ == conexion_->Version();
    }
    void PonValor(int indice, const QVariant& valor);
    void Vigente() const;
    bool Asegura(long posicion);
    bool Avanza() {
        // Inline: one step a record. The usual row of an updatable read keeps only its key.
        if (agotado_ || !cursor_) return false;
        const int rc = sqlite3_step(cursor_);
        if (rc == SQLITE_ROW && alcanzadas_ > 0 && tr_.actualizable) {
            AnotaClave();
            return true;
        }
        return TrasPaso(rc);
    }
    void AnotaClave() {
        claves_.push_back(sqlite3_column_int64(cursor_, columnas_));
        posCursor_ = alcanzadas_++;
        versionCursor_ = conexion_->Version();
    }
    bool TrasPaso(int rc);
    void TiposDePrimeraFila();
    void MoveNextFuera();
    void AgotaClaves();
    void SoltaCursor();
    void ExigeRegistro();
    void ExigeActualizable() const;
    long SiguienteVivo(long desde, int paso);
    void Busca(const QString& criterio, long desde);
    const std::vector<ValorCampo>& FilaPorClave(long posicion);

    std::shared_ptr<Conexion> conexion_;
    QString nombre_;
    Traduccion tr_;
    bool actualizable_ = false;
    bool cerrado_ = false;
    jet::Fields campos_;
    int columnas_ = 0; // visible columns (the key column comes after them)
    sqlite3_stmt* cursor_ = nullptr;
    bool agotado_ = false;
    long versionCursor_ = 0;
    bool Borrado(long posicion) const {
        return posicion < static_cast<long>(borrados_.size()) && borrados_[static_cast<size_t>(posicion)];
    }

    Claves claves_;                              // updatable: row keys in order
    long alcanzadas_ = 0;                        // rows reached so far
    std::vector<std::vector<ValorCampo>> filas_; // read-only: rows in order
    std::vector<bool> borrados_;
    long borradosCuenta_ = 0;
    long pos_ = 0;
    static constexpr long kSinFila = std::numeric_limits<long>::min();
    long posCursor_ = kSinFila; // the row an updatable recordset's cursor stands on, while valid
    long posCache_ = -1;
    long versionCache_ = -1;
    std::vector<ValorCampo> cache_;
    sqlite3_stmt* porClave_ = nullptr;
    int modoEdicion_ = dbEditNone;
    std::vector<std::optional<QVariant>> buffer_;
    bool sinCoincidencia_ = false;
    std::vector<QString> aliasAdjuntos_;
};

class Workspace {
public:
    // options: true opens exclusively (accepted, not enforced); connect: ";pwd=PASSWORD".
    std::shared_ptr<Database> OpenDatabase(const QString& ruta, bool opciones = false, bool soloLectura = false,
                                           const QString& conexion = {});
};

// The engine object. It is the current engine (DBEngine()) from its construction to its end;
// whoever starts the database layer owns one, and so does a test of the engine alone.
class MotorJet {
public:
    MotorJet() = default;
    MotorJet(const MotorJet&) = delete;
    MotorJet& operator=(const MotorJet&) = delete;

    Workspace& Workspaces(int indice);
    // Every error of the last failed call, lowest level first.
    const std::vector<ErrorJet>& Errors() const { return errores_; }
    std::shared_ptr<Database> CreateDatabase(const QString& ruta, const QString& configuracion, int opciones = 0);
    // The destination keeps the source's password.
    void CompactDatabase(const QString& origen, const QString& destino, const QString& configuracionDestino = {},
                         int opciones = 0, const QString& conexionOrigen = {});
    // A damaged file is rebuilt from what can be read; the original is kept beside it.
    InformeReparacion RepairDatabase(const QString& ruta, const AvanceReparacion& avance = {});

    // How a database path turns into a host path (the platform's mapping); identity until set.
    void PonTraductorRutas(std::function<QString(const QString&)> traductor);
    QString RutaHost(const QString& ruta) const;

    // How long a statement waits for a lock that another process holds before it fails with
    // the engine's lock error, in milliseconds (30 s unless set).
    void PonEsperaBloqueo(int milisegundos) { esperaBloqueo_ = milisegundos; }
    int EsperaBloqueo() const { return esperaBloqueo_; }

    // A reference whose password is the text `marca` is checked with the value `clave` gives
    // when the statement runs: saved queries can name a password setting instead of a secret.
    void PonClaveMarcada(const QString& marca, std::function<QString()> clave);
    std::optional<QString> ResuelveClave(const std::optional<QString>& clave) const;
    // True when a database of this process that is still open is that file.
    bool AbiertaEnProceso(const QString& ruta);
    // Kept by every ErrorMotor raised while this engine is current.
    void AnotaErrores(const std::vector<ErrorJet>& errores) { errores_ = errores; }
    // Fingerprints of (stored hash, password) pairs already found good, so a statement that
    // references another file does not pay the slow hash every time.
    bool ClaveYaComprobada(const QByteArray& huella) const { return clavesBuenas_.count(huella) > 0; }
    void AnotaClaveBuena(const QByteArray& huella) { clavesBuenas_.insert(huella); }

private:
    Workspace espacio_;
    std::function<QString(const QString&)> traductor_;
    friend class Workspace;
    void Registra(const std::shared_ptr<Database>& bd);
    std::vector<std::weak_ptr<Conexion>> abiertas_;
    int esperaBloqueo_ = 30000;
    QString marcaClave_;
    std::function<QString()> claveMarcada_;
    std::vector<ErrorJet> errores_;
    std::set<QByteArray> clavesBuenas_;
    Ambito<MotorJet> ambito_{*this};
};

[[gnu::always_inline]] inline ValorCampo Field::Value() const {
    // This field is the recordset's own column description: its type is the column's.
    if (rs_ && rs_->LecturaDirecta()) return LeeColumna(rs_->cursor_, indice_, def_.tipo);
    return ValorGuardado();
}

// The current engine; a logic error when none is alive.
MotorJet& DBEngine();

} // namespace jet
