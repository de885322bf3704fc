// The database layer against plain SQLite on the same files, printed as ratios:
// (a) 100 000 rows read through a recordset / the same columns read with the C API;
// (b) select * into across two files through the layer / ATTACH + INSERT ... SELECT;
// (c) the model probe's pattern on a 1 000 000-row table / on a 5-row table;
// (d) 100 000 rows inserted by one INSERT ... SELECT through Execute, every value checked against
//     its field / the same statement in plain SQLite into a table without the checks;
// (e) translating each SELECT of the conformance tests (read, types from the schema, printed) /
//     the storage preparing the statement printed, per statement; the median of the ratios.
// The plain side of (a) and (d) opens its connection with the engine's own flags, so the ratios
// hold the layer's own work only. (a) and (d) run their sides in turns, many rounds, and give
// the medians; (a) is measured with the allocator pinned two ways (see EstableceMemoria). The
// load average is printed beside the figures. Usage: bench_bdd [folder for the files].
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "db/jet/Almacen.h"
#include "db/jet/ErrorMotor.h"
#include "db/mod_SQL_COMUN.h"
#include "EntornoBench.h"

namespace {

double Mediana(std::vector<double> valores) {
    std::sort(valores.begin(), valores.end());
    return valores[valores.size() / 2];
}

double Mediana(int veces, const std::function<void()>& preparar, const std::function<void()>& medir) {
    std::vector<double> tiempos;
    for (int i = 0; i < veces; ++i) {
        if (preparar) preparar();
        QElapsedTimer reloj;
        reloj.start();
        medir();
        tiempos.push_back(static_cast<double>(reloj.nsecsElapsed()) / 1e6);
    }
    return Mediana(std::move(tiempos));
}

// One side of a comparison: what runs untimed before each turn, then what is timed.
struct Medida {
    std::function<void()> preparar;
    std::function<void()> medir;
};

// The times (ms) of each measure over veces rounds; in each round every measure takes its turn,
// so a change in the machine's load falls on all of them alike.
std::vector<std::vector<double>> Rondas(int veces, const std::vector<Medida>& medidas) {
    std::vector<std::vector<double>> tiempos(medidas.size());
    for (int i = 0; i < veces; ++i) {
        for (size_t m = 0; m < medidas.size(); ++m) {
            if (medidas[m].preparar) medidas[m].preparar();
            QElapsedTimer reloj;
            reloj.start();
            medidas[m].medir();
            tiempos[m].push_back(static_cast<double>(reloj.nsecsElapsed()) / 1e6);
        }
    }
    return tiempos;
}

// Medians of two measures and how steady their ratio was: the quartiles of the ratios of the
// rounds (each round's two turns ran side by side).
struct Comparacion {
    double capa = 0, plano = 0, razon = 0, razonQ1 = 0, razonQ3 = 0;
};

Comparacion Compara(const std::vector<double>& capa, const std::vector<double>& plano) {
    std::vector<double> razones;
    for (size_t i = 0; i < capa.size(); ++i) razones.push_back(capa[i] / plano[i]);
    std::sort(razones.begin(), razones.end());
    Comparacion c;
    c.capa = Mediana(capa);
    c.plano = Mediana(plano);
    c.razon = c.capa / c.plano;
    c.razonQ1 = razones[razones.size() / 4];
    c.razonQ3 = razones[razones.size() * 3 / 4];
    return c;
}

// The system's load average over 1, 5 and 15 minutes, as the kernel reports it.
QByteArray CargaMedia() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return "desconocida";
    const QList<QByteArray> partes = f.readAll().split(' ');
    return partes.size() >= 3 ? partes[0] + ' ' + partes[1] + ' ' + partes[2] : QByteArray("desconocida");
}

// A plain connection opened as the engine opens its own.
sqlite3* AbrePlano(const QByteArray& host) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(host.constData(), &db, jet::ModoApertura(false), nullptr) != SQLITE_OK) {
        std::cerr << "bench_bdd: open " << host.constData() << '\n';
        std::exit(1);
    }
    return db;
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

