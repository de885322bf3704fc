// Repair of a database file: a healthy file is reindexed and compacted in place; a damaged one
// is rebuilt into a new file from every row that can still be read, with the stored definitions
// (tables, defaults, indexes, saved queries, password), and replaces the original only when it
// is complete. The original is kept beside it; a file whose header or definitions cannot be
// read is beyond repair and stays as it was.
#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <limits>

#include "db/jet/Almacen.h"
#include "db/jet/Dao.h"
#include "db/jet/ErrorMotor.h"

namespace jet {

namespace {

// Files the storage leaves beside a database while a write is under way.
const char* const kRestos[] = {"-journal", "-wal", "-shm"};

// A free name beside the file: "X.original", then "X.original-2", ...
QString NombreLibre(const QString& base) {
    QString nombre = base;
    for (int i = 2; QFileInfo::exists(nombre); ++i) nombre = base + QStringLiteral("-%1").arg(i);
    return nombre;
}

class Destino {
public:
    explicit Destino(const QString& host) {
        QFile::remove(host);
        if (sqlite3_open_v2(host.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK)
            throw ErrorMotor(NumeroError::ErrorDisco, host);
        // The stored definitions check each value with the engine's own functions.
        RegistraFunciones(db_);
    }
    ~Destino() { sqlite3_close_v2(db_); }
    sqlite3* db() const { return db_; }
    void Ejecuta(const QString& sql) {
        char* error = nullptr;
        const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error);
        const QString texto = QString::fromUtf8(error ? error : "");
        sqlite3_free(error);
        if (rc != SQLITE_OK) throw ErrorMotor(NumeroError::ErrorDisco, texto);
    }
    sqlite3_stmt* Prepara(const QString& sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            throw ErrorMotor(NumeroError::ErrorDisco, QString::fromUtf8(sqlite3_errmsg(db_)));
        return st;
    }

private:
    sqlite3* db_ = nullptr;
};

struct Perdidas {
    long duplicadas = 0; // rows refused by a unique index or a required field
    int zonas = 0;       // runs of rows on pages that could not be read
};

// Copies the rows of one table in row-number order. A damaged page stops a scan: the scan then
// looks further on, in growing steps, for the next row it can read.
Perdidas CopiaFilas(Conexion& origen, Destino& destino, const QString& tabla) {
    Perdidas p;
    Sentencia lee(origen.Prepara(QStringLiteral("SELECT rowid, * FROM main.") + Cita(tabla) +
                                     QStringLiteral(" WHERE rowid >= ?1 ORDER BY rowid"),
                                 true));
    const int columnas = sqlite3_column_count(lee);
    QStringList nombres{QStringLiteral("rowid")}, marcas{QStringLiteral("?1")};
    for (int i = 1; i < columnas; ++i) {
        nombres << Cita(QString::fromUtf8(sqlite3_column_name(lee, i)));
        marcas << QStringLiteral("?%1").arg(i + 1);
    }
    Sentencia escribe(destino.Prepara(QStringLiteral("INSERT INTO main.") + Cita(tabla) + u'(' + nombres.join(u',') +
                                      QStringLiteral(") VALUES (") + marcas.join(u',') + u')'));
    qint64 desde = std::numeric_limits<qint64>::min();
    for (;;) {
        sqlite3_reset(lee);
        sqlite3_bind_int64(lee, 1, desde);
        int rc;
        while ((rc = sqlite3_step(lee)) == SQLITE_ROW) {
            const qint64 fila = sqlite3_column_int64(lee, 0);
            for (int i = 0; i < columnas; ++i) sqlite3_bind_value(escribe, i + 1, sqlite3_column_value(lee, i));
            const int w = sqlite3_step(escribe);
            sqlite3_reset(escribe);
            if ((w & 0xff) == SQLITE_CONSTRAINT)
                ++p.duplicadas;
            else if (w != SQLITE_DONE)
                throw ErrorMotor(NumeroError::ErrorDisco, QString::fromUtf8(sqlite3_errmsg(destino.db())));
            if (fila == std::numeric_limits<qint64>::max()) return p;
            desde = fila + 1;
        }
        if (rc == SQLITE_DONE) return p;
        ++p.zonas;
        bool sigue = false;
        for (qint64 salto = 1; salto > 0 && desde <= std::numeric_limits<qint64>::max() - salto; salto *= 2) {
            sqlite3_reset(lee);
            sqlite3_bind_int64(lee, 1, desde + salto);
            const int prueba = sqlite3_step(lee);
            if (prueba == SQLITE_DONE) return p;
            if (prueba == SQLITE_ROW) {
                desde = sqlite3_column_int64(lee, 0);
                sigue = true;
                break;
            }
        }
        if (!sigue) return p;
    }
}

struct Objeto {
    QString tipo, nombre, sql;
};

// The stored definitions in creation order; unreadable definitions put the file beyond repair.
std::vector<Objeto> Definiciones(Conexion& origen, const QString& ruta) {
    std::vector<Objeto> objetos;
    Sentencia st(origen.Prepara(QStringLiteral("SELECT type, name, sql FROM main.sqlite_schema WHERE sql IS NOT NULL "
                                               "ORDER BY rowid"),
                                true));
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        objetos.push_back({TextoColumna(st, 0), TextoColumna(st, 1), TextoColumna(st, 2)});
    if (rc != SQLITE_DONE) throw ErrorMotor(NumeroError::FormatoNoReconocido, ruta);
    return objetos;
}

// Carries over the auto-numbers' next values, so a number is never given twice.
void CopiaSecuencias(Conexion& origen, Destino& destino) {
    sqlite3_stmt* crudo = nullptr;
    if (sqlite3_prepare_v2(origen.Db(), "SELECT name, seq FROM main.sqlite_sequence", -1, &crudo, nullptr) != SQLITE_OK)
        return;
    Sentencia lee(crudo);
    Sentencia pon(
        destino.Prepara(QStringLiteral("UPDATE main.sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1")));
    while (sqlite3_step(lee) == SQLITE_ROW) {
        sqlite3_bind_value(pon, 1, sqlite3_column_value(lee, 0));
        sqlite3_bind_value(pon, 2, sqlite3_column_value(lee, 1));
        sqlite3_step(pon);
        sqlite3_reset(pon);
    }
}

// Builds the salvaged copy at `temporal`; returns one line per table that lost rows.
QStringList Rescata(Conexion& origen, const QString& ruta, const QString& temporal) {
    const auto objetos = Definiciones(origen, ruta);
    Destino destino(temporal);
    destino.Ejecuta(QStringLiteral("PRAGMA application_id = %1; BEGIN").arg(kIdAplicacion));
    for (const auto& o : objetos)
        if (o.tipo == QLatin1String("table") && !o.nombre.startsWith(QLatin1String("sqlite_"))) destino.Ejecuta(o.sql);
    // Indexes before rows: a row that breaks a unique index is refused and counted.
    for (const auto& o : objetos)
        if (o.tipo == QLatin1String("index")) destino.Ejecuta(o.sql);
    QStringList informe;
    for (const auto& o : objetos) {
        if (o.tipo != QLatin1String("table") || o.nombre.startsWith(QLatin1String("sqlite_"))) continue;
        const Perdidas p = CopiaFilas(origen, destino, o.nombre);
        if (p.duplicadas)
            informe << QStringLiteral(
                           "%1: %2 filas repetidas en un índice único o sin un campo obligatorio no se han conservado.")
                           .arg(o.nombre)
                           .arg(p.duplicadas);
        if (p.zonas)
            informe << QStringLiteral("%1: se han perdido las filas de %2 zonas ilegibles del fichero.")
                           .arg(o.nombre)
                           .arg(p.zonas);
    }
    CopiaSecuencias(origen, destino);
    destino.Ejecuta(QStringLiteral("COMMIT"));
    return informe;
}

bool Sano(Conexion& c) {
    sqlite3_stmt* crudo = nullptr;
    if (sqlite3_prepare_v2(c.Db(), "PRAGMA integrity_check(1)", -1, &crudo, nullptr) != SQLITE_OK) return false;
    Sentencia st(crudo);
    return sqlite3_step(st) == SQLITE_ROW && TextoColumna(st, 0) == QLatin1String("ok");
}

} // namespace

InformeReparacion ReparaFichero(const QString& ruta) {
    const QString host = RutaHostDe(ruta);
    const QFileInfo info(host);
    if (!info.exists() || !info.isFile()) throw ErrorMotor(NumeroError::ArchivoNoEncontrado, ruta);
    // Read-only as the platform has it (the owner may not write): never written over, even by
    // a user whom the host would let write.
    if (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner))
        throw ErrorMotor(NumeroError::SoloLectura);
    bool restos = false;
    for (const char* r : kRestos) restos = restos || QFileInfo::exists(host + QString::fromLatin1(r));

