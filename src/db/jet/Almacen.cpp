// The SQLite side of the engine: files, password check, engine tables, Jet's LIKE and the few
// Jet functions the dialect keeps, table and index definitions.
#include "db/jet/Almacen.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <set>

#include "db/jet/Dao.h"
#include "db/jet/ErrorMotor.h"

namespace jet {

namespace {

constexpr int kIteraciones = 60000;

// The storage guards its own schema tables; the engine's tables are guarded here.
bool EsTablaMotor(const char* nombre) { return nombre && sqlite3_strnicmp(nombre, "MSys", 4) == 0; }

// Statements from outside the engine may not write engine tables, attach files or run PRAGMA.
int Autoriza(void* datos, int accion, const char* a1, const char* a2, const char*, const char*) {
    const auto* c = static_cast<Conexion*>(datos);
    if (c->interno_) return SQLITE_OK;
    switch (accion) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_DROP_TABLE:
    case SQLITE_CREATE_TABLE:
        return EsTablaMotor(a1) ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_CREATE_INDEX:
    case SQLITE_DROP_INDEX:
    case SQLITE_ALTER_TABLE:
        return EsTablaMotor(a2) ? SQLITE_DENY : SQLITE_OK;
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
    case SQLITE_SAVEPOINT:
        return SQLITE_DENY;
    default:
        return SQLITE_OK;
    }
}

QString Texto(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

void DevuelveTexto(sqlite3_context* ctx, const QString& s) {
    const QByteArray b = s.toUtf8();
    sqlite3_result_text(ctx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

// Jet's LIKE: * any run, ? one character, # one digit, [abc], [a-z], [!abc]; case ignored.
bool CoincideJet(const QString& patron, qsizetype p, const QString& texto, qsizetype t) {
    while (p < patron.size()) {
        const QChar c = patron[p];
        if (c == u'*') {
            while (p < patron.size() && patron[p] == u'*') ++p;
            if (p == patron.size()) return true;
            for (qsizetype k = t; k <= texto.size(); ++k)
                if (CoincideJet(patron, p, texto, k)) return true;
            return false;
        }
        if (t >= texto.size()) return false;
        const QChar x = texto[t];
        if (c == u'?') {
            ++p;
        } else if (c == u'#') {
            if (!x.isDigit()) return false;
            ++p;
        } else if (c == u'[') {
            const qsizetype cierre = patron.indexOf(u']', p + 1);
            if (cierre < 0) return false;  // malformed pattern matches nothing
            QString clase = patron.mid(p + 1, cierre - p - 1);
            bool niega = clase.startsWith(u'!');
            if (niega) clase.remove(0, 1);
            bool dentro = false;
            const QChar xf = x.toCaseFolded();
            for (qsizetype k = 0; k < clase.size(); ++k) {
                if (k + 2 < clase.size() && clase[k + 1] == u'-') {
                    const QChar a = clase[k].toCaseFolded(), b = clase[k + 2].toCaseFolded();
                    if (xf >= a && xf <= b) dentro = true;
                    k += 2;
                } else if (clase[k].toCaseFolded() == xf) {
                    dentro = true;
                }
            }
            if (dentro == niega) return false;
            p = cierre + 1;
        } else {
            if (c.toCaseFolded() != x.toCaseFolded()) return false;
            ++p;
        }
        ++t;
    }
    return t == texto.size();
}

void FuncionLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 2) {
        sqlite3_result_error(ctx, "ESCAPE no admitido", -1);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, CoincideJet(Texto(argv[0]), 0, Texto(argv[1]), 0) ? 1 : 0);
}

bool AlgunNulo(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return true;
        }
    }
    return false;
}

