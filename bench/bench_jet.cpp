// Full reads of tables of real Jet files through the engine, next to mdb-export on the same
// files, printed side by side in rows per second:
// (a) the engine in this process: open the file, read every value of every row, close;
// (b) mdb-export FILE TABLE, one process per read (its start-up is part of what it costs);
// (c) bdd consultar FILE "select * from TABLE", one process per read, for the same footing
//     as (b).
// First every table of the files of a folder (default: the small test fixtures, so mostly
// start-up), then a long scan: a copy of SIN_CLAVE.MDB whose ARTICULOS holds FILAS more rows,
// made with the ampliajet generator and checked row by row through mdb-export before it is
// timed. Each figure is the median of its runs; the three are measured in turns. The password
// is INSTALADOR_CLAVE_BDD, or the fixtures' test password when it is not set; bdd gets it the
// same way.
// Usage: bench_jet [folder] [runs] [rows]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "AmpliaTablaJet.h"
#include "db/jet/Dao.h"

namespace {

const QString kClaveFixtures = QStringLiteral("Prueba.Clave"); // tests/fixtures/jet/README.md

double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Milisegundos(const std::function<void()>& f) {
    QElapsedTimer reloj;
    reloj.start();
    f();
    return static_cast<double>(reloj.nsecsElapsed()) / 1e6;
}

long LeeTodo(const QString& ruta, const QString& tabla, const QString& clave) {
    auto bd = jet::DBEngine().Workspaces(0).OpenDatabase(ruta, false, false, QStringLiteral(";pwd=") + clave);
    auto rs = bd->OpenRecordset(tabla);
    long filas = 0;
    for (; !rs->Eof(); rs->MoveNext(), ++filas)
        for (int i = 0; i < rs->Fields().Count(); ++i) (void)rs->Fields()[i].Value();
    bd->Close();
    return filas;
}

// Runs a program to its end; its standard output, or nothing when it failed.
std::optional<QByteArray> Ejecuta(const QString& programa, const QStringList& argumentos, bool guarda = false) {
    QProcess p;
    if (!guarda) p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(programa, argumentos);
    const QByteArray salida = p.waitForFinished(120000) && guarda ? p.readAllStandardOutput() : QByteArray();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
    return salida;
}

struct Medida {
    QString fichero, tabla;
    long filas = 0;
    double a = 0, b = 0, c = 0; // medians, ms; b is 0 without mdb-export
    bool fallo = false;         // a process run failed
};

Medida Mide(const QString& ruta, const QString& tabla, const QString& clave, const QString& mdbExport,
            const QString& bdd, int veces) {
    Medida m{QFileInfo(ruta).fileName(), tabla};
    std::vector<double> a, b, c;
    auto corre = [&](const QString& programa, const QStringList& argumentos) {
        if (!Ejecuta(programa, argumentos)) m.fallo = true;
    };
    for (int i = 0; i < veces; ++i) {
        a.push_back(Milisegundos([&] { m.filas = LeeTodo(ruta, tabla, clave); }));
        if (!mdbExport.isEmpty()) b.push_back(Milisegundos([&] { corre(mdbExport, {ruta, tabla}); }));
        c.push_back(Milisegundos([&] {
            corre(bdd, {QStringLiteral("consultar"), ruta, QStringLiteral("select * from [") + tabla + u']'});
        }));
    }
    m.a = Mediana(a);
    m.b = b.empty() ? 0 : Mediana(b);
    m.c = Mediana(c);
    return m;
}

void Imprime(const Medida& m) {
    auto porSegundo = [&](double ms) { return ms > 0 ? m.filas * 1000.0 / ms : 0.0; };
    auto porCiento = [&](double ms) { return m.b > 0 && ms > 0 ? 100.0 * m.b / ms : 0.0; };
    std::printf("%-18s %-10s %7ld | %10.1f %10.0f | %10.1f %10.0f | %10.1f %10.0f | %6.0f%% %6.0f%%%s\n",
                qPrintable(m.fichero),
                qPrintable(m.tabla),
                m.filas,
                m.a,
                porSegundo(m.a),
                m.b,
                porSegundo(m.b),
                m.c,
                porSegundo(m.c),
                porCiento(m.a),
                porCiento(m.c),
                m.fallo ? "  (alguna ejecución falló)" : "");
}

// The copy with `filas` generated rows, or an empty text when it could not be made or
// mdb-export does not read back every row of it, in order (the reason is printed).
QString FicheroGrande(const QDir& destino, long filas, const QString& mdbExport) {
    const QString ruta = destino.filePath(QStringLiteral("ARTICULOS_GRANDE.MDB"));
    try {
        jet::mdb::AmpliaTablaJet(QStringLiteral(CARPETA_FIXTURES_JET "/SIN_CLAVE.MDB"),
                                 ruta,
                                 QStringLiteral("ARTICULOS"),
                                 {},
                                 filas,
                                 jet::mdb::FilaGenerada);
    } catch (const jet::mdb::ErrorAmpliacion& e) {
        std::printf("no se pudo generar el fichero grande: %s\n", e.what());
        return {};
    }
    if (mdbExport.isEmpty()) return ruta;
    // The generated rows follow the fixture's 5, numbered on from them: every line must carry
    // the next number and its generated code.
    const auto salida = Ejecuta(mdbExport, {ruta, QStringLiteral("ARTICULOS")}, true);
    const QList<QByteArray> lineas = salida ? salida->split('\n') : QList<QByteArray>();
    long leidas = 0;
    for (qsizetype i = 6; i < lineas.size() && !lineas[i].isEmpty(); ++i, ++leidas) {
        const QByteArray esperado = QByteArray::number(6 + leidas) + ",\"Fila " + QByteArray::number(leidas) + ' ';
        if (!lineas[i].startsWith(esperado)) {
            std::printf("mdb-export lee mal la fila generada %ld: %s\n", leidas, lineas[i].constData());
            return {};
        }
    }
    if (leidas != filas) {
        std::printf("mdb-export lee %ld de las %ld filas generadas\n", leidas, filas);
        return {};
    }
    std::printf("mdb-export lee las %ld filas generadas, en orden\n", filas);
    return ruta;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString carpeta = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(CARPETA_FIXTURES_JET);
    const int veces = argc > 2 ? std::max(3, atoi(argv[2])) : 11;
    const long filasGrande = argc > 3 ? std::max(1L, atol(argv[3])) : 100000;
    if (!qEnvironmentVariableIsSet("INSTALADOR_CLAVE_BDD")) qputenv("INSTALADOR_CLAVE_BDD", kClaveFixtures.toUtf8());
    const QString clave = qEnvironmentVariable("INSTALADOR_CLAVE_BDD");
    const QString mdbExport = QStandardPaths::findExecutable(QStringLiteral("mdb-export"));
    const QString bdd = QCoreApplication::applicationDirPath() + QStringLiteral("/bdd");
    jet::MotorJet motor;

    std::printf("%-18s %-10s %7s | %10s %10s | %10s %10s | %10s %10s | %7s %7s\n",
                "fichero",
                "tabla",
                "filas",
                "(a) ms",
                "(a) filas/s",
                "(b) ms",
                "(b) filas/s",
                "(c) ms",
                "(c) filas/s",
                "(a)/(b)",
                "(c)/(b)");
    for (const QString& nombre : QDir(carpeta).entryList({QStringLiteral("*.MDB")}, QDir::Files, QDir::Name)) {
        const QString ruta = QDir(carpeta).filePath(nombre);
        std::shared_ptr<jet::Database> bd;
        try {
            bd = motor.Workspaces(0).OpenDatabase(ruta, false, false, QStringLiteral(";pwd=") + clave);
        } catch (const jet::ErrorMotor& e) {
            std::printf("%-18s no se abre: %s\n", qPrintable(nombre), e.what());
            continue;
        }
        QStringList tablas;
        for (int i = 0; i < bd->TableDefs().Count(); ++i) tablas << bd->TableDefs()[i]->Name();
        bd->Close();
        for (const QString& tabla : tablas) Imprime(Mide(ruta, tabla, clave, mdbExport, bdd, veces));
    }

    QTemporaryDir temporal;
    const QString grande =
        temporal.isValid() ? FicheroGrande(QDir(temporal.path()), filasGrande, mdbExport) : QString();
    if (!grande.isEmpty()) {
        const Medida m = Mide(grande, QStringLiteral("ARTICULOS"), clave, mdbExport, bdd, veces);
        Imprime(m);
        if (m.filas != filasGrande + 5) std::printf("el motor leyó %ld filas, no %ld\n", m.filas, filasGrande + 5);
        if (m.b > 0)
            std::printf(
                "lectura completa: el motor en su proceso va al %.0f%% y bdd consultar al %.0f%% de las filas "
                "por segundo de mdb-export (objetivo: al menos 50%%)\n",
                100.0 * m.b / m.a,
                100.0 * m.b / m.c);
    }
    if (mdbExport.isEmpty()) std::printf("mdb-export no está instalado (paquete mdbtools): columna (b) vacía\n");
    return 0;
}
