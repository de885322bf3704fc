// Jet 4 files grown by the ampliajet generator from the fixtures: many rows over many pages,
// Null next to the empty text, and the basic types the fixtures lack. mdb-export (an
// independent reader) must read back what was written; the engine must read the same values,
// and tell Null from "" where mdb-export prints both alike.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "AmpliaTablaJet.h"
#include "UnidadTemporal.h" // readable QString in failures
#include "db/jet/Dao.h"

using namespace jet;
using jet::mdb::ValorJet;

namespace {

// Every open in this file sends this password through Abre, including the copies of SIN_CLAVE.MDB.
const QString kClave = QStringLiteral("Prueba.Clave"); // tests/fixtures/jet/README.md

// CARPETA_FIXTURES is a string literal joined by adjacency, so "SIN_CLAVE.MDB" becomes
// CARPETA_FIXTURES "/jet/SIN_CLAVE.MDB".
QString Fixture(const QString& nombre) { return QStringLiteral(CARPETA_FIXTURES "/jet/") + nombre; }

// Keeps the C string's bytes as they are, so the UTF-8 literals here ("ñ", "Å") reach the
// generator as UTF-8; Texto("") is a Texto value with no bytes, unlike ValorJet{}, which these
// tests write and read back as Null.
ValorJet Texto(const char* s) {
    ValorJet v;
    v.clase = ValorJet::Clase::Texto;
    v.bytes = s;
    return v;
}
// Entero and Real set only the class and the member that goes with it; the other members keep
// ValorJet's defaults.
ValorJet Entero(qint64 x) {
    ValorJet v;
    v.clase = ValorJet::Clase::Entero;
    v.entero = x;
    return v;
}
ValorJet Real(double x) {
    ValorJet v;
    v.clase = ValorJet::Clase::Real;
    v.real = x;
    return v;
}

// One CSV line of mdb-export split into its fields, quotes removed.
QStringList Campos(const QString& linea) {
    // Starts with one empty field and each unquoted comma adds another, so "6,,1" gives
    // {"6","","1"} and a line without commas gives one field.
    QStringList campos{QString()};
    bool entreComillas = false;
    for (qsizetype i = 0; i < linea.size(); ++i) {
        const QChar c = linea[i];
        if (c == u'"') {
            // Inside quotes a doubled quote is one literal quote ("a""b" gives a"b); any other
            // quote only opens or closes the quoted part.
            if (entreComillas && i + 1 < linea.size() && linea[i + 1] == u'"') {
                campos.back() += c;
                ++i;
            } else {
                // Quotes are never copied, so a quoted "" and a bare empty field both end as an
                // empty string.
                entreComillas = !entreComillas;
            }
        } else if (c == u',' && !entreComillas) {
            campos << QString();
        } else {
            campos.back() += c;
        }
    }
    return campos;
}

class JetAmpliado : public ::testing::Test {
protected:
    // An ASSERT in SetUp stops the test before its body runs if the temporary folder could not be
    // made.
    void SetUp() override { ASSERT_TRUE(carpeta.isValid()); }

    // A copy of a fixture whose ARTICULOS gets these rows (ID left to the table).
    QString Amplia(const QString& fixture, const std::vector<mdb::FilaNueva>& filas,
                   const std::vector<mdb::CambioTipo>& cambios = {}) {
        // The counter gives each copy in one test its own name ("ampliado_1_SIN_CLAVE.MDB", then
        // "ampliado_2_…"), so loops over fixtures or cases never write over an earlier copy.
        const QString ruta = carpeta.filePath(QStringLiteral("ampliado_%1_%2").arg(++copias).arg(fixture));
        // The row count is passed as a long, and the callback ignores the column list and returns
        // the n-th given row.
        mdb::AmpliaTablaJet(
            Fixture(fixture),
            ruta,
            QStringLiteral("ARTICULOS"),
            cambios,
            static_cast<long>(filas.size()),
            [&](const std::vector<mdb::ColumnaAmpliada>&, long n) { return filas[static_cast<size_t>(n)]; });
        return ruta;
    }