void FuncionUCase(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (!AlgunNulo(ctx, argc, argv)) DevuelveTexto(ctx, Texto(argv[0]).toUpper());
}
void FuncionLCase(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (!AlgunNulo(ctx, argc, argv)) DevuelveTexto(ctx, Texto(argv[0]).toLower());
}
void FuncionLen(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (!AlgunNulo(ctx, argc, argv)) sqlite3_result_int64(ctx, Texto(argv[0]).size());
}
void FuncionLeft(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (!AlgunNulo(ctx, argc, argv))
        DevuelveTexto(ctx, Texto(argv[0]).left(std::max<qint64>(0, sqlite3_value_int64(argv[1]))));
}
void FuncionRight(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (!AlgunNulo(ctx, argc, argv))
        DevuelveTexto(ctx, Texto(argv[0]).right(std::max<qint64>(0, sqlite3_value_int64(argv[1]))));
}
void FuncionMid(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AlgunNulo(ctx, argc, argv)) return;
    const qint64 inicio = sqlite3_value_int64(argv[1]);
    if (inicio < 1) {
        sqlite3_result_error(ctx, "Mid: el inicio debe ser 1 o mayor", -1);
        return;
    }
    const qint64 largo = argc > 2 ? std::max<qint64>(0, sqlite3_value_int64(argv[2])) : -1;
    DevuelveTexto(ctx, Texto(argv[0]).mid(inicio - 1, largo));
}
void FuncionNz(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL) sqlite3_result_value(ctx, argv[0]);
    else if (argc > 1) sqlite3_result_value(ctx, argv[1]);
    else sqlite3_result_int(ctx, 0);
}
void FuncionNow(sqlite3_context* ctx, int, sqlite3_value**) {
    DevuelveTexto(ctx, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}
void FuncionDate(sqlite3_context* ctx, int, sqlite3_value**) {
    DevuelveTexto(ctx, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
}

void RegistraFunciones(sqlite3* db) {
    struct Funcion {
        const char* nombre;
        int argumentos;
        void (*f)(sqlite3_context*, int, sqlite3_value**);
        bool determinista;
    };
    static const Funcion funciones[] = {
        {"like", 2, FuncionLike, true},  {"like", 3, FuncionLike, true},
        {"ucase", 1, FuncionUCase, true}, {"lcase", 1, FuncionLCase, true},
        {"len", 1, FuncionLen, true},     {"left", 2, FuncionLeft, true},
        {"right", 2, FuncionRight, true}, {"mid", 2, FuncionMid, true},
        {"mid", 3, FuncionMid, true},     {"nz", 1, FuncionNz, true},
        {"nz", 2, FuncionNz, true},       {"now", 0, FuncionNow, false},
        {"date", 0, FuncionDate, false},
    };
    for (const auto& f : funciones)
        sqlite3_create_function_v2(db, f.nombre, f.argumentos,
                                   SQLITE_UTF8 | (f.determinista ? SQLITE_DETERMINISTIC : 0), nullptr,
                                   f.f, nullptr, nullptr, nullptr);
}

QString Mensaje(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

bool ExisteFicheroHost(const QString& ruta) {
    const QFileInfo info(ruta);
    return info.exists() && info.isFile();
}

QString RutaHostDe(const QString& nombre) {
    try {
        return DBEngine().RutaHost(nombre);
    } catch (const ErrorMotor&) {
        throw;
    } catch (const std::exception&) {
        throw ErrorMotor(NumeroError::RutaNoValida, nombre);
    }
}

}  // namespace

Sentencia::~Sentencia() { sqlite3_finalize(st_); }

QString TextoColumna(sqlite3_stmt* st, int columna) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, columna));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, columna)) : QString();
}

