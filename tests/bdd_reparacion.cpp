// Whole-file work and definition changes on real files: repair of healthy, damaged and hopeless
// files, compaction with a password, defaults that change in place, definitions that change
// while recordsets are part-way through, and a close that ends the database's recordsets.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <algorithm>
#include <functional>

#include <sqlite3.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>

#include "EntornoPrueba.h"
#include "UnidadTemporal.h" // readable QString in failures
#include "db/jet/Almacen.h"
#include "db/mod_SQL_COMUN.h"
#include "platform/FinPrograma.h"
#include "platform/Textos.h"

namespace {

// Password put in the fixture's environment for every open, and set on files that Base makes with
// conClave; CompactarUnaBaseConClave searches a compacted copy for its bytes.
const QString kClave = QStringLiteral("Clave1234567");

// Fixture for all the tests below: a fresh test environment with the data folder C:\DATOS, a
// scripted interface whose answers and recorded boxes the tests read, and a data layer started on
// both; the helpers build sample files, read or damage their bytes and run repairs.
class BddReparacion : public ::testing::Test {
protected:
    // Both environment entries are set before the data layer starts at the end of SetUp, so it
    // starts with the password and with the 0.3-second lock wait that the timing tests measure
    // against.
    void SetUp() override {
        (*entorno.configuracion.entorno)[QStringLiteral("INSTALADOR_CLAVE_BDD")] = kClave;
        (*entorno.configuracion.entorno)[QStringLiteral("INSTALADOR_ESPERA_BLOQUEO")] = QStringLiteral("0.3");
        // The host folder behind the guest path C:\DATOS; every file of these tests is made there.
        QDir().mkpath(entorno.Host(QStringLiteral("C/DATOS")));
        capa = SQL_CapaInicia(entorno.Plataforma(), interfaz);
    }

    // C:\DATOS\<nombre> with ARTICULOS (auto-number, unique code, a default, text padding) of
    // `filas` rows, a one-row table and a saved query.
    QString Base(const QString& nombre, int filas, bool conClave = false) {
        // Returns the guest path, with the file already closed, so each caller opens it in a
        // connection of its own.
        const QString ruta = QStringLiteral("C:\\DATOS\\") + nombre;
        SQL_DatabaseCrea(ruta);
        BaseDatos bd;
        SQL_DatabaseAbre(bd, ruta);
        // A new file has no password, so the old one passed is empty; kClave then matches what the
        // environment supplies on later opens.
        if (conClave) bd.dao->NewPassword(QString(), kClave);
        bd.dao->Execute(
            QStringLiteral("CREATE TABLE ARTICULOS (ID COUNTER, CODIGO TEXT(10), RELLENO MEMO, PRECIO DOUBLE)"));
        // Rows inserted without PRECIO get 9; the repair tests check that a rebuilt file still has
        // this default.
        bd.dao->TableDefs()[QStringLiteral("ARTICULOS")]->Fields()[QStringLiteral("PRECIO")].SetDefaultValue(
            QStringLiteral("9"));
        bd.dao->Execute(QStringLiteral("CREATE TABLE OTRA (A LONG)"));
        bd.dao->Execute(QStringLiteral("INSERT INTO OTRA VALUES (1)"));
        // CAROS keeps rows with PRECIO above 5, so on a file with rows 1..filas it counts filas -
        // 5.
        SQL_ConsultaCrea(bd.dao, QStringLiteral("CAROS"), QStringLiteral("SELECT * FROM ARTICULOS WHERE PRECIO > 5"));
        // Five rows, then doubled: rows are numbered 1..filas and PRECIO equals the number.
        const QString relleno(200, u'x');
        // Seeds up to five rows one by one, each with a 200-character RELLENO, so the rows fill
        // whole pages.
        int n = std::min(filas, 5);
        for (int i = 1; i <= n; ++i)
            bd.dao->Execute(QStringLiteral("INSERT INTO ARTICULOS (CODIGO, RELLENO, PRECIO) VALUES ('C%1', '%2', %1)")
                                .arg(i)
                                .arg(relleno));
        // Each pass copies every row present, with PRECIO and code shifted by n, so the table
        // doubles: for 640 rows the sizes go 5, 10, 20, 40, 80, 160, 320, 640, and the loop stops
        // because 1280 > 640. Only counts of at most 5, or 5 times a power of two, end with n
        // equal to filas.
        for (; n * 2 <= filas; n *= 2)
            bd.dao->Execute(
                QStringLiteral("INSERT INTO ARTICULOS (CODIGO, RELLENO, PRECIO) SELECT 'C' & (PRECIO + %1), "
                               "RELLENO, PRECIO + %1 FROM ARTICULOS")
                    .arg(n));
        EXPECT_EQ(n, filas) << "a row count the doubling reaches";
        // Made last, so its pages follow the rows' pages in the file.
        bd.dao->Execute(QStringLiteral("CREATE UNIQUE INDEX PorCodigo ON ARTICULOS (CODIGO DESC) WITH DISALLOW NULL"));
        SQL_DatabaseCierra(bd);
        return ruta;
    }

    // Opens the file in a connection of its own and counts the rows of a table, a saved query or
    // SELECT text. It closes only the database, which also ends the recordset, as
    // CerrarLaBaseTerminaSusRecordsetsYSueltaElFichero checks.
    long Cuenta(const QString& ruta, const QString& origen) {
        BaseDatos bd;
        SQL_DatabaseAbre(bd, ruta);
        RecordsetDAO rs;
        SQL_RecordsetAbre(bd, rs, origen);
        const long n = SQL_RecordsetCuenta({}, rs);
        SQL_DatabaseCierra(bd);
        return n;
    }

    // Overwrites `bytes` bytes from offset `desde` with random values, so the damage differs on
    // each run; 20 * 4096 and 4096 replace page 21 of a file made of 4096-byte pages. A failed
    // ASSERT leaves only this helper, and the calling test goes on.
    void Sobrescribe(const QString& relativa, qint64 desde, qint64 bytes) {
        QFile f(entorno.Host(relativa));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(desde);
        QByteArray basura(static_cast<int>(bytes), '\0');
        for (auto& c : basura) c = static_cast<char>(QRandomGenerator::global()->bounded(256));
        f.write(basura);
    }

