// A DefaultValue change on a table of 8 fields, empty and with 131 072 rows, through the
// layer's table definitions: the median of 9 changes each (the value alternates, so every one
// writes). Usage: bench_predeterminado [folder for the files].
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <vector>

#include "EntornoBench.h"
#include "db/mod_SQL_COMUN.h"

namespace {

// Eight fields of different types; ID is a COUNTER, so the INSERT statements below leave it out
// and the engine numbers the rows itself.
const QString kCrea = QStringLiteral(
    "CREATE TABLE DATOS (ID COUNTER, CODIGO TEXT(20), NOMBRE TEXT(50), PRECIO DOUBLE, STOCK LONG, "
    "UNIDADES INTEGER, ALTA DATETIME, ACTIVO YESNO)");

// Median time of 9 DefaultValue changes of PRECIO, in milliseconds.
double MideCambios(const QString& ruta) {
    BaseDatos bd;
    SQL_DatabaseAbre(bd, ruta);
    std::vector<double> tiempos;
    for (int i = 0; i < 9; ++i) {
        // The table definition is looked up again on each pass and before the clock starts, so
        // only the DefaultValue change itself is timed.
        auto td = bd.dao->TableDefs()[QStringLiteral("DATOS")];
        QElapsedTimer reloj;
        reloj.start();
        // i % 2 gives 2.5, 1.5, 2.5, and so on, so each change sets a value that differs from the
        // one set just before it.
        td->Fields()[QStringLiteral("PRECIO")].SetDefaultValue(QString::number(i % 2 ? 1.5 : 2.5));
        tiempos.push_back(static_cast<double>(reloj.nsecsElapsed()) / 1e6);
    }
    SQL_DatabaseCierra(bd);
    std::sort(tiempos.begin(), tiempos.end());
    // With 9 sorted times, index 9 / 2 = 4 is the middle one, so one slow or fast outlier on
    // either side does not move the result.
    return tiempos[tiempos.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication aplicacion(argc, argv);
    EntornoBench entorno(argc, argv);

    const QString vacia = QStringLiteral("C:\\VACIA.MDB"), llena = QStringLiteral("C:\\LLENA.MDB");
    // Both files start the same: created, then given the same empty DATOS table. Only LLENA is
    // filled below.
    for (const QString& ruta : {vacia, llena}) {
        SQL_DatabaseCrea(ruta);
        BaseDatos bd;
        SQL_DatabaseAbre(bd, ruta);
        bd.dao->Execute(kCrea);
        SQL_DatabaseCierra(bd);
    }
    {
        BaseDatos bd;
        SQL_DatabaseAbre(bd, llena);
        bd.dao->Execute(
            QStringLiteral("INSERT INTO DATOS (CODIGO, NOMBRE, PRECIO, STOCK, UNIDADES, ALTA, ACTIVO) "
                           "VALUES ('A', 'artículo de prueba', 1.5, 10, 3, #2026-01-31#, True)"));
        // Each INSERT … SELECT copies every row already in the table, so the count doubles on each
        // pass: 1 row becomes 2^17 = 131 072 after 17 passes.
        for (int i = 0; i < 17; ++i)
            bd.dao->Execute(
                QStringLiteral("INSERT INTO DATOS (CODIGO, NOMBRE, PRECIO, STOCK, UNIDADES, ALTA, ACTIVO) "
                               "SELECT CODIGO, NOMBRE, PRECIO, STOCK, UNIDADES, ALTA, ACTIVO FROM DATOS"));
        auto rs = bd.dao->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM DATOS"));
        // The count is printed so the run shows the full table really holds the 131 072 rows named
        // in the output.
        std::printf("rows in the full table: %lld\n", rs->Fields()[0].Value().toLongLong());
        rs->Close();
        SQL_DatabaseCierra(bd);
    }
    const double tVacia = MideCambios(vacia);
    const double tLlena = MideCambios(llena);
    std::printf("DefaultValue change, empty table:        %8.3f ms\n", tVacia);
    std::printf("DefaultValue change, 131 072-row table:  %8.3f ms\n", tLlena);
    // A ratio near 1 means the change costs about the same however many rows the table holds.
    std::printf("ratio full / empty:                      %8.2f\n", tLlena / tVacia);
    return 0;
}
