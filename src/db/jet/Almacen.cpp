// The SQLite side of the engine: opening, creating, compacting and repairing files, preparing
// statements under the engine's guards, saved queries and other files of a statement. The
// password, the schema, the storage's errors and the Jet functions have files of their own.
#include "db/jet/Almacen.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "db/jet/Dao.h"
#include "db/jet/ErrorMotor.h"
#include "db/jet/mdb/LectorJet.h"
#include "db/jet/mdb/TablaVirtualJet.h"
#include "platform/ErrorPlataforma.h"
#include "platform/EntradaExclusiva.h"
#include "platform/EscrituraAtomica.h"

namespace jet {

namespace {

// The storage guards its own schema tables; the engine's tables are guarded here.
bool EsTablaMotor(const char* nombre) { return nombre && sqlite3_strnicmp(nombre, "MSys", 4) == 0; }

bool EsEscritura(int accion) {
    switch (accion) {
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
        case SQLITE_CREATE_TABLE:
        case SQLITE_DROP_TABLE:
        case SQLITE_CREATE_INDEX:
        case SQLITE_DROP_INDEX:
        case SQLITE_ALTER_TABLE:
        case SQLITE_CREATE_VTABLE:
        case SQLITE_DROP_VTABLE:
        case SQLITE_CREATE_TRIGGER:
        case SQLITE_CREATE_VIEW:
        case SQLITE_ATTACH:
        case SQLITE_PRAGMA: return true;
        default: return false;
    }
}

// Statements from outside the engine may not write engine tables, attach files or run PRAGMA.
int Autoriza(void* datos, int accion, const char* a1, const char* a2, const char*, const char* disparador) {
    const auto* c = static_cast<Conexion*>(datos);
    if (c->soloLecturaJet_ && EsEscritura(accion)) return SQLITE_DENY;
    if (c->interno_) return SQLITE_OK;
    switch (accion) {
        case SQLITE_UPDATE:
            // An insert by anyone numbers its row through the table's triggers.
            if (NumeraAutonumerico(disparador, a1)) return SQLITE_OK;
            [[fallthrough]];
        case SQLITE_INSERT:
        case SQLITE_DELETE:
        case SQLITE_DROP_TABLE:
        case SQLITE_CREATE_TABLE: return EsTablaMotor(a1) ? SQLITE_DENY : SQLITE_OK;
        case SQLITE_CREATE_INDEX:
        case SQLITE_DROP_INDEX:
        case SQLITE_ALTER_TABLE: return EsTablaMotor(a2) ? SQLITE_DENY : SQLITE_OK;
        case SQLITE_ATTACH:
        case SQLITE_DETACH:
        case SQLITE_PRAGMA:
        case SQLITE_CREATE_TRIGGER:
        case SQLITE_CREATE_VIEW:
        case SQLITE_CREATE_TEMP_TABLE:
        case SQLITE_CREATE_TEMP_TRIGGER:
        case SQLITE_CREATE_TEMP_VIEW:
        case SQLITE_CREATE_VTABLE:
        case SQLITE_TRANSACTION:
        case SQLITE_SAVEPOINT: return SQLITE_DENY;
        default: return SQLITE_OK;
    }
}

bool ExisteFicheroHost(const QString& ruta) {
    const QFileInfo info(ruta);
    return info.exists() && info.isFile();
}

} // namespace

QString RutaHostDe(const QString& nombre) {
    try {
        return DBEngine().RutaHost(nombre);
    } catch (const ErrorMotor&) {
        throw;
    } catch (const std::exception&) {
        throw ErrorMotor(NumeroError::RutaNoValida, nombre);
    }
}

Sentencia::~Sentencia() { sqlite3_finalize(st_); }

QString TextoColumna(sqlite3_stmt* st, int columna) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, columna));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, columna)) : QString();
}