    // A file that cannot be opened reads as an empty array, so a missing file and an empty file
    // compare equal.
    QByteArray Contenido(const QString& relativa) const {
        QFile f(entorno.Host(relativa));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Repairs with "Sí" and returns the closing box's text.
    QString Repara(const QString& ruta) {
        // Cleared first, so the last box after the repair is its closing box and not one from an
        // earlier step.
        interfaz.mensajes.clear();
        // Without this answer the repair asks and then leaves the file as it was, as
        // RespuestaNoNoHaceNada shows.
        interfaz.Responde(IdMensaje::RepararBaseDatos, Respuesta::Si);
        SQL_DAO_DatabaseRepara(ruta);
        // Empty when the repair showed no box at all.
        return interfaz.mensajes.empty() ? QString() : interfaz.mensajes.back().texto;
    }

    // The PRECIO of every row of ARTICULOS (row n has PRECIO n), in order.
    std::vector<int> Precios(const QString& ruta) {
        // Base sets PRECIO to each row's number, so the list says which numbered rows survived: an
        // intact five-row file gives {1, 2, 3, 4, 5}.
        BaseDatos bd;
        SQL_DatabaseAbre(bd, ruta);
        RecordsetDAO rs;
        SQL_RecordsetAbre(bd, rs, QStringLiteral("SELECT PRECIO FROM ARTICULOS ORDER BY PRECIO"));
        std::vector<int> precios;
        for (; !rs->Eof(); rs->MoveNext()) precios.push_back(rs->Fields()[0].Value().toInt());
        SQL_RecordsetCierra(rs);
        SQL_DatabaseCierra(bd);
        return precios;
    }

    // Leftovers of a repair in C:\DATOS: temporaries and copies under construction.
    QStringList Temporales() const {
        // Hidden and system entries are listed too, so leftovers are found whatever their
        // attributes; an empty list means the repair left nothing behind.
        return QDir(entorno.Host(QStringLiteral("C/DATOS")))
            .entryList({QStringLiteral("*.reparando*"), QStringLiteral("*.parte-*")},
                       QDir::Files | QDir::Hidden | QDir::System);
    }

    // Sandboxed guest files and configuration; Host() gives the real path of a path relative to
    // it.
    EntornoPrueba entorno;
    // Scripted interface: Responde sets the answer for a question id, and mensajes records each
    // box shown, in order.
    InterfazGuion interfaz;
    // Held for the fixture's whole life, so the data layer stays started through each test.
    std::unique_ptr<CapaDatos> capa;
};

// One page of a storage file as the storage itself describes it, with the row numbers stored on
// it when it is a leaf of a table.
struct PaginaAlmacen {
    // Page number counted from 1, as the page statistics give it.
    int numero = 0;
    QString objeto, tipo;
    // Stays empty for every page that is not a table leaf.
    std::vector<qint64> filas;
};

// Decodes one big-endian varint of the storage format: each of the first eight bytes adds its low
// 7 bits and the value goes on while the byte's top bit is set. `largo` gets the number of bytes
// read; for example, the bytes 0x81 0x00 give 128 with largo 2.
qint64 Varint(const unsigned char* p, int& largo) {
    quint64 v = 0;
    for (largo = 1; largo <= 9; ++largo, ++p) {
        // The ninth byte is added whole, shifted by 8 rather than 7, and largo stays 9.
        if (largo == 9) return static_cast<qint64>((v << 8) | *p);
        v = (v << 7) | (*p & 0x7F);
        if (!(*p & 0x80)) break;
    }
    return static_cast<qint64>(v);
}

// Every page of a healthy file: its object and kind from the storage's page statistics, and
// for table leaves the row number of each cell, read from the page itself.
std::vector<PaginaAlmacen> Paginas(const QString& host) {
    // Works in two passes: the storage's page statistics name each page's owner and kind, then the
    // raw bytes supply the row numbers.
    std::vector<PaginaAlmacen> paginas;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(host.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT pageno, name, pagetype FROM dbstat ORDER BY pageno", -1, &st, nullptr),
              SQLITE_OK);
    // Each page gives its number, owner and kind ("leaf" and "internal" are compared below); filas
    // is filled in later.
    while (sqlite3_step(st) == SQLITE_ROW)
        paginas.push_back({sqlite3_column_int(st, 0),
                           QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))),
                           QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))),
                           {}});
    sqlite3_finalize(st);
    sqlite3_close(db);
    QFile f(host);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray todo = f.readAll();
    for (auto& p : paginas) {
        // Pages are taken as 4096 bytes; the test that uses this checks the file size against that
        // page size first.
        const auto* pagina = reinterpret_cast<const unsigned char*>(todo.constData()) + (p.numero - 1) * 4096;
        // Page 1 starts with the 100-byte file header, so its page header comes after it.
        const auto* cabecera = pagina + (p.numero == 1 ? 100 : 0);
        // Pages whose header does not mark a table leaf are skipped and keep an empty list of
        // rows.
        if (cabecera[0] != 0x0D) continue;
        // Header bytes 3 and 4 hold the big-endian cell count; the cell pointers follow the 8-byte
        // leaf header.
        const int celdas = (cabecera[3] << 8) | cabecera[4];
        for (int i = 0; i < celdas; ++i) {
            // Each two-byte pointer is an offset from the start of the page, not from the header,
            // so the cells are read through pagina.
            const int posicion = (cabecera[8 + 2 * i] << 8) | cabecera[9 + 2 * i];
            int largo = 0;
            // A table-leaf cell starts with its payload size, which is skipped, and then its row
            // number.
            Varint(pagina + posicion, largo);
            int otro = 0;
            p.filas.push_back(Varint(pagina + posicion + largo, otro));
        }
    }
    return paginas;
}

// Another process that holds the file in a transaction of its own ("BEGIN IMMEDIATE": a write
// lock, readers go on; "BEGIN EXCLUSIVE": nobody reads) for `retieneMs`, or until Suelta() when
// that is negative. No connection of this process is open on the file while it starts.
class OtroProceso {
public:
    // Blocks until the child writes on the listo_ pipe, so the transaction is held, or known to
    // have failed, before the constructor returns. A failed pipe call leaves pid_ at -1 and
    // Listo() false.
    OtroProceso(const QByteArray& host, const char* inicio, int retieneMs) {
        if (pipe(listo_) != 0 || pipe(suelta_) != 0) return;
        pid_ = fork();
        // Child: uses only its own connection and ends with _exit, so no exit handlers or static
        // destructors from the copied parent run.
        if (pid_ == 0) {
            sqlite3* db = nullptr;
            int rc = sqlite3_open_v2(host.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
            rc = rc == SQLITE_OK ? sqlite3_exec(db, inicio, nullptr, nullptr, nullptr) : rc;
            // 's' only when both the open and the BEGIN succeeded; either byte unblocks the
            // parent.
            const char r = rc == SQLITE_OK ? 's' : 'n';
            if (write(listo_[1], &r, 1) != 1) _exit(2);
            char fin;
            // A time of zero or more makes the child let go by itself; -1 makes it wait for
            // Suelta's byte, so the lock lasts as long as the test needs.
            if (retieneMs >= 0)
                usleep(static_cast<useconds_t>(retieneMs) * 1000);
            else if (read(suelta_[0], &fin, 1) < 0)
                _exit(3);
            // The rollback leaves the file's content as it was before the transaction.
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            _exit(0);
        }
        char r = 'n';
        // A failed fork, a closed pipe or an 'n' all give Listo() false.
        listoOk_ = pid_ > 0 && read(listo_[0], &r, 1) == 1 && r == 's';
    }
    // Releases on every way out of a test, including a failed ASSERT.
    ~OtroProceso() { Suelta(); }
    // Whether the other process holds its transaction.
    bool Listo() const { return listoOk_; }
    // Ends the transaction (when it waits to be told) and waits for the process.
    void Suelta() {
        // When the process was already released or never started there is nothing to wait for, so
        // the destructor's call after an explicit Suelta does nothing.
        if (pid_ <= 0) return;
        const char fin = 'f';
        // With a timed hold the child never reads this byte, so the waitpid below waits out the
        // rest of retieneMs; SIGTERM is sent only when the byte cannot be written.
        if (write(suelta_[1], &fin, 1) != 1) kill(pid_, SIGTERM);
        int estado = 0;
        waitpid(pid_, &estado, 0);
        pid_ = -1;
        // The parent keeps all four pipe ends until here and closes them only after the child has
        // ended.
        for (int fd : {listo_[0], listo_[1], suelta_[0], suelta_[1]}) close(fd);
    }

private:
    pid_t pid_ = -1;
    int listo_[2] = {-1, -1};
    int suelta_[2] = {-1, -1};
    bool listoOk_ = false;
};

} // namespace

