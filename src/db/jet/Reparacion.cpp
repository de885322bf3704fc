// Repair of a database file: a healthy file is reindexed and compacted in place; a damaged one
// is rebuilt into a new file from every row that can still be read, with the definitions
// (tables, defaults, indexes, saved queries, password), and replaces the original only when it
// is complete. The original is kept beside it; a file whose header or definitions cannot be
// read is beyond repair and stays as it was.
//
// The damaged file is outside input: its stored definition texts are never run. Each table is
// made again from what its definition means (fields, types, defaults, indexes) through the
// engine's own definition code, on a connection that cannot attach any other file.
#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <limits>
#include <map>
#include <set>

#include "db/jet/Almacen.h"
#include "db/jet/Dao.h"
#include "db/jet/ErrorMotor.h"
#include "db/jet/PaginasSueltas.h"
#include "platform/ErrorPlataforma.h"
#include "platform/EntradaExclusiva.h"
#include "platform/EscrituraAtomica.h"

namespace jet {

namespace {

// Files the storage leaves beside a database while a write is under way.
const char* const kRestos[] = {"-journal", "-wal", "-shm"};

// Rows read between two calls of the progress callback.
constexpr long kFilasAviso = 2000;

// What became of one table's rows.
struct Cuenta {
    long conservadas = 0;
    long duplicadas = 0;                              // refused by a unique index or a required field
    std::vector<std::pair<qint64, qint64>> ilegibles; // row-number ranges that could not be read
    std::set<qint64> sueltas;                         // rows found after all on pages no tree reaches
};

enum class Sondeo { Fila, Fin, Ilegible };

// Copies the rows of one table (the named columns, by name) in row-number order. A damaged page
// breaks a scan: the next readable row is then found by seeking (further and further, then
// halving back), so a damaged page costs the rows stored under it and no more, and every scan
// ends after a bounded number of seeks.
class CopiaTabla {
public:
    CopiaTabla(Conexion& origen, Conexion& destino, const QString& tabla, const QStringList& columnas,
               const QString& verbo)
        : lee_(origen.Prepara(QStringLiteral("SELECT rowid, ") + columnas.join(u',') + QStringLiteral(" FROM main.") +
                                  Cita(tabla) + QStringLiteral(" WHERE rowid >= ?1 ORDER BY rowid"),
                              true)),
          escribe_(destino.Prepara(verbo + QStringLiteral(" INTO main.") + Cita(tabla) + QStringLiteral("(rowid,") +
                                       columnas.join(u',') + QStringLiteral(") VALUES (") +
                                       Marcas(columnas.size() + 1) + u')',
                                   true)),
          destino_(destino),
          columnas_(static_cast<int>(columnas.size()) + 1) {}

    Cuenta Copia(const std::function<void(long)>& avance) {
        Cuenta cuenta;
        qint64 desde = std::numeric_limits<qint64>::min();
        for (;;) {
            sqlite3_reset(lee_);
            sqlite3_bind_int64(lee_, 1, desde);
            int rc;
            while ((rc = sqlite3_step(lee_)) == SQLITE_ROW) {
                const qint64 fila = sqlite3_column_int64(lee_, 0);
                Escribe(cuenta);
                if (avance && (cuenta.conservadas + cuenta.duplicadas) % kFilasAviso == 0) avance(cuenta.conservadas);
                if (fila == std::numeric_limits<qint64>::max()) return cuenta;
                desde = fila + 1;
            }
            if (rc == SQLITE_DONE) return cuenta;
            // Rows from `desde` on cannot be read: find the first row number past the damage.
            const auto siguiente = SiguienteLegible(desde);
            const qint64 hasta = siguiente ? *siguiente - 1 : std::numeric_limits<qint64>::max();
            cuenta.ilegibles.emplace_back(desde, hasta);
            if (!siguiente) return cuenta;
            desde = *siguiente;
        }
    }

private:
    static QString Marcas(qsizetype n) {
        QStringList m;
        for (qsizetype i = 1; i <= n; ++i) m << QStringLiteral("?%1").arg(i);
        return m.join(u',');
    }