void EnlazaTexto(sqlite3_stmt* st, int indice, const QString& texto) {
    const QByteArray b = texto.toUtf8();
    sqlite3_bind_text(st, indice, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

Conexion::Conexion(sqlite3* db, const QString& nombre) : db_(db), nombre_(nombre) {}

Conexion::~Conexion() { Cierra(); }

void Conexion::Cierra() {
    const auto abiertos = recordsets_;
    for (Recordset* rs : abiertos) rs->Close();
    recordsets_.clear();
    sqlite3_finalize(versionEsquema_);
    versionEsquema_ = nullptr;
    visto_ = {};
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

void Conexion::SueltaLecturas() {
    const auto abiertos = recordsets_;
    for (Recordset* rs : abiertos) rs->TerminaLectura();
}

void Conexion::Vigente() const {
    if (!db_) throw ErrorMotor(NumeroError::ObjetoNoValido);
}

void Conexion::ExigeEscritura() const {
    if (jet_) throw ErrorMotor(NumeroError::SoloLectura);
}

void Conexion::Prepara() {
    sqlite3_extended_result_codes(db_, 1);
    // Every name is written between double quotes: one that names nothing is an error, never
    // read back as a text.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_busy_timeout(db_, DBEngine().EsperaBloqueo());
    RegistraFunciones(db_, &errorFuncion_);
    sqlite3_set_authorizer(db_, Autoriza, this);
}

int ModoApertura(bool soloLectura) {
    // A connection is used by the thread that opened it only: no per-call locking.
    return (soloLectura ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
}

std::shared_ptr<Conexion> Conexion::Abre(const QString& nombre, bool soloLectura, const std::optional<QString>& clave,
                                         bool compruebaClave) {
    const QString host = RutaHostDe(nombre);
    if (!ExisteFicheroHost(host)) throw ErrorMotor(NumeroError::ArchivoNoEncontrado, nombre);
    if (EsFicheroJet(host)) return AbreJet(nombre, host, clave, compruebaClave);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(host.toUtf8().constData(), &db, ModoApertura(soloLectura), nullptr);
    std::shared_ptr<Conexion> c(new Conexion(db, nombre));
    if (rc != SQLITE_OK) throw ErrorMotor(NumeroError::ErrorDisco, nombre);
    c->Prepara();
    if (compruebaClave) {
        c->CompruebaClave(QStringLiteral("main"), clave, nombre);
    } else {
        // Opened to be repaired: a file cut short is read as far as it goes (the storage then
        // takes its length from the file, not from its header) instead of being refused.
        c->EjecutaInterno(QStringLiteral("PRAGMA writable_schema = ON"));
        c->CompruebaFormato(QStringLiteral("main"), nombre);
    }
    return c;
}

void Conexion::CompruebaFormato(const QString& esquema, const QString& ruta) {
    Interno in(*this);
    sqlite3_stmt* crudo = nullptr;
    const QByteArray sql = QStringLiteral("PRAGMA %1.application_id").arg(esquema).toUtf8();
    int rc = sqlite3_prepare_v2(db_, sql.constData(), -1, &crudo, nullptr);
    Sentencia st(crudo);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    // A file another process holds locked past the wait is locked, not unknown.
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) LanzaAlmacen(rc);
    if (rc != SQLITE_ROW || sqlite3_column_int(st, 0) != kIdAplicacion)
        throw ErrorMotor(NumeroError::FormatoNoReconocido, ruta);
}

void Conexion::CompactaEn(const QString& destino) {
    ExigeEscritura();
    const QString host = RutaHostDe(destino);
    // A link there, even one that points nowhere, is a file that exists.
    if (QFileInfo(host).exists() || QFileInfo(host).isSymLink()) throw ErrorMotor(NumeroError::ObjetoYaExiste, destino);
    try {
        // Written beside the target and renamed into place once flushed, never through a link.
        EscrituraAtomicaPosix escritura(host, 0666);
        {
            Interno in(*this); // the copy attaches its target while it runs
            Sentencia st(Prepara(QStringLiteral("VACUUM INTO ?1"), true));
            EnlazaTexto(st, 1, QFile::decodeName(escritura.RutaTemporal()));
            if (sqlite3_step(st) != SQLITE_DONE) LanzaAlmacen(sqlite3_errcode(db_));
        }
        escritura.Confirma();
    } catch (const ErrorPlataforma&) {
        throw ErrorMotor(NumeroError::ErrorDisco, destino);
    }
}

std::shared_ptr<Conexion> Conexion::Crea(const QString& nombre, const QString& configuracion) {
    const QString host = RutaHostDe(nombre);
    if (!QFileInfo(QFileInfo(host).absolutePath()).isDir()) throw ErrorMotor(NumeroError::RutaNoValida, nombre);
    if (const int error = CreaVacioExclusivo(host))
        throw ErrorMotor(error == EEXIST ? NumeroError::ObjetoYaExiste : NumeroError::ErrorDisco, nombre);
    try {
        return CreaEnVacio(host, nombre, configuracion);
    } catch (...) {
        QFile::remove(host);
        throw;
    }
}

std::shared_ptr<Conexion> Conexion::CreaEnVacio(const QString& host, const QString& nombre,
                                                const QString& configuracion) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(host.toUtf8().constData(), &db, ModoApertura(false) | SQLITE_OPEN_NOFOLLOW, nullptr);
    std::shared_ptr<Conexion> c(new Conexion(db, nombre));
    if (rc != SQLITE_OK) throw ErrorMotor(NumeroError::ErrorDisco, nombre);
    c->Prepara();
    c->EjecutaInterno(
        QStringLiteral("BEGIN;"
                       "PRAGMA application_id = %1;"
                       "CREATE TABLE MSysPropiedades (nombre TEXT PRIMARY KEY, valor);"
                       "CREATE TABLE MSysConsultas (nombre TEXT PRIMARY KEY COLLATE NOCASE, sql TEXT NOT NULL);"
                       "COMMIT;")
            .arg(kIdAplicacion));
    Interno in(*c);
    Sentencia st(c->Prepara(QStringLiteral("INSERT INTO MSysPropiedades VALUES ('Configuracion', ?1)"), true));
    EnlazaTexto(st, 1, configuracion);
    if (sqlite3_step(st) != SQLITE_DONE) c->LanzaAlmacen(sqlite3_errcode(db));
    return c;
}

sqlite3_stmt* Conexion::Prepara(const QString& sql, bool interno) {
    Vigente();
    errorFuncion_.numero = 0; // nothing left over from a statement whose failure went unread
    const bool antes = interno_;
    interno_ = interno || antes;
    const QByteArray texto = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const char* resto = nullptr;
    const int rc = sqlite3_prepare_v2(db_, texto.constData(), static_cast<int>(texto.size()), &st, &resto);
    interno_ = antes;
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        LanzaAlmacen(rc);
    }
    if (!st) throw ErrorMotor(NumeroError::InstruccionNoValida);
    if (resto && *resto) {
        for (const char* p = resto; *p; ++p) {
            if (!isspace(static_cast<unsigned char>(*p))) {
                sqlite3_finalize(st);
                throw ErrorMotor(NumeroError::CaracteresTrasFin);
            }
        }
    }
    return st;
}

void Conexion::EjecutaInterno(const QString& sql) {
    Vigente();
    Interno in(*this);
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error);
    sqlite3_free(error);
    if (rc != SQLITE_OK) LanzaAlmacen(rc);
}