// No answer is scripted, so the repair asks its question once and then stops; the file's bytes
// stay identical.
TEST_F(BddReparacion, RespuestaNoNoHaceNada) {
    const QString ruta = Base(QStringLiteral("NO.MDB"), 3);
    const QByteArray antes = Contenido(QStringLiteral("C/DATOS/NO.MDB"));
    SQL_DAO_DatabaseRepara(ruta);
    EXPECT_EQ(interfaz.TextosMensajes(), QStringList{QStringLiteral("¿Desea reparar la base de datos ?")});
    EXPECT_EQ(Contenido(QStringLiteral("C/DATOS/NO.MDB")), antes);
}

// A healthy file ends with exactly two boxes, the question and the bare closing text, and no
// .original is kept because nothing was rebuilt.
TEST_F(BddReparacion, UnFicheroSanoQuedaIgualYSoloSeDiceProcesoTerminado) {
    const QString ruta = Base(QStringLiteral("SANA.MDB"), 20);
    interfaz.Responde(IdMensaje::RepararBaseDatos, Respuesta::Si);
    SQL_DAO_DatabaseRepara(ruta);
    ASSERT_EQ(interfaz.mensajes.size(), 2u);
    EXPECT_EQ(interfaz.mensajes[1].texto, QStringLiteral("Proceso terminado."));
    EXPECT_EQ(Cuenta(ruta, QStringLiteral("ARTICULOS")), 20);
    EXPECT_FALSE(entorno.Existe(QStringLiteral("C/DATOS/SANA.MDB.original")));
}

// 640 rows of over 200 bytes each fill far more than 40 pages, and page 21 lies among the row
// pages because the index was made after the rows.
TEST_F(BddReparacion, UnaPaginaSobrescritaPierdeSoloSusFilas) {
    const int filas = 640;
    const QString ruta = Base(QStringLiteral("ROTA.MDB"), filas, true);
    const qint64 tamano = QFileInfo(entorno.Host(QStringLiteral("C/DATOS/ROTA.MDB"))).size();
    // Ensures that page 21 lies well before the end of the file.
    ASSERT_GT(tamano, 40 * 4096);
    Sobrescribe(QStringLiteral("C/DATOS/ROTA.MDB"), 20 * 4096, 4096); // one page in the middle of the rows
    const QByteArray danado = Contenido(QStringLiteral("C/DATOS/ROTA.MDB"));

    interfaz.Responde(IdMensaje::RepararBaseDatos, Respuesta::Si);
    SQL_DAO_DatabaseRepara(ruta);
    ASSERT_EQ(interfaz.mensajes.size(), 2u);
    const QString texto = interfaz.mensajes[1].texto;
    // When a file was rebuilt, the closing text goes on after a CRLF with a report that names the
    // original kept aside.
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Proceso terminado.") + CRLF)) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("C:\\DATOS\\ROTA.MDB.original"))) << texto.toStdString();
    EXPECT_EQ(Contenido(QStringLiteral("C/DATOS/ROTA.MDB.original")), danado) << "the original is kept aside";

    // The rebuilt file opens with the password and holds every readable row and definition.
    const long quedan = Cuenta(ruta, QStringLiteral("ARTICULOS"));
    // The damage costs only the rows of one page, so the count lands strictly between 600 and 640.
    EXPECT_LT(quedan, filas);
    EXPECT_GT(quedan, filas - 40);
    EXPECT_EQ(Cuenta(ruta, QStringLiteral("OTRA")), 1);
    EXPECT_EQ(Cuenta(ruta, QStringLiteral("CAROS")), quedan - 5)
        << "the first rows (PRECIO 1 to 5) are on an intact page";
    BaseDatos bd;
    SQL_DatabaseAbre(bd, ruta);
    // The rebuilt table keeps its default of 9 and an index that is unique, required and
    // descending.
    auto td = bd.dao->TableDefs()[QStringLiteral("ARTICULOS")];
    EXPECT_EQ(td->Fields()[QStringLiteral("PRECIO")].DefaultValue(), QStringLiteral("9"));
    const jet::Index& indice = td->Indexes()[QStringLiteral("PorCodigo")];
    EXPECT_TRUE(indice.Unique());
    EXPECT_TRUE(indice.Required());
    EXPECT_EQ(indice.Fields()[0].Attributes(), jet::dbDescending);
    // Inserted without PRECIO, so the default of 9 applies; the new ID must be 641, one past the
    // highest number ever given, even though some rows are gone.
    bd.dao->Execute(QStringLiteral("INSERT INTO ARTICULOS (CODIGO) VALUES ('NUEVO')"));
    auto rs = bd.dao->OpenRecordset(QStringLiteral("SELECT ID, PRECIO FROM ARTICULOS WHERE CODIGO = 'NUEVO'"));
    EXPECT_EQ(rs->Fields()[0].Value(), QVariant(filas + 1)) << "numbers are never given twice";
    EXPECT_EQ(rs->Fields()[1].Value(), QVariant(9.0));
    SQL_DatabaseCierra(bd);
}

// A damaged file is made again from what its definitions mean: an auto-number that counts by
// steps keeps its rows' numbers and its step, and goes on from the last number it gave.
TEST_F(BddReparacion, UnAutonumericoConIncrementoSigueTrasRehacerse) {
    const QString ruta = Base(QStringLiteral("PASOS.MDB"), 640);
    {
        BaseDatos bd;
        SQL_DatabaseAbre(bd, ruta);
        // COUNTER(100, -5) starts at 100 and steps by -5: a gets 100, b 95 and c 90; c is then
        // deleted, but 90 stays used.
        bd.dao->Execute(QStringLiteral("CREATE TABLE N (ID COUNTER(100, -5), T TEXT(5))"));
        for (const char* t : {"a", "b", "c"})
            bd.dao->Execute(QStringLiteral("INSERT INTO N (T) VALUES ('%1')").arg(QLatin1String(t)));
        bd.dao->Execute(QStringLiteral("DELETE FROM N WHERE T = 'c'"));
        SQL_DatabaseCierra(bd);
    }
    // The same page-21 damage as above forces a rebuild, which the check below confirms through
    // the .original named in the text.
    Sobrescribe(QStringLiteral("C/DATOS/PASOS.MDB"), 20 * 4096, 4096); // a page of ARTICULOS' rows
    const QString texto = Repara(ruta);
    ASSERT_TRUE(texto.contains(QStringLiteral("PASOS.MDB.original"))) << "made again: " << texto.toStdString();
    BaseDatos bd;
    SQL_DatabaseAbre(bd, ruta);
    bd.dao->Execute(QStringLiteral("INSERT INTO N (T) VALUES ('d')"));
    // Ordered by T the rows are a, b, d, so d's number comes last; 85 rather than 90 shows that
    // both the step and the last number given survived the rebuild.
    auto rs = bd.dao->OpenRecordset(QStringLiteral("SELECT ID FROM N ORDER BY T"));
    QStringList numeros;
    for (; !rs->Eof(); rs->MoveNext()) numeros << rs->Fields()[0].Value().toString();
    EXPECT_EQ(numeros.join(u','), QStringLiteral("100,95,85")) << "90 was given to the deleted row";
    rs->Close();
    SQL_DatabaseCierra(bd);
}