    void Escribe(Cuenta& cuenta) {
        for (int i = 0; i < columnas_; ++i) sqlite3_bind_value(escribe_, i + 1, sqlite3_column_value(lee_, i));
        const int w = sqlite3_step(escribe_);
        sqlite3_reset(escribe_);
        if ((w & 0xff) == SQLITE_CONSTRAINT)
            ++cuenta.duplicadas;
        else if (w != SQLITE_DONE)
            destino_.LanzaAlmacen(w);
        else
            ++cuenta.conservadas;
    }

    // Seeks the first row at or after `clave`.
    Sondeo Sondea(qint64 clave) {
        sqlite3_reset(lee_);
        sqlite3_bind_int64(lee_, 1, clave);
        const int rc = sqlite3_step(lee_);
        return rc == SQLITE_ROW ? Sondeo::Fila : rc == SQLITE_DONE ? Sondeo::Fin : Sondeo::Ilegible;
    }

    // The smallest row number after `danada` from which a seek succeeds (reaches a row or the
    // end); none when the damage runs to the largest row number. Seeks fail for every number
    // under a damaged page and succeed past it, so the first success is found by doubling the
    // step, then by halving the range: about 128 seeks whatever the input.
    std::optional<qint64> SiguienteLegible(qint64 danada) {
        constexpr qint64 kMaximo = std::numeric_limits<qint64>::max();
        qint64 malo = danada, bueno = 0;
        bool hallado = false;
        for (qint64 paso = 1;; paso = paso > kMaximo / 2 ? kMaximo : paso * 2) {
            const qint64 prueba = malo > kMaximo - paso ? kMaximo : malo + paso;
            if (Sondea(prueba) != Sondeo::Ilegible) {
                bueno = prueba;
                hallado = true;
                break;
            }
            malo = prueba;
            if (prueba == kMaximo) break;
        }
        if (!hallado) return std::nullopt;
        while (bueno - malo > 1) {
            const qint64 medio = malo + (bueno - malo) / 2;
            (Sondea(medio) == Sondeo::Ilegible ? malo : bueno) = medio;
        }
        return bueno;
    }