namespace {

// The value kept under a key, looked up once; a lookup that raises keeps nothing.
template <class Valor, class Busca>
const Valor& Recuerda(std::map<QString, Valor>& visto, const QString& clave, Busca busca) {
    if (const auto it = visto.find(clave); it != visto.end()) return it->second;
    return visto.emplace(clave, busca()).first->second;
}

// Outside a transaction the file's header says whether anyone committed since: its change
// counter moves with every commit, its schema cookie with every change of definitions. It is
// read without the storage's lock: a commit under way is either seen (what was seen is then
// read again, properly) or not yet (as if the statement had run just before it).
std::optional<std::array<qint64, 2>> MarcaDeCabecera(sqlite3* db) {
    sqlite3_file* f = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !f->pMethods)
        return std::nullopt;
    unsigned char b[20];
    if (f->pMethods->xRead(f, b, sizeof b, 24) != SQLITE_OK) return std::nullopt;
    auto entero = [&](int i) {
        return static_cast<qint64>((quint32(b[i]) << 24) | (quint32(b[i + 1]) << 16) | (quint32(b[i + 2]) << 8) |
                                   quint32(b[i + 3]));
    };
    return std::array<qint64, 2>{entero(0), entero(16)};
}

// A table of a file by name, case ignored.
constexpr char kTablaPorNombre[] =
    "SELECT name FROM main.sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE";

} // namespace