// A second index that only its stored definition calls unique, so the data already breaks it:
// PRECIO 3 is on row 3 and on row X.
TEST_F(BddReparacion, FilasQueUnIndiceUnicoNoAdmiteSeListanYElOriginalQuedaAparte) {
    const QString ruta = Base(QStringLiteral("DUP.MDB"), 5);
    const QString host = entorno.Host(QStringLiteral("C/DATOS/DUP.MDB"));
    {
        // A file whose unique index no longer holds: two rows share a code, as a writer that
        // crashed half-way through an index change could leave it.
        BaseDatos bd;
        SQL_DatabaseAbre(bd, ruta);
        // Made non-unique, so the duplicate insert below is accepted.
        bd.dao->Execute(QStringLiteral("CREATE INDEX PorPrecio ON ARTICULOS (PRECIO)"));
        bd.dao->Execute(QStringLiteral("INSERT INTO ARTICULOS (CODIGO, PRECIO) VALUES ('X', 3)"));
        SQL_DatabaseCierra(bd);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(host.toUtf8().constData(), &db), SQLITE_OK);
        const char* sql =
            "PRAGMA writable_schema = ON;"
            "UPDATE sqlite_schema SET sql = replace(sql, 'CREATE INDEX', 'CREATE UNIQUE INDEX') "
            "WHERE name = 'ARTICULOS.PorPrecio';";
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    const QByteArray danado = Contenido(QStringLiteral("C/DATOS/DUP.MDB"));
    interfaz.Responde(IdMensaje::RepararBaseDatos, Respuesta::Si);
    SQL_DAO_DatabaseRepara(ruta);
    ASSERT_EQ(interfaz.mensajes.size(), 2u);
    // Six rows went in and five are kept: one of the two rows with PRECIO 3 is dropped and counted
    // as repeated, and OTRA keeps its one row.
    EXPECT_EQ(interfaz.mensajes[1].texto,
              QStringLiteral("Proceso terminado.") + CRLF + CRLF +
                  QStringLiteral("La base de datos se ha rehecho con todo lo que se ha podido leer. El fichero "
                                 "original se conserva en C:\\DATOS\\DUP.MDB.original.") +
                  CRLF +
                  QStringLiteral("ARTICULOS: 5 filas conservadas; 1 filas repetidas en un índice único o sin un campo "
                                 "obligatorio no se han conservado.") +
                  CRLF + QStringLiteral("OTRA: 1 filas conservadas."));
    EXPECT_EQ(Contenido(QStringLiteral("C/DATOS/DUP.MDB.original")), danado);
    EXPECT_EQ(Cuenta(ruta, QStringLiteral("ARTICULOS")), 5);
}

