// The database layer against plain SQLite on the same files, printed as ratios:
// (a) 100 000 rows read through a recordset / the same columns read with the C API;
// (b) select * into across two files through the layer / ATTACH + INSERT ... SELECT;
// (c) the model probe's pattern on a 1 000 000-row table / on a 5-row table;
// (d) 100 000 rows inserted by one INSERT ... SELECT through Execute, every value checked against
//     its field / the same statement in plain SQLite into a table without the checks.
// Each figure is the median of several runs; (a) is measured with the allocator pinned two ways
// (see EstableceMemoria). Usage: bench_bdd [folder for the files].
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "db/jet/Almacen.h"
#include "db/mod_SQL_COMUN.h"
#include "EntornoBench.h"

namespace {

double Mediana(int veces, const std::function<void()>& preparar, const std::function<void()>& medir) {
    std::vector<double> tiempos;
    for (int i = 0; i < veces; ++i) {
        if (preparar) preparar();
        QElapsedTimer reloj;
        reloj.start();
        medir();
        tiempos.push_back(static_cast<double>(reloj.nsecsElapsed()) / 1e6);
    }
    std::sort(tiempos.begin(), tiempos.end());
    return tiempos[tiempos.size() / 2];
}

// Runs the measures in turns, veces rounds, and gives the median of each.
std::vector<double> MedianasAlternas(int veces, const std::vector<std::function<void()>>& medidas) {
    std::vector<std::vector<double>> tiempos(medidas.size());
    for (int i = 0; i < veces; ++i) {
        for (size_t m = 0; m < medidas.size(); ++m) {
            QElapsedTimer reloj;
            reloj.start();
            medidas[m]();
            tiempos[m].push_back(static_cast<double>(reloj.nsecsElapsed()) / 1e6);
        }
    }
    std::vector<double> medianas;
    for (auto& t : tiempos) {
        std::sort(t.begin(), t.end());
        medianas.push_back(t[t.size() / 2]);
    }
    return medianas;
}

// retenida false: glibc's starting thresholds (memory freed at the top of the heap goes back
// to the system); true: freed memory stays with the process.
void EstableceMemoria(bool retenida) {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, retenida ? 32 * 1024 * 1024 : 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, retenida ? 64 * 1024 * 1024 : 128 * 1024);
#else
    (void)retenida;
#endif
}

void Exige(bool condicion, const char* que) {
    if (!condicion) {
        std::cerr << "bench_bdd: " << que << '\n';
        std::exit(1);
    }
}