    Sentencia lee_;
    Sentencia escribe_;
    Conexion& destino_;
    int columnas_;
};

QString Rango(const std::pair<qint64, qint64>& r) {
    if (r.second == std::numeric_limits<qint64>::max()) return QStringLiteral("desde la %1").arg(r.first);
    if (r.first == std::numeric_limits<qint64>::min()) return QStringLiteral("hasta la %1").arg(r.second);
    return r.first == r.second ? QStringLiteral("la %1").arg(r.first)
                               : QStringLiteral("de la %1 a la %2").arg(r.first).arg(r.second);
}

// The row-number ranges still unread once the rows found on loose pages are counted: each range
// split around them. The open end of a range split that way reaches no row that was read, so it
// is left out.
std::vector<std::pair<qint64, qint64>> Ilegibles(const Cuenta& c) {
    std::vector<std::pair<qint64, qint64>> quedan;
    for (const auto& [desde, hasta] : c.ilegibles) {
        std::vector<qint64> dentro(c.sueltas.lower_bound(desde), c.sueltas.upper_bound(hasta));
        if (dentro.empty()) {
            quedan.emplace_back(desde, hasta);
            continue;
        }
        if (desde != std::numeric_limits<qint64>::min() && dentro.front() > desde)
            quedan.emplace_back(desde, dentro.front() - 1);
        for (size_t i = 1; i < dentro.size(); ++i)
            if (dentro[i] > dentro[i - 1] + 1) quedan.emplace_back(dentro[i - 1] + 1, dentro[i] - 1);
        if (hasta != std::numeric_limits<qint64>::max() && dentro.back() < hasta)
            quedan.emplace_back(dentro.back() + 1, hasta);
    }
    return quedan;
}

// The report line of one table.
QString LineaTabla(const QString& tabla, const Cuenta& c) {
    QString linea = QStringLiteral("%1: %2 filas conservadas").arg(tabla).arg(c.conservadas);
    if (c.duplicadas)
        linea += QStringLiteral(
                     "; %1 filas repetidas en un índice único o sin un campo obligatorio no se han "
                     "conservado")
                     .arg(c.duplicadas);
    const auto ilegibles = Ilegibles(c);
    if (!ilegibles.empty()) {
        QStringList rangos;
        for (const auto& r : ilegibles) rangos << Rango(r);
        linea += QStringLiteral("; no se han podido leer las filas con número de fila %1")
                     .arg(rangos.join(QStringLiteral(", ")));
    }
    return linea + u'.';
}

QStringList Citados(const std::vector<DefinicionCampo>& campos) {
    QStringList nombres;
    for (const auto& c : campos) nombres << Cita(c.nombre);
    return nombres;
}

// Carries over the auto-numbers' next values, so a number is never given twice.
void CopiaSecuencias(Conexion& origen, Conexion& destino) {
    sqlite3_stmt* crudo = nullptr;
    if (sqlite3_prepare_v2(origen.Db(), "SELECT name, seq FROM main.sqlite_sequence", -1, &crudo, nullptr) != SQLITE_OK)
        return;
    Sentencia lee(crudo);
    crudo = nullptr;
    if (sqlite3_prepare_v2(
            destino.Db(), "UPDATE main.sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1", -1, &crudo, nullptr) !=
        SQLITE_OK)
        return; // no auto-number was rebuilt
    Sentencia pon(crudo);
    while (sqlite3_step(lee) == SQLITE_ROW) {
        sqlite3_bind_value(pon, 1, sqlite3_column_value(lee, 0));
        sqlite3_bind_value(pon, 2, sqlite3_column_value(lee, 1));
        sqlite3_step(pon);
        sqlite3_reset(pon);
    }
}

// The engine's own tables, whose columns are fixed: rows of a damaged file that the new file
// already has (its configuration) are replaced.
struct TablaMotor {
    const char* nombre;
    const char* columnas[2];
};
constexpr TablaMotor kTablasMotor[] = {
    {"MSysPropiedades", {"nombre", "valor"}},
    {"MSysConsultas", {"nombre", "sql"}},
};

// The pages that the file's intact trees (and the damaged ones, as far as they go) and its free
// list reach: a table page outside them lost its parent.
std::set<int> PaginasConocidas(Conexion& origen, const QByteArray& fichero) {
    std::set<int> conocidas = PaginasLibres(fichero);
    conocidas.insert(1);
    QStringList objetos;
    {
        Sentencia st(origen.Prepara(QStringLiteral("SELECT name FROM main.sqlite_schema WHERE rootpage > 0"), true));
        while (sqlite3_step(st) == SQLITE_ROW) objetos << TextoColumna(st, 0);
    }
    objetos << QStringLiteral("sqlite_schema");
    Sentencia paginas(origen.Prepara(QStringLiteral("SELECT pageno FROM main.dbstat WHERE name = ?1"), true));
    for (const auto& objeto : objetos) {
        sqlite3_reset(paginas);
        EnlazaTexto(paginas, 1, objeto);
        while (sqlite3_step(paginas) == SQLITE_ROW) conocidas.insert(sqlite3_column_int(paginas, 0));
    }
    return conocidas;
}

// Rows of the tables that lost some: those on table pages that no tree reaches any more (under
// a damaged interior page) are read from the pages themselves. A loose row goes to the one
// damaged table whose unread numbers hold its number and whose fields can hold its values;
// when none or several can, it is left out.
void RescataSueltas(Conexion& origen, Conexion& destino, const QString& host, std::map<QString, Cuenta>& cuentas) {
    std::vector<QString> danadas;
    for (const auto& [tabla, c] : cuentas)
        if (!c.ilegibles.empty()) danadas.push_back(tabla);
    if (danadas.empty()) return;
    QFile f(host);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QByteArray fichero = f.readAll();
    const auto sueltas = LeePaginasSueltas(fichero, PaginasConocidas(origen, fichero));
    if (sueltas.empty()) return;
    struct Destino {
        std::vector<DefinicionCampo> campos;
        std::unique_ptr<Sentencia> inserta;
    };
    std::map<QString, Destino> destinos;
    for (const auto& tabla : danadas) {
        Destino d;
        d.campos = destino.CamposTabla(tabla);
        QStringList marcas;
        for (size_t i = 0; i <= d.campos.size(); ++i) marcas << QStringLiteral("?%1").arg(i + 1);
        d.inserta = std::make_unique<Sentencia>(
            destino.Prepara(QStringLiteral("INSERT INTO main.") + Cita(tabla) + QStringLiteral("(rowid,") +
                                Citados(d.campos).join(u',') + QStringLiteral(") VALUES (") + marcas.join(u',') + u')',
                            true));
        destinos[tabla] = std::move(d);
    }
    for (const auto& pagina : sueltas) {
        for (const auto& fila : pagina.filas) {
            const QString* elegida = nullptr;
            int candidatas = 0;
            for (const auto& tabla : danadas) {
                const Cuenta& c = cuentas[tabla];
                const bool enRango = std::any_of(c.ilegibles.begin(), c.ilegibles.end(), [&](const auto& r) {
                    return fila.numero >= r.first && fila.numero <= r.second;
                });
                if (enRango && fila.valores.size() <= destinos[tabla].campos.size() && !c.sueltas.count(fila.numero)) {
                    elegida = &tabla;
                    ++candidatas;
                }
            }
            if (candidatas != 1) continue;
            Destino& d = destinos[*elegida];
            sqlite3_stmt* st = *d.inserta;
            sqlite3_bind_int64(st, 1, fila.numero);
            for (size_t i = 0; i < d.campos.size(); ++i) {
                const int n = static_cast<int>(i) + 2;
                const ValorSuelto* v = i < fila.valores.size() ? &fila.valores[i] : nullptr;
                if (!v || v->tipo == SQLITE_NULL) {
                    // The auto-number is the row number itself, kept in the row as Null.
                    if (d.campos[i].atributos & dbAutoIncrField)
                        sqlite3_bind_int64(st, n, fila.numero);
                    else
                        sqlite3_bind_null(st, n);
                } else if (v->tipo == SQLITE_INTEGER) {
                    sqlite3_bind_int64(st, n, v->entero);
                } else if (v->tipo == SQLITE_FLOAT) {
                    sqlite3_bind_double(st, n, v->real);
                } else if (v->tipo == SQLITE_TEXT) {
                    sqlite3_bind_text(st, n, v->bytes.constData(), static_cast<int>(v->bytes.size()), SQLITE_TRANSIENT);
                } else {
                    sqlite3_bind_blob(st, n, v->bytes.constData(), static_cast<int>(v->bytes.size()), SQLITE_TRANSIENT);
                }
            }
            const int w = sqlite3_step(st);
            sqlite3_reset(st);
            Cuenta& c = cuentas[*elegida];
            if ((w & 0xff) == SQLITE_CONSTRAINT) {
                ++c.duplicadas;
            } else if (w == SQLITE_DONE) {
                ++c.conservadas;
                c.sueltas.insert(fila.numero);
            } else {
                destino.LanzaAlmacen(w);
            }
        }
    }
}

// Builds the salvaged copy in `destino`; returns one line per table.
QStringList Rescata(Conexion& origen, Conexion& destino, const QString& ruta, const QString& host,
                    const AvanceReparacion& avance) {
    QStringList tablas;
    try {
        tablas = origen.Tablas();
    } catch (const ErrorMotor&) {
        throw ErrorMotor(NumeroError::FormatoNoReconocido, ruta);
    }
    QStringList informe;
    destino.EnTransaccion([&] {
        for (const auto& t : kTablasMotor) {
            const QString nombre = QString::fromLatin1(t.nombre);
            try {
                CopiaTabla(origen,
                           destino,
                           nombre,
                           {Cita(QString::fromLatin1(t.columnas[0])), Cita(QString::fromLatin1(t.columnas[1]))},
                           QStringLiteral("INSERT OR REPLACE"))
                    .Copia({});
            } catch (const ErrorMotor& e) {
                informe << QStringLiteral("%1: no se ha podido leer (%2).").arg(nombre, e.Descripcion());
            }
        }
        std::map<QString, Cuenta> cuentas;
        QStringList fallidas;
        for (const auto& tabla : tablas) {
            try {
                const auto campos = origen.CamposTabla(tabla);
                destino.CreaTabla(tabla, campos, origen.IndicesTabla(tabla));
                // Indexes before rows: a row that breaks a unique index is refused and counted.
                CopiaTabla copia(origen, destino, tabla, Citados(destino.CamposTabla(tabla)), QStringLiteral("INSERT"));
                cuentas[tabla] = copia.Copia([&](long filas) {
                    if (avance) avance(tabla, filas);
                });
            } catch (const ErrorMotor& e) {
                fallidas << QStringLiteral("%1: no se ha podido rehacer (%2); sus filas no se han conservado.")
                                .arg(tabla, e.Descripcion());
            }
        }
        RescataSueltas(origen, destino, host, cuentas);
        for (const auto& tabla : tablas)
            if (cuentas.count(tabla)) informe << LineaTabla(tabla, cuentas[tabla]);
        informe << fallidas;
        CopiaSecuencias(origen, destino);
    });
    return informe;
}

bool Sano(Conexion& c) {
    sqlite3_stmt* crudo = nullptr;
    if (sqlite3_prepare_v2(c.Db(), "PRAGMA integrity_check(1)", -1, &crudo, nullptr) != SQLITE_OK) return false;
    Sentencia st(crudo);
    return sqlite3_step(st) == SQLITE_ROW && TextoColumna(st, 0) == QLatin1String("ok");
}

// Keeps the original under the first free name "X.original", "X.original-2", ... Nothing
// there is followed or replaced, a link that points nowhere included.
QString Aparta(const QString& host, const QString& ruta, bool& movido) {
    for (int i = 1; i <= 1000; ++i) {
        const QString nombre = host + QStringLiteral(".original") + (i > 1 ? QStringLiteral("-%1").arg(i) : QString());
        const int error = ApartaSinReemplazar(host, nombre, movido);
        if (error == 0) return nombre;
        if (error != EEXIST) break;
    }
    throw ErrorMotor(NumeroError::ErrorDisco, ruta);
}

} // namespace

InformeReparacion ReparaFichero(const QString& ruta, const AvanceReparacion& avance) {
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
    try {
        // The new file is written beside the original and takes its name, flushed, in one step.
        std::unique_ptr<EscrituraAtomicaPosix> escritura;
        {
            // Opening read-write lets the storage roll back what a crashed writer left half done.
            auto c = Conexion::Abre(ruta, false, std::nullopt, false);
            c->ExigeEscritura(); // a customer's own Jet file is never written
            Interno in(*c);
            if (!restos && Sano(*c)) {
                c->EjecutaInterno(QStringLiteral("PRAGMA writable_schema = OFF; REINDEX; VACUUM"));
                return informe;
            }
            escritura = std::make_unique<EscrituraAtomicaPosix>(host, 0666);
            auto destino = Conexion::CreaEnVacio(QFile::decodeName(escritura->RutaTemporal()), ruta, QString());
            // Nothing but the new file may be touched from here.
            sqlite3_limit(destino->Db(), SQLITE_LIMIT_ATTACHED, 0);
            informe.perdidas = Rescata(*c, *destino, ruta, host, avance);
            destino->Cierra();
        }
        // The new file is complete: only now does it take the original's place.
        bool movido = false;
        const QString aparte = Aparta(host, ruta, movido);
        std::vector<QString> apartados;
        for (const char* r : kRestos) {
            const QString resto = host + QString::fromLatin1(r);
            if (QFileInfo::exists(resto) && RenombraSinReemplazar(resto, aparte + QString::fromLatin1(r)) == 0)
                apartados.push_back(QString::fromLatin1(r));
        }
        try {
            escritura->Confirma();
        } catch (const ErrorPlataforma&) {
            for (const auto& r : apartados) RenombraSinReemplazar(aparte + r, host + r);
            if (movido)
                RenombraSinReemplazar(aparte, host);
            else
                QFile::remove(aparte);
            throw;
        }
        informe.rehecha = true;
        informe.copiaOriginal = ruta + aparte.mid(host.size());
    } catch (const ErrorPlataforma&) {
        throw ErrorMotor(NumeroError::ErrorDisco, ruta);
    }
    return informe;
}

} // namespace jet