// Each case damages a fresh file in a way a repair cannot or may not fix; the repair must fail
// with the expected engine number, leave the bytes as they were and make no .original or
// .reparando.
TEST_F(BddReparacion, UnFicheroSinArregloQuedaComoEstaba) {
    struct Caso {
        const char* nombre;
        std::function<void(const QString&)> estropea;
        long numero;
    };
    const Caso casos[] = {
        {"cabecera sobrescrita",
         [this](const QString& f) { Sobrescribe(f, 0, 100); },
         jet::NumeroError::FormatoNoReconocido},
        {"no es una base de datos",
         [this](const QString& f) { entorno.EscribeFichero(f, QByteArray(8192, 'z')); },
         jet::NumeroError::FormatoNoReconocido},
        {"vacío",
         [this](const QString& f) { entorno.EscribeFichero(f, QByteArray()); },
         jet::NumeroError::FormatoNoReconocido},
        {"de sólo lectura",
         [this](const QString& f) {
             // The page damage needs a rebuild, but the permissions below allow only reading, so
             // the repair cannot write.
             Sobrescribe(f, 20 * 4096, 4096);
             QFile::setPermissions(entorno.Host(f), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
         },
         jet::NumeroError::SoloLectura},
        {"un fichero Jet de un cliente, que nunca se escribe",
         [this](const QString& f) {
             // A real Jet-format file from the fixtures, which the repair must report as
             // read-only.
             QFile jet(QStringLiteral(CARPETA_FIXTURES "/jet/SIN_CLAVE.MDB"));
             ASSERT_TRUE(jet.open(QIODevice::ReadOnly));
             entorno.EscribeFichero(f, jet.readAll());
         },
         jet::NumeroError::SoloLectura},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A new name for each case, so damage or permissions from an earlier case do not carry
        // over.
        const QString nombre = QStringLiteral("MAL%1.MDB").arg(++n);
        const QString ruta = Base(nombre, 640);
        const QString relativa = QStringLiteral("C/DATOS/") + nombre;
        c.estropea(relativa);
        const QByteArray antes = Contenido(relativa);
        interfaz.mensajes.clear();
        interfaz.Responde(IdMensaje::RepararBaseDatos, Respuesta::Si);
        SQL_DAO_DatabaseRepara(ruta);
        // At least the question and the failure box; the last box carries the engine's number.
        ASSERT_GE(interfaz.mensajes.size(), 2u);
        EXPECT_TRUE(interfaz.mensajes.back().texto.startsWith(QStringLiteral("¡Falló Reparar!\r\nNúmero de error: ") +
                                                              QString::number(c.numero) + QStringLiteral(" - ")))
            << interfaz.mensajes.back().texto.toStdString();
        EXPECT_EQ(Contenido(relativa), antes);
        EXPECT_FALSE(entorno.Existe(relativa + QStringLiteral(".original")));
        EXPECT_FALSE(entorno.Existe(relativa + QStringLiteral(".reparando")));
    }
}

// A password-protected file compacts into a copy that keeps its rows and index attributes and
// whose bytes do not contain the password in plain text.
TEST_F(BddReparacion, CompactarUnaBaseConClave) {
    const QString ruta = Base(QStringLiteral("CLAVE.MDB"), 10, true);
    EXPECT_TRUE(SQL_DatabaseCompacta(ruta, QStringLiteral("C:\\DATOS\\COMPACTA.MDB")));
    EXPECT_EQ(Cuenta(QStringLiteral("C:\\DATOS\\COMPACTA.MDB"), QStringLiteral("ARTICULOS")), 10);
    {
        BaseDatos copia;
        SQL_DatabaseAbre(copia, QStringLiteral("C:\\DATOS\\COMPACTA.MDB"));
        const auto td = copia.dao->TableDefs()[QStringLiteral("ARTICULOS")];
        const jet::Index& indice = td->Indexes()[QStringLiteral("PorCodigo")];
        EXPECT_TRUE(indice.Required());
        EXPECT_EQ(indice.Fields()[0].Attributes(), jet::dbDescending);
        SQL_DatabaseCierra(copia);
    }
    // Searches the compacted file for the password's UTF-8 bytes.
    EXPECT_FALSE(Contenido(QStringLiteral("C/DATOS/COMPACTA.MDB")).contains(kClave.toUtf8()));
    {
        BaseDatos bd;
        SQL_DatabaseAbre(bd, ruta);
        bd.dao->NewPassword(kClave, QStringLiteral("distinta"));
        SQL_DatabaseCierra(bd);
    }
    // The file's password is now "distinta", so kClave from the environment no longer opens it:
    // compacting throws, makes no destination and shows no box.
    EXPECT_THROW(SQL_DatabaseCompacta(ruta, QStringLiteral("C:\\DATOS\\OTRA.MDB")), jet::ErrorMotor);
    EXPECT_FALSE(entorno.Existe(QStringLiteral("C/DATOS/OTRA.MDB")));
    EXPECT_TRUE(interfaz.mensajes.empty());
}

// A new default affects only new rows and leaves the auto-number where it was: rows 1..5 were
// numbered, 4 and 5 are deleted, and the next row gets 6 with PRECIO 3.
TEST_F(BddReparacion, CambiarUnPredeterminadoNoRenumeraNada) {
    const QString ruta = Base(QStringLiteral("NUMEROS.MDB"), 5);
    BaseDatos bd;
    SQL_DatabaseAbre(bd, ruta);
    bd.dao->Execute(QStringLiteral("DELETE FROM ARTICULOS WHERE ID >= 4"));
    bd.dao->TableDefs()[QStringLiteral("ARTICULOS")]->Fields()[QStringLiteral("PRECIO")].SetDefaultValue(
        QStringLiteral("3"));
    bd.dao->Execute(QStringLiteral("INSERT INTO ARTICULOS (CODIGO) VALUES ('N')"));
    auto rs = bd.dao->OpenRecordset(QStringLiteral("SELECT ID, PRECIO FROM ARTICULOS WHERE CODIGO = 'N'"));
    EXPECT_EQ(rs->Fields()[0].Value(), QVariant(6)) << "4 and 5 were given before";
    EXPECT_EQ(rs->Fields()[1].Value(), QVariant(3.0));
    rs->Close();
    // A primary key over a field that holds Null is refused and changes nothing.
    bd.dao->Execute(QStringLiteral("CREATE TABLE SUELTA (A TEXT(5))"));
    bd.dao->Execute(QStringLiteral("INSERT INTO SUELTA VALUES (NULL)"));
    auto td = bd.dao->TableDefs()[QStringLiteral("SUELTA")];
    // A primary key built by hand over A, whose only row holds Null; appending it must throw and
    // leave A not required.
    jet::Index clave = td->CreateIndex(QStringLiteral("PrimaryKey"));
    clave.Fields().Append(clave.CreateField(QStringLiteral("A")));
    clave.SetPrimary(true);
    EXPECT_THROW(td->Indexes().Append(clave), jet::ErrorMotor);
    EXPECT_EQ(bd.dao->TableDefs()[QStringLiteral("SUELTA")]->Fields()[0].Required(), false);
    SQL_DatabaseCierra(bd);
}

// Three recordsets are left part-way through, on a table, a query and a table about to go, while
// that table is dropped, a default changes and a saved query takes a table's name.
TEST_F(BddReparacion, DefinicionesQueCambianConRecordsetsAMedias) {
    const QString ruta = Base(QStringLiteral("MEDIAS.MDB"), 40);
    BaseDatos bd;
    SQL_DatabaseAbre(bd, ruta);
    bd.dao->Execute(QStringLiteral("CREATE TABLE BORRABLE (A LONG)"));
    bd.dao->Execute(QStringLiteral("INSERT INTO BORRABLE VALUES (1)"));
    bd.dao->Execute(QStringLiteral("INSERT INTO BORRABLE VALUES (2)"));
    RecordsetDAO articulos, lectura, borrable;
    SQL_RecordsetAbre(bd, articulos, QStringLiteral("ARTICULOS"));
    // DOBLE comes from each row's own PRECIO, so the second row gives 4.0 whatever the default is
    // changed to.
    SQL_RecordsetAbre(bd, lectura, QStringLiteral("SELECT CODIGO, PRECIO * 2 AS DOBLE FROM ARTICULOS ORDER BY ID"));
    SQL_RecordsetAbre(bd, borrable, QStringLiteral("BORRABLE"));
    articulos->MoveNext();
    lectura->MoveNext();
    // borrable stays on its first row, whose value is 1.
    EXPECT_EQ(borrable->Fields()[0].Value(), QVariant(1));

    EXPECT_TRUE(SQL_TablaBorra(bd.dao, QStringLiteral("BORRABLE")));
    bd.dao->TableDefs()[QStringLiteral("ARTICULOS")]->Fields()[QStringLiteral("PRECIO")].SetDefaultValue(
        QStringLiteral("4"));
    SQL_ConsultaCrea(
        bd.dao, QStringLiteral("OTRA"), QStringLiteral("SELECT * FROM ARTICULOS")); // drops the table in its way
    // None of these definition changes shows a box.
    EXPECT_TRUE(interfaz.mensajes.empty());

    // Recordsets on other tables go on where they were.
    EXPECT_EQ(articulos->Fields()[QStringLiteral("CODIGO")].Value(), QVariant(QStringLiteral("C2")));
    articulos->MoveNext();
    EXPECT_EQ(articulos->Fields()[QStringLiteral("CODIGO")].Value(), QVariant(QStringLiteral("C3")));
    // MoveLast fills in the count, which is the whole table of 40 rows.
    articulos->MoveLast();
    EXPECT_EQ(articulos->RecordCount(), 40);
    EXPECT_EQ(lectura->Fields()[1].Value(), QVariant(4.0));
    // The one on the dropped table gets an engine error on its next read.
    EXPECT_THROW(
        {
            borrable->MoveNext();
            (void)borrable->Fields()[0].Value();
        },
        jet::ErrorMotor);
    SQL_DatabaseCierra(bd);
}

// Closing the database ends its recordsets, so reading or moving afterwards throws, and the file
// is no longer held by this process.
TEST_F(BddReparacion, CerrarLaBaseTerminaSusRecordsetsYSueltaElFichero) {
    const QString ruta = Base(QStringLiteral("CIERRA.MDB"), 40);
    BaseDatos bd;
    SQL_DatabaseAbre(bd, ruta);
    RecordsetDAO rs;
    SQL_RecordsetAbre(bd, rs, QStringLiteral("ARTICULOS"));
    rs->MoveNext();
    SQL_DatabaseCierra(bd);
    EXPECT_THROW((void)rs->Fields()[0].Value(), jet::ErrorMotor);
    EXPECT_THROW(rs->MoveNext(), jet::ErrorMotor);
    // Nothing holds the file: a repair in the same process compacts it in place.
    interfaz.Responde(IdMensaje::RepararBaseDatos, Respuesta::Si);
    SQL_DAO_DatabaseRepara(ruta);
    ASSERT_EQ(interfaz.mensajes.size(), 2u);
    EXPECT_EQ(interfaz.mensajes[1].texto, QStringLiteral("Proceso terminado."));
    // The ended recordset is closed only after the repair, so its close played no part in letting
    // go of the file.
    SQL_RecordsetCierra(rs);
}

// Blanks each page except the first in turn, on a fresh copy, and repairs it. The rebuilt file
// must hold every row not stored on that page, the repair must take under 10 seconds, and no
// temporaries may be left behind.
TEST_F(BddReparacion, UnaPaginaDanadaEnCadaPosicionCuestaSoloSusFilasYTerminaPronto) {
    const int filas = 160;
    const QString sano = Base(QStringLiteral("SANO.MDB"), filas);
    const QByteArray original = Contenido(QStringLiteral("C/DATOS/SANO.MDB"));
    const auto paginas = Paginas(entorno.Host(QStringLiteral("C/DATOS/SANO.MDB")));
    // The page statistics cover the whole file only when every page is 4096 bytes long and listed,
    // which Paginas relies on.
    ASSERT_EQ(paginas.size() * 4096, static_cast<size_t>(original.size()));
    // Counts ARTICULOS's leaf and interior pages; at least five leaves and one interior page mean
    // that both row damage and tree damage get tested.
    int hojas = 0, interiores = 0;
    for (const auto& p : paginas) {
        hojas += p.objeto == QLatin1String("ARTICULOS") && p.tipo == QLatin1String("leaf");
        interiores += p.objeto == QLatin1String("ARTICULOS") && p.tipo == QLatin1String("internal");
    }
    ASSERT_GE(hojas, 5) << "a file whose rows fill several pages";
    ASSERT_GE(interiores, 1);
    for (const auto& p : paginas) {
        if (p.numero == 1) continue; // the header and the definitions: beyond repair
        SCOPED_TRACE(QStringLiteral("página %1 (%2, %3)").arg(p.numero).arg(p.objeto, p.tipo).toStdString());
        const QString nombre = QStringLiteral("P%1.MDB").arg(p.numero);
        QByteArray danado = original;
        // The page becomes 4096 bytes of 0xA5, so no header or cell on it can be read.
        danado.replace((p.numero - 1) * 4096, 4096, QByteArray(4096, '\xA5'));
        entorno.EscribeFichero(QStringLiteral("C/DATOS/") + nombre, danado);
        const QString ruta = QStringLiteral("C:\\DATOS\\") + nombre;
        QElapsedTimer reloj;
        reloj.start();
        const QString texto = Repara(ruta);
        EXPECT_LT(reloj.elapsed(), 10000) << "a repair ends within seconds";
        ASSERT_TRUE(texto.startsWith(QStringLiteral("Proceso terminado."))) << texto.toStdString();
        // Every row that is not stored on the damaged page is in the rebuilt file.
        std::vector<int> esperados;
        // Row numbers on another object's leaf, such as OTRA's single row 1, must not remove row 1
        // of ARTICULOS; only an ARTICULOS leaf's numbers are expected to be lost.
        for (int i = 1; i <= filas; ++i)
            if (std::find(p.filas.begin(), p.filas.end(), i) == p.filas.end() || p.objeto != QLatin1String("ARTICULOS"))
                esperados.push_back(i);
        EXPECT_EQ(Precios(ruta), esperados) << texto.toStdString();
        // Only a lost ARTICULOS leaf is reported, with the count kept: 160 minus the rows that
        // were on that page.
        if (!p.filas.empty() && p.objeto == QLatin1String("ARTICULOS")) {
            EXPECT_TRUE(texto.contains(QStringLiteral("ARTICULOS: %1 filas conservadas; no se han podido leer las "
                                                      "filas con número de fila ")
                                           .arg(esperados.size())))
                << texto.toStdString();
        }
        EXPECT_TRUE(Temporales().isEmpty()) << Temporales().join(u' ').toStdString();
    }
}

// Cuts the file down to its first 20 pages, so the rows beyond them are gone; the rows kept must
// be 1..k with no gaps, and the report must say that k + 1 onward were lost.
TEST_F(BddReparacion, UnFicheroCortadoSeRehaceConLoQueQueda) {
    const int filas = 640;
    const QString ruta = Base(QStringLiteral("CORTADO.MDB"), filas);
    const QByteArray entero = Contenido(QStringLiteral("C/DATOS/CORTADO.MDB"));
    ASSERT_GT(entero.size(), 40 * 4096);
    entorno.EscribeFichero(QStringLiteral("C/DATOS/CORTADO.MDB"), entero.left(20 * 4096));
    const QString texto = Repara(ruta);
    ASSERT_TRUE(texto.startsWith(QStringLiteral("Proceso terminado."))) << texto.toStdString();
    // The rows on the pages that remain, in order from the first; the rest are told lost.
    const auto precios = Precios(ruta);
    // Some pages of rows remain, but not all of them.
    ASSERT_GT(precios.size(), 200u);
    ASSERT_LT(precios.size(), static_cast<size_t>(filas));
    for (size_t i = 0; i < precios.size(); ++i) ASSERT_EQ(precios[i], static_cast<int>(i + 1));
    EXPECT_TRUE(texto.contains(QStringLiteral("ARTICULOS: %1 filas conservadas; no se han podido leer las filas "
                                              "con número de fila desde la %2.")
                                   .arg(precios.size())
                                   .arg(precios.size() + 1)))
        << texto.toStdString();
    EXPECT_EQ(Cuenta(ruta, QStringLiteral("OTRA")), 1);
    // The original kept aside is the cut file as it was handed to the repair.
    EXPECT_EQ(Contenido(QStringLiteral("C/DATOS/CORTADO.MDB.original")), entero.left(20 * 4096));
}

TEST_F(BddReparacion, LasDefinicionesGuardadasNoSeEjecutan) {
    // A file whose stored definition of a table carries more statements after its own: run as
    // text, they would reach other files.
    const QString ruta = Base(QStringLiteral("HOSTIL.MDB"), 5);
    const QString host = entorno.Host(QStringLiteral("C/DATOS/HOSTIL.MDB"));
    // AJENO.DB is a separate database whose table must survive, and NUEVO.DB must never be
    // created.
    const QString ajeno = entorno.Host(QStringLiteral("AJENO.DB"));
    const QString nuevo = entorno.Host(QStringLiteral("NUEVO.DB"));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(ajeno.toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(db, "CREATE TABLE victima (a); INSERT INTO victima VALUES (1)", nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
    }
    // Statements appended to a stored definition: they attach both outside files, drop victima and
    // create a table.
    const QString anadido = QStringLiteral(
                                "; ATTACH DATABASE '%1' AS x; DROP TABLE x.victima; ATTACH DATABASE '%2' "
                                "AS y; CREATE TABLE y.creada (a)")
                                .arg(ajeno, nuevo);
    struct Caso {
        const char* nombre;
        const char* objeto;
    };
    // The same text goes into a table's definition in one case and into an index's in the other.
    const Caso casos[] = {{"en una tabla", "OTRA"}, {"en un índice", "ARTICULOS.PorCodigo"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QByteArray copia = Contenido(QStringLiteral("C/DATOS/HOSTIL.MDB"));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(host.toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        // writable_schema lets the stored definition be edited in place.
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE sqlite_schema SET sql = sql || ?1 WHERE name = ?2", -1, &st, nullptr),
                  SQLITE_OK);
        const QByteArray texto = anadido.toUtf8();
        // SQLite copies the appended text because the array is local to this loop; the object name
        // is a literal that outlives the statement.
        sqlite3_bind_text(st, 1, texto.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, c.objeto, -1, SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
        // Exactly one stored definition had that name.
        ASSERT_EQ(sqlite3_changes(db), 1);
        sqlite3_finalize(st);
        sqlite3_close(db);
        // A journal left beside it sends the repair down the rebuilding path.
        entorno.EscribeFichero(QStringLiteral("C/DATOS/HOSTIL.MDB-journal"), QByteArray());

        const QString resultado = Repara(ruta);
        EXPECT_TRUE(resultado.startsWith(QStringLiteral("Proceso terminado."))) << resultado.toStdString();
        EXPECT_FALSE(QFileInfo::exists(nuevo)) << "no file was made elsewhere";
        sqlite3* otro = nullptr;
        ASSERT_EQ(sqlite3_open_v2(ajeno.toUtf8().constData(), &otro, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(otro, "SELECT * FROM victima", nullptr, nullptr, nullptr), SQLITE_OK)
            << "the other file keeps its table";
        sqlite3_close(otro);
        // The rebuilt file has what the definitions mean.
        EXPECT_EQ(Cuenta(ruta, QStringLiteral("OTRA")), 1);
        EXPECT_EQ(Precios(ruta), (std::vector<int>{1, 2, 3, 4, 5}));
        BaseDatos bd;
        SQL_DatabaseAbre(bd, ruta);
        // The index stays unique and OTRA's column stays LONG, both taken from the rebuilt
        // definitions and not from the appended text.
        EXPECT_TRUE(bd.dao->TableDefs()[QStringLiteral("ARTICULOS")]->Indexes()[QStringLiteral("PorCodigo")].Unique());
        EXPECT_EQ(bd.dao->TableDefs()[QStringLiteral("OTRA")]->Fields()[0].Type(), jet::Tipo::dbLong);
        SQL_DatabaseCierra(bd);
        // The next case starts from the same file.
        QFile::remove(host + QStringLiteral("-journal"));
        entorno.EscribeFichero(QStringLiteral("C/DATOS/HOSTIL.MDB"), copia);
    }
}

TEST_F(BddReparacion, UnEnlaceSinDestinoNoSeSigueAlCrearFicheros) {
    // A link that points nowhere, where a new file is about to be made: following it would make
    // the file at the link's target, outside the folder.
    const QString fuera = entorno.Host(QStringLiteral("FUERA.MDB"));
    // Makes a link to FUERA.MDB, which does not exist, so the link points nowhere.
    const auto enlaza = [&](const QString& relativa) { ASSERT_TRUE(QFile::link(fuera, entorno.Host(relativa))); };
    const QString ruta = Base(QStringLiteral("ENLACE.MDB"), 640);

    // The repair keeps its original under the next free name.
    enlaza(QStringLiteral("C/DATOS/ENLACE.MDB.original"));
    Sobrescribe(QStringLiteral("C/DATOS/ENLACE.MDB"), 20 * 4096, 4096);
    const QByteArray danado = Contenido(QStringLiteral("C/DATOS/ENLACE.MDB"));
    const QString texto = Repara(ruta);
    // The link holds the name .original, so the original goes under .original-2 and nothing is
    // written through the link.
    EXPECT_TRUE(texto.contains(QStringLiteral("C:\\DATOS\\ENLACE.MDB.original-2"))) << texto.toStdString();
    EXPECT_EQ(Contenido(QStringLiteral("C/DATOS/ENLACE.MDB.original-2")), danado);
    EXPECT_FALSE(QFileInfo::exists(fuera));

    // Compacting or creating into the link is refused as a file that exists.
    struct Caso {
        const char* nombre;
        std::function<void(const QString&)> crea;
    };
    // Compacting onto a link's name and creating at it must both throw ObjetoYaExiste; numero
    // stays 0 when nothing is thrown, and the check then fails.
    const Caso casos[] = {
        {"compactar", [&](const QString& destino) { SQL_DatabaseCompacta(ruta, destino); }},
        {"crear", [&](const QString& destino) { SQL_DatabaseCrea(destino); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Gives DESTINO_COMPACTAR.MDB and DESTINO_CREAR.MDB, each with a link of its own.
        const QString nombre = QStringLiteral("DESTINO_%1.MDB").arg(QString::fromLatin1(c.nombre).toUpper());
        enlaza(QStringLiteral("C/DATOS/") + nombre);
        long numero = 0;
        try {
            c.crea(QStringLiteral("C:\\DATOS\\") + nombre);
        } catch (const jet::ErrorMotor& e) {
            numero = e.Numero();
        }
        EXPECT_EQ(numero, jet::NumeroError::ObjetoYaExiste);
        EXPECT_FALSE(QFileInfo::exists(fuera));
    }
    EXPECT_TRUE(Temporales().isEmpty()) << Temporales().join(u' ').toStdString();
}

// An open that fails for a reason the engine can name (the file is locked, or of a later
// format) says it below the box's own seven lines and logs it; a missing file keeps the seven
// lines alone.
TEST_F(BddReparacion, UnaAperturaFallidaDiceLaCausaQueElMotorConoce) {
    const QString bloqueada = Base(QStringLiteral("BLOQUEADA.MDB"), 5);
    QFile jet(QStringLiteral(CARPETA_FIXTURES "/jet/SIN_CLAVE.MDB"));
    ASSERT_TRUE(jet.open(QIODevice::ReadOnly));
    QByteArray ace = jet.readAll();
    ace[0x14] = 2; // the version byte of an Access 2007 file
    entorno.EscribeFichero(QStringLiteral("C/DATOS/ACE.MDB"), ace);
    const QByteArray host = entorno.Host(QStringLiteral("C/DATOS/BLOQUEADA.MDB")).toUtf8();
    struct Caso {
        const char* nombre;
        QString ruta;
        bool bloquea;
        long numero; // 0: the seven lines alone
    };
    // In the lock case the other process holds BEGIN EXCLUSIVE until it is released, and each
    // failed open throws FinPrograma after showing its box.
    const Caso casos[] = {
        {"bloqueada por otro proceso", bloqueada, true, jet::NumeroError::Bloqueado},
        {"de Access 2007", QStringLiteral("C:\\DATOS\\ACE.MDB"), false, jet::NumeroError::VersionNoLeida},
        {"que no existe", QStringLiteral("C:\\DATOS\\NADA.MDB"), false, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        std::unique_ptr<OtroProceso> otro;
        if (c.bloquea) {
            // The other process writes for longer than the wait: even reading has to wait.
            otro = std::make_unique<OtroProceso>(host, "BEGIN EXCLUSIVE", -1);
            EXPECT_TRUE(otro->Listo());
        }
        interfaz.mensajes.clear();
        BaseDatos bd;
        EXPECT_THROW(SQL_DatabaseAbre(bd, c.ruta), FinPrograma);
        // The lock is released right after the failed open, before the box is checked.
        otro.reset();
        ASSERT_EQ(interfaz.mensajes.size(), 1u);
        const QStringList lineas = interfaz.mensajes[0].texto.split(CRLF);
        ASSERT_GE(lineas.size(), 7);
        EXPECT_EQ(lineas[0], QStringLiteral("Se ha producido un error al abrir la base de datos"));
        EXPECT_EQ(lineas[2], c.ruta);
        EXPECT_EQ(lineas[4], QStringLiteral("Puede que esté dañada o no exista."));
        EXPECT_EQ(lineas[6], QStringLiteral("El programa se cerrará."));
        if (c.numero == 0) {
            EXPECT_EQ(lineas.size(), 7);
            continue;
        }
        ASSERT_EQ(lineas.size(), 9);
        EXPECT_EQ(lineas[7], QString());
        EXPECT_TRUE(lineas[8].startsWith(QStringLiteral("Número de error: %1 - ").arg(c.numero)))
            << lineas[8].toStdString();
        // The log is stored in Windows-1252, so the expected text is encoded the same way before
        // the search.
        const QByteArray log = Contenido(QStringLiteral("C/SQLLOG/SQL_ERROR.LOG"));
        EXPECT_TRUE(log.contains(CodificaWindows1252(QStringLiteral("SQL_DAO_DatabaseAbre;") + c.ruta)))
            << log.toStdString();
        EXPECT_TRUE(log.contains(CodificaWindows1252(QStringLiteral("Número de error: %1").arg(c.numero))));
    }
}

// An update waits up to the configured 0.3 s for another process's write lock: a 100 ms hold ends
// inside the wait and the update runs, while a 1500 ms hold makes it fail with Bloqueado after
// about 300 ms.
TEST_F(BddReparacion, UnBloqueoDeOtroProcesoSeEsperaYLuegoEsElErrorDelMotor) {
    // The fixture's wait for a lock is 0.3 s.
    struct Caso {
        const char* nombre;
        int retieneMs; // how long the other process holds its write lock
        long numero;   // the statement's error; 0: it runs once the lock is gone
    };
    const Caso casos[] = {
        {"el otro suelta dentro de la espera", 100, 0},
        {"el otro no suelta a tiempo", 1500, jet::NumeroError::Bloqueado},
    };
    const QString ruta = Base(QStringLiteral("BLOQUEO.MDB"), 5);
    const QByteArray host = entorno.Host(QStringLiteral("C/DATOS/BLOQUEO.MDB")).toUtf8();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A timed hold, so the child lets go by itself after retieneMs.
        OtroProceso otro(host, "BEGIN IMMEDIATE", c.retieneMs);
        EXPECT_TRUE(otro.Listo()) << "the other process holds the write lock";
        BaseDatos bd;
        SQL_DatabaseAbre(bd, ruta);
        long numero = 0;
        QElapsedTimer reloj;
        reloj.start();
        try {
            bd.dao->Execute(QStringLiteral("UPDATE ARTICULOS SET PRECIO = PRECIO + 1"));
        } catch (const jet::ErrorMotor& e) {
            numero = e.Numero();
        }
        const qint64 esperado = reloj.elapsed();
        SQL_DatabaseCierra(bd);
        // Suelta waits for the child to end, so after the 1500 ms hold the next step starts on a
        // free file.
        otro.Suelta();
        EXPECT_EQ(numero, c.numero);
        if (c.numero != 0) {
            // The lower bound is a margin below the 300 ms wait; staying under retieneMs shows the
            // update gave up before the lock was gone.
            EXPECT_GE(esperado, 250) << "it waited for the configured time";
            EXPECT_LT(esperado, c.retieneMs) << "and no longer";
        }
    }
    // The rows start with PRECIO 1..5, and only the first case's update ran, making them 2..6; so
    // all 5 exceed 1, where without that update only 4 would.
    EXPECT_EQ(Cuenta(ruta, QStringLiteral("SELECT * FROM ARTICULOS WHERE PRECIO > 1")), 5) << "the first update ran";
}

// However many statements an operation runs while another process holds the file, the whole
// operation waits the configured time once, not once per statement, and fails with the lock.
TEST_F(BddReparacion, UnaOperacionEsperaElBloqueoUnaSolaVez) {
    // The fixture's wait for a lock is 0.3 s.
    struct Caso {
        const char* nombre;
        const char* otro; // what the other process holds through the operation
        bool abre;        // the operation is the open itself
        std::function<void(BaseDatos&)> operacion;
    };
    const QString ruta = Base(QStringLiteral("ESPERA.MDB"), 5);
    // Each case is one operation, run while the other process holds the file until Suelta.
    const Caso casos[] = {
        {"abrir", "BEGIN EXCLUSIVE", true, [&](BaseDatos& bd) { SQL_DatabaseAbre(bd, ruta); }},
        {"actualizar",
         "BEGIN IMMEDIATE",
         false,
         [](BaseDatos& bd) { bd.dao->Execute(QStringLiteral("UPDATE ARTICULOS SET PRECIO = PRECIO + 1")); }},
        {"leer una consulta",
         "BEGIN EXCLUSIVE",
         false,
         [](BaseDatos& bd) { bd.dao->OpenRecordset(QStringLiteral("SELECT * FROM ARTICULOS"))->Close(); }},
        {"leer una tabla",
         "BEGIN EXCLUSIVE",
         false,
         [](BaseDatos& bd) { bd.dao->OpenRecordset(QStringLiteral("ARTICULOS"))->Close(); }},
        {"insertar",
         "BEGIN EXCLUSIVE",
         false,
         [](BaseDatos& bd) {
             bd.dao->Execute(QStringLiteral("INSERT INTO ARTICULOS (CODIGO, PRECIO) VALUES ('Z', 1)"));
         }},
        {"contar las tablas", "BEGIN EXCLUSIVE", false, [](BaseDatos& bd) { (void)bd.dao->TableDefs().Count(); }},
    };
    const QByteArray host = entorno.Host(QStringLiteral("C/DATOS/ESPERA.MDB")).toUtf8();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        BaseDatos bd;
        // Operations other than the open need the database open before the other process takes the
        // file.
        if (!c.abre) SQL_DatabaseAbre(bd, ruta);
        OtroProceso otro(host, c.otro, -1);
        ASSERT_TRUE(otro.Listo());
        long numero = 0;
        QElapsedTimer reloj;
        reloj.start();
        try {
            c.operacion(bd);
        } catch (const jet::ErrorMotor& e) {
            numero = e.Numero();
        } catch (const FinPrograma&) {
            numero = jet::NumeroError::Bloqueado; // the open's box, checked by the test above
        }
        const qint64 esperado = reloj.elapsed();
        otro.Suelta();
        if (!c.abre) SQL_DatabaseCierra(bd);
        EXPECT_EQ(numero, jet::NumeroError::Bloqueado);
        EXPECT_GE(esperado, 250) << "it waited for the configured time";
        // With a 0.3 s wait, one wait ends near 300 ms and two would pass 600, so staying under
        // 550 shows the operation waited only once.
        EXPECT_LT(esperado, 550) << "once";
    }
}