    InformeReparacion informe;
    const QString temporal = NombreLibre(host + QStringLiteral(".reparando"));
    {
        // Opening read-write lets the storage roll back what a crashed writer left half done.
        auto c = Conexion::Abre(ruta, false, std::nullopt, false);
        c->ExigeEscritura(); // a customer's own Jet file is never written
        Interno in(*c);
        if (!restos && Sano(*c)) {
            c->EjecutaInterno(QStringLiteral("REINDEX; VACUUM"));
            return informe;
        }
        try {
            informe.perdidas = Rescata(*c, ruta, temporal);
        } catch (...) {
            QFile::remove(temporal);
            throw;
        }
    }
    // The new file is complete: only now does it take the original's place.
    const QString aparte = NombreLibre(host + QStringLiteral(".original"));
    if (!QFile::rename(host, aparte)) {
        QFile::remove(temporal);
        throw ErrorMotor(NumeroError::ErrorDisco, ruta);
    }
    for (const char* r : kRestos) {
        const QString resto = host + QString::fromLatin1(r);
        if (QFileInfo::exists(resto)) QFile::rename(resto, aparte + QString::fromLatin1(r));
    }
    if (!QFile::rename(temporal, host)) {
        QFile::rename(aparte, host);
        QFile::remove(temporal);
        throw ErrorMotor(NumeroError::ErrorDisco, ruta);
    }
    informe.rehecha = true;
    informe.copiaOriginal = ruta + aparte.mid(host.size());
    return informe;
}

} // namespace jet