void Conexion::RenuevaEsquemaVisto() {
    if (jet_) return; // a real Jet file is read as it was when opened: what was seen stays true
    std::array<qint64, 3> marca{-1, -1, sqlite3_total_changes64(db_)};
    const auto cabecera = sqlite3_get_autocommit(db_) ? MarcaDeCabecera(db_) : std::nullopt;
    if (cabecera) {
        marca[0] = (*cabecera)[0];
        marca[1] = (*cabecera)[1];
    } else {
        // Inside a transaction this connection's own changes are not in the file yet: the
        // storage's schema version counts them.
        Interno in(*this);
        if (!versionEsquema_) {
            const int rc = sqlite3_prepare_v3(
                db_, "PRAGMA main.schema_version", -1, SQLITE_PREPARE_PERSISTENT, &versionEsquema_, nullptr);
            if (rc != SQLITE_OK) LanzaAlmacen(rc);
        }
        marca[1] = Fila(versionEsquema_) ? sqlite3_column_int64(versionEsquema_, 0) : -1;
        sqlite3_reset(versionEsquema_);
    }
    if (marca != visto_.marca || marca[1] < 0) {
        visto_ = EsquemaVisto{};
        visto_.marca = marca;
    }
}

BuscaConsulta Conexion::ConsultasVistas() {
    return [this](const QString& n) { return Recuerda(visto_.consultas, n, [&] { return Consulta(n); }); };
}

BuscaCampos Conexion::CamposVistos() {
    return [this](const QString& t) { return Recuerda(visto_.campos, t, [&] { return CamposTabla(t); }); };
}

Traduccion Conexion::Traduce(const QString& jet) {
    Vigente();
    RenuevaEsquemaVisto();
    return TraduceSQL(
        jet,
        ConsultasVistas(),
        QStringLiteral("ext%1_").arg(siguienteAlias_++),
        [this](const ReferenciaBase& ref, const QString& n) { return ConsultaAjena(ref, n); },
        CamposVistos());
}

sqlite3_stmt* Conexion::Prepara(const Traduccion& tr) {
    try {
        return Prepara(tr.sql);
    } catch (const ErrorMotor& e) {
        // The storage gives one code for every name it does not know: which one, and whether a
        // table or a field, the statement's own tree tells.
        if ((e.CodigoAlmacen() & 0xff) != SQLITE_ERROR) throw;
        RenuevaEsquemaVisto();
        const auto desconocido = BuscaNombreDesconocido(
            tr.jet, ConsultasVistas(), CamposVistos(), [this](const ReferenciaBase& ref, const QString& n) {
                return LeeDeOtroFichero(ref, kTablaPorNombre, n) || ConsultaAjena(ref, n);
            });
        if (!desconocido) throw;
        throw ErrorMotor(std::vector<ErrorJet>{*desconocido});
    }
}