void EnlazaTexto(sqlite3_stmt* st, int indice, const QString& texto) {
    const QByteArray b = texto.toUtf8();
    sqlite3_bind_text(st, indice, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

QByteArray DerivaClave(const QString& clave, const QByteArray& sal, int iteraciones) {
    // PBKDF2 with one block: the output is as long as the hash.
    const QByteArray secreto = clave.toUtf8();
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, secreto);
    mac.addData(sal);
    mac.addData(QByteArray::fromHex("00000001"));
    QByteArray u = mac.result();
    QByteArray t = u;
    for (int i = 1; i < iteraciones; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (qsizetype k = 0; k < t.size(); ++k) t[k] = static_cast<char>(t[k] ^ u[k]);
    }
    return t;
}

Conexion::Conexion(sqlite3* db, const QString& nombre) : db_(db), nombre_(nombre) {}

Conexion::~Conexion() { Cierra(); }

void Conexion::Cierra() {
    if (db_) {
        sqlite3_close_v2(db_);  // a zombie until the recordsets finalize their statements
        db_ = nullptr;
    }
}

void Conexion::Vigente() const {
    if (!db_) throw ErrorMotor(NumeroError::ObjetoNoValido);
}

void Conexion::Prepara() {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 2000);
    RegistraFunciones(db_);
    sqlite3_set_authorizer(db_, Autoriza, this);
}

