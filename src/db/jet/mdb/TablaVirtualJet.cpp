// A real Jet file behind the engine: each of its tables is a virtual table of an in-memory
// storage database, so statements, recordsets, finds and Jet's rules run through the same code
// as for the engine's own files, while rows come from the file only as they are asked for.
// Writes are refused before they reach the storage (Conexion::ExigeEscritura) and, as a second
// guard, by the authorizer; nothing is created next to the file.
#include "db/jet/mdb/TablaVirtualJet.h"

#include <sqlite3.h>

#include <QFile>
#include <memory>

#include "db/jet/Almacen.h"
#include "db/jet/Dao.h"
#include "db/jet/ErrorMotor.h"
#include "db/jet/mdb/LectorJet.h"

namespace jet {

namespace {

using mdb::BaseJet;
using mdb::CursorJet;
using mdb::ValorJet;

// One per table declared with the jet module. The storage hands back the sqlite3_vtab pointer, so
// the struct must start with it for the casts back to work. It shares ownership of the file, so
// the file stays open while any table exists, and tabla is the index into Tablas() given as the
// module argument.
struct TablaVirtual : sqlite3_vtab {
    std::shared_ptr<BaseJet> base;
    int tabla = 0;
};

// fin starts true, so a cursor that was never filtered reports that it has no row.
struct CursorVirtual : sqlite3_vtab_cursor {
    std::unique_ptr<CursorJet> lector;
    bool fin = true;
};

// Valid only for tables made by Conecta, where v is really a TablaVirtual.
BaseJet& Base(sqlite3_vtab* v) { return *static_cast<TablaVirtual*>(v)->base; }

// Runs a step of the reader; its engine error waits in the base for the engine to raise it.
template <typename F>
int Protegido(sqlite3_vtab* v, F&& paso) {
    // No exception may cross into the storage's C code. An ErrorMotor is also kept pending in the
    // base so the engine can raise it with its own numbers. Any earlier message is freed before
    // the new text replaces it.
    try {
        paso();
        return SQLITE_OK;
    } catch (const ErrorMotor& e) {
        Base(v).PonPendiente(e);
        sqlite3_free(v->zErrMsg);
        v->zErrMsg = sqlite3_mprintf("%s", e.what());
    } catch (const std::exception& e) {
        sqlite3_free(v->zErrMsg);
        v->zErrMsg = sqlite3_mprintf("%s", e.what());
    }
    return SQLITE_ERROR;
}

// aux is the shared_ptr registered with the module. argv[3] is the index written in CREATE VIRTUAL
// TABLE, so "jet(2)" gives argc 4 and indice 2. A missing, non-numeric, negative or too large
// index is refused.
int Conecta(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** tabla, char** error) {
    const auto& base = *static_cast<std::shared_ptr<BaseJet>*>(aux);
    bool ok = argc == 4;
    const int indice = ok ? QString::fromUtf8(argv[3]).toInt(&ok) : -1;
    if (!ok || indice < 0 || static_cast<size_t>(indice) >= base->Tablas().size()) {
        *error = sqlite3_mprintf("tabla Jet desconocida");
        return SQLITE_ERROR;
    }
    QStringList columnas;
    for (const auto& campo : base->Tablas()[static_cast<size_t>(indice)].campos) {
        DefinicionCampo declarado = campo;
        declarado.atributos = 0; // the storage numbers nothing here
        QString c = Cita(campo.nombre) + u' ' + TipoAlmacen(declarado);
        if (campo.tipo == Tipo::dbText || campo.tipo == Tipo::dbMemo) c += QStringLiteral(" COLLATE JET");
        columnas << c;
    }
    // Columns follow the order of campos, so column n in Columna is field n of the reader. The
    // table name x in the declaration does not matter to the storage.
    const QByteArray sql = (QStringLiteral("CREATE TABLE x(") + columnas.join(QStringLiteral(", ")) + u')').toUtf8();
    const int rc = sqlite3_declare_vtab(db, sql.constData());
    if (rc != SQLITE_OK) {
        *error = sqlite3_mprintf("%s", sqlite3_errmsg(db));
        return rc;
    }
    // Freed by Desconecta. The copy of base keeps the file open as long as this table lives.
    auto* t = new TablaVirtual{};
    t->base = base;
    t->tabla = indice;
    *tabla = t;
    return SQLITE_OK;
}

int Desconecta(sqlite3_vtab* tabla) {
    delete static_cast<TablaVirtual*>(tabla);
    return SQLITE_OK;
}

// Only a lookup by row key is served directly; every other condition is the engine's to
// evaluate on the rows read in order.
int MejorIndice(sqlite3_vtab*, sqlite3_index_info* info) {
    // iColumn -1 is the row key. argvIndex 1 passes the key to Filtra as argv[0], and omit 1 tells
    // the storage not to check it again, so Filtra must return only the row with that key.
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& r = info->aConstraint[i];
        if (r.usable && r.iColumn == -1 && r.op == SQLITE_INDEX_CONSTRAINT_EQ) {
            info->aConstraintUsage[i].argvIndex = 1;
            info->aConstraintUsage[i].omit = 1;
            info->idxNum = 1;
            info->estimatedCost = 1;
            info->estimatedRows = 1;
            info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
            return SQLITE_OK;
        }
    }
    // The high cost of a full scan makes the storage prefer a key lookup whenever one is usable.
    info->idxNum = 0;
    info->estimatedCost = 1e6;
    info->estimatedRows = 100000;
    return SQLITE_OK;
}

int AbreCursor(sqlite3_vtab* tabla, sqlite3_vtab_cursor** cursor) {
    auto* t = static_cast<TablaVirtual*>(tabla);
    auto* c = new CursorVirtual{};
    // Each cursor gets its own reader and keeps its own place, even when several are open on one
    // table.
    c->lector = std::make_unique<CursorJet>(t->base, t->tabla);
    *cursor = c;
    return SQLITE_OK;
}

int CierraCursor(sqlite3_vtab_cursor* cursor) {
    delete static_cast<CursorVirtual*>(cursor);
    return SQLITE_OK;
}

int Filtra(sqlite3_vtab_cursor* cursor, int idxNum, const char*, int argc, sqlite3_value** argv) {
    auto* c = static_cast<CursorVirtual*>(cursor);
    return Protegido(cursor->pVtab, [&] {
        c->lector->Inicia();
        if (idxNum == 1) {
            // A key that does not come as an integer matches no row, and Posiciona is not called.
            c->fin = !(argc == 1 && sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER &&
                       c->lector->Posiciona(sqlite3_value_int64(argv[0])));
        } else {
            c->fin = !c->lector->Siguiente();
        }
    });
}

int Siguiente(sqlite3_vtab_cursor* cursor) {
    auto* c = static_cast<CursorVirtual*>(cursor);
    return Protegido(cursor->pVtab, [&] {
        // A lookup by key has one row at most.
        c->fin = c->fin || !c->lector->Siguiente();
    });
}

int Fin(sqlite3_vtab_cursor* cursor) { return static_cast<CursorVirtual*>(cursor)->fin ? 1 : 0; }

int Columna(sqlite3_vtab_cursor* cursor, sqlite3_context* ctx, int columna) {
    auto* c = static_cast<CursorVirtual*>(cursor);
    return Protegido(cursor->pVtab, [&] {
        // Valor decodes the field the first time it is asked for. Its bytes live in the cursor and
        // change when it moves, so they are handed over as SQLITE_TRANSIENT copies.
        const ValorJet& v = c->lector->Valor(columna);
        switch (v.clase) {
            case ValorJet::Clase::Nulo: sqlite3_result_null(ctx); break;
            case ValorJet::Clase::Entero: sqlite3_result_int64(ctx, v.entero); break;
            case ValorJet::Clase::Real: sqlite3_result_double(ctx, v.real); break;
            case ValorJet::Clase::Texto:
                sqlite3_result_text(ctx, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
                break;
            case ValorJet::Clase::Binario:
                sqlite3_result_blob(ctx, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
                break;
        }
    });
}

int Clave(sqlite3_vtab_cursor* cursor, sqlite3_int64* clave) {
    *clave = static_cast<CursorVirtual*>(cursor)->lector->Clave();
    return SQLITE_OK;
}

sqlite3_module ModuloJet() {
    // xCreate and xConnect are the same function, so declaring a table and reconnecting both go
    // through Conecta. With no xUpdate set, the storage treats every table as read-only.
    sqlite3_module m{};
    m.iVersion = 1;
    m.xCreate = Conecta;
    m.xConnect = Conecta;
    m.xBestIndex = MejorIndice;
    m.xDisconnect = Desconecta;
    m.xDestroy = Desconecta;
    m.xOpen = AbreCursor;
    m.xClose = CierraCursor;
    m.xFilter = Filtra;
    m.xNext = Siguiente;
    m.xEof = Fin;
    m.xColumn = Columna;
    m.xRowid = Clave;
    return m;
}

// Built once. The storage keeps this pointer for as long as the module is registered.
const sqlite3_module kModuloJet = ModuloJet();

// The module's destructor for its aux copy of the shared_ptr. It releases the reference held by
// that registration.
void LiberaBase(void* p) { delete static_cast<std::shared_ptr<BaseJet>*>(p); }

} // namespace

bool EsFicheroJet(const QString& host) {
    QFile f(host);
    // Only the first 32 bytes are read. A file that cannot be opened is not a Jet file.
    if (!f.open(QIODevice::ReadOnly)) return false;
    return mdb::ReconoceFormato(f.read(32)) != mdb::FormatoJet::NoEsJet;
}

std::vector<DefinicionCampo> CamposJet(const BaseJet& base, const QString& tabla) {
    const auto* t = base.Tabla(tabla);
    return t ? t->campos : std::vector<DefinicionCampo>{};
}

std::vector<DefinicionIndice> IndicesJet(const BaseJet& base, const QString& tabla) {
    const auto* t = base.Tabla(tabla);
    return t ? t->indices : std::vector<DefinicionIndice>{};
}

std::shared_ptr<Conexion> Conexion::AbreJet(const QString& nombre, const QString& host,
                                            const std::optional<QString>& clave, bool compruebaClave) {
    // Without compruebaClave no password is checked. With it but no clave given, the empty
    // password is checked.
    auto base =
        BaseJet::Abre(host, nombre, compruebaClave ? std::optional<QString>(clave.value_or(QString())) : std::nullopt);
    sqlite3* db = nullptr;
    // An in-memory storage, so nothing is written next to the Jet file.
    const int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::shared_ptr<Conexion> c(new Conexion(db, nombre));
    if (rc != SQLITE_OK) throw ErrorMotor(NumeroError::ErrorDisco, nombre);
    c->Prepara();
    c->jet_ = base;
    // The module gets its own reference to the base, released by LiberaBase.
    sqlite3_create_module_v2(db, "jet", &kModuloJet, new std::shared_ptr<BaseJet>(base), LiberaBase);
    // The engine's own tables, empty: saved queries of the file are not read.
    c->EjecutaInterno(
        QStringLiteral("CREATE TABLE MSysPropiedades (nombre TEXT PRIMARY KEY, valor);"
                       "CREATE TABLE MSysConsultas (nombre TEXT PRIMARY KEY COLLATE NOCASE, sql TEXT NOT NULL);"));
    // Each table keeps its file name, and its index becomes the module argument: the third table
    // gets jet(2), which Conecta reads from argv[3].
    for (size_t i = 0; i < base->Tablas().size(); ++i)
        c->EjecutaInterno(
            QStringLiteral("CREATE VIRTUAL TABLE main.%1 USING jet(%2)").arg(Cita(base->Tablas()[i].nombre)).arg(i));
    c->soloLecturaJet_ = true;
    return c;
}

Database::Lecturas Database::LecturasJet() const {
    const auto& jet = conexion_->Jet();
    // A connection with no Jet file reports empty counts.
    return jet ? Lecturas{jet->FilasLeidas(), jet->PaginasLeidas()} : Lecturas{};
}

} // namespace jet