// One text read by name from another file, opened on its own and only to be read; nothing
// when the file or the row is not there. The file's password is checked when a statement
// attaches it, before any of its rows is read.
std::optional<QString> Conexion::LeeDeOtroFichero(const ReferenciaBase& ref, const char* sql, const QString& nombre) {
    const QString host = RutaHostDe(ref.ruta);
    if (!ExisteFicheroHost(host)) return std::nullopt;
    sqlite3* otra = nullptr;
    std::optional<QString> texto;
    if (sqlite3_open_v2(host.toUtf8().constData(), &otra, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(otra, DBEngine().EsperaBloqueo());
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(otra, sql, -1, &st, nullptr) == SQLITE_OK) {
            const QByteArray n = nombre.toUtf8();
            sqlite3_bind_text(st, 1, n.constData(), static_cast<int>(n.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW)
                texto = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                          sqlite3_column_bytes(st, 0));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(otra);
    return texto;
}

std::optional<QString> Conexion::ConsultaAjena(const ReferenciaBase& ref, const QString& nombre) {
    return LeeDeOtroFichero(ref, "SELECT sql FROM MSysConsultas WHERE nombre = ?1", nombre);
}

bool Conexion::Fila(sqlite3_stmt* st) const {
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    LanzaAlmacen(rc);
}

std::optional<QString> Conexion::Consulta(const QString& nombre) {
    Sentencia st(Prepara(QStringLiteral("SELECT sql FROM main.MSysConsultas WHERE nombre = ?1"), true));
    EnlazaTexto(st, 1, nombre);
    if (Fila(st)) return TextoColumna(st, 0);
    return std::nullopt;
}

std::optional<QString> Conexion::NombreConsulta(const QString& nombre) {
    Sentencia st(Prepara(QStringLiteral("SELECT nombre FROM main.MSysConsultas WHERE nombre = ?1"), true));
    EnlazaTexto(st, 1, nombre);
    if (Fila(st)) return TextoColumna(st, 0);
    return std::nullopt;
}

std::optional<QString> Conexion::NombreTabla(const QString& nombre) {
    if (nombre.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive)) return std::nullopt;
    Sentencia st(Prepara(QString::fromLatin1(kTablaPorNombre), true));
    EnlazaTexto(st, 1, nombre);
    if (Fila(st)) return TextoColumna(st, 0);
    return std::nullopt;
}

QStringList Conexion::Tablas() {
    Sentencia st(Prepara(
        QStringLiteral("SELECT name FROM main.sqlite_schema WHERE type = 'table' AND "
                       "lower(substr(name, 1, 4)) <> 'msys' AND lower(substr(name, 1, 7)) <> 'sqlite_' ORDER BY rowid"),
        true));
    QStringList tablas;
    while (Fila(st)) tablas << TextoColumna(st, 0);
    return tablas;
}

std::vector<QString> Conexion::Adjunta(const std::vector<ReferenciaBase>& referencias) {
    std::vector<QString> adjuntos;
    try {
        for (const auto& ref : referencias) {
            const QString host = RutaHostDe(ref.ruta);
            if (!ExisteFicheroHost(host)) throw ErrorMotor(NumeroError::ArchivoNoEncontrado, ref.ruta);
            Sentencia st(Prepara(QStringLiteral("ATTACH DATABASE ?1 AS ") + Cita(ref.alias), true));
            EnlazaTexto(st, 1, host);
            if (sqlite3_step(st) != SQLITE_DONE) LanzaAlmacen(sqlite3_errcode(db_));
            adjuntos.push_back(ref.alias);
            // Without a password, a file this process holds open needs none: its password was
            // proved when it was opened.
            const auto clave = DBEngine().ResuelveClave(ref.clave);
            if (!clave && DBEngine().AbiertaEnProceso(ref.ruta))
                CompruebaFormato(Cita(ref.alias), ref.ruta);
            else
                CompruebaClave(Cita(ref.alias), clave, ref.ruta);
        }
    } catch (...) {
        Separa(adjuntos);
        throw;
    }
    return adjuntos;
}

void Conexion::Separa(const std::vector<QString>& alias) {
    if (!db_) return;
    Interno in(*this);
    for (const auto& a : alias) {
        const QByteArray sql = (QStringLiteral("DETACH DATABASE ") + Cita(a)).toUtf8();
        sqlite3_exec(db_, sql.constData(), nullptr, nullptr, nullptr);
    }
}

void Conexion::EnTransaccion(const std::function<void()>& trabajo) {
    // Savepoints nest, so units may hold units.
    const QString nombre = QStringLiteral("unidad%1").arg(++unidades_);
    EjecutaInterno(QStringLiteral("SAVEPOINT ") + nombre);
    try {
        trabajo();
    } catch (...) {
        EjecutaInterno(QStringLiteral("ROLLBACK TO ") + nombre + QStringLiteral("; RELEASE ") + nombre);
        throw;
    }
    EjecutaInterno(QStringLiteral("RELEASE ") + nombre);
}

} // namespace jet