std::shared_ptr<Conexion> Conexion::Abre(const QString& nombre, bool soloLectura,
                                         const std::optional<QString>& clave, bool compruebaClave) {
    const QString host = RutaHostDe(nombre);
    if (!ExisteFicheroHost(host)) throw ErrorMotor(NumeroError::ArchivoNoEncontrado, nombre);
    sqlite3* db = nullptr;
    // A connection is used by the thread that opened it only: no per-call locking.
    const int rc = sqlite3_open_v2(host.toUtf8().constData(), &db,
                                   (soloLectura ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    std::shared_ptr<Conexion> c(new Conexion(db, nombre));
    if (rc != SQLITE_OK) throw ErrorMotor(NumeroError::ErrorDisco, nombre);
    c->Prepara();
    if (compruebaClave) c->CompruebaClave(QStringLiteral("main"), clave, nombre);
    else c->CompruebaFormato(QStringLiteral("main"), nombre);
    return c;
}

void Conexion::CompruebaFormato(const QString& esquema, const QString& ruta) {
    Interno in(*this);
    sqlite3_stmt* crudo = nullptr;
    const QByteArray sql = QStringLiteral("PRAGMA %1.application_id").arg(esquema).toUtf8();
    const int rc = sqlite3_prepare_v2(db_, sql.constData(), -1, &crudo, nullptr);
    Sentencia st(crudo);
    if (rc != SQLITE_OK || sqlite3_step(st) != SQLITE_ROW || sqlite3_column_int(st, 0) != kIdAplicacion)
        throw ErrorMotor(NumeroError::FormatoNoReconocido, ruta);
}

void Conexion::Repara() {
    Interno in(*this);
    EjecutaInterno(QStringLiteral("REINDEX"));
    std::vector<ErrorJet> danos;
    {
        Sentencia st(Prepara(QStringLiteral("PRAGMA integrity_check(10)"), true));
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const QString fila = TextoColumna(st, 0);
            if (fila != QLatin1String("ok"))
                danos.push_back({NumeroError::Danada, TextoError(NumeroError::Danada, nombre_ + QStringLiteral(": ") + fila)});
        }
        if (rc != SQLITE_DONE) LanzaAlmacen(rc);
    }
    if (!danos.empty()) throw ErrorMotor(danos);
    EjecutaInterno(QStringLiteral("VACUUM"));
}

void Conexion::CompactaEn(const QString& destino) {
    const QString host = RutaHostDe(destino);
    if (QFileInfo::exists(host)) throw ErrorMotor(NumeroError::ObjetoYaExiste, destino);
    Interno in(*this);  // the copy attaches its target while it runs
    Sentencia st(Prepara(QStringLiteral("VACUUM INTO ?1"), true));
    EnlazaTexto(st, 1, host);
    if (sqlite3_step(st) != SQLITE_DONE) LanzaAlmacen(sqlite3_errcode(db_));
}

std::shared_ptr<Conexion> Conexion::Crea(const QString& nombre, const QString& configuracion) {
    const QString host = RutaHostDe(nombre);
    if (QFileInfo::exists(host)) throw ErrorMotor(NumeroError::ObjetoYaExiste, nombre);
    if (!QFileInfo(QFileInfo(host).absolutePath()).isDir())
        throw ErrorMotor(NumeroError::RutaNoValida, nombre);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(host.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::shared_ptr<Conexion> c(new Conexion(db, nombre));
    if (rc != SQLITE_OK) throw ErrorMotor(NumeroError::ErrorDisco, nombre);
    c->Prepara();
    c->EjecutaInterno(QStringLiteral(
        "BEGIN;"
        "PRAGMA application_id = %1;"
        "CREATE TABLE MSysPropiedades (nombre TEXT PRIMARY KEY, valor);"
        "CREATE TABLE MSysConsultas (nombre TEXT PRIMARY KEY COLLATE NOCASE, sql TEXT NOT NULL);"
        "COMMIT;").arg(kIdAplicacion));
    Interno in(*c);
    Sentencia st(c->Prepara(QStringLiteral("INSERT INTO MSysPropiedades VALUES ('Configuracion', ?1)"), true));
    EnlazaTexto(st, 1, configuracion);
    if (sqlite3_step(st) != SQLITE_DONE) c->LanzaAlmacen(sqlite3_errcode(db));
    return c;
}

void Conexion::CompruebaClave(const QString& esquema, const std::optional<QString>& clave,
                              const QString& ruta) {
    CompruebaFormato(esquema, ruta);
    Interno in(*this);
    Sentencia st(Prepara(QStringLiteral("SELECT nombre, valor FROM %1.MSysPropiedades WHERE nombre IN "
                                        "('Clave', 'Sal', 'Iteraciones')").arg(esquema), true));
    QByteArray hash, sal;
    int iteraciones = kIteraciones;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const QString n = TextoColumna(st, 0);
        const QByteArray v(static_cast<const char*>(sqlite3_column_blob(st, 1)), sqlite3_column_bytes(st, 1));
        if (n == QLatin1String("Clave")) hash = v;
        else if (n == QLatin1String("Sal")) sal = v;
        else iteraciones = sqlite3_column_int(st, 1);
    }
    if (rc != SQLITE_DONE) LanzaAlmacen(rc);
    if (hash.isEmpty()) return;  // no password: any password opens it
    // A password already found good for this stored hash in this process is not hashed the
    // slow way again (statements that reference another file check it every time).
    static std::set<QByteArray> comprobadas;
    const QByteArray huella = QCryptographicHash::hash(
        hash + sal + QByteArray::number(iteraciones) + '\0' + clave.value_or(QString()).toUtf8(), QCryptographicHash::Sha256);
    if (comprobadas.count(huella)) return;
    const QByteArray dado = DerivaClave(clave.value_or(QString()), sal, iteraciones);
    // Constant-time comparison.
    unsigned char diferencia = dado.size() == hash.size() ? 0 : 1;
    for (qsizetype i = 0; i < std::min(dado.size(), hash.size()); ++i)
        diferencia |= static_cast<unsigned char>(dado[i] ^ hash[i]);
    if (diferencia != 0) throw ErrorMotor(NumeroError::ClaveNoValida);
    comprobadas.insert(huella);
}

void Conexion::PonClave(const QString& antigua, const QString& nueva) {
    Vigente();
    CompruebaClave(QStringLiteral("main"), antigua, nombre_);
    Interno in(*this);
    EjecutaInterno(QStringLiteral("DELETE FROM MSysPropiedades WHERE nombre IN ('Clave', 'Sal', 'Iteraciones')"));
    if (nueva.isEmpty()) return;
    QByteArray sal(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(sal.data()), 4);
    Sentencia st(Prepara(QStringLiteral("INSERT INTO MSysPropiedades VALUES ('Clave', ?1), ('Sal', ?2), "
                                        "('Iteraciones', ?3)"), true));
    const QByteArray hash = DerivaClave(nueva, sal, kIteraciones);
    sqlite3_bind_blob(st, 1, hash.constData(), static_cast<int>(hash.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(st, 2, sal.constData(), static_cast<int>(sal.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 3, kIteraciones);
    if (sqlite3_step(st) != SQLITE_DONE) LanzaAlmacen(sqlite3_errcode(db_));
}

sqlite3_stmt* Conexion::Prepara(const QString& sql, bool interno) {
    Vigente();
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

void Conexion::LanzaAlmacen(int rc) const {
    const QString detalle = db_ ? Mensaje(db_) : QString::fromUtf8(sqlite3_errstr(rc));
    const int extendido = db_ ? sqlite3_extended_errcode(db_) : rc;
    ErrorJet almacen{extendido, QStringLiteral("Almacén: ") + detalle};
    static const QRegularExpression sinTabla(QStringLiteral("^no such table: (?:\\w+\\.)?(.*)$"));
    static const QRegularExpression sinColumna(QStringLiteral("^no such column: (.*)$"));
    static const QRegularExpression yaExiste(QStringLiteral("^(?:table|index) (.*) already exists$"));
    static const QRegularExpression noNulo(QStringLiteral("^NOT NULL constraint failed: (.*)$"));
    long numero = NumeroError::ErrorSintaxis;
    QString texto;
    if (const auto m = sinTabla.match(detalle); m.hasMatch()) {
        numero = NumeroError::TablaNoEncontrada;
        texto = m.captured(1);
    } else if (const auto m2 = sinColumna.match(detalle); m2.hasMatch()) {
        numero = NumeroError::ParametrosInsuficientes;
        texto = m2.captured(1);
    } else if (const auto m3 = yaExiste.match(detalle); m3.hasMatch()) {
        numero = detalle.startsWith(QLatin1String("table")) ? NumeroError::TablaYaExiste : NumeroError::ObjetoYaExiste;
        texto = m3.captured(1);
        texto.remove(u'"');
    } else if (extendido == SQLITE_CONSTRAINT_UNIQUE || extendido == SQLITE_CONSTRAINT_PRIMARYKEY) {
        numero = NumeroError::ValoresDuplicados;
    } else if (const auto m4 = noNulo.match(detalle); m4.hasMatch()) {
        throw ErrorMotor(std::vector<ErrorJet>{
            almacen, {NumeroError::NuloNoPermitido, TextoError(NumeroError::NuloNoPermitido, m4.captured(1))}});
    } else if ((rc & 0xff) == SQLITE_AUTH) {
        numero = NumeroError::SoloLectura;
    } else if ((rc & 0xff) == SQLITE_READONLY) {
        numero = NumeroError::SoloLectura;
    } else if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT) {
        numero = NumeroError::FormatoNoReconocido;
        texto = nombre_;
    } else if ((rc & 0xff) == SQLITE_CANTOPEN || (rc & 0xff) == SQLITE_IOERR || (rc & 0xff) == SQLITE_FULL) {
        numero = NumeroError::ErrorDisco;
        texto = nombre_;
    } else if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
        throw ErrorMotor(std::vector<ErrorJet>{
            almacen, {NumeroError::Bloqueado, TextoError(NumeroError::Bloqueado)}});
    } else {
        texto = detalle;
    }
    throw ErrorMotor(std::vector<ErrorJet>{almacen, {numero, TextoError(numero, texto)}});
}

Traduccion Conexion::Traduce(const QString& jet) {
    Vigente();
    return TraduceSQL(jet, [this](const QString& n) { return Consulta(n); },
                      QStringLiteral("ext%1_").arg(siguienteAlias_++));
}

std::optional<QString> Conexion::Consulta(const QString& nombre) {
    Sentencia st(Prepara(QStringLiteral("SELECT sql FROM main.MSysConsultas WHERE nombre = ?1"), true));
    EnlazaTexto(st, 1, nombre);
    if (sqlite3_step(st) == SQLITE_ROW) return TextoColumna(st, 0);
    return std::nullopt;
}

std::optional<QString> Conexion::NombreConsulta(const QString& nombre) {
    Sentencia st(Prepara(QStringLiteral("SELECT nombre FROM main.MSysConsultas WHERE nombre = ?1"), true));
    EnlazaTexto(st, 1, nombre);
    if (sqlite3_step(st) == SQLITE_ROW) return TextoColumna(st, 0);
    return std::nullopt;
}

std::optional<QString> Conexion::NombreTabla(const QString& nombre) {
    if (nombre.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive)) return std::nullopt;
    Sentencia st(Prepara(QStringLiteral("SELECT name FROM main.sqlite_schema WHERE type = 'table' AND "
                                        "name = ?1 COLLATE NOCASE"), true));
    EnlazaTexto(st, 1, nombre);
    if (sqlite3_step(st) == SQLITE_ROW) return TextoColumna(st, 0);
    return std::nullopt;
}

QStringList Conexion::Tablas() {
    Sentencia st(Prepara(QStringLiteral("SELECT name FROM main.sqlite_schema WHERE type = 'table' AND "
                                        "lower(substr(name, 1, 4)) <> 'msys' AND lower(substr(name, 1, 7)) <> 'sqlite_' ORDER BY rowid"), true));
    QStringList tablas;
    while (sqlite3_step(st) == SQLITE_ROW) tablas << TextoColumna(st, 0);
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
            if (!clave && DBEngine().AbiertaEnProceso(ref.ruta)) CompruebaFormato(Cita(ref.alias), ref.ruta);
            else CompruebaClave(Cita(ref.alias), clave, ref.ruta);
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

QString PredeterminadoAlmacen(const QString& valor) {
    QString v = valor.trimmed();
    if (v.startsWith(u'=')) v = v.mid(1).trimmed();
    if (v.isEmpty()) return {};
    static const QRegularExpression numero(QStringLiteral("^[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?$"));
    if (numero.match(v).hasMatch()) return v.startsWith(u'+') ? v.mid(1) : v;
    return u'(' + TraduceExpresion(v) + u')';
}

QString PredeterminadoJet(const QString& almacen) {
    if (almacen.isEmpty()) return {};
    if (almacen.startsWith(u'\'') && almacen.endsWith(u'\'') && almacen.size() >= 2) {
        QString s = almacen.mid(1, almacen.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        return u'"' + s.replace(u'"', QStringLiteral("\"\"")) + u'"';
    }
    if (almacen.startsWith(u'(') && almacen.endsWith(u')')) {
        const QString dentro = almacen.mid(1, almacen.size() - 2);
        if (dentro.startsWith(u'\'') && dentro.endsWith(u'\'') && dentro.size() >= 2) return PredeterminadoJet(dentro);
        return dentro;
    }
    return almacen;
}

QString DefinicionColumna(const DefinicionCampo& campo) {
    if (!NombreValido(campo.nombre)) throw ErrorMotor(NumeroError::NombreNoValido, campo.nombre);
    QString d = Cita(campo.nombre) + u' ' + TipoAlmacen(campo);
    if (campo.atributos & dbAutoIncrField) {
        if (campo.tipo != Tipo::dbLong)
            throw ErrorMotor(NumeroError::NoAdmitido, QStringLiteral("autonumérico en un campo que no es Long"));
        d += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    }
    if (campo.requerido) d += QStringLiteral(" NOT NULL");
    const QString pred = PredeterminadoAlmacen(campo.predeterminado);
    if (!pred.isEmpty()) d += QStringLiteral(" DEFAULT ") + pred;
    if (campo.tipo == Tipo::dbText || campo.tipo == Tipo::dbMemo) d += QStringLiteral(" COLLATE NOCASE");
    return d;
}

void Conexion::CreaTabla(const QString& nombre, const std::vector<DefinicionCampo>& campos,
                         const std::vector<DefinicionIndice>& indices) {
    Vigente();
    if (!NombreValido(nombre)) throw ErrorMotor(NumeroError::NombreNoValido, nombre);
    if (NombreTabla(nombre)) throw ErrorMotor(NumeroError::TablaYaExiste, nombre);
    if (NombreConsulta(nombre)) throw ErrorMotor(NumeroError::ObjetoYaExiste, nombre);
    if (campos.empty()) throw ErrorMotor(NumeroError::NoAdmitido, QStringLiteral("una tabla sin campos"));
    std::vector<DefinicionCampo> definitivos = campos;
    // Primary key fields cannot hold Null.
    for (const auto& ind : indices)
        if (ind.primario)
            for (auto& c : definitivos)
                if (ind.campos.contains(c.nombre, Qt::CaseInsensitive)) c.requerido = true;
    QStringList columnas;
    for (const auto& c : definitivos) columnas << DefinicionColumna(c);
    EnTransaccion([&] {
        Sentencia st(Prepara(QStringLiteral("CREATE TABLE main.") + Cita(nombre) + QStringLiteral(" (") +
                             columnas.join(QStringLiteral(", ")) + u')'));
        if (sqlite3_step(st) != SQLITE_DONE) LanzaAlmacen(sqlite3_errcode(db_));
        for (const auto& ind : indices) CreaIndice(nombre, ind);
    });
    Modificada();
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

void Conexion::CreaIndice(const QString& tabla, const DefinicionIndice& indice) {
    const auto real = NombreTabla(tabla);
    if (!real) throw ErrorMotor(NumeroError::TablaNoEncontrada, tabla);
    if (!NombreValido(indice.nombre)) throw ErrorMotor(NumeroError::NombreNoValido, indice.nombre);
    if (indice.campos.isEmpty()) throw ErrorMotor(NumeroError::NoAdmitido, QStringLiteral("un índice sin campos"));
    for (const auto& otro : IndicesTabla(*real)) {
        if (otro.nombre.compare(indice.nombre, Qt::CaseInsensitive) == 0)
            throw ErrorMotor(NumeroError::ObjetoYaExiste, indice.nombre);
        if (otro.primario && indice.primario)
            throw ErrorMotor(NumeroError::NoAdmitido, QStringLiteral("una segunda clave principal"));
    }
    const auto campos = CamposTabla(*real);
    QStringList columnas;
    for (const auto& n : indice.campos) {
        const bool existe = std::any_of(campos.begin(), campos.end(), [&](const DefinicionCampo& c) {
            return c.nombre.compare(n, Qt::CaseInsensitive) == 0;
        });
        if (!existe) throw ErrorMotor(NumeroError::ElementoNoEncontrado, n);
        columnas << Cita(n);
    }
    const QString nombreAlmacen = *real + (indice.primario ? u'!' : u'.') + indice.nombre;
    Sentencia st(Prepara(QStringLiteral("CREATE ") + (indice.unico || indice.primario ? QStringLiteral("UNIQUE ") : QString()) +
                         QStringLiteral("INDEX main.") + Cita(nombreAlmacen) + QStringLiteral(" ON ") + Cita(*real) +
                         QStringLiteral(" (") + columnas.join(QStringLiteral(", ")) + u')', true));
    if (sqlite3_step(st) != SQLITE_DONE) LanzaAlmacen(sqlite3_errcode(db_));
    Modificada();
}

void Conexion::BorraIndice(const QString& tabla, const QString& indice) {
    const auto real = NombreTabla(tabla);
    if (!real) throw ErrorMotor(NumeroError::TablaNoEncontrada, tabla);
    for (const auto& ind : IndicesTabla(*real)) {
        if (ind.nombre.compare(indice, Qt::CaseInsensitive) == 0) {
            EjecutaInterno(QStringLiteral("DROP INDEX main.") +
                           Cita(*real + (ind.primario ? u'!' : u'.') + ind.nombre));
            Modificada();
            return;
        }
    }
    throw ErrorMotor(NumeroError::ElementoNoEncontrado, indice);
}

std::vector<DefinicionCampo> Conexion::CamposTabla(const QString& tabla) {
    Interno in(*this);  // the pragma functions authorize when they run, not when prepared
    Sentencia st(Prepara(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM "
                                        "pragma_table_info(?1, 'main')"), true));
    EnlazaTexto(st, 1, tabla);
    std::vector<DefinicionCampo> campos;
    while (sqlite3_step(st) == SQLITE_ROW) {
        DefinicionCampo c;
        c.nombre = TextoColumna(st, 0);
        const QString tipo = TextoColumna(st, 1);
        if (const auto t = TipoDeAlmacen(tipo)) {
            c.tipo = t->first;
            c.tamano = t->second;
        } else {
            c.tipo = Tipo::dbText;  // a column of a file not made by this engine
            c.tamano = 255;
        }
        c.requerido = sqlite3_column_int(st, 2) != 0;
        c.predeterminado = PredeterminadoJet(TextoColumna(st, 3));
        if (tipo.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0 && sqlite3_column_int(st, 4) == 1) {
            c.atributos |= dbAutoIncrField;
            c.requerido = false;
        }
        campos.push_back(c);
    }
    return campos;
}

std::vector<DefinicionIndice> Conexion::IndicesTabla(const QString& tabla) {
    Interno in(*this);
    std::vector<DefinicionIndice> indices;
    Sentencia lista(Prepara(QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list(?1, 'main') "
                                           "ORDER BY name"), true));
    EnlazaTexto(lista, 1, tabla);
    while (sqlite3_step(lista) == SQLITE_ROW) {
        const QString nombre = TextoColumna(lista, 0);
        if (nombre.size() <= tabla.size() + 1 || nombre.left(tabla.size()).compare(tabla, Qt::CaseInsensitive) != 0)
            continue;  // not one of ours
        const QChar marca = nombre[tabla.size()];
        if (marca != u'.' && marca != u'!') continue;
        DefinicionIndice ind;
        ind.nombre = nombre.mid(tabla.size() + 1);
        ind.primario = marca == u'!';
        ind.unico = sqlite3_column_int(lista, 1) != 0;
        Sentencia info(Prepara(QStringLiteral("SELECT name FROM pragma_index_info(?1, 'main') ORDER BY seqno"), true));
        EnlazaTexto(info, 1, nombre);
        while (sqlite3_step(info) == SQLITE_ROW) ind.campos << TextoColumna(info, 0);
        indices.push_back(ind);
    }
    return indices;
}

void Conexion::Reconstruye(const QString& tabla, const std::vector<DefinicionCampo>& campos) {
    const auto indices = IndicesTabla(tabla);
    QStringList columnas;
    for (const auto& c : campos) columnas << DefinicionColumna(c);
    const QString temporal = tabla + QStringLiteral("_reconstruccion");
    EnTransaccion([&] {
        EjecutaInterno(QStringLiteral("CREATE TABLE main.") + Cita(temporal) + QStringLiteral(" (") +
                       columnas.join(QStringLiteral(", ")) + u')');
        EjecutaInterno(QStringLiteral("INSERT INTO main.") + Cita(temporal) + QStringLiteral(" SELECT * FROM main.") + Cita(tabla));
        EjecutaInterno(QStringLiteral("DROP TABLE main.") + Cita(tabla));
        EjecutaInterno(QStringLiteral("ALTER TABLE main.") + Cita(temporal) + QStringLiteral(" RENAME TO ") + Cita(tabla));
        for (const auto& ind : indices) CreaIndice(tabla, ind);
    });
    Modificada();
}

}  // namespace jet