    // mdb-export's rows of ARTICULOS (dates as YYYY-MM-DD HH:MM:SS), each split in fields,
    // without the header line.
    std::vector<QStringList> Exporta(const QString& ruta) {
        // A missing tool counts as a failure, not a skip, and the empty result then also fails the
        // callers' size checks.
        const QString programa = QStandardPaths::findExecutable(QStringLiteral("mdb-export"));
        if (programa.isEmpty()) {
            ADD_FAILURE() << "mdb-export no está instalado (paquete mdbtools)";
            return {};
        }
        QProcess p;
        // -T fixes the date format, so date values print as "2023-03-15 18:00:00", which
        // TiposQueLosFixturesNoTienen compares against.
        p.start(programa,
                {QStringLiteral("-T"), QStringLiteral("%Y-%m-%d %H:%M:%S"), ruta, QStringLiteral("ARTICULOS")});
        // After 60 s the check fails, but whatever output there is still gets parsed.
        const bool acabado = p.waitForFinished(60000);
        EXPECT_TRUE(acabado && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            << p.readAllStandardError().toStdString();
        std::vector<QStringList> filas;
        const QStringList lineas = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // Starts at 1 to drop mdb-export's header line of column names.
        for (qsizetype i = 1; i < lineas.size(); ++i) filas.push_back(Campos(lineas[i]));
        return filas;
    }

    std::shared_ptr<Database> Abre(const QString& ruta) {
        // DBEngine().Workspaces(0) is the default workspace; the arguments follow DAO's order:
        // name, exclusive, read-only, connect string.
        return DBEngine().Workspaces(0).OpenDatabase(ruta, false, false, QStringLiteral(";pwd=") + kClave);
    }

    // Members are built in declaration order, so motor exists before the folder and before any
    // test body calls DBEngine().
    MotorJet motor;
    // QTemporaryDir deletes the folder and every copy in it when the fixture is destroyed.
    QTemporaryDir carpeta;
    int copias = 0;
};

// ARTICULOS of the fixtures: ID, CODIGO, DESCRIPCION, PRECIO, STOCK, ACTIVO.
mdb::FilaNueva Articulo(ValorJet codigo, ValorJet descripcion, ValorJet precio = Real(1.5),
                        ValorJet stock = Entero(7)) {
    // ID is Null so the table numbers the row (the tests expect 6, 7, … after the five fixture
    // rows); ACTIVO is always 1, and the default price and stock are exported as "1.5000" and "7".
    return {ValorJet{}, std::move(codigo), std::move(descripcion), std::move(precio), std::move(stock), Entero(1)};
}

} // namespace

// Thousands of rows over more than a hundred new pages: mdb-export reads every one, and the
// engine reads the same values in the same order.
TEST_F(JetAmpliado, MdbExportYElMotorLeenCadaFilaGenerada) {
    // These rows go after the five rows each fixture already holds, which is why the counts below
    // are kFilas + 5.
    constexpr long kFilas = 3000;
    const struct {
        const char* nombre;
        const char* fixture;
    } casos[] = {
        {"descripción de texto, sin clave", "SIN_CLAVE.MDB"},
        {"descripción memo, con clave", "CMC0100_ML.MDB"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString ruta = carpeta.filePath(QString::fromUtf8(c.fixture));
        mdb::AmpliaTablaJet(
            Fixture(QString::fromUtf8(c.fixture)), ruta, QStringLiteral("ARTICULOS"), {}, kFilas, mdb::FilaGenerada);
        const std::vector<QStringList> exportadas = Exporta(ruta);
        ASSERT_EQ(exportadas.size(), static_cast<size_t>(kFilas + 5));
        auto bd = Abre(ruta);
        auto rs = bd->OpenRecordset(QStringLiteral("ARTICULOS"));
        // As in DAO, RecordCount is checked only after MoveLast has visited every row.
        rs->MoveLast();
        EXPECT_EQ(rs->RecordCount(), kFilas + 5);
        rs->MoveFirst();
        // The loop stops at whichever side ends first; the Eof check after it catches an engine
        // that has more rows than mdb-export printed.
        for (size_t i = 0; i < exportadas.size() && !rs->Eof(); ++i, rs->MoveNext()) {
            const QStringList& e = exportadas[i];
            ASSERT_EQ(e.size(), 6) << i;
            const QString id = rs->Fields()[QStringLiteral("ID")].Value().toString();
            const std::string fila = id.toStdString();
            ASSERT_EQ(e[0], id) << i;
            // IDs must run on with no gaps: row i is ID i + 1, so the last row, i = 3004, is ID
            // 3005.
            ASSERT_EQ(e[0].toLong(), static_cast<long>(i) + 1);
            ASSERT_EQ(e[1], rs->Fields()[QStringLiteral("CODIGO")].Value().toString()) << fila;
            ASSERT_EQ(e[2], rs->Fields()[QStringLiteral("DESCRIPCION")].Value().toString()) << fila;
            ASSERT_DOUBLE_EQ(e[3].toDouble(), rs->Fields()[QStringLiteral("PRECIO")].Value().toDouble()) << fila;
            ASSERT_EQ(e[4], rs->Fields()[QStringLiteral("STOCK")].Value().toString()) << fila;
            // Compares truth values, not texts, because mdb-export prints the yes/no field as 1 or
            // 0.
            ASSERT_EQ(e[5] == QLatin1String("1"), rs->Fields()[QStringLiteral("ACTIVO")].Value().toBool()) << fila;
            if (i >= 5) {
                // Generated row n sits at i = n + 5; at i = 5 the description must begin with
                // "Fila 0 ñ, ".
                ASSERT_TRUE(e[2].startsWith(QStringLiteral("Fila %1 ñ, ").arg(i - 5))) << fila;
            }
        }
        EXPECT_TRUE(rs->Eof());
        // Rows far down the file found again, back and forth.
        rs->FindFirst(QStringLiteral("ID = 2500"));
        ASSERT_FALSE(rs->NoMatch());
        EXPECT_TRUE(rs->Fields()[QStringLiteral("CODIGO")].Value().toString().startsWith(QStringLiteral("Fila 2494 ")));
        // Stepping back from a found row deep in the file has to land on ID 2499.
        rs->MovePrevious();
        EXPECT_EQ(rs->Fields()[QStringLiteral("ID")].Value().toInt(), 2499);
        rs->MoveLast();
        EXPECT_EQ(rs->Fields()[QStringLiteral("ID")].Value().toInt(), kFilas + 5);
    }
}

// mdb-export prints Null and the empty text alike; the engine keeps them apart, and so do
// Jet's conditions on them.
TEST_F(JetAmpliado, NuloYTextoVacioSeDistinguen) {
    // The same checks run with DESCRIPCION stored as text and as memo.
    for (const char* fixture : {"SIN_CLAVE.MDB", "CMC0100_ML.MDB"}) { // DESCRIPCION text, then memo
        SCOPED_TRACE(fixture);
        const QString ruta = Amplia(QString::fromUtf8(fixture),
                                    {
                                        Articulo(Texto("NULO"), ValorJet{}),
                                        Articulo(Texto("VACIO"), Texto("")),
                                        Articulo(Texto(""), Texto("sin código"), ValorJet{}, ValorJet{}),
                                    });
        const std::vector<QStringList> exportadas = Exporta(ruta);
        // Five fixture rows plus the three new ones, which get IDs 6, 7 and 8.
        ASSERT_EQ(exportadas.size(), 8u);
        // Null and "" both export as an empty field; only the engine can tell rows 6 and 7 apart.
        EXPECT_EQ(exportadas[5], (QStringList{"6", "NULO", "", "1.5000", "7", "1"}));
        EXPECT_EQ(exportadas[6], (QStringList{"7", "VACIO", "", "1.5000", "7", "1"}));
        EXPECT_EQ(exportadas[7], (QStringList{"8", "", "sin código", "", "", "1"}));

        auto bd = Abre(ruta);
        // The reads below expect the rows to come in the order 6, 7, 8.
        auto rs = bd->OpenRecordset(QStringLiteral("SELECT * FROM ARTICULOS WHERE ID >= 6"));
        ASSERT_FALSE(rs->Eof());
        EXPECT_TRUE(rs->Fields()[QStringLiteral("DESCRIPCION")].Value().isNull());
        rs->MoveNext();
        const QVariant vacio = rs->Fields()[QStringLiteral("DESCRIPCION")].Value();
        EXPECT_FALSE(vacio.isNull());
        // QString() and an empty QString compare equal, so this checks only that the text is
        // empty; isNull above is what separates it from Null.
        EXPECT_EQ(vacio.toString(), QString());
        rs->MoveNext();
        EXPECT_FALSE(rs->Fields()[QStringLiteral("CODIGO")].Value().isNull());
        EXPECT_TRUE(rs->Fields()[QStringLiteral("PRECIO")].Value().isNull());
        EXPECT_TRUE(rs->Fields()[QStringLiteral("STOCK")].Value().isNull());

        // Returns as text the IDs of the rows that meet the condition, in the order they are read.
        auto ids = [&](const QString& condicion) {
            QStringList r;
            auto c = bd->OpenRecordset(QStringLiteral("SELECT ID FROM ARTICULOS WHERE ") + condicion);
            for (; !c->Eof(); c->MoveNext()) r << c->Fields()[0].Value().toString();
            return r;
        };
        // Each condition must match exactly one row: IS NULL must not match the empty text, and =
        // '' must not match Null.
        EXPECT_EQ(ids(QStringLiteral("DESCRIPCION IS NULL")), QStringList{"6"});
        EXPECT_EQ(ids(QStringLiteral("DESCRIPCION = ''")), QStringList{"7"});
        EXPECT_EQ(ids(QStringLiteral("CODIGO = ''")), QStringList{"8"});
        EXPECT_EQ(ids(QStringLiteral("STOCK IS NULL")), QStringList{"8"});
    }
}

// A fixed column of the copy given another type, and one row with a value of it: what
// mdb-export prints and what the engine reads.
TEST_F(JetAmpliado, TiposQueLosFixturesNoTienen) {
    // Dates are day counts from 1899-12-30: 45000 days is 2023-03-15, and .75 of a day is 18:00.
    const struct {
        const char* nombre;
        const char* campo;
        int tipo; // the file's code, equal to DAO's
        ValorJet valor;
        const char* exportado;
        QVariant leido;
    } casos[] = {
        {"fecha y hora",
         "PRECIO",
         Tipo::dbDate,
         Real(45000.75),
         "2023-03-15 18:00:00",
         QDateTime(QDate(2023, 3, 15), QTime(18, 0))},
        {"doble", "PRECIO", Tipo::dbDouble, Real(1234.5678), "1234.5678", QVariant(1234.5678)},
        {"simple", "STOCK", Tipo::dbSingle, Real(-2.5), "-2.5", QVariant(-2.5)},
        {"entero", "STOCK", Tipo::dbInteger, Entero(-12345), "-12345", QVariant(-12345)},
        {"byte", "STOCK", Tipo::dbByte, Entero(200), "200", QVariant(200)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString campo = QString::fromUtf8(c.campo);
        mdb::FilaNueva fila = Articulo(Texto("NUEVO"), Texto("Tipo nuevo"));
        // In Articulo's order, index 3 is PRECIO and index 4 is STOCK.
        fila[campo == QLatin1String("PRECIO") ? 3 : 4] = c.valor;
        // One CambioTipo gives the named column its new type before the single row is written; it
        // will get ID 6.
        const QString ruta = Amplia(QStringLiteral("SIN_CLAVE.MDB"), {fila}, {{campo, c.tipo}});
        const std::vector<QStringList> exportadas = Exporta(ruta);
        ASSERT_EQ(exportadas.size(), 6u);
        // value() returns an empty string for a missing field, so a short row fails the comparison
        // instead of reading out of range.
        EXPECT_EQ(exportadas[5].value(campo == QLatin1String("PRECIO") ? 3 : 4), QString::fromUtf8(c.exportado));

        auto bd = Abre(ruta);
        auto rs = bd->OpenRecordset(QStringLiteral("SELECT * FROM ARTICULOS WHERE ID = 6"));
        ASSERT_FALSE(rs->Eof());
        EXPECT_EQ(rs->Fields()[campo].Type(), c.tipo);
        QVariant leido = rs->Fields()[campo].Value();
        ASSERT_FALSE(leido.isNull());
        // Whatever QVariant type the engine returns is converted to the expected one before the
        // two are compared.
        ASSERT_TRUE(leido.convert(c.leido.metaType())) << leido.typeName();
        EXPECT_EQ(leido, c.leido);
    }
}

// What the generator refuses rather than write a file no reader could trust.
TEST_F(JetAmpliado, ElGeneradorRechazaLoQueNoCabe) {
    const struct {
        const char* nombre;
        std::vector<mdb::FilaNueva> filas;
        std::vector<mdb::CambioTipo> cambios;
    } casos[] = {
        {"texto más largo que el campo", {Articulo(Texto("CÓDIGO-DEMASIADO-LARGO"), Texto("x"))}, {}},
        {"byte fuera de rango", {Articulo(Texto("A"), Texto("x"), Real(1), Entero(256))}, {{"STOCK", Tipo::dbByte}}},
        {"texto en un número", {Articulo(Texto("A"), Texto("x"), Texto("1"))}, {}},
        {"un tipo más ancho que su sitio", {Articulo(Texto("A"), Texto("x"))}, {{"STOCK", Tipo::dbDouble}}},
        {"un campo de texto cambiado de tipo", {Articulo(Texto("A"), Texto("x"))}, {{"CODIGO", Tipo::dbLong}}},
        {"una columna que no existe", {Articulo(Texto("A"), Texto("x"))}, {{"NADA", Tipo::dbLong}}},
        {"una fila sin todos sus valores", {{ValorJet{}, Texto("A")}}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case must throw ErrorAmpliacion out of AmpliaTablaJet; the last case gives two
        // values where ARTICULOS has six columns.
        EXPECT_THROW(Amplia(QStringLiteral("SIN_CLAVE.MDB"), c.filas, c.cambios), mdb::ErrorAmpliacion);
    }
}

// Texts of a real file compare, sort and group in Jet's order (accented capitals too), as on
// a database of the engine.
TEST_F(JetAmpliado, TextosEnElOrdenDeJet) {
    for (const char* fixture : {"SIN_CLAVE.MDB", "CMC0100_ML.MDB"}) { // DESCRIPCION text, then memo
        SCOPED_TRACE(fixture);
        const QString ruta = Amplia(QString::fromUtf8(fixture),
                                    {
                                        Articulo(Texto("A6"), Texto("Århus")),
                                        Articulo(Texto("A7"), Texto("zorro")),
                                        Articulo(Texto("A8"), Texto("Antonio Moreno Taquería")),
                                        Articulo(Texto("A9"), Texto("ANTONIO MORENO TAQUERÍA")),
                                    });
        auto bd = Abre(ruta);
        // Joins the first column of every row with commas, for example "8,9".
        auto primeros = [&](const QString& sql) {
            QStringList r;
            for (auto rs = bd->OpenRecordset(sql); !rs->Eof(); rs->MoveNext()) r << rs->Fields()[0].Value().toString();
            return r.join(u',');
        };
        // With rows 8 and 9 equal when case and accents on capitals are ignored: the 9 rows form 8
        // groups, and the self-join matches each of the 9 rows with itself plus 8 with 9 both
        // ways, giving 11. Århus sorts after both Antonio rows and before zorro, which is also
        // Max.
        const struct {
            const char* nombre;
            const char* sql;
            const char* esperado;
        } casos[] = {
            {"igual con mayúsculas acentuadas",
             "SELECT ID FROM ARTICULOS WHERE DESCRIPCION = 'antonio moreno taquería' ORDER BY ID",
             "8,9"},
            {"Max", "SELECT Max(DESCRIPCION) FROM ARTICULOS", "zorro"},
            {"ORDER BY", "SELECT TOP 3 ID FROM ARTICULOS ORDER BY DESCRIPCION, ID", "2,8,9"},
            {"acentuada tras su letra", "SELECT ID FROM ARTICULOS WHERE ID > 5 ORDER BY DESCRIPCION, ID", "8,9,6,7"},
            {"GROUP BY", "SELECT COUNT(*) FROM (SELECT DESCRIPCION FROM ARTICULOS GROUP BY DESCRIPCION)", "8"},
            {"un campo con otro",
             "SELECT COUNT(*) FROM ARTICULOS A, ARTICULOS B WHERE A.DESCRIPCION = B.DESCRIPCION",
             "11"},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(c.nombre);
            EXPECT_EQ(primeros(QString::fromUtf8(c.sql)), QString::fromUtf8(c.esperado));
        }
    }
}