// Fills a table of the engine's file with plain SQLite, in one transaction.
void Llena(const QString& host, const char* insercion, int filas,
           const std::function<void(sqlite3_stmt*, int)>& enlaza) {
    sqlite3* db = nullptr;
    Exige(sqlite3_open(host.toUtf8().constData(), &db) == SQLITE_OK, "open");
    jet::RegistraFunciones(db); // the engine's tables check their values with its functions
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    Exige(sqlite3_prepare_v2(db, insercion, -1, &st, nullptr) == SQLITE_OK, sqlite3_errmsg(db));
    for (int i = 0; i < filas; ++i) {
        enlaza(st, i);
        Exige(sqlite3_step(st) == SQLITE_DONE, "insert");
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void EnlazaDatos(sqlite3_stmt* st, int i) {
    const QByteArray codigo = QByteArray("C") + QByteArray::number(i);
    const QByteArray nombre = QByteArray("Artículo de prueba número ") + QByteArray::number(i);
    sqlite3_bind_int(st, 1, i);
    sqlite3_bind_text(st, 2, codigo.constData(), static_cast<int>(codigo.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, nombre.constData(), static_cast<int>(nombre.size()), SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 4, i * 1.25);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication aplicacion(argc, argv);
    EntornoBench entorno(argc, argv, {{QStringLiteral("INSTALADOR_CLAVE_BDD"), QStringLiteral("Clave1234567")}});
    auto ruta = [&](const QString& nombre) { return entorno.plataforma.RutaWindows(entorno.Host(nombre)); };
    auto host = [&](const QString& nombre) { return entorno.Host(nombre); };

    const int kFilas = 100000;
    const QString crea =
        QStringLiteral("CREATE TABLE DATOS (ID LONG, CODIGO TEXT(20), NOMBRE TEXT(50), PRECIO DOUBLE)");
    SQL_DatabaseCrea(ruta(QStringLiteral("MAESTRO.MDB")));
    {
        BaseDatos bd;
        SQL_DatabaseAbre(bd, ruta(QStringLiteral("MAESTRO.MDB")));
        Exige(SQL_DatabaseEjecuta(bd.dao, crea), "create");
        SQL_DatabaseCierra(bd);
    }
    Llena(host(QStringLiteral("MAESTRO.MDB")), "INSERT INTO DATOS VALUES (?1, ?2, ?3, ?4)", kFilas, EnlazaDatos);

    // (a) Reading every row. The readers take turns, so a change in the machine's load falls on
    // all of them alike.
    const QByteArray maestroHost = host(QStringLiteral("MAESTRO.MDB")).toUtf8();
    qint64 sumaCapa = 0, sumaC = 0, sumaSinMutex = 0, sumaBytes = 0;
    auto leeCapa = [&] {
        BaseDatos bd;
        SQL_DatabaseAbre(bd, ruta(QStringLiteral("MAESTRO.MDB")));
        RecordsetDAO rs;
        SQL_RecordsetAbre(bd, rs, QStringLiteral("SELECT ID, CODIGO, NOMBRE, PRECIO FROM DATOS"));
        jet::Fields& campos = rs->Fields();
        sumaCapa = 0;
        for (; !rs->Eof(); rs->MoveNext()) {
            sumaCapa += campos[0].Value().toInt();
            sumaCapa += campos[1].Value().toString().size();
            sumaCapa += campos[2].Value().toString().size();
            sumaCapa += static_cast<qint64>(campos[3].Value().toDouble());
        }
        SQL_RecordsetCierra(rs);
        SQL_DatabaseCierra(bd);
    };
    // The plain reader as the C API is usually called; sinMutex opens the connection the way
    // the layer opens its own (no mutexes: one thread per connection).
    auto leeC = [&](qint64& suma, bool sinMutex) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(
            maestroHost.constData(), &db, SQLITE_OPEN_READWRITE | (sinMutex ? SQLITE_OPEN_NOMUTEX : 0), nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT ID, CODIGO, NOMBRE, PRECIO FROM DATOS", -1, &st, nullptr);
        suma = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            suma += sqlite3_column_int(st, 0);
            // The same text, as characters, that the recordset hands over.
            suma += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                      sqlite3_column_bytes(st, 1))
                        .size();
            suma += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                                      sqlite3_column_bytes(st, 2))
                        .size();
            suma += static_cast<qint64>(sqlite3_column_double(st, 3));
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
    };
    auto leeBytes = [&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(maestroHost.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT ID, CODIGO, NOMBRE, PRECIO FROM DATOS", -1, &st, nullptr);
        sumaBytes = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            sumaBytes += sqlite3_column_int(st, 0);
            sqlite3_column_text(st, 1);
            sumaBytes += sqlite3_column_bytes(st, 1);
            sqlite3_column_text(st, 2);
            sumaBytes += sqlite3_column_bytes(st, 2);
            sumaBytes += static_cast<qint64>(sqlite3_column_double(st, 3));
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
    };
    const std::vector<std::function<void()>> lectores = {
        leeCapa, [&] { leeC(sumaC, false); }, [&] { leeC(sumaSinMutex, true); }, leeBytes};
    // The allocator changes when it hands memory back to the system after what the process
    // freed before, so unpinned the figures would depend on which reader ran first. Two fixed
    // settings instead: the starting one (each close hands the memory back, as in a fresh
    // process) and one that keeps it (as in a process that has worked a while).
    EstableceMemoria(false);
    const std::vector<double> aNuevo = MedianasAlternas(9, lectores);
    Exige(sumaCapa == sumaC && sumaC == sumaSinMutex, "all readers must see the same data");
    EstableceMemoria(true);
    const std::vector<double> aRetenido = MedianasAlternas(9, lectores);
    Exige(sumaCapa == sumaC && sumaC == sumaSinMutex, "all readers must see the same data");
    Exige(sumaBytes > 0, "bytes read");
    EstableceMemoria(false);

    // (b) Copying the table into another file.
    const QString destino = QStringLiteral("TRABAJO.MDB");
    auto nuevoDestino = [&] {
        QFile::remove(host(destino));
        SQL_DatabaseCrea(ruta(destino));
    };
    const QString copia = QStringLiteral("select * into DATOS from [;database=") + ruta(QStringLiteral("MAESTRO.MDB")) +
                          QStringLiteral(";pwd=Clave1234567].DATOS");
    BaseDatos trabajo;
    auto copiaPorCapa = [&] {
        const double ms = Mediana(
            5,
            [&] {
                SQL_DatabaseCierra(trabajo);
                nuevoDestino();
                SQL_DatabaseAbre(trabajo, ruta(destino));
            },
            [&] { Exige(SQL_DatabaseEjecuta(trabajo.dao, copia), "copy through the layer"); });
        SQL_DatabaseCierra(trabajo);
        return ms;
    };
    const double capaB = copiaPorCapa();
    sqlite3* plano = nullptr;
    const double cB = Mediana(
        5,
        [&] {
            if (plano) sqlite3_close(plano);
            nuevoDestino();
            sqlite3_open(host(destino).toUtf8().constData(), &plano);
        },
        [&] {
            const QByteArray sql =
                "ATTACH DATABASE '" + host(QStringLiteral("MAESTRO.MDB")).toUtf8() +
                "' AS m; BEGIN; CREATE TABLE DATOS (\"ID\" LONG INTEGER, \"CODIGO\" TEXT(20) COLLATE NOCASE, "
                "\"NOMBRE\" TEXT(50) COLLATE NOCASE, \"PRECIO\" DOUBLE); "
                "INSERT INTO DATOS SELECT * FROM m.DATOS; COMMIT; DETACH DATABASE m;";
            Exige(sqlite3_exec(plano, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK, sqlite3_errmsg(plano));
        });
    sqlite3_close(plano);

    // The same copy when the source holds a password (its check is a deliberately slow hash).
    {
        BaseDatos bd;
        SQL_DatabaseAbre(bd, ruta(QStringLiteral("MAESTRO.MDB")));
        bd.dao->NewPassword(QString(), QStringLiteral("Clave1234567"));
        SQL_DatabaseCierra(bd);
    }
    const double capaBClave = copiaPorCapa();

    // (c) The probe's pattern on a big and a small table.
    auto creaArticulos = [&](const QString& nombre, int filas) {
        SQL_DatabaseCrea(ruta(nombre));
        BaseDatos bd;
        SQL_DatabaseAbre(bd, ruta(nombre));
        Exige(SQL_DatabaseEjecuta(bd.dao, QStringLiteral("CREATE TABLE ARTICULOS (CODIGO TEXT(20), DESCRIPCION MEMO)")),
              "create");
        SQL_DatabaseCierra(bd);
        Llena(host(nombre), "INSERT INTO ARTICULOS VALUES (?1, ?2)", filas, [](sqlite3_stmt* st, int i) {
            const QByteArray codigo = QByteArray("A") + QByteArray::number(i);
            sqlite3_bind_text(st, 1, codigo.constData(), static_cast<int>(codigo.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, "descripción", -1, SQLITE_STATIC);
        });
    };
    creaArticulos(QStringLiteral("GRANDE.MDB"), 1000000);
    creaArticulos(QStringLiteral("PEQUENA.MDB"), 5);
    auto sonda = [&](const QString& nombre) {
        return Mediana(301, {}, [&] {
            BaseDatos bd;
            SQL_DatabaseAbre(bd, ruta(nombre));
            RecordsetDAO rs;
            SQL_RecordsetAbre(bd, rs, QStringLiteral("SELECT * FROM ARTICULOS WHERE CODIGO = ''"));
            Exige(rs->Fields()[QStringLiteral("DESCRIPCION")].Type() == 12, "memo");
            Exige(!SQL_CampoExiste(bd.dao, QStringLiteral("ARTICULOS"), QStringLiteral("ID_TIPOARTICULO")), "field");
            SQL_DatabaseCierra(bd);
        });
    };
    const double grande = sonda(QStringLiteral("GRANDE.MDB"));
    const double pequena = sonda(QStringLiteral("PEQUENA.MDB"));

    // (d) Inserting through Execute, each value checked, against plain SQLite without checks.
    const QString insercion = QStringLiteral("INSERT INTO COPIA SELECT * FROM DATOS");
    BaseDatos maestro;
    SQL_DatabaseAbre(maestro, ruta(QStringLiteral("MAESTRO.MDB")));
    const double capaD = Mediana(
        7,
        [&] {
            SQL_DatabaseEjecuta(maestro.dao, QStringLiteral("DROP TABLE COPIA"), {}, false);
            Exige(SQL_DatabaseEjecuta(maestro.dao,
                                      QString(crea).replace(QStringLiteral("DATOS"), QStringLiteral("COPIA"))),
                  "create");
        },
        [&] { Exige(SQL_DatabaseEjecuta(maestro.dao, insercion), "insert through the layer"); });
    SQL_DatabaseEjecuta(maestro.dao, QStringLiteral("DROP TABLE COPIA"), {}, false);
    SQL_DatabaseCierra(maestro);
    sqlite3* simple = nullptr;
    sqlite3_open(maestroHost.constData(), &simple);
    const double cD = Mediana(
        7,
        [&] {
            sqlite3_exec(simple,
                         "DROP TABLE IF EXISTS COPIA; CREATE TABLE COPIA (\"ID\" LONG INTEGER, \"CODIGO\" TEXT(20) "
                         "COLLATE NOCASE, \"NOMBRE\" TEXT(50) COLLATE NOCASE, \"PRECIO\" DOUBLE)",
                         nullptr,
                         nullptr,
                         nullptr);
        },
        [&] {
            Exige(sqlite3_exec(simple, "INSERT INTO COPIA SELECT * FROM DATOS", nullptr, nullptr, nullptr) == SQLITE_OK,
                  sqlite3_errmsg(simple));
        });
    sqlite3_exec(simple, "DROP TABLE IF EXISTS COPIA", nullptr, nullptr, nullptr);
    sqlite3_close(simple);

    auto imprimeA = [&](const char* como, const std::vector<double>& m) {
        std::printf(
            "    %s: recordset %.1f ms, API C %.1f ms, razón %.2f (objetivo <= 1.15)\n", como, m[0], m[1], m[0] / m[1]);
        std::printf(
            "      API C sin mutex, como abre la capa: %.1f ms, razón %.2f; texto sin pasar a caracteres: %.1f ms, "
            "razón %.2f\n",
            m[2],
            m[0] / m[2],
            m[3],
            m[0] / m[3]);
    };
    std::printf("(a) lectura de %d filas\n", kFilas);
    imprimeA("memoria devuelta al sistema en cada cierre (proceso nuevo)", aNuevo);
    imprimeA("memoria retenida por el proceso", aRetenido);
    std::printf(
        "(b) select * into entre ficheros (%d filas): capa %.1f ms, ATTACH + INSERT ... SELECT %.1f ms, razón %.2f "
        "(objetivo <= 1.25)\n",
        kFilas,
        capaB,
        cB,
        capaB / cB);
    std::printf("    con clave en el origen: capa %.1f ms, razón %.2f\n", capaBClave, capaBClave / cB);
    std::printf("(c) patrón de la sonda: 1 000 000 filas %.3f ms, 5 filas %.3f ms, razón %.2f (objetivo <= 2)\n",
                grande,
                pequena,
                grande / pequena);
    std::printf(
        "(d) %d filas insertadas por Execute con comprobación de tipos: capa %.1f ms, SQLite sin comprobación %.1f ms, "
        "razón %.2f (objetivo <= 1.5)\n",
        kFilas,
        capaD,
        cD,
        capaD / cD);
    return 0;
}