// The SELECT statements written in the conformance tests' source (adjacent literals joined).
std::vector<QString> SentenciasDeConformidad() {
    QFile f(QStringLiteral(FUENTE_CONFORMIDAD));
    Exige(f.open(QIODevice::ReadOnly), "conformance source");
    const QString fuente = QString::fromUtf8(f.readAll());
    static const QRegularExpression literales(QStringLiteral(R"x((?:"(?:[^"\\]|\\.)*"\s*)+)x"));
    static const QRegularExpression literal(QStringLiteral(R"x("((?:[^"\\]|\\.)*)")x"));
    std::vector<QString> sentencias;
    for (auto m = literales.globalMatch(fuente); m.hasNext();) {
        QString texto;
        for (auto p = literal.globalMatch(m.next().captured(0)); p.hasNext();) texto += p.next().captured(1);
        texto.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        if (texto.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) && !texto.contains(u'%') &&
            std::find(sentencias.begin(), sentencias.end(), texto) == sentencias.end())
            sentencias.push_back(texto);
    }
    return sentencias;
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

    // (a) Reading every row.
    const QByteArray maestroHost = host(QStringLiteral("MAESTRO.MDB")).toUtf8();
    qint64 sumaCapa = 0, sumaC = 0, sumaBytes = 0;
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
    // The plain reader: prepared once, each column read by its type, the texts as characters
    // (what the recordset hands over); conCaracteres false leaves them as UTF-8 bytes.
    auto leeC = [&](qint64& suma, bool conCaracteres) {
        sqlite3* db = AbrePlano(maestroHost);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT ID, CODIGO, NOMBRE, PRECIO FROM DATOS", -1, &st, nullptr);
        suma = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            suma += sqlite3_column_int(st, 0);
            for (int c = 1; c <= 2; ++c) {
                const auto* texto = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                const int bytes = sqlite3_column_bytes(st, c);
                suma += conCaracteres ? QString::fromUtf8(texto, bytes).size() : bytes;
            }
            suma += static_cast<qint64>(sqlite3_column_double(st, 3));
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
    };
    const std::vector<Medida> lectores = {
        {{}, leeCapa}, {{}, [&] { leeC(sumaC, true); }}, {{}, [&] { leeC(sumaBytes, false); }}};
    // The allocator changes when it hands memory back to the system after what the process
    // freed before, so unpinned the figures would depend on which reader ran first. Two fixed
    // settings instead: the starting one (each close hands the memory back, as in a fresh
    // process) and one that keeps it (as in a process that has worked a while).
    const int kRondasLectura = 31;
    const QByteArray cargaAntes = CargaMedia();
    EstableceMemoria(false);
    const auto aNuevo = Rondas(kRondasLectura, lectores);
    Exige(sumaCapa == sumaC, "both readers must see the same data");
    EstableceMemoria(true);
    const auto aRetenido = Rondas(kRondasLectura, lectores);
    Exige(sumaCapa == sumaC, "both readers must see the same data");
    Exige(sumaBytes > 0, "bytes read");
    EstableceMemoria(false);
    const QByteArray cargaLectura = CargaMedia();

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

    // (d) Inserting through Execute, each value checked, against plain SQLite without checks;
    // each side drops and creates its own copy untimed before its turn.
    const QString insercion = QStringLiteral("INSERT INTO COPIA SELECT ID, CODIGO, NOMBRE, PRECIO FROM DATOS");
    BaseDatos maestro;
    SQL_DatabaseAbre(maestro, ruta(QStringLiteral("MAESTRO.MDB")));
    sqlite3* simple = AbrePlano(maestroHost);
    auto ejecutaPlano = [&](const char* sql) {
        Exige(sqlite3_exec(simple, sql, nullptr, nullptr, nullptr) == SQLITE_OK, sqlite3_errmsg(simple));
    };
    const std::vector<Medida> inserciones = {
        {[&] {
             SQL_DatabaseEjecuta(maestro.dao, QStringLiteral("DROP TABLE COPIA"), {}, false);
             Exige(SQL_DatabaseEjecuta(maestro.dao,
                                       QString(crea).replace(QStringLiteral("DATOS"), QStringLiteral("COPIA"))),
                   "create");
         },
         [&] { Exige(SQL_DatabaseEjecuta(maestro.dao, insercion), "insert through the layer"); }},
        {[&] {
             ejecutaPlano(
                 "DROP TABLE IF EXISTS COPIA; CREATE TABLE COPIA (\"ID\" LONG INTEGER, \"CODIGO\" TEXT(20), "
                 "\"NOMBRE\" TEXT(50), \"PRECIO\" DOUBLE)");
         },
         [&] { ejecutaPlano("INSERT INTO COPIA SELECT ID, CODIGO, NOMBRE, PRECIO FROM DATOS"); }}};
    const auto d = Rondas(11, inserciones);
    ejecutaPlano("DROP TABLE IF EXISTS COPIA");
    sqlite3_close(simple);
    SQL_DatabaseCierra(maestro);

    // (e) Translating against preparing, over the conformance tests' tables.
    const QString conformidad = QStringLiteral("CONFORMIDAD.MDB");
    SQL_DatabaseCrea(ruta(conformidad));
    {
        BaseDatos bd;
        SQL_DatabaseAbre(bd, ruta(conformidad));
        for (const char* sql : {"CREATE TABLE ART (CODIGO TEXT(5), CANT SHORT, STOCK LONG, F DATETIME, ACTIVO YESNO, "
                                "PRECIO CURRENCY, DESCR TEXT(20), B BYTE)",
                                "CREATE TABLE CLAVES (K TEXT(5), V LONG, CONSTRAINT PrimaryKey PRIMARY KEY (K))"})
            Exige(SQL_DatabaseEjecuta(bd.dao, QString::fromUtf8(sql)), "create");
        SQL_DatabaseCierra(bd);
    }
    const auto conexion = jet::Conexion::Abre(ruta(conformidad), true, std::nullopt, false);
    sqlite3* preparador = AbrePlano(host(conformidad).toUtf8());
    jet::RegistraFunciones(preparador);
    // The same translation with the schema read beforehand: what reading and printing cost alone.
    std::map<QString, std::vector<jet::DefinicionCampo>> esquema;
    for (const char* tabla : {"ART", "CLAVES"})
        esquema[QString::fromLatin1(tabla)] = conexion->CamposTabla(QString::fromLatin1(tabla));
    const jet::BuscaCampos camposLeidos = [&](const QString& tabla) {
        const auto it = esquema.find(tabla.toUpper());
        return it == esquema.end() ? std::vector<jet::DefinicionCampo>{} : it->second;
    };
    const jet::BuscaConsulta sinConsultas = [](const QString&) { return std::optional<QString>(); };
    std::vector<double> razonesE, razonesSinEsquema, traducciones, preparaciones;
    int refusadas = 0;
    for (const QString& jetSql : SentenciasDeConformidad()) {
        QByteArray impreso;
        try {
            impreso = conexion->Traduce(jetSql).sql.toUtf8();
        } catch (const jet::ErrorMotor&) {
            ++refusadas; // a case of an error, not a statement
            continue;
        }
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(preparador, impreso.constData(), -1, &st, nullptr) != SQLITE_OK) {
            ++refusadas;
            continue;
        }
        sqlite3_finalize(st);
        const auto t = Rondas(
            51,
            {{{}, [&] { (void)conexion->Traduce(jetSql); }},
             {{},
              [&] {
                  sqlite3_prepare_v2(preparador, impreso.constData(), -1, &st, nullptr);
                  sqlite3_finalize(st);
              }},
             {{}, [&] { (void)jet::TraduceSQL(jetSql, sinConsultas, QStringLiteral("ext"), {}, camposLeidos); }}});
        traducciones.push_back(Mediana(t[0]));
        preparaciones.push_back(Mediana(t[1]));
        razonesE.push_back(traducciones.back() / preparaciones.back());
        razonesSinEsquema.push_back(Mediana(t[2]) / preparaciones.back());
    }
    sqlite3_close(preparador);
    Exige(!razonesE.empty(), "statements to translate");
    const QByteArray cargaFinal = CargaMedia();

    auto imprimeA = [&](const char* como, const std::vector<std::vector<double>>& t) {
        const Comparacion c = Compara(t[0], t[1]);
        std::printf("    %s: recordset %.1f ms, API C %.1f ms, razón %.2f (objetivo <= 1.15; por ronda %.2f-%.2f)\n",
                    como,
                    c.capa,
                    c.plano,
                    c.razon,
                    c.razonQ1,
                    c.razonQ3);
        const double bytes = Mediana(t[2]);
        std::printf("      API C con el texto sin pasar a caracteres: %.1f ms, razón %.2f\n", bytes, c.capa / bytes);
    };
    std::printf("carga media (1, 5, 15 min): %s al empezar, %s tras (a), %s al terminar\n",
                cargaAntes.constData(),
                cargaLectura.constData(),
                cargaFinal.constData());
    std::printf("(a) lectura de %d filas, %d rondas\n", kFilas, kRondasLectura);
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
    const Comparacion cd = Compara(d[0], d[1]);
    std::printf(
        "(d) %d filas insertadas por Execute con comprobación de tipos: capa %.1f ms, SQLite sin comprobación %.1f ms, "
        "razón %.2f (objetivo <= 1.5; por ronda %.2f-%.2f)\n",
        kFilas,
        cd.capa,
        cd.plano,
        cd.razon,
        cd.razonQ1,
        cd.razonQ3);
    std::vector<double> ordenadas = razonesE;
    std::sort(ordenadas.begin(), ordenadas.end());
    std::printf(
        "(e) traducir (leer, tipos, imprimir) / preparar lo impreso, %zu SELECT de las pruebas de conformidad "
        "(%d son casos de error): mediana de las razones %.2f (objetivo <= 2; cuartiles %.2f-%.2f), "
        "medianas %.1f us / %.1f us\n",
        razonesE.size(),
        refusadas,
        Mediana(razonesE),
        ordenadas[ordenadas.size() / 4],
        ordenadas[ordenadas.size() * 3 / 4],
        Mediana(traducciones) * 1000,
        Mediana(preparaciones) * 1000);
    std::printf("    con el esquema leído antes (solo leer e imprimir): mediana de las razones %.2f\n",
                Mediana(razonesSinEsquema));
    return 0;
}
