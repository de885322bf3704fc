// Full reads of the tables of real Jet files (default: tests/fixtures/jet) through the engine,
// next to mdb-export on the same files, printed side by side in rows per second:
// (a) the engine in this process: open the file, read every value of every row, close;
// (b) mdb-export FILE TABLE, one process per read (its start-up is part of what it costs);
// (c) bdd consultar FILE "select * from TABLE", one process per read, for the same footing
//     as (b).
// Each figure is the median of its runs; the three are measured in turns. The database
// password comes from INSTALADOR_CLAVE_BDD, as for the installer.
// Usage: bench_jet [folder] [runs]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "db/jet/Dao.h"

namespace {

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

bool Ejecuta(const QString& programa, const QStringList& argumentos) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(programa, argumentos);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString carpeta = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(CARPETA_FIXTURES_JET);
    const int veces = argc > 2 ? std::max(3, atoi(argv[2])) : 21;
    const QString clave = qEnvironmentVariable("INSTALADOR_CLAVE_BDD");
    const QString mdbExport = QStandardPaths::findExecutable(QStringLiteral("mdb-export"));
    const QString bdd = QCoreApplication::applicationDirPath() + QStringLiteral("/bdd");
    jet::MotorJet motor;

    std::printf("%-16s %-10s %5s | %14s %14s | %14s %14s | %14s %14s\n",
                "fichero",
                "tabla",
                "filas",
                "(a) ms",
                "(a) filas/s",
                "(b) ms",
                "(b) filas/s",
                "(c) ms",
                "(c) filas/s");
    for (const QString& nombre : QDir(carpeta).entryList({QStringLiteral("*.MDB")}, QDir::Files, QDir::Name)) {
        const QString ruta = QDir(carpeta).filePath(nombre);
        std::shared_ptr<jet::Database> bd;
        try {
            bd = motor.Workspaces(0).OpenDatabase(ruta, false, false, QStringLiteral(";pwd=") + clave);
        } catch (const jet::ErrorMotor& e) {
            std::printf("%-16s no se abre: %s\n", qPrintable(nombre), e.what());
            continue;
        }
        QStringList tablas;
        for (int i = 0; i < bd->TableDefs().Count(); ++i) tablas << bd->TableDefs()[i]->Name();
        bd->Close();
        for (const QString& tabla : tablas) {
            long filas = 0;
            std::vector<double> a, b, c;
            for (int i = 0; i < veces; ++i) {
                a.push_back(Milisegundos([&] { filas = LeeTodo(ruta, tabla, clave); }));
                if (!mdbExport.isEmpty()) b.push_back(Milisegundos([&] { Ejecuta(mdbExport, {ruta, tabla}); }));
                c.push_back(Milisegundos([&] {
                    Ejecuta(bdd, {QStringLiteral("consultar"), ruta, QStringLiteral("select * from [") + tabla + u']'});
                }));
            }
            auto porSegundo = [&](double ms) { return ms > 0 ? filas * 1000.0 / ms : 0.0; };
            const double ma = Mediana(a), mc = Mediana(c);
            const double mb = b.empty() ? 0 : Mediana(b);
            std::printf("%-16s %-10s %5ld | %14.3f %14.0f | %14.3f %14.0f | %14.3f %14.0f\n",
                        qPrintable(nombre),
                        qPrintable(tabla),
                        filas,
                        ma,
                        porSegundo(ma),
                        mb,
                        porSegundo(mb),
                        mc,
                        porSegundo(mc));
        }
    }
    if (mdbExport.isEmpty()) std::printf("mdb-export no está instalado (paquete mdbtools): columna (b) vacía\n");
    return 0;
}
