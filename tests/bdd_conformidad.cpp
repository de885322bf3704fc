// Conformance of the engine with Jet's documented answers: rows of (statement, value Jet gives
// or error number Jet raises), grouped by topic, run against one small database.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <set>
#include <tuple>

#include "db/jet/Dao.h"
#include "db/jet/FuncionesJet.h"
#include "UnidadTemporal.h" // readable QString in failures

using namespace jet;

namespace {

// A row for Valores; esperado is compared with the first field of the first row through QVariant's
// ==.
struct CasoValor {
    const char* nombre;
    const char* sql; // a SELECT whose first field of the first row is compared
    QVariant esperado;
};

struct CasoFilas {
    const char* nombre;
    const char* sql;      // a SELECT
    const char* esperado; // the first field of every row, sorted, joined by commas
};

// A row for Acciones; consulta is read only after accion has run without an error.
struct CasoAccion {
    const char* nombre;
    const char* accion;   // an action statement that must succeed
    const char* consulta; // then the first field of its first row is compared
    QVariant esperado;
};

// A row for Errores; numero stays 0 when the statement throws nothing, so 0 would expect the
// statement to succeed.
struct CasoError {
    const char* nombre;
    const char* sql; // an action statement that must fail and leave ART as it was
    long numero;
};

// gtest builds a new fixture for each TEST_F, so every test starts from the database made in SetUp
// and nothing one test stores is seen by another.
class BddConformidad : public ::testing::Test {
protected:
    // ASSERT_TRUE makes SetUp stop the test if the temporary folder could not be made.
    void SetUp() override {
        ASSERT_TRUE(carpeta.isValid());
        bd = motor.CreateDatabase(carpeta.filePath(QStringLiteral("JET.MDB")),
                                  QStringLiteral(";LANGID=0x0409;CP=1252;COUNTRY=0"));
        bd->Execute(
            QStringLiteral("CREATE TABLE ART (CODIGO TEXT(5), CANT SHORT, STOCK LONG, F DATETIME, ACTIVO YESNO, "
                           "PRECIO CURRENCY, DESCR TEXT(20), B BYTE)"));
        bd->Execute(QStringLiteral("CREATE TABLE CLAVES (K TEXT(5), V LONG, CONSTRAINT PrimaryKey PRIMARY KEY (K))"));
        // ART gets one row, A1, with CANT 4, STOCK 100, F on 31 Jan 2024 at 10:30, PRECIO 0.1 and
        // DESCR 'tornillo'; ACTIVO and B are left unset and CLAVES stays empty. Many expected
        // values below are worked from this row; for example, "STOCK / (CANT - 4)" divides by zero
        // because CANT is 4.
        bd->Execute(
            QStringLiteral("INSERT INTO ART (CODIGO, CANT, STOCK, F, PRECIO, DESCR) "
                           "VALUES ('A1', 4, 100, #1/31/2024 10:30#, 0.1, 'tornillo')"));
    }

    // With no rows the result is the text "<sin filas>", so an empty result fails the comparison
    // and shows a readable value. A row whose first field is Null gives an invalid QVariant
    // instead, as "Sum de nada" expects.
    QVariant Primero(const QString& sql) {
        auto rs = bd->OpenRecordset(sql);
        if (rs->Eof()) return QStringLiteral("<sin filas>");
        return rs->Fields()[0].Value();
    }

    // Snapshot of ART as text, one line per row with the fields joined by '|'. Errores takes it
    // before and after a failing statement; it covers ART only, so a failed write to another table
    // is checked by its error number alone.
    QString Contenido() {
        auto rs = bd->OpenRecordset(QStringLiteral("SELECT * FROM ART"));
        QStringList filas;
        for (; !rs->Eof(); rs->MoveNext()) {
            QStringList f;
            for (int i = 0; i < rs->Fields().Count(); ++i) f << rs->Fields()[i].Value().toString();
            filas << f.join(u'|');
        }
        return filas.join(u'\n');
    }

    // The first field of every row, sorted (Jet does not order rows tied under ORDER BY).
    QString Filas(const QString& sql) {
        // Because the values are sorted as text, a case here cannot check row order: "TOP 2 ...
        // ORDER BY CANT" is expected as "D1,D2,E", in alphabetical order and not in CANT order.
        auto rs = bd->OpenRecordset(sql);
        QStringList filas;
        for (; !rs->Eof(); rs->MoveNext()) filas << rs->Fields()[0].Value().toString();
        filas.sort();
        return filas.join(u',');
    }

    // Runs the check of every case under its name; an engine error is that case's failure.
    template <typename Caso, typename Prueba>
    static void CadaCaso(std::initializer_list<Caso> casos, Prueba prueba) {
        for (const auto& c : casos) {
            SCOPED_TRACE(c.nombre);
            // The catch is inside the loop so that one case's engine error is reported under its
            // own trace and the remaining cases still run. Any other exception type is not caught
            // and ends the test.
            try {
                prueba(c);
            } catch (const ErrorMotor& e) {
                ADD_FAILURE() << e.Numero() << " " << e.Descripcion().toStdString();
            }
        }
    }

    void ListasDeFilas(std::initializer_list<CasoFilas> casos) {
        // Compares the sorted, comma-joined first fields that Filas returns with the expected
        // text.
        CadaCaso(casos, [&](const CasoFilas& c) {
            EXPECT_EQ(Filas(QString::fromUtf8(c.sql)), QString::fromUtf8(c.esperado)) << c.sql;
        });
    }

    // Each action runs, then its query must give the value (the actions build on each other).
    void Acciones(std::initializer_list<CasoAccion> casos) {
        // The action runs with dbFailOnError. If it throws, CadaCaso records the failure, and the
        // later cases that depend on what it should have made will usually fail too.
        CadaCaso(casos, [&](const CasoAccion& c) {
            bd->Execute(QString::fromUtf8(c.accion), dbFailOnError);
            EXPECT_EQ(Primero(QString::fromUtf8(c.consulta)), c.esperado) << c.accion;
        });
    }

    void Valores(std::initializer_list<CasoValor> casos) {
        // Runs each SELECT through Primero and compares its first value; a statement the engine
        // refuses becomes that case's failure, through CadaCaso.
        CadaCaso(casos, [&](const CasoValor& c) { EXPECT_EQ(Primero(QString::fromUtf8(c.sql)), c.esperado) << c.sql; });
    }

    // Errores does not use CadaCaso, because here the thrown error is the expected result and its
    // number is compared, not reported as a failure.
    void Errores(std::initializer_list<CasoError> casos) {
        for (const auto& c : casos) {
            SCOPED_TRACE(c.nombre);
            // Taken before the statement so that the comparison after it shows whether any part of
            // a failed statement was stored.
            const QString antes = Contenido();
            long numero = 0;
            try {
                bd->Execute(QString::fromUtf8(c.sql), dbFailOnError);
            } catch (const ErrorMotor& e) {
                numero = e.Numero();
                // Each failing statement must leave exactly one error in the engine's collection,
                // so errors from earlier cases must not pile up there.
                EXPECT_EQ(motor.Errors().size(), 1u) << "one failure, one error";
                EXPECT_FALSE(e.Descripcion().isEmpty());
            }
            // A statement that does not throw leaves numero at 0 and fails here against the
            // expected number.
            EXPECT_EQ(numero, c.numero) << c.sql;
            EXPECT_EQ(Contenido(), antes) << "nothing of a failed statement is stored";
        }
    }

    // Members are destroyed in reverse order, so bd is released first, then carpeta removes the
    // folder, and motor goes last.
    MotorJet motor;
    QTemporaryDir carpeta;
    std::shared_ptr<Database> bd;
};

// Seconds are always zero; h and mi default to midnight for values that are only a date.
QDateTime Fecha(int a, int m, int d, int h = 0, int mi = 0) { return QDateTime(QDate(a, m, d), QTime(h, mi)); }

} // namespace

TEST_F(BddConformidad, TiposRechazanLoQueNoCabe) {
    // Every statement must fail with its number and leave ART unchanged. "fila del informe" breaks
    // four rules at once, and the number expected is the one for the over-long text. The accented
    // case has six letters against TEXT(5), so length is counted in letters. The UPDATE case
    // triples 'tornillo' to 24 letters against TEXT(20). 40000 is beyond SHORT, and 3000000000 is
    // beyond LONG's 2147483647. "dos claves nulas" inserts through a SELECT over ART and must also
    // be refused with ClaveNula.
    Errores({
        {"fila del informe",
         "INSERT INTO ART (CODIGO,CANT,STOCK,F) VALUES ('ABCDEFGH',40000,'abc','no es fecha')",
         NumeroError::CampoPequeno},
        {"texto más largo que el campo", "INSERT INTO ART (CODIGO) VALUES ('ABCDEF')", NumeroError::CampoPequeno},
        {"texto acentuado más largo que el campo",
         "INSERT INTO ART (CODIGO) VALUES ('ÁÉÍÓÚÑ')",
         NumeroError::CampoPequeno},
        {"texto largo en UPDATE", "UPDATE ART SET DESCR = DESCR & DESCR & DESCR", NumeroError::CampoPequeno},
        {"entero corto desbordado", "INSERT INTO ART (CANT) VALUES (40000)", NumeroError::Desbordamiento},
        {"byte negativo", "INSERT INTO ART (B) VALUES (-1)", NumeroError::Desbordamiento},
        {"largo desbordado", "UPDATE ART SET STOCK = 3000000000", NumeroError::Desbordamiento},
        {"texto en un número", "INSERT INTO ART (STOCK) VALUES ('abc')", NumeroError::TiposNoCoinciden},
        {"decimales en un entero", "INSERT INTO ART (STOCK) VALUES (1.5)", NumeroError::TiposNoCoinciden},
        {"texto que no es fecha", "INSERT INTO ART (F) VALUES ('no es fecha')", NumeroError::TiposNoCoinciden},
        {"texto en moneda", "UPDATE ART SET PRECIO = 'caro'", NumeroError::TiposNoCoinciden},
        {"sí/no nunca nulo", "INSERT INTO ART (CODIGO, ACTIVO) VALUES ('N', Null)", NumeroError::NuloNoVariante},
        {"clave principal nula", "INSERT INTO CLAVES (V) VALUES (1)", NumeroError::ClaveNula},
        {"dos claves nulas", "INSERT INTO CLAVES (K, V) SELECT Null, STOCK FROM ART", NumeroError::ClaveNula},
    });
}

TEST_F(BddConformidad, TiposGuardanLoQueConvierte) {
    // '12' into a SHORT and 7.0 into a LONG are converted, while 'abc' and 1.5 were refused above:
    // text is taken only when it reads as a number, and a real only when it has no decimals.
    bd->Execute(QStringLiteral("INSERT INTO ART (CODIGO, CANT, STOCK) VALUES ('B2', '12', 7.0)"));
    // Five letters in ten bytes: the field counts letters.
    bd->Execute(QStringLiteral("INSERT INTO ART (CODIGO, STOCK) VALUES ('ÁÉÍÓÚ', 8)"));
    // B2 was inserted without ACTIVO, yet it reads back false and NOT ACTIVO finds it, so a
    // missing Yes/No is stored as No and not as Null.
    Valores({
        {"texto acentuado que cabe justo", "SELECT CODIGO FROM ART WHERE STOCK = 8", QStringLiteral("ÁÉÍÓÚ")},
        {"texto numérico en un entero", "SELECT CANT FROM ART WHERE CODIGO = 'B2'", 12},
        {"real entero en un largo", "SELECT STOCK FROM ART WHERE CODIGO = 'B2'", 7},
        {"sí/no sin valor es No", "SELECT ACTIVO FROM ART WHERE CODIGO = 'B2'", false},
        {"NOT de un sí/no sin valor",
         "SELECT CODIGO FROM ART WHERE NOT ACTIVO AND CODIGO = 'B2'",
         QStringLiteral("B2")},
        {"fecha leída como fecha", "SELECT F FROM ART WHERE CODIGO = 'A1'", Fecha(2024, 1, 31, 10, 30)},
    });
}

TEST_F(BddConformidad, FechasComoNumeroDeDia) {
    // Adding a number to a date adds days: 31 Jan 2024 plus 30 is 1 Mar 2024, because 2024's
    // February has 29 days, and the time of 10:30 is kept.
    bd->Execute(QStringLiteral("UPDATE ART SET F = F + 30"));
    bd->Execute(QStringLiteral("INSERT INTO ART (CODIGO, F) VALUES ('V', #12/30/1899#)"));
    // A date before day zero that also has a time; it must read back with its 6:00 AM, not shifted
    // by a day.
    bd->Execute(QStringLiteral("INSERT INTO ART (CODIGO, F) VALUES ('P', #1/1/1800 6:00 AM#)"));
    // All three stored dates are in the past, so "antes de hoy" counts 3. P, in 1800, sorts first
    // and A1 last.
    Valores({
        {"treinta días después", "SELECT F FROM ART WHERE CODIGO = 'A1'", Fecha(2024, 3, 1, 10, 30)},
        {"el día cero", "SELECT F FROM ART WHERE CODIGO = 'V'", Fecha(1899, 12, 30)},
        {"antes del día cero", "SELECT F FROM ART WHERE CODIGO = 'P'", Fecha(1800, 1, 1, 6)},
        {"antes de hoy", "SELECT COUNT(*) FROM ART WHERE F < Date()", 3},
        {"después de un literal", "SELECT CODIGO FROM ART WHERE F > #2/29/2024#", QStringLiteral("A1")},
        {"orden por fecha", "SELECT CODIGO FROM ART ORDER BY F", QStringLiteral("P")},
        {"orden descendente", "SELECT CODIGO FROM ART ORDER BY F DESC", QStringLiteral("A1")},
    });
}

TEST_F(BddConformidad, MonedaExacta) {
    // Nine more rows of 0.1: their sum is exactly 1, which adding the numbers themselves misses.
    for (int i = 0; i < 9; ++i)
        bd->Execute(QStringLiteral("INSERT INTO ART (CODIGO, PRECIO) VALUES ('D%1', 0.1)").arg(i));
    // Ties at the fifth decimal are stored rounded to four, half to even: in 0.12345 the fourth
    // digit 4 is even, so it stays 0.1234; in 0.12355 the 5 is odd, so it becomes 0.1236.
    bd->Execute(QStringLiteral("INSERT INTO ART (CODIGO, PRECIO) VALUES ('R1', 0.12345)"));
    bd->Execute(QStringLiteral("INSERT INTO ART (CODIGO, PRECIO) VALUES ('R2', 0.12355)"));
    // The SELECT over ART yields one row (A1), so a single R3 row is stored, with 2.00017 rounded
    // to 2.0002.
    bd->Execute(QStringLiteral("INSERT INTO ART (CODIGO, PRECIO) SELECT 'R3', 2.00017 FROM ART WHERE CODIGO = 'A1'"));
    // Q_PRECIOS renames PRECIO to P and leaves PRECIO * 1 unnamed, so that column is reached below
    // as Expr1000.
    bd->CreateQueryDef(QStringLiteral("Q_PRECIOS"), QStringLiteral("SELECT CODIGO, PRECIO AS P, PRECIO * 1 FROM ART"));
    bd->CreateQueryDef(QStringLiteral("Q_TODO"), QStringLiteral("SELECT * FROM Q_PRECIOS"));
    // A true comparison reads as -1, Jet's True. The Sum cases add A1 and the nine D rows, ten
    // times 0.1, which must give exactly 1. Currency times the real 0.5 gives the real 0.05. A Sum
    // over no rows is Null, not zero.
    Valores({
        {"campo más un número", "SELECT PRECIO + 0.2 = 0.3 FROM ART WHERE CODIGO = 'A1'", -1},
        {"número menos un campo", "SELECT 0.3 - PRECIO = 0.2 FROM ART WHERE CODIGO = 'A1'", -1},
        {"campo por un entero", "SELECT PRECIO * 3 = 0.3 FROM ART WHERE CODIGO = 'A1'", -1},
        {"campo por campo", "SELECT PRECIO * PRECIO = 0.01 FROM ART WHERE CODIGO = 'A1'", -1},
        {"suma de CCur", "SELECT CCur(0.1) + CCur(0.2) = CCur(0.3)", -1},
        {"Nz con cero", "SELECT Nz(PRECIO, 0) + 0.2 = 0.3 FROM ART WHERE CODIGO = 'A1'", -1},
        {"IIf con cero", "SELECT IIf(STOCK > 0, PRECIO, 0) + 0.2 = 0.3 FROM ART WHERE CODIGO = 'A1'", -1},
        {"el valor de la suma", "SELECT PRECIO + 0.2 FROM ART WHERE CODIGO = 'A1'", 0.3},
        {"en una condición", "SELECT CODIGO FROM ART WHERE PRECIO + 0.2 = 0.3 AND CODIGO = 'A1'", QStringLiteral("A1")},
        {"Sum exacta", "SELECT Sum(PRECIO) FROM ART WHERE CODIGO = 'A1' OR CODIGO LIKE 'D*'", 1.0},
        {"Sum comparada", "SELECT Sum(PRECIO) = 1 FROM ART WHERE CODIGO = 'A1' OR CODIGO LIKE 'D*'", -1},
        {"Avg", "SELECT Avg(PRECIO) FROM ART WHERE CODIGO = 'A1' OR CODIGO LIKE 'D*'", 0.1},
        {"Sum de nada", "SELECT Sum(PRECIO) FROM ART WHERE CODIGO = 'nadie'", QVariant()},
        {"Sum de una consulta guardada", "SELECT Sum(P) FROM Q_PRECIOS WHERE CODIGO = 'A1' OR CODIGO LIKE 'D*'", 1.0},
        {"campo de una consulta con su nombre", "SELECT Q.P + 0.2 = 0.3 FROM Q_PRECIOS AS Q WHERE CODIGO = 'A1'", -1},
        {"columna calculada de una consulta", "SELECT Expr1000 + 0.2 = 0.3 FROM Q_PRECIOS WHERE CODIGO = 'A1'", -1},
        {"consulta de una consulta", "SELECT P + 0.2 = 0.3 FROM Q_TODO WHERE CODIGO = 'A1'", -1},
        {"Sum de una subconsulta",
         "SELECT Sum(X.P) FROM (SELECT PRECIO AS P FROM ART WHERE CODIGO = 'A1' OR CODIGO LIKE 'D*') AS X",
         1.0},
        {"campo de una subconsulta con *",
         "SELECT X.PRECIO + 0.2 = 0.3 FROM (SELECT * FROM ART) AS X WHERE X.CODIGO = 'A1'",
         -1},
        {"moneda por un real es real", "SELECT PRECIO * 0.5 FROM ART WHERE CODIGO = 'A1'", 0.05},
        {"al guardar, media hacia el par de abajo", "SELECT PRECIO FROM ART WHERE CODIGO = 'R1'", 0.1234},
        {"al guardar, media hacia el par de arriba", "SELECT PRECIO FROM ART WHERE CODIGO = 'R2'", 0.1236},
        {"al guardar desde un SELECT", "SELECT PRECIO FROM ART WHERE CODIGO = 'R3'", 2.0002},
    });
    // The actions build on each other. RD's 0.12345 is kept whole while the column is DOUBLE and
    // rounded to 0.1234 only by ALTER COLUMN. R2's 0.00016 becomes 0.0002 when INSERT ... SELECT *
    // copies it into MD's currency column. The self-join UPDATE rounds 2.71828 to 2.7183.
    Acciones({
        {"tabla creada con SELECT INTO",
         "SELECT PRECIO + 0.6 AS P INTO T3 FROM ART WHERE CODIGO = 'A1'",
         "SELECT P + 0.1 = 0.8 FROM T3",
         -1},
        {"tabla de reales", "CREATE TABLE RD (X DOUBLE)", "SELECT Count(*) FROM RD", 0},
        {"un real con cinco decimales", "INSERT INTO RD VALUES (0.12345)", "SELECT X FROM RD", 0.12345},
        {"ALTER COLUMN a moneda redondea lo guardado",
         "ALTER TABLE RD ALTER COLUMN X CURRENCY",
         "SELECT X FROM RD",
         0.1234},
        {"moneda con un valor predeterminado de cinco decimales",
         "CREATE TABLE MD (K TEXT(1), M CURRENCY DEFAULT 0.12345)",
         "SELECT Count(*) FROM MD",
         0},
        {"la fila nueva lo toma redondeado", "INSERT INTO MD (K) VALUES ('a')", "SELECT M FROM MD", 0.1234},
        {"tabla de dos reales", "CREATE TABLE R2 (K TEXT(1), X DOUBLE)", "SELECT Count(*) FROM R2", 0},
        {"dos reales", "INSERT INTO R2 VALUES ('c', 0.00016)", "SELECT X FROM R2", 0.00016},
        {"INSERT con SELECT *", "INSERT INTO MD SELECT * FROM R2", "SELECT M FROM MD WHERE K = 'c'", 0.0002},
        {"UPDATE con suma",
         "UPDATE ART SET PRECIO = PRECIO + 0.2 WHERE CODIGO = 'A1'",
         "SELECT PRECIO = 0.3 FROM ART WHERE CODIGO = 'A1'",
         -1},
        {"UPDATE sobre una combinación",
         "UPDATE ART INNER JOIN ART AS B ON ART.CODIGO = B.CODIGO SET ART.PRECIO = 2.71828 WHERE ART.CODIGO = 'A1'",
         "SELECT PRECIO FROM ART WHERE CODIGO = 'A1'",
         2.7183},
    });
    // Each CCur(922337203685477) fits in currency on its own, but their sum goes past the largest
    // currency value, so the addition itself must overflow.
    Errores({
        {"fuera del rango al guardar", "UPDATE ART SET PRECIO = 1E15", NumeroError::Desbordamiento},
        {"suma que desborda",
         "UPDATE ART SET PRECIO = CCur(922337203685477) + CCur(922337203685477)",
         NumeroError::Desbordamiento},
        {"texto en moneda", "INSERT INTO ART (CODIGO, PRECIO) VALUES ('X', 'caro')", NumeroError::TiposNoCoinciden},
    });
}

TEST_F(BddConformidad, MonedaPorRecordsetYParametros) {
    {
        // The braces end this recordset before the statements below run.
        auto rs = bd->OpenRecordset(QStringLiteral("ART"));
        rs->AddNew();
        rs->Fields()[QStringLiteral("CODIGO")].SetValue(QStringLiteral("N"));
        // Values given through a recordset follow the same rules as SQL: 1.23456 is stored as
        // 1.2346, and 0.5 into a Yes/No is True.
        rs->Fields()[QStringLiteral("PRECIO")].SetValue(1.23456);
        rs->Fields()[QStringLiteral("ACTIVO")].SetValue(0.5);
        rs->Update();
    }
    // The QueryDef has no name; its currency parameter rounds 0.30004 to 0.3, so A1's PRECIO then
    // equals 0.3 exactly.
    auto consulta = bd->CreateQueryDef(
        QString(), QStringLiteral("PARAMETERS P CURRENCY; UPDATE ART SET PRECIO = P WHERE CODIGO = 'A1'"));
    consulta.Parameters(0).SetValue(0.30004);
    consulta.Execute();
    Valores({
        {"AddNew redondea a cuatro decimales", "SELECT PRECIO FROM ART WHERE CODIGO = 'N'", 1.2346},
        {"AddNew de un sí/no", "SELECT ACTIVO + 0 FROM ART WHERE CODIGO = 'N'", -1},
        {"parámetro de moneda", "SELECT PRECIO = 0.3 FROM ART WHERE CODIGO = 'A1'", -1},
    });
    // Only the field types are checked: a Sum of currency and a currency plus an integer both stay
    // dbCurrency.
    auto rs = bd->OpenRecordset(QStringLiteral("SELECT Sum(PRECIO), PRECIO + 1 FROM ART GROUP BY PRECIO"));
    EXPECT_EQ(rs->Fields()[0].Type(), Tipo::dbCurrency);
    EXPECT_EQ(rs->Fields()[1].Type(), Tipo::dbCurrency);
    // FindFirst criteria are exact on currency too, on a table's rows and on a query's.
    for (const char* origen : {"SELECT * FROM ART", "SELECT DISTINCT CODIGO, PRECIO FROM ART"}) {
        SCOPED_TRACE(origen);
        auto busca = bd->OpenRecordset(QString::fromUtf8(origen));
        busca->FindFirst(QStringLiteral("PRECIO - 0.2 = 0.1"));
        ASSERT_FALSE(busca->NoMatch());
        EXPECT_EQ(busca->Fields()[QStringLiteral("CODIGO")].Value(), QStringLiteral("A1"));
    }
}

TEST_F(BddConformidad, SiNoGuardaMenosUnoOCero) {
    // ACTIVO + 0 reads the stored number rather than a boolean: any value other than zero must be
    // stored as -1. Not of the stored -1 is 0, while Not of 1 would be -2. The VALUES list without
    // field names fills ART's eight columns in order, so ACTIVO receives 2. The SELECT case stores
    // STOCK, which is 100. SN's 5 and SL's 3 both end up as -1 once they land in Yes/No columns.
    Acciones({
        {"un uno es True", "UPDATE ART SET ACTIVO = 1", "SELECT ACTIVO + 0 FROM ART", -1},
        {"Not de lo guardado", "UPDATE ART SET ACTIVO = 1", "SELECT Not ACTIVO FROM ART", 0},
        {"un medio es True", "UPDATE ART SET ACTIVO = 0.5", "SELECT CInt(ACTIVO) FROM ART", -1},
        {"cero es False", "UPDATE ART SET ACTIVO = 0", "SELECT ACTIVO + 0 FROM ART", 0},
        {"en VALUES",
         "INSERT INTO ART (CODIGO, ACTIVO) VALUES ('S', 7)",
         "SELECT ACTIVO + 0 FROM ART WHERE CODIGO = 'S'",
         -1},
        {"en VALUES sin lista de campos",
         "INSERT INTO ART VALUES ('T', 1, 2, Null, 2, 0, Null, 3)",
         "SELECT ACTIVO + 0 FROM ART WHERE CODIGO = 'T'",
         -1},
        {"desde un SELECT",
         "INSERT INTO ART (CODIGO, ACTIVO) SELECT 'U', STOCK FROM ART WHERE CODIGO = 'A1'",
         "SELECT ACTIVO + 0 FROM ART WHERE CODIGO = 'U'",
         -1},
        {"tabla de enteros", "CREATE TABLE SN (X LONG)", "SELECT Count(*) FROM SN", 0},
        {"un cinco", "INSERT INTO SN VALUES (5)", "SELECT X FROM SN", 5},
        {"ALTER COLUMN a sí/no", "ALTER TABLE SN ALTER COLUMN X YESNO", "SELECT X + 0 FROM SN", -1},
        {"sí/no con valor predeterminado 1",
         "CREATE TABLE SD (K TEXT(1), X YESNO DEFAULT 1)",
         "SELECT Count(*) FROM SD",
         0},
        {"la fila nueva es True", "INSERT INTO SD (K) VALUES ('a')", "SELECT X + 0 FROM SD", -1},
        {"tabla de dos enteros", "CREATE TABLE SL (K TEXT(1), X LONG)", "SELECT Count(*) FROM SL", 0},
        {"un tres", "INSERT INTO SL VALUES ('b', 3)", "SELECT X FROM SL", 3},
        {"INSERT con SELECT *", "INSERT INTO SD SELECT * FROM SL", "SELECT X + 0 FROM SD WHERE K = 'b'", -1},
        {"una comparación",
         "UPDATE ART SET ACTIVO = (STOCK > 1) WHERE CODIGO = 'A1'",
         "SELECT ACTIVO + 0 FROM ART WHERE CODIGO = 'A1'",
         -1},
    });
}

TEST_F(BddConformidad, ExpresionesConTipoDeFecha) {
    // B2 has STOCK 0 and only a date, so Max(F) is 1 Mar 2024 and Min(F) stays A1's.
    bd->Execute(QStringLiteral("INSERT INTO ART (CODIGO, STOCK, F) VALUES ('B2', 0, #3/1/2024#)"));
    // Each result must still read as a date, including through IIf with a Null branch and Nz. Max
    // minus Min is 29.5625 days, because 10:30 is 0.4375 of a day. Grouping by STOCK puts B2's
    // group first, since its STOCK is 0.
    Valores({
        {"campo más un día", "SELECT F + 1 FROM ART WHERE CODIGO = 'A1'", Fecha(2024, 2, 1, 10, 30)},
        {"campo menos un día", "SELECT F - 1 FROM ART WHERE CODIGO = 'A1'", Fecha(2024, 1, 30, 10, 30)},
        {"con el nombre de la tabla", "SELECT A.F + 1 FROM ART AS A WHERE CODIGO = 'A1'", Fecha(2024, 2, 1, 10, 30)},
        {"Max", "SELECT Max(F) FROM ART", Fecha(2024, 3, 1)},
        {"Min", "SELECT Min(F) FROM ART", Fecha(2024, 1, 31, 10, 30)},
        {"First", "SELECT First(F) FROM ART", Fecha(2024, 1, 31, 10, 30)},
        {"Last", "SELECT Last(F) FROM ART", Fecha(2024, 3, 1)},
        {"IIf con Null", "SELECT IIf(STOCK > 0, F, Null) FROM ART WHERE CODIGO = 'A1'", Fecha(2024, 1, 31, 10, 30)},
        {"Nz", "SELECT Nz(F, #1/1/2000#) FROM ART WHERE CODIGO = 'A1'", Fecha(2024, 1, 31, 10, 30)},
        {"resta de dos fechas es un número", "SELECT Max(F) - Min(F) > 29 FROM ART", -1},
        {"por agrupación", "SELECT Max(F) FROM ART GROUP BY STOCK ORDER BY STOCK", Fecha(2024, 3, 1)},
    });
    // A table made by SELECT INTO must keep the date type for the aggregated column.
    Acciones({
        {"tabla creada con SELECT INTO", "SELECT Max(F) AS M INTO T4 FROM ART", "SELECT M FROM T4", Fecha(2024, 3, 1)},
    });
}

TEST_F(BddConformidad, NombresDeLasColumnasCalculadas) {
    struct Caso {
        const char* nombre;
        const char* sql;
        const char* columnas; // the names of the result's fields, joined by commas
    };
    // Unnamed expressions are named Expr1000, Expr1001, ... in order; plain fields and aliased
    // columns do not use up a number, so "STOCK + 1 AS MAS, STOCK * 2" gives MAS, Expr1000. A
    // qualified field keeps its bare name.
    const Caso casos[] = {
        {"campo y expresiones", "SELECT CODIGO, STOCK + 1, CODIGO & DESCR FROM ART", "CODIGO,Expr1000,Expr1001"},
        {"agregados", "SELECT Count(*), Sum(STOCK) FROM ART", "Expr1000,Expr1001"},
        {"con nombre propio", "SELECT STOCK + 1 AS MAS, STOCK * 2 FROM ART", "MAS,Expr1000"},
        {"campo con su tabla", "SELECT ART.CODIGO, A.STOCK FROM ART, ART AS A", "CODIGO,STOCK"},
        {"tras el asterisco", "SELECT *, 1 FROM CLAVES", "K,V,Expr1000"},
        {"sin tabla", "SELECT 7 / 2", "Expr1000"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        auto rs = bd->OpenRecordset(QString::fromUtf8(c.sql));
        QStringList nombres;
        for (int i = 0; i < rs->Fields().Count(); ++i) nombres << rs->Fields()[i].Name();
        EXPECT_EQ(nombres.join(u','), QString::fromUtf8(c.columnas)) << c.sql;
    }
    // A field read by the name Jet gives it.
    auto rs = bd->OpenRecordset(QStringLiteral("SELECT Sum(STOCK) FROM ART"));
    // Sum(STOCK) over ART's one row is 100, read through the generated name.
    EXPECT_EQ(rs->Fields()[QStringLiteral("Expr1000")].Value(), 100);
}

TEST_F(BddConformidad, UnFalloEsUnErrorEnEspanol) {
    struct Caso {
        const char* nombre;
        const char* sql;
        long numero;
        const char* texto; // the start of the description
    };
    // Both halves of the UNION read ART's one row, giving 'x' and 'X'; CLAVES's key treats them as
    // the same value, so the insert is refused as a duplicate.
    const Caso casos[] = {
        {"tabla que falta",
         "DELETE FROM NADA",
         NumeroError::TablaNoEncontrada,
         "El motor de base de datos no puede encontrar"},
        {"duplicado",
         "INSERT INTO CLAVES (K) SELECT 'x' FROM ART UNION ALL SELECT 'X' FROM ART",
         NumeroError::ValoresDuplicados,
         "Los cambios que solicitó"},
        {"texto largo",
         "UPDATE ART SET CODIGO = 'ABCDEFGHIJ'",
         NumeroError::CampoPequeno,
         "El campo es demasiado pequeño"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        try {
            // Called without dbFailOnError, and the error must still be thrown.
            bd->Execute(QString::fromUtf8(c.sql));
            ADD_FAILURE() << "no error";
        } catch (const ErrorMotor& e) {
            // The exception must carry exactly one error, with its number and a description
            // starting with the expected Spanish text.
            ASSERT_EQ(e.Errores().size(), 1u);
            EXPECT_EQ(e.Numero(), c.numero);
            EXPECT_TRUE(e.Descripcion().startsWith(QString::fromUtf8(c.texto))) << e.Descripcion().toStdString();
        }
    }
}

// A name the file does not hold is the error Jet gives for it, naming it: a table first, then
// a field (a parameter without a value); the names a statement may use besides its tables'
// fields (aliases, outer queries' fields, parameters) are never the one blamed.
TEST_F(BddConformidad, UnNombreQueFaltaEsElErrorDeJet) {
    // The query is saved even though BORRADA does not exist; the missing table shows up only when
    // Q_ROTA is opened.
    bd->CreateQueryDef(QStringLiteral("Q_ROTA"), QStringLiteral("SELECT * FROM BORRADA"));
    struct Caso {
        const char* nombre;
        const char* sql;
        long numero;
        const char* falta; // the name the description gives
    };
    const Caso casos[] = {
        {"tabla de FROM", "SELECT * FROM NADA", NumeroError::TablaNoEncontrada, "NADA"},
        {"tabla de una combinación antes que sus campos",
         "SELECT NADA.K FROM ART INNER JOIN NADA ON ART.CODIGO = NADA.K",
         NumeroError::TablaNoEncontrada,
         "NADA"},
        {"tabla dentro de una consulta guardada", "SELECT * FROM Q_ROTA", NumeroError::TablaNoEncontrada, "BORRADA"},
        {"tabla de una subconsulta",
         "SELECT * FROM ART WHERE CODIGO IN (SELECT K FROM NADA)",
         NumeroError::TablaNoEncontrada,
         "NADA"},
        {"campo escrito por INSERT",
         "INSERT INTO ART (CODIGO, NADA) VALUES ('z', 1)",
         NumeroError::ParametrosInsuficientes,
         "NADA"},
        {"campo escrito por UPDATE", "UPDATE ART SET NADA = 1", NumeroError::ParametrosInsuficientes, "NADA"},
        {"campo tras un alias de la lista",
         "SELECT CODIGO AS X FROM ART ORDER BY X, NADA",
         NumeroError::ParametrosInsuficientes,
         "NADA"},
        {"campo junto a uno de la consulta de fuera",
         "SELECT CODIGO FROM ART AS O WHERE EXISTS (SELECT * FROM ART WHERE ART.CODIGO = O.CODIGO AND NADA = 1)",
         NumeroError::ParametrosInsuficientes,
         "NADA"},
        {"campo calificado", "SELECT ART.NADA FROM ART", NumeroError::ParametrosInsuficientes, "ART.NADA"},
        {"tabla calificadora que no está en FROM",
         "SELECT X.CODIGO FROM ART",
         NumeroError::ParametrosInsuficientes,
         "X.CODIGO"},
        {"campo de una subconsulta en FROM",
         "SELECT S.CODIGO FROM (SELECT CODIGO, NADA FROM ART) AS S",
         NumeroError::ParametrosInsuficientes,
         "NADA"},
        {"columna que la subconsulta en FROM no da",
         "SELECT S.STOCK FROM (SELECT CODIGO FROM ART) AS S",
         NumeroError::ParametrosInsuficientes,
         "S.STOCK"},
        {"campo de una consulta guardada", "SELECT NADA FROM Q_PRECIOS", NumeroError::ParametrosInsuficientes, "NADA"},
        // Every name known: the storage's refusal stays a syntax error.
        {"UNION de listas desiguales",
         "SELECT CODIGO FROM ART UNION SELECT CODIGO, STOCK FROM ART",
         NumeroError::ErrorSintaxis,
         "UNION"},
    };
    // Made after the array, which holds only texts; it only has to exist before the loop opens
    // "SELECT NADA FROM Q_PRECIOS".
    bd->CreateQueryDef(QStringLiteral("Q_PRECIOS"), QStringLiteral("SELECT CODIGO, PRECIO AS P FROM ART"));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString sql = QString::fromUtf8(c.sql);
        try {
            // SELECT statements are opened as recordsets and the rest are executed; the prefix
            // check is case-sensitive, and every SELECT case above is written in capitals.
            if (sql.startsWith(QLatin1String("SELECT")))
                bd->OpenRecordset(sql);
            else
                bd->Execute(sql, dbFailOnError);
            ADD_FAILURE() << "no error";
        } catch (const ErrorMotor& e) {
            ASSERT_EQ(e.Errores().size(), 1u);
            EXPECT_EQ(e.Numero(), c.numero) << e.Descripcion().toStdString();
            // The description must contain the missing name exactly as the statement wrote it,
            // qualifier included, as in "ART.NADA" and "X.CODIGO".
            EXPECT_TRUE(e.Descripcion().contains(QString::fromUtf8(c.falta))) << e.Descripcion().toStdString();
        }
    }
    // A FindFirst criterion naming what is no field of the recordset.
    for (const auto& [origen, criterio, falta] : {
             // FindFirst is judged against the recordset's own fields: the UNION recordset has
             // only CODIGO, so STOCK is unknown even though ART has it.
             std::tuple{"ART", "NADA = 1", "NADA"},
             std::tuple{"ART", "ART.CODIGO = 'a' OR ART.NADA = 1", "ART.NADA"},
             std::tuple{"SELECT CODIGO FROM ART UNION SELECT CODIGO FROM ART", "STOCK = 1", "STOCK"},
         }) {
        SCOPED_TRACE(criterio);
        auto rs = bd->OpenRecordset(QString::fromUtf8(origen));
        try {
            rs->FindFirst(QString::fromUtf8(criterio));
            ADD_FAILURE() << "no error";
        } catch (const ErrorMotor& e) {
            EXPECT_EQ(e.Numero(), NumeroError::ParametrosInsuficientes) << e.Descripcion().toStdString();
            EXPECT_TRUE(e.Descripcion().contains(QString::fromUtf8(falta))) << e.Descripcion().toStdString();
        }
    }
}

// The engine's own functions leave their error beside the statement: the caller gets the number
// and the Spanish text alone, whether a statement writes or a recordset reads the failing row,
// and the next failure is its own.
TEST_F(BddConformidad, ErrorDeUnaFuncionJuntoALaInstruccion) {
    struct Caso {
        const char* nombre;
        const char* expresion; // fails on the row of ART
        long numero;
    };
    // Each expression fails on A1's values: Sqr(100 - 200) takes the root of -100, CInt(100 *
    // 1000) goes past SHORT, CANT - 4 is 0, F + Null is Null, and Abs('tornillo') cannot convert.
    const Caso casos[] = {
        {"argumento fuera de dominio", "Sqr(STOCK - 200)", NumeroError::ArgumentoNoValido},
        {"desbordamiento", "CInt(STOCK * 1000)", NumeroError::Desbordamiento},
        {"división por cero", "STOCK / (CANT - 4)", NumeroError::DivisionPorCero},
        {"Null donde hace falta un valor", "StrReverse(F + Null)", NumeroError::UsoNoValidoNulo},
        {"valor que no convierte", "Abs(DESCR)", NumeroError::TiposNoCoinciden},
    };
    // Runs hazlo and returns the thrown number and description, or 0 and an empty text when
    // nothing is thrown.
    const auto error = [](const std::function<void()>& hazlo) -> std::pair<long, QString> {
        try {
            hazlo();
        } catch (const ErrorMotor& e) {
            return {e.Numero(), e.Descripcion()};
        }
        return {0, QString()};
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString expresion = QString::fromUtf8(c.expresion);
        const auto alEscribir =
            error([&] { bd->Execute(QStringLiteral("UPDATE ART SET DESCR = ") + expresion, dbFailOnError); });
        EXPECT_EQ(alEscribir.first, c.numero);
        // The description must equal TextoError(numero) exactly: nothing from the statement or the
        // storage may be added to it.
        EXPECT_EQ(alEscribir.second, TextoError(c.numero));
        const auto alLeer = error([&] {
            auto rs = bd->OpenRecordset(QStringLiteral("SELECT ") + expresion + QStringLiteral(" FROM ART"));
            // The value is read only if a row exists, so the error may be raised while opening or
            // while reading the first field; either way it must be the same.
            if (!rs->Eof()) rs->Fields()[0].Value();
        });
        EXPECT_EQ(alLeer.first, c.numero);
        EXPECT_EQ(alLeer.second, TextoError(c.numero));
        // Running an unrelated failing statement next must report its own number, so the
        // function's error must not still be there from the case before.
        EXPECT_EQ(error([&] { bd->Execute(QStringLiteral("DELETE FROM NADA"), dbFailOnError); }).first,
                  NumeroError::TablaNoEncontrada);
    }
}

TEST_F(BddConformidad, OperadoresComoJet) {
    Valores({
        // Arithmetic
        {"/ da decimales", "SELECT 7 / 2", 3.5},
        {"\\ divide entero", "SELECT 7 \\ 2", 3},
        {"\\ redondea antes al par", "SELECT 7.5 \\ 2", 4},
        {"Mod", "SELECT 7 Mod 3", 1},
        {"Mod lleva el signo del dividendo", "SELECT -7 Mod 3", -1},
        {"Mod después de *", "SELECT 2 * 5 Mod 3", 1},
        {"Mod antes de +", "SELECT 1 + 5 Mod 3", 3},
        {"^", "SELECT 2 ^ 10", 1024.0},
        {"^ antes que el signo", "SELECT -2 ^ 2", -4.0},
        {"\\ después de *", "SELECT 10 \\ 2 * 3", 1},
        // Text
        {"& por debajo de +", "SELECT 'T: ' & STOCK + 1 FROM ART", QStringLiteral("T: 101")},
        {"& con Null es vacío", "SELECT 'a' & Null & 'b'", QStringLiteral("ab")},
        {"& de dos Null es Null", "SELECT Null & Null", QVariant()},
        {"& de un número", "SELECT 'x' & 2.5", QStringLiteral("x2.5")},
        {"+ une textos", "SELECT CODIGO + DESCR FROM ART", QStringLiteral("A1tornillo")},
        {"+ de texto numérico y número", "SELECT '1' + 1", 2},
        {"+ con Null es Null", "SELECT 'a' + Null", QVariant()},
        {"fecha más días", "SELECT CODIGO FROM ART WHERE F + 1 > #2/1/2024#", QStringLiteral("A1")},
        {"fecha literal más días es fecha", "SELECT #1/31/2024# + 1", Fecha(2024, 2, 1)},
        {"fecha menos días es fecha", "SELECT DateSerial(2024, 3, 1) - 1", Fecha(2024, 2, 29)},
        {"resta de fechas es un número", "SELECT #2/1/2024# - #1/31/2024#", 1.0},
        // Comparison
        {"= da -1", "SELECT 1 = 1", -1},
        {"<> da 0", "SELECT 1 <> 1", 0},
        {"Like con *", "SELECT DESCR Like 'TORN*' FROM ART", -1},
        {"Like con ?", "SELECT 'ab' Like 'a?'", -1},
        {"Like con #", "SELECT 'a1' Like 'a#'", -1},
        {"Like con # y una letra", "SELECT 'ab' Like 'a#'", 0},
        {"Like con [a-c]", "SELECT 'b' Like '[a-c]'", -1},
        {"Like con [!a-c]", "SELECT 'b' Like '[!a-c]'", 0},
        {"Not Like", "SELECT 'b' Not Like 'a*'", -1},
        {"Is Null", "SELECT Null Is Null", -1},
        {"Is Not Null", "SELECT ACTIVO Is Not Null FROM ART", -1},
        {"In", "SELECT 3 In (1, 2, 3)", -1},
        {"Not In", "SELECT 3 Not In (1, 2, 3)", 0},
        {"In con subconsulta", "SELECT 100 In (SELECT STOCK FROM ART)", -1},
        {"Between", "SELECT 5 Between 1 And 10", -1},
        {"Not Between", "SELECT 5 Not Between 1 And 10 Or False", 0},
        // Logic
        {"Not True", "SELECT Not True", 0},
        {"True And False", "SELECT True And False", 0},
        {"True Or False", "SELECT True Or False", -1},
        {"True Xor True", "SELECT True Xor True", 0},
        {"Xor de comparaciones", "SELECT 1 = 1 Xor 1 = 2", -1},
        {"Not de un número es de bits", "SELECT Not 5", -6},
        {"And de números es de bits", "SELECT 5 And 3", 1},
        {"Null And False", "SELECT Null And False", 0},
        {"Null Or True", "SELECT Null Or True", -1},
        {"Not antes que And", "SELECT Not 1 = 2 And 2 = 2", -1},
        {"And antes que Or", "SELECT 1 = 1 Or 1 = 2 And 1 = 2", -1},
        // In conditions
        {"Mod en WHERE", "SELECT CODIGO FROM ART WHERE STOCK Mod 7 = 2", QStringLiteral("A1")},
        {"Not sobre una comparación", "SELECT COUNT(*) FROM ART WHERE NOT STOCK = 5", 1},
        {"Between en WHERE",
         "SELECT CODIGO FROM ART WHERE STOCK Between 50 And 150 And CANT = 4",
         QStringLiteral("A1")},
        {"Like en WHERE", "SELECT CODIGO FROM ART WHERE DESCR Like '*nill*'", QStringLiteral("A1")},
    });
    // Eqv is refused as not supported rather than evaluated, and IS followed by anything other
    // than Null is a syntax error.
    Errores({
        {"división por cero", "UPDATE ART SET STOCK = STOCK / 0", NumeroError::DivisionPorCero},
        {"división entera por cero", "UPDATE ART SET STOCK = STOCK \\ 0", NumeroError::DivisionPorCero},
        {"Mod por cero", "UPDATE ART SET STOCK = STOCK Mod 0", NumeroError::DivisionPorCero},
        {"+ de texto y número", "UPDATE ART SET DESCR = 'T: ' + STOCK", NumeroError::TiposNoCoinciden},
        {"Eqv no se admite", "UPDATE ART SET STOCK = 1 Eqv 1", NumeroError::NoAdmitido},
        {"IS con algo que no es Null", "UPDATE ART SET STOCK = 1 WHERE CANT IS 4", NumeroError::ErrorSintaxis},
    });
}

TEST_F(BddConformidad, FuncionesComoJet) {
    // With B2 (STOCK 50) and C3 (STOCK 30) added, cases without WHERE read the first row, expected
    // to be A1. The aggregates come from 100, 50 and 30: the sum is 180 and the mean 60; the
    // squared deviations 1600 + 100 + 900 = 2600 give Var 1300 over two and VarP 866.6667 over
    // three, and StDev is the root of 1300, 36.0555.
    bd->Execute(QStringLiteral("INSERT INTO ART (CODIGO, STOCK, PRECIO, DESCR) VALUES ('B2', 50, 2.5, '  dos  ')"));
    bd->Execute(QStringLiteral("INSERT INTO ART (CODIGO, STOCK) VALUES ('C3', 30)"));
    // A few of these traced on A1's values: InStr finds 'NI' at 4 in 'tornillo' because it ignores
    // case; InStr from 6 in 'abcabc' sees only 'c'. Val skips blanks, so ' 12 5abc' is 125. 31 Jan
    // 2024 is a Wednesday: 4 counting from Sunday, 3 from Monday. One month after 31 Jan is 29
    // Feb. 10:30 plus 14 hours is 00:30 on 1 Feb. DateSerial(2024, 2, 30) rolls into 1 Mar.
    // Count(F) is 1, because only A1 has a date.
    Valores({
        // The rows of the report
        {"Left", "SELECT Left(CODIGO, 2) FROM ART", QStringLiteral("A1")},
        {"Year", "SELECT Year(F) FROM ART", 2024},
        {"DateAdd", "SELECT DateAdd('d', 1, F) FROM ART", Fecha(2024, 2, 1, 10, 30)},
        {"DateAdd con TOP PERCENT", "SELECT TOP 50 PERCENT DateAdd('d', 1, F) FROM ART", Fecha(2024, 2, 1, 10, 30)},
        {"Format de fecha", "SELECT Format(F, 'dd/mm/yyyy') FROM ART", QStringLiteral("31/01/2024")},
        // Decisions and Null
        {"IIf", "SELECT IIf(STOCK > 50, 'mucho', 'poco') FROM ART", QStringLiteral("mucho")},
        {"IIf con Null toma el segundo", "SELECT IIf(Null, 1, 2)", 2},
        {"Nz", "SELECT Nz(F, 0) FROM ART WHERE CODIGO = 'B2'", 0},
        {"IsNull", "SELECT IsNull(F) FROM ART WHERE CODIGO = 'B2'", -1},
        // Text
        {"Len", "SELECT Len(DESCR) FROM ART", 8},
        {"Right", "SELECT Right(DESCR, 3) FROM ART", QStringLiteral("llo")},
        {"Mid", "SELECT Mid(DESCR, 2, 3) FROM ART", QStringLiteral("orn")},
        {"Mid sin largo", "SELECT Mid(DESCR, 5) FROM ART", QStringLiteral("illo")},
        {"InStr", "SELECT InStr(DESCR, 'NI') FROM ART", 4},
        {"InStr desde", "SELECT InStr(6, 'abcabc', 'b')", 0},
        {"InStr binario", "SELECT InStr(1, 'abcABC', 'B', 0)", 5},
        {"LCase", "SELECT LCase('ÁrBol')", QStringLiteral("árbol")},
        {"UCase", "SELECT UCase('ñandú')", QStringLiteral("ÑANDÚ")},
        {"Trim", "SELECT '[' & Trim(DESCR) & ']' FROM ART WHERE CODIGO = 'B2'", QStringLiteral("[dos]")},
        {"LTrim", "SELECT LTrim(DESCR) FROM ART WHERE CODIGO = 'B2'", QStringLiteral("dos  ")},
        {"RTrim", "SELECT RTrim(DESCR) FROM ART WHERE CODIGO = 'B2'", QStringLiteral("  dos")},
        {"Space", "SELECT Space(3) & 'x'", QStringLiteral("   x")},
        {"String", "SELECT String(3, '*')", QStringLiteral("***")},
        {"Replace", "SELECT Replace('a-b-c', '-', '+')", QStringLiteral("a+b+c")},
        {"Replace sin distinguir mayúsculas", "SELECT Replace('aXbx', 'x', '')", QStringLiteral("ab")},
        // Numbers and conversions
        {"Val", "SELECT Val(' 12 5abc')", 125.0},
        {"Val sin número", "SELECT Val('abc')", 0.0},
        {"Str", "SELECT Str(5)", QStringLiteral(" 5")},
        {"CStr", "SELECT CStr(2.5)", QStringLiteral("2.5")},
        {"CInt redondea al par", "SELECT CInt(2.5)", 2},
        {"CLng", "SELECT CLng('3.5')", 4},
        {"CDbl", "SELECT CDbl('1.25')", 1.25},
        {"CCur", "SELECT CCur(1.234567)", 1.2346},
        {"CDate", "SELECT CDate('31/01/2024')", Fecha(2024, 1, 31)},
        {"CBool", "SELECT CBool(5)", -1},
        {"Int", "SELECT Int(-2.5)", -3.0},
        {"Fix", "SELECT Fix(-2.5)", -2.0},
        {"Abs", "SELECT Abs(-3)", 3},
        {"Round al par", "SELECT Round(2.5)", 2.0},
        {"Round con decimales", "SELECT Round(3.14159, 2)", 3.14},
        {"Sgn", "SELECT Sgn(-0.5)", -1},
        {"Format de número", "SELECT Format(1234.5, '#,##0.00')", QStringLiteral("1,234.50")},
        {"Format con ceros", "SELECT Format(7, '000')", QStringLiteral("007")},
        {"Format Percent", "SELECT Format(0.256, 'Percent')", QStringLiteral("25.60%")},
        {"Format Yes/No", "SELECT Format(ACTIVO, 'Yes/No') FROM ART", QStringLiteral("No")},
        // Dates
        {"Date es hoy", "SELECT Date() = Int(Now())", -1},
        {"Time es la hora de Now", "SELECT Abs(Time() - (Now() - Date())) < 0.001", -1},
        {"Month", "SELECT Month(F) FROM ART", 1},
        {"Day", "SELECT Day(F) FROM ART", 31},
        {"Hour", "SELECT Hour(F) FROM ART", 10},
        {"Minute", "SELECT Minute(F) FROM ART", 30},
        {"Second", "SELECT Second(F) FROM ART", 0},
        {"Weekday desde el domingo", "SELECT Weekday(F) FROM ART", 4},
        {"Weekday desde el lunes", "SELECT Weekday(F, 2) FROM ART", 3},
        {"DateAdd de meses al fin de mes", "SELECT DateAdd('m', 1, F) FROM ART", Fecha(2024, 2, 29, 10, 30)},
        {"DateAdd de horas", "SELECT DateAdd('h', 14, F) FROM ART", Fecha(2024, 2, 1, 0, 30)},
        {"DateDiff de días", "SELECT DateDiff('d', #1/1/2024#, F) FROM ART", 30},
        {"DateDiff de meses cuenta cambios", "SELECT DateDiff('m', #1/31/2024#, #2/1/2024#)", 1},
        {"DateDiff de años", "SELECT DateDiff('yyyy', #12/31/2023#, F) FROM ART", 1},
        {"DatePart trimestre", "SELECT DatePart('q', F) FROM ART", 1},
        {"DatePart día del año", "SELECT DatePart('y', #2/1/2024#)", 32},
        {"DateSerial se desborda al mes siguiente", "SELECT DateSerial(2024, 2, 30)", Fecha(2024, 3, 1)},
        {"DateSerial día cero", "SELECT DateSerial(2024, 3, 0)", Fecha(2024, 2, 29)},
        {"DateValue", "SELECT DateValue('31/01/2024 10:00')", Fecha(2024, 1, 31)},
        {"Format de fecha con nombres",
         "SELECT Format(F, 'dddd d mmmm yyyy hh:nn') FROM ART",
         QStringLiteral("miércoles 31 enero 2024 10:30")},
        {"Format Short Date", "SELECT Format(F, 'Short Date') FROM ART", QStringLiteral("31/01/2024")},
        // Aggregates
        {"Count", "SELECT Count(F) FROM ART", 1},
        {"Count(*)", "SELECT Count(*) FROM ART", 3},
        {"Sum", "SELECT Sum(STOCK) FROM ART", 180},
        {"Avg", "SELECT Avg(STOCK) FROM ART", 60.0},
        {"Min", "SELECT Min(STOCK) FROM ART", 30},
        {"Max de fechas", "SELECT CODIGO FROM ART WHERE F = (SELECT Max(F) FROM ART)", QStringLiteral("A1")},
        {"First", "SELECT First(CODIGO) FROM (SELECT CODIGO FROM ART ORDER BY CODIGO)", QStringLiteral("A1")},
        {"Last", "SELECT Last(CODIGO) FROM (SELECT CODIGO FROM ART ORDER BY CODIGO)", QStringLiteral("C3")},
        {"Var", "SELECT Var(STOCK) FROM ART", 1300.0},
        {"VarP", "SELECT Round(VarP(STOCK), 4) FROM ART", 866.6667},
        {"StDev", "SELECT Round(StDev(STOCK), 4) FROM ART", 36.0555},
        {"StDev de un valor es Null", "SELECT StDev(STOCK) FROM ART WHERE CODIGO = 'A1'", QVariant()},
        // Names of any letter case
        {"nombre en minúsculas", "SELECT ucase(left(codigo, 1)) FROM ART", QStringLiteral("A")},
    });
    // Functions of the storage and the engine's internal jet_ names must be unknown to query text,
    // exactly like a name that does not exist. Left with one argument is a syntax error, and Mid
    // from position 0 is outside the function's domain.
    Errores({
        {"función desconocida", "UPDATE ART SET STOCK = NoExiste(1)", NumeroError::FuncionNoDefinida},
        {"función del almacén", "UPDATE ART SET DESCR = sqlite_version()", NumeroError::FuncionNoDefinida},
        {"función propia del almacén", "UPDATE ART SET DESCR = substr(DESCR, 1, 2)", NumeroError::FuncionNoDefinida},
        {"implementación por su nombre interno",
         "UPDATE ART SET DESCR = jet_ucase(DESCR)",
         NumeroError::FuncionNoDefinida},
        {"comprobación interna", "UPDATE ART SET STOCK = jet_campo(1, 4, 4, 0)", NumeroError::FuncionNoDefinida},
        {"argumentos de menos", "UPDATE ART SET DESCR = Left(DESCR)", NumeroError::ErrorSintaxis},
        {"argumento fuera de dominio", "UPDATE ART SET DESCR = Mid(DESCR, 0)", NumeroError::ArgumentoNoValido},
        {"intervalo desconocido", "UPDATE ART SET F = DateAdd('x', 1, F)", NumeroError::ArgumentoNoValido},
        {"CInt desbordado", "UPDATE ART SET STOCK = CInt(40000)", NumeroError::Desbordamiento},
        {"texto que no es número", "UPDATE ART SET STOCK = Abs('abc')", NumeroError::TiposNoCoinciden},
        // Left out on purpose: no Decimal type, no arrays, nothing of the host's environment.
        {"CDec", "UPDATE ART SET STOCK = CDec(1)", NumeroError::FuncionNoDefinida},
        {"NPV", "UPDATE ART SET STOCK = NPV(0.1, STOCK)", NumeroError::FuncionNoDefinida},
        {"Environ", "UPDATE ART SET DESCR = Environ('PATH')", NumeroError::FuncionNoDefinida},
        {"forma con dólar de una función que no está",
         "UPDATE ART SET DESCR = Environ$('PATH')",
         NumeroError::FuncionNoDefinida},
    });
}

// The table is gathered from one file per family: a name written in two families, or one storage
// name given to two rows, would leave one of them out of reach.
TEST(TablaDeFunciones, CadaNombreLlevaASuFila) {
    // The storage names seen so far, to catch two rows that share one.
    std::set<QByteArray> almacen;
    for (const FuncionJet& f : FuncionesJet()) {
        SCOPED_TRACE(f.nombre ? f.nombre : f.almacen);
        // The row must be found under its name in capitals, and the lookup must return this very
        // row, so no earlier row with the same name can hide it.
        if (f.nombre) {
            EXPECT_EQ(BuscaFuncionJet(QString::fromLatin1(f.nombre).toUpper()), &f);
        }
        // Only rows that have a function need a storage name of their own.
        if (f.funcion) {
            EXPECT_TRUE(almacen.insert(QByteArray(f.almacen)).second) << "storage name given twice";
        }
        // The lowest argument count may not exceed the highest.
        EXPECT_LE(f.minimo, f.maximo);
    }
}

// Text functions a query may call besides the common ones; StrComp was refused with 3085.
TEST_F(BddConformidad, TextosComparadosYConvertidos) {
    // Inside a query StrComp compares as text by default, so 'ABCD' and 'abcd' give 0, and 'árbol'
    // sorts before 'arco'. InStrRev('abcabc', 'bc', 5) gives 2, because the match at 5 would end
    // past position 5. InStrRev with start -1 searches from the end. Asc and Chr work in the code
    // page set in SetUp, while AscW and ChrW use the character's own code. ART's only DESCR starts
    // with 't', code 116.
    Valores({
        {"StrComp como texto", "SELECT StrComp('ABCD', 'abcd', 1)", 0},
        {"StrComp binario", "SELECT StrComp('ABCD', 'abcd', 0)", -1},
        {"StrComp mayor", "SELECT StrComp('XYZ', 'ABCD')", 1},
        {"StrComp en una consulta compara como texto", "SELECT StrComp('ABCD', 'abcd')", 0},
        {"StrComp sigue el orden de la base", "SELECT StrComp('árbol', 'arco')", -1},
        {"StrComp de un campo", "SELECT StrComp(DESCR, 'TORNILLO') FROM ART", 0},
        {"StrComp con Null es Null", "SELECT StrComp(Null, 'a')", QVariant()},
        {"InStrRev", "SELECT InStrRev('abcabc', 'b')", 5},
        {"InStrRev hasta una posición", "SELECT InStrRev('abcabc', 'bc', 5)", 2},
        {"InStrRev sin encontrar", "SELECT InStrRev('abcabc', 'x')", 0},
        {"InStrRev de un texto vacío", "SELECT InStrRev('', 'a')", 0},
        {"InStrRev binario", "SELECT InStrRev('aBcb', 'B', -1, 0)", 2},
        {"StrReverse", "SELECT StrReverse('ñandú')", QStringLiteral("údnañ")},
        {"StrConv a mayúsculas", "SELECT StrConv('árbol', 1)", QStringLiteral("ÁRBOL")},
        {"StrConv a minúsculas", "SELECT StrConv('ÁRBOL', 2)", QStringLiteral("árbol")},
        {"StrConv a nombre propio", "SELECT StrConv('josé MARÍA pérez', 3)", QStringLiteral("José María Pérez")},
        {"AscW", "SELECT AscW('€')", 8364},
        {"AscW de la primera letra", "SELECT AscW('Apple')", 65},
        {"Asc en la página de códigos", "SELECT Asc('€')", 128},
        {"Asc en una expresión", "SELECT 1 + Asc('A')", 66},
        {"Asc como columna y como orden", "SELECT Asc(DESCR) FROM ART ORDER BY Asc(DESCR) DESC", 116},
        {"Chr", "SELECT Chr(62)", QStringLiteral(">")},
        {"Chr en la página de códigos", "SELECT Chr(241)", QStringLiteral("ñ")},
        {"ChrW", "SELECT ChrW(8364)", QStringLiteral("€")},
        // The text forms: the same work, a text for an answer.
        {"Left$", "SELECT Left$('abcd', 2)", QStringLiteral("ab")},
        {"Mid$ de un campo", "SELECT Mid$(DESCR, 2, 3) FROM ART WHERE CODIGO = 'A1'", QStringLiteral("orn")},
        {"UCase$ en minúsculas", "SELECT ucase$('abc')", QStringLiteral("ABC")},
        {"Format$", "SELECT Format$(5, '0.00')", QStringLiteral("5.00")},
        {"Str$ es texto", "SELECT TypeName(Str$(5))", QStringLiteral("String")},
    });
    // Chr(256) is beyond what the code page holds. Mode 7 is not a StrComp mode, while a Null mode
    // is an invalid use of Null. The $ forms refuse Null, and Date$ is not among the functions a
    // query may call.
    Errores({
        {"Left$ de Null", "UPDATE ART SET DESCR = Left$(Null, 1)", NumeroError::UsoNoValidoNulo},
        {"Date$ no es una función de consulta", "UPDATE ART SET DESCR = Date$()", NumeroError::FuncionNoDefinida},
        {"StrComp con un modo desconocido",
         "UPDATE ART SET CANT = StrComp('a', 'b', 7)",
         NumeroError::ArgumentoNoValido},
        {"StrComp con modo Null", "UPDATE ART SET CANT = StrComp('a', 'b', Null)", NumeroError::UsoNoValidoNulo},
        {"StrReverse de Null", "UPDATE ART SET DESCR = StrReverse(Null)", NumeroError::UsoNoValidoNulo},
        {"StrConv de escrituras asiáticas", "UPDATE ART SET DESCR = StrConv(DESCR, 4)", NumeroError::ArgumentoNoValido},
        {"AscW de un texto vacío", "UPDATE ART SET CANT = AscW('')", NumeroError::ArgumentoNoValido},
        {"Chr fuera de la página de códigos", "UPDATE ART SET DESCR = Chr(256)", NumeroError::ArgumentoNoValido},
    });
}

// The answer depends on the argument's type, which a stored value alone does not tell: a date
// and a currency are kept as plain values (VarType and TypeName were refused with 3085).
TEST_F(BddConformidad, TipoDeUnValor) {
    // B was never set on A1, so VarType(B) is 1, the value for Null. The literal 1.5 is a double
    // (5), and a date read through a subquery keeps its date type (7).
    Valores({
        {"VarType de una fecha", "SELECT VarType(F) FROM ART", 7},
        {"VarType de una moneda", "SELECT VarType(PRECIO) FROM ART", 6},
        {"VarType de un Sí/No", "SELECT VarType(ACTIVO) FROM ART", 11},
        {"VarType de un entero", "SELECT VarType(CANT) FROM ART", 2},
        {"VarType de un entero largo", "SELECT VarType(STOCK) FROM ART", 3},
        {"VarType de un texto", "SELECT VarType(CODIGO) FROM ART", 8},
        {"VarType de un campo vacío es Null", "SELECT VarType(B) FROM ART", 1},
        {"VarType de Null", "SELECT VarType(Null)", 1},
        {"VarType de una fecha escrita", "SELECT VarType(#1/31/2024#)", 7},
        {"VarType de Date()", "SELECT VarType(Date())", 7},
        {"VarType de un decimal", "SELECT VarType(1.5)", 5},
        {"VarType de CCur", "SELECT VarType(CCur(1))", 6},
        {"VarType a través de una subconsulta", "SELECT VarType(X) FROM (SELECT F AS X FROM ART)", 7},
        {"TypeName de una fecha", "SELECT TypeName(F) FROM ART", QStringLiteral("Date")},
        {"TypeName de una moneda", "SELECT TypeName(PRECIO) FROM ART", QStringLiteral("Currency")},
        {"TypeName de un Sí/No", "SELECT TypeName(ACTIVO) FROM ART", QStringLiteral("Boolean")},
        {"TypeName de un byte", "SELECT TypeName(CByte(3))", QStringLiteral("Byte")},
        {"TypeName de un texto", "SELECT TypeName(DESCR) FROM ART", QStringLiteral("String")},
        {"TypeName de Null", "SELECT TypeName(Null)", QStringLiteral("Null")},
        {"IsDate de un campo de fecha", "SELECT IsDate(F) FROM ART", -1},
        {"IsDate de un texto de fecha", "SELECT IsDate('31/01/2024')", -1},
        {"IsDate de un texto cualquiera", "SELECT IsDate('Hello')", 0},
        {"IsDate de un número", "SELECT IsDate(5)", 0},
        {"IsDate de Null", "SELECT IsDate(Null)", 0},
        {"IsNumeric de un texto entero", "SELECT IsNumeric('53')", -1},
        {"IsNumeric de un texto con decimales", "SELECT IsNumeric('459.95')", -1},
        {"IsNumeric de un texto con letras", "SELECT IsNumeric('45 Help')", 0},
        {"IsNumeric con miles y blancos", "SELECT IsNumeric(' 1,234.5 ')", -1},
        {"IsNumeric hexadecimal", "SELECT IsNumeric('&HFF')", -1},
        {"IsNumeric de un texto vacío", "SELECT IsNumeric('')", 0},
        {"IsNumeric de un texto que no es una cifra", "SELECT IsNumeric('nan')", 0},
        {"IsNumeric con exponente", "SELECT IsNumeric('-1.5e3')", -1},
        {"IsNumeric de un campo numérico", "SELECT IsNumeric(STOCK) FROM ART", -1},
        {"IsNumeric de una fecha", "SELECT IsNumeric(F) FROM ART", 0},
        {"IsNumeric de un código", "SELECT IsNumeric(CODIGO) FROM ART", 0},
        {"IsNumeric de Null", "SELECT IsNumeric(Null)", 0},
        {"IsEmpty de Null", "SELECT IsEmpty(Null)", 0},
        {"IsError de un valor", "SELECT IsError(1)", 0},
        {"IsArray de un valor", "SELECT IsArray(CODIGO) FROM ART", 0},
        {"IsObject de Null", "SELECT IsObject(Null)", 0},
    });
    // A wrong number of arguments is a syntax error, whichever function is called.
    Errores({
        {"VarType sin argumento", "UPDATE ART SET CANT = VarType()", NumeroError::ErrorSintaxis},
        {"IsDate con dos argumentos", "UPDATE ART SET CANT = IsDate(F, 1)", NumeroError::ErrorSintaxis},
    });
}

// DLookup, DCount, DSum, ...: a query of their own over a table or saved query, read from three
// texts that may come from anywhere, so only one expression, one name and one criterion pass.
TEST_F(BddConformidad, AgregadosDeDominio) {
    // The rows become A1 (CANT 4, STOCK 100, PRECIO 0.1), B2 (2, 50, 0.2) and C3 (6, 30, no price
    // or date). Q_CARAS keeps A1 and B2.
    bd->Execute(
        QStringLiteral("INSERT INTO ART (CODIGO, CANT, STOCK, PRECIO, DESCR, F) "
                       "VALUES ('B2', 2, 50, 0.2, 'tuerca', #3/1/2024#)"));
    bd->Execute(QStringLiteral("INSERT INTO ART (CODIGO, CANT, STOCK, DESCR) VALUES ('C3', 6, 30, 'arandela')"));
    bd->CreateQueryDef(QStringLiteral("Q_CARAS"), QStringLiteral("SELECT CODIGO, STOCK FROM ART WHERE STOCK >= 50"));
    // Q_BUCLE's DLookup reads Q_BUCLE itself, so using it must end with ConsultaCompleja instead
    // of calling itself without end.
    bd->CreateQueryDef(QStringLiteral("Q_BUCLE"), QStringLiteral("SELECT DLookup('N', 'Q_BUCLE') AS N FROM ART"));
    // Q_PIDE needs M, and a domain aggregate has no way to give it a value.
    bd->CreateQueryDef(QStringLiteral("Q_PIDE"),
                       QStringLiteral("PARAMETERS M LONG; SELECT STOCK FROM ART WHERE STOCK > M"));
    // Quotes inside a SQL text are doubled, so 'CODIGO = ''B2''' passes the criterion CODIGO =
    // 'B2'. DLookup('STOCK * 2 + CANT') on C3 is 30 * 2 + 6, which is 66. DCount('F') skips C3's
    // Null and counts 2. DSum('PRECIO') is 0.1 + 0.2, exact. DMin('STOCK') is 30, so the nested
    // DLookup finds C3. DStDevP is the root of 866.6667, 29.4392.
    Valores({
        {"DLookup", "SELECT DLookup('DESCR', 'ART', 'CODIGO = ''B2''')", QStringLiteral("tuerca")},
        {"DLookup sin filas es Null", "SELECT DLookup('DESCR', 'ART', 'CODIGO = ''ZZ''')", QVariant()},
        {"DLookup con una expresión", "SELECT DLookup('STOCK * 2 + CANT', 'ART', 'CODIGO = ''C3''')", 66},
        {"DLookup con el criterio de cada fila",
         "SELECT DLookup('DESCR', 'ART', 'CODIGO = ''' & CODIGO & '''') FROM ART WHERE CODIGO = 'A1'",
         QStringLiteral("tornillo")},
        {"DLookup con el dominio entre corchetes",
         "SELECT DLookup('CODIGO', '[ART]', 'STOCK = 30')",
         QStringLiteral("C3")},
        {"DLookup con el dominio en minúsculas", "SELECT DLookup('CODIGO', 'art', 'STOCK = 30')", QStringLiteral("C3")},
        {"DLookup con una fecha en el criterio",
         "SELECT DLookup('CODIGO', 'ART', 'F > #2/1/2024#')",
         QStringLiteral("B2")},
        {"DLookup sobre una consulta guardada",
         "SELECT DLookup('CODIGO', 'Q_CARAS', 'STOCK < 100')",
         QStringLiteral("B2")},
        {"DLookup dentro del criterio de otro",
         "SELECT DLookup('CODIGO', 'ART', 'STOCK = DMin(''STOCK'', ''ART'')')",
         QStringLiteral("C3")},
        {"criterio Null es ninguno", "SELECT DCount('*', 'ART', Null)", 3},
        {"DCount de filas", "SELECT DCount('*', 'ART')", 3},
        {"DCount sin filas es cero", "SELECT DCount('*', 'ART', 'STOCK > 1000')", 0},
        {"DCount no cuenta los Null", "SELECT DCount('F', 'ART')", 2},
        {"DCount sobre una consulta", "SELECT DCount('*', 'Q_CARAS')", 2},
        {"DSum", "SELECT DSum('STOCK', 'ART')", 180},
        {"DSum de moneda es exacta", "SELECT DSum('PRECIO', 'ART') = 0.3", -1},
        {"DSum sin filas es Null", "SELECT DSum('STOCK', 'ART', 'STOCK > 1000')", QVariant()},
        {"DAvg", "SELECT DAvg('STOCK', 'ART')", 60.0},
        {"DMin", "SELECT DMin('STOCK', 'ART')", 30},
        {"DMax con criterio", "SELECT DMax('STOCK', 'ART', 'CODIGO <> ''A1''')", 50},
        {"DMin de un texto en el orden de Jet", "SELECT DMin('DESCR', 'ART')", QStringLiteral("arandela")},
        {"DFirst", "SELECT DFirst('CODIGO', 'Q_CARAS')", QStringLiteral("A1")},
        {"DLast", "SELECT DLast('CODIGO', 'Q_CARAS')", QStringLiteral("B2")},
        {"DVar", "SELECT DVar('STOCK', 'ART')", 1300.0},
        {"DVarP", "SELECT Round(DVarP('STOCK', 'ART'), 4)", 866.6667},
        {"DStDev", "SELECT Round(DStDev('STOCK', 'ART'), 4)", 36.0555},
        {"DStDevP", "SELECT Round(DStDevP('STOCK', 'ART'), 4)", 29.4392},
        {"DMax de una fecha con CDate", "SELECT CDate(DMax('F', 'ART'))", Fecha(2024, 3, 1)},
        {"Eval de una suma", "SELECT Eval('1 + 1')", 2},
        {"Eval de un texto", "SELECT Eval('UCase(''abc'') & Chr(33)')", QStringLiteral("ABC!")},
        {"Eval de una expresión hecha en cada fila", "SELECT Eval(STOCK & ' * 2') FROM ART WHERE CODIGO = 'A1'", 200},
        {"Eval de un agregado de dominio", "SELECT Eval('DCount(''*'', ''ART'')')", 3},
    });
    // The domain is taken as one name, so "ART; DELETE FROM ART" is a table that does not exist. A
    // criterion is parsed as one expression, so a closing parenthesis, a UNION or a second
    // statement inside it is a syntax error. '*' is accepted only by DCount.
    Errores({
        {"dominio que no existe", "UPDATE ART SET STOCK = DCount('*', 'NOEXISTE')", NumeroError::TablaNoEncontrada},
        {"tabla del motor", "UPDATE ART SET DESCR = DLookup('sql', 'MSysConsultas')", NumeroError::TablaNoEncontrada},
        {"tabla del almacén",
         "UPDATE ART SET DESCR = DLookup('name', 'sqlite_master')",
         NumeroError::TablaNoEncontrada},
        {"dominio con otra instrucción",
         "UPDATE ART SET STOCK = DCount('*', 'ART; DELETE FROM ART')",
         NumeroError::TablaNoEncontrada},
        {"dominio de otro fichero",
         "UPDATE ART SET STOCK = DCount('*', '[;database=C:\\otra.mdb].ART')",
         NumeroError::NombreNoValido},
        {"criterio que cierra el paréntesis",
         "UPDATE ART SET STOCK = DCount('*', 'ART', 'STOCK = 0) OR (1 = 1')",
         NumeroError::ErrorSintaxis},
        {"criterio que añade otra consulta",
         "UPDATE ART SET DESCR = DLookup('DESCR', 'ART', '1 = 1) UNION SELECT sql FROM MSysConsultas WHERE (1 = 1')",
         NumeroError::ErrorSintaxis},
        {"criterio con otra instrucción",
         "UPDATE ART SET STOCK = DCount('*', 'ART', 'STOCK > 0; DELETE FROM ART')",
         NumeroError::ErrorSintaxis},
        {"expresión con una subconsulta",
         "UPDATE ART SET STOCK = DLookup('(SELECT Max(STOCK) FROM ART)', 'ART')",
         NumeroError::NoAdmitido},
        {"criterio con una función desconocida",
         "UPDATE ART SET STOCK = DCount('*', 'ART', 'NoExiste(STOCK) = 1')",
         NumeroError::FuncionNoDefinida},
        {"criterio con una función del almacén",
         "UPDATE ART SET STOCK = DCount('*', 'ART', 'sqlite_version() = 1')",
         NumeroError::FuncionNoDefinida},
        {"campo que no existe", "UPDATE ART SET STOCK = DSum('NOEXISTE', 'ART')", NumeroError::ParametrosInsuficientes},
        {"consulta con parámetros",
         "UPDATE ART SET STOCK = DSum('STOCK', 'Q_PIDE')",
         NumeroError::ParametrosInsuficientes},
        {"error dentro del criterio",
         "UPDATE ART SET STOCK = DCount('*', 'ART', 'CInt(40000) = 1')",
         NumeroError::Desbordamiento},
        {"una consulta que se llama a sí misma",
         "UPDATE ART SET STOCK = DLookup('N', 'Q_BUCLE')",
         NumeroError::ConsultaCompleja},
        {"todas las filas fuera de DCount", "UPDATE ART SET STOCK = DLookup('*', 'ART')", NumeroError::ErrorSintaxis},
        {"expresión Null", "UPDATE ART SET STOCK = DSum(Null, 'ART')", NumeroError::UsoNoValidoNulo},
        {"argumentos de menos", "UPDATE ART SET STOCK = DSum('STOCK')", NumeroError::ErrorSintaxis},
        {"Eval de dos instrucciones", "UPDATE ART SET STOCK = Eval('1; DELETE FROM ART')", NumeroError::ErrorSintaxis},
        {"Eval de una consulta", "UPDATE ART SET STOCK = Eval('(SELECT Count(*) FROM ART)')", NumeroError::NoAdmitido},
        {"Eval de un campo", "UPDATE ART SET STOCK = Eval('STOCK')", NumeroError::ParametrosInsuficientes},
        {"Eval de Null", "UPDATE ART SET STOCK = Eval(Null)", NumeroError::UsoNoValidoNulo},
    });
}

// What a domain aggregate could not find is named in the error, as the engine names it elsewhere.
TEST_F(BddConformidad, ErrorDeUnAgregadoDeDominioNombraLoQueFalta) {
    struct Caso {
        const char* nombre;
        const char* sql;
        long numero;
        const char* nombrado;
    };
    const Caso casos[] = {
        {"dominio", "UPDATE ART SET STOCK = DCount('*', 'NOEXISTE')", NumeroError::TablaNoEncontrada, "NOEXISTE"},
        {"campo", "UPDATE ART SET STOCK = DSum('NOEXISTE2', 'ART')", NumeroError::ParametrosInsuficientes, "NOEXISTE2"},
        {"función",
         "UPDATE ART SET STOCK = DCount('*', 'ART', 'NoExiste3(1)')",
         NumeroError::FuncionNoDefinida,
         "NoExiste3"},
        {"dentro de otro",
         "UPDATE ART SET STOCK = DCount('*', 'ART', 'DCount(''*'', ''NOEXISTE4'') = 0')",
         NumeroError::TablaNoEncontrada,
         "NOEXISTE4"},
    };
    // If nothing is thrown, numero stays 0 and the text stays empty, so both checks fail.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        long numero = 0;
        QString texto;
        try {
            bd->Execute(QString::fromUtf8(c.sql), dbFailOnError);
        } catch (const ErrorMotor& e) {
            numero = e.Numero();
            texto = e.Descripcion();
        }
        EXPECT_EQ(numero, c.numero);
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.nombrado))) << texto.toStdString();
    }
}

TEST_F(BddConformidad, FuncionesMatematicas) {
    // 4 * Atn(1) is pi, compared after rounding to ten decimals. The same negative argument to Rnd
    // must give the same number each time, and different negatives must give different numbers.
    Valores({
        {"Atn da pi", "SELECT Round(4 * Atn(1), 10)", 3.1415926536},
        {"Cos", "SELECT Cos(0)", 1.0},
        {"Sin", "SELECT Sin(0)", 0.0},
        {"Tan", "SELECT Round(Tan(Atn(1)), 10)", 1.0},
        {"Exp", "SELECT Round(Exp(1), 10)", 2.7182818285},
        {"Log", "SELECT Round(Log(Exp(2)), 10)", 2.0},
        {"Sqr", "SELECT Sqr(4)", 2.0},
        {"Sqr de cero", "SELECT Sqr(0)", 0.0},
        {"Sqr de un campo", "SELECT Sqr(STOCK) FROM ART", 10.0},
        {"Rnd entre cero y uno", "SELECT Rnd() >= 0 And Rnd() < 1", -1},
        {"Rnd de un negativo se repite", "SELECT Rnd(-3) = Rnd(-3)", -1},
        {"Rnd de negativos distintos", "SELECT Rnd(-3) = Rnd(-4)", 0},
    });
    // Sqr of a negative and Log of zero are outside the functions' domains, while Exp(1000) is too
    // large for a double.
    Errores({
        {"Sqr de un negativo", "UPDATE ART SET STOCK = Sqr(-4)", NumeroError::ArgumentoNoValido},
        {"Log de cero", "UPDATE ART SET STOCK = Log(0)", NumeroError::ArgumentoNoValido},
        {"Exp desbordado", "UPDATE ART SET STOCK = Exp(1000)", NumeroError::Desbordamiento},
    });
}

TEST_F(BddConformidad, ConversionesYElecciones) {
    // Hex(-1) is given in 16 bits as FFFF, while -40000 does not fit 16 bits and is given in 32:
    // 2^32 - 40000 is FFFF63C0 in hexadecimal. CByte(254.5) rounds half to even, giving 254.
    // Choose rounds its index, so 2.4 picks 'dos', and an index outside the list gives Null.
    // Switch skips a Null condition; with STOCK 100, the second condition is the first true one.
    Valores({
        {"Hex", "SELECT Hex(459)", QStringLiteral("1CB")},
        {"Hex de diez", "SELECT Hex(10)", QStringLiteral("A")},
        {"Hex de un negativo", "SELECT Hex(-1)", QStringLiteral("FFFF")},
        {"Hex de un negativo largo", "SELECT Hex(-40000)", QStringLiteral("FFFF63C0")},
        {"Oct", "SELECT Oct(459)", QStringLiteral("713")},
        {"Oct de ocho", "SELECT Oct(8)", QStringLiteral("10")},
        {"CByte redondea al par", "SELECT CByte(254.5)", 254},
        {"CSng", "SELECT Round(CSng(75.3421115), 5)", 75.34211},
        {"CVar", "SELECT CVar(CODIGO) FROM ART", QStringLiteral("A1")},
        {"CVDate", "SELECT CVDate('31/01/2024')", Fecha(2024, 1, 31)},
        {"Choose", "SELECT Choose(2, 'uno', 'dos', 'tres')", QStringLiteral("dos")},
        {"Choose redondea el índice", "SELECT Choose(2.4, 'uno', 'dos', 'tres')", QStringLiteral("dos")},
        {"Choose fuera de la lista es Null", "SELECT Choose(4, 'uno', 'dos', 'tres')", QVariant()},
        {"Choose por debajo de uno es Null", "SELECT Choose(0, 'uno', 'dos')", QVariant()},
        {"Switch",
         "SELECT Switch(STOCK > 500, 'mucho', STOCK > 50, 'bastante', True, 'poco') FROM ART",
         QStringLiteral("bastante")},
        {"Switch sin ninguna cierta es Null", "SELECT Switch(1 = 2, 'a')", QVariant()},
        {"Switch salta una condición Null", "SELECT Switch(Null, 'a', True, 'b')", QStringLiteral("b")},
    });
    // Hex of a number beyond Long overflows, and Switch needs its arguments in pairs.
    Errores({
        {"CByte desbordado", "UPDATE ART SET B = CByte(256)", NumeroError::Desbordamiento},
        {"Hex fuera de Long", "UPDATE ART SET DESCR = Hex(3000000000)", NumeroError::Desbordamiento},
        {"Choose con índice Null", "UPDATE ART SET DESCR = Choose(Null, 'a')", NumeroError::UsoNoValidoNulo},
        {"Switch sin pareja", "UPDATE ART SET DESCR = Switch(True, 'a', False)", NumeroError::ArgumentoNoValido},
    });
}

TEST_F(BddConformidad, NombresYFormatosDeFechasYNumeros) {
    // WeekdayName counts from Monday unless its third argument is 1; Weekday(F) counts from
    // Sunday, so A1's Wednesday is 4 and "mié". In these expectations Partition pads each bound to
    // the width of stop + 1: with 0..99 that is 3, giving "  0:  4". 1005 with 100..1010 by 20
    // falls in 1000..1019, which is cut to "1000:1010". RGB is red + green * 256 + blue * 65536:
    // 128 * 65793 = 8421504, and 300 is taken as 255.
    Valores({
        {"MonthName", "SELECT MonthName(1)", QStringLiteral("enero")},
        {"MonthName abreviado", "SELECT MonthName(Month(F), True) FROM ART", QStringLiteral("ene")},
        {"WeekdayName empieza en lunes", "SELECT WeekdayName(1)", QStringLiteral("lunes")},
        {"WeekdayName desde el domingo", "SELECT WeekdayName(1, False, 1)", QStringLiteral("domingo")},
        {"WeekdayName abreviado", "SELECT WeekdayName(Weekday(F), True, 1) FROM ART", QStringLiteral("mié")},
        {"Timer", "SELECT Timer() >= 0 And Timer() < 86400", -1},
        {"FormatDateTime corta", "SELECT FormatDateTime(F, 2) FROM ART", QStringLiteral("31/01/2024")},
        {"FormatDateTime hora corta", "SELECT FormatDateTime(F, 4) FROM ART", QStringLiteral("10:30")},
        {"FormatDateTime general", "SELECT FormatDateTime(F) FROM ART", QStringLiteral("31/01/2024 10:30:00")},
        {"FormatNumber", "SELECT FormatNumber(1234.5)", QStringLiteral("1,234.50")},
        {"FormatNumber con decimales", "SELECT FormatNumber(1234.5678, 3)", QStringLiteral("1,234.568")},
        {"FormatNumber sin cero delante", "SELECT FormatNumber(0.5, 2, 0)", QStringLiteral(".50")},
        {"FormatNumber entre paréntesis", "SELECT FormatNumber(-1234.5, 1, -1, -1)", QStringLiteral("(1,234.5)")},
        {"FormatNumber sin miles", "SELECT FormatNumber(1234.5, 2, -1, 0, 0)", QStringLiteral("1234.50")},
        {"FormatPercent", "SELECT FormatPercent(0.256)", QStringLiteral("25.60%")},
        {"FormatCurrency", "SELECT FormatCurrency(1234.5)", QStringLiteral("1,234.50 €")},
        {"FormatCurrency negativo", "SELECT FormatCurrency(-1234.5)", QStringLiteral("-1,234.50 €")},
        {"FormatCurrency entre paréntesis", "SELECT FormatCurrency(-5, 0, -1, -1)", QStringLiteral("(5 €)")},
        {"FormatCurrency de una moneda", "SELECT FormatCurrency(PRECIO) FROM ART", QStringLiteral("0.10 €")},
        {"Format Currency como FormatCurrency", "SELECT Format(1234.5, 'Currency')", QStringLiteral("1,234.50 €")},
        {"Format Currency negativo", "SELECT Format(-0.5, 'Currency')", QStringLiteral("-0.50 €")},
        {"Partition primer intervalo", "SELECT Partition(0, 0, 99, 5)", QStringLiteral("  0:  4")},
        {"Partition último intervalo", "SELECT Partition(97, 0, 99, 5)", QStringLiteral(" 95: 99")},
        {"Partition antes del primero", "SELECT Partition(-3, 0, 99, 5)", QStringLiteral("   : -1")},
        {"Partition tras el último", "SELECT Partition(150, 0, 99, 5)", QStringLiteral("100:   ")},
        {"Partition con el último intervalo corto",
         "SELECT Partition(1005, 100, 1010, 20)",
         QStringLiteral("1000:1010")},
        {"Partition de intervalo uno", "SELECT Partition(100, 0, 1000, 1)", QStringLiteral(" 100: 100")},
        {"Partition de un campo", "SELECT Partition(STOCK, 0, 500, 50) FROM ART", QStringLiteral("100:149")},
        {"Partition con Null es Null", "SELECT Partition(Null, 0, 10, 1)", QVariant()},
        {"RGB", "SELECT RGB(255, 0, 0)", 255},
        {"RGB azul", "SELECT RGB(0, 0, 255)", 16711680},
        {"RGB gris", "SELECT RGB(128, 128, 128)", 8421504},
        {"RGB por encima de 255", "SELECT RGB(300, 0, 0)", 255},
        {"QBColor rojo", "SELECT QBColor(4)", 128},
        {"QBColor blanco brillante", "SELECT QBColor(15)", 16777215},
    });
    // Each argument here falls outside what its function accepts: month 13, weekday 0, a negative
    // decimal count, a stop below the start, a zero interval, a negative colour, palette entry 16
    // and FormatDateTime class 5.
    Errores({
        {"MonthName fuera de rango", "UPDATE ART SET DESCR = MonthName(13)", NumeroError::ArgumentoNoValido},
        {"WeekdayName fuera de rango", "UPDATE ART SET DESCR = WeekdayName(0)", NumeroError::ArgumentoNoValido},
        {"FormatDateTime de un texto", "UPDATE ART SET DESCR = FormatDateTime('nada')", NumeroError::TiposNoCoinciden},
        {"FormatCurrency con decimales negativos",
         "UPDATE ART SET DESCR = FormatCurrency(1, -2)",
         NumeroError::ArgumentoNoValido},
        {"Partition con el fin antes del inicio",
         "UPDATE ART SET DESCR = Partition(5, 10, 10, 1)",
         NumeroError::ArgumentoNoValido},
        {"Partition con intervalo cero",
         "UPDATE ART SET DESCR = Partition(5, 0, 10, 0)",
         NumeroError::ArgumentoNoValido},
        {"RGB negativo", "UPDATE ART SET STOCK = RGB(-1, 0, 0)", NumeroError::ArgumentoNoValido},
        {"QBColor fuera de la paleta", "UPDATE ART SET STOCK = QBColor(16)", NumeroError::ArgumentoNoValido},
        {"Partition con inicio negativo",
         "UPDATE ART SET DESCR = Partition(5, -1, 10, 1)",
         NumeroError::ArgumentoNoValido},
        {"FormatDateTime de clase desconocida",
         "UPDATE ART SET DESCR = FormatDateTime(F, 5)",
         NumeroError::ArgumentoNoValido},
    });
}

// Loans and depreciation, with the figures of the reference's examples.
TEST_F(BddConformidad, FuncionesFinancieras) {
    // Worked figures: Pmt with no interest spreads 1000 over 10 periods as -100. SLN is (30000 -
    // 7500) / 10 = 2250. SYD divides 22500 by 55, the sum of years 1 to 10, weighted by 10 in the
    // first year and 1 in the last: 4090.91 and 409.09. DDB at twice 1/10 is 480 in year 1. At 1.5
    // it is 360 in year 1 and (2400 - 360) * 0.15 = 306 in year 2. IPmt's first period is 8000 *
    // 0.1 / 12 = 66.67, paid out.
    Valores({
        {"Pmt", "SELECT Round(Pmt(0.08 / 12, 10, 10000), 2)", -1037.03},
        {"Pmt al principio del periodo", "SELECT Round(Pmt(0.08 / 12, 10, 10000, 0, 1), 2)", -1030.16},
        {"Pmt sin interés", "SELECT Pmt(0, 10, 1000)", -100.0},
        {"FV", "SELECT Round(FV(0.06 / 12, 10, -200, -500, 1), 2)", 2581.4},
        {"PV", "SELECT Round(PV(0.08 / 12, 12 * 20, 500), 2)", -59777.15},
        {"NPer", "SELECT Round(NPer(0.01, -100, -1000, 10000, 1), 4)", 59.6739},
        {"Rate", "SELECT Round(Rate(48, -200, 8000), 4)", 0.0077},
        {"IPmt", "SELECT Round(IPmt(0.1 / 12, 1, 36, 8000), 2)", -66.67},
        {"PPmt", "SELECT Round(PPmt(0.1 / 12, 1, 24, 2000), 2)", -75.62},
        {"IPmt más PPmt es Pmt",
         "SELECT Round(IPmt(0.1 / 12, 5, 24, 2000) + PPmt(0.1 / 12, 5, 24, 2000) - Pmt(0.1 / 12, 24, 2000), 8)",
         0.0},
        {"SLN", "SELECT SLN(30000, 7500, 10)", 2250.0},
        {"SYD del primer año", "SELECT Round(SYD(30000, 7500, 10, 1), 2)", 4090.91},
        {"SYD del último año", "SELECT Round(SYD(30000, 7500, 10, 10), 2)", 409.09},
        {"DDB del primer día", "SELECT Round(DDB(2400, 300, 10 * 365, 1), 2)", 1.32},
        {"DDB del primer mes", "SELECT Round(DDB(2400, 300, 10 * 12, 1, 2), 2)", 40.0},
        {"DDB del primer año", "SELECT DDB(2400, 300, 10, 1, 2)", 480.0},
        {"DDB con factor", "SELECT Round(DDB(2400, 300, 10, 2, 1.5), 2)", 306.0},
        {"DDB del décimo año", "SELECT Round(DDB(2400, 300, 10, 10), 2)", 22.12},
    });
    // Period 0 and period 11 of a 10-period life are outside the valid range, a life of 0 has no
    // rate, and a loan that only receives money has no Rate that solves it.
    Errores({
        {"IPmt de un periodo que no hay",
         "UPDATE ART SET STOCK = IPmt(0.01, 0, 12, 1000)",
         NumeroError::ArgumentoNoValido},
        {"SLN sin vida", "UPDATE ART SET STOCK = SLN(1000, 0, 0)", NumeroError::ArgumentoNoValido},
        {"Rate sin solución", "UPDATE ART SET STOCK = Rate(12, 100, 1000)", NumeroError::ArgumentoNoValido},
        {"DDB de un periodo tras la vida",
         "UPDATE ART SET STOCK = DDB(2400, 300, 10, 11)",
         NumeroError::ArgumentoNoValido},
    });
}

TEST_F(BddConformidad, ActualizarYBorrarConCombinaciones) {
    bd->Execute(QStringLiteral("INSERT INTO ART (CODIGO, STOCK) VALUES ('A2', 200)"));
    bd->Execute(QStringLiteral("INSERT INTO ART (CODIGO, STOCK) VALUES ('A3', 300)"));
    bd->Execute(QStringLiteral("CREATE TABLE AF (CODIGO TEXT(5), EXTRA LONG)"));
    bd->Execute(QStringLiteral("INSERT INTO AF (CODIGO, EXTRA) VALUES ('A1', 5)"));
    bd->Execute(QStringLiteral("INSERT INTO AF (CODIGO, EXTRA) VALUES ('A3', 7)"));
    // ART holds A1 100, A2 200 and A3 300; AF pairs A1 with 5 and A3 with 7. In the overflow case,
    // A1's 5 * 10000 is beyond SHORT, and Errores checks that no row of the join was written
    // before the failure.
    Errores({
        {"borrar de una combinación sin decir de qué tabla",
         "DELETE * FROM ART INNER JOIN AF ON ART.CODIGO = AF.CODIGO",
         NumeroError::EspecificaTabla},
        {"actualizar campos de dos tablas a la vez",
         "UPDATE ART INNER JOIN AF ON ART.CODIGO = AF.CODIGO SET ART.STOCK = 1, AF.EXTRA = 2",
         NumeroError::NoAdmitido},
        {"un valor que no cabe deja todo como estaba",
         "UPDATE ART INNER JOIN AF ON ART.CODIGO = AF.CODIGO SET ART.CANT = AF.EXTRA * 10000",
         NumeroError::Desbordamiento},
    });
    // The actions build on each other: the INNER JOIN adds 5 and 7, so the sum is 105 + 200 + 307
    // = 612. Only A3 passes EXTRA > 6. Only A2 has no pair. DISTINCTROW sets B on A1 and A3, so
    // the sum is 2. The first DELETE removes A3 and the second removes A1, leaving A2, while AF
    // keeps both of its rows.
    Acciones({
        {"UPDATE con INNER JOIN",
         "UPDATE ART INNER JOIN AF ON ART.CODIGO = AF.CODIGO SET ART.STOCK = ART.STOCK + AF.EXTRA",
         "SELECT SUM(STOCK) FROM ART",
         612},
        {"UPDATE con alias, campo sin tabla y WHERE",
         "UPDATE ART AS a INNER JOIN AF AS f ON a.CODIGO = f.CODIGO SET CANT = f.EXTRA WHERE f.EXTRA > 6",
         "SELECT CANT FROM ART WHERE CODIGO = 'A3'",
         7},
        {"UPDATE con LEFT JOIN a las filas sin pareja",
         "UPDATE ART LEFT JOIN AF ON ART.CODIGO = AF.CODIGO SET ART.DESCR = 'sin' WHERE AF.CODIGO Is Null",
         "SELECT DESCR FROM ART WHERE CODIGO = 'A2'",
         QStringLiteral("sin")},
        {"UPDATE DISTINCTROW entre paréntesis",
         "UPDATE DISTINCTROW (ART INNER JOIN AF ON ART.CODIGO = AF.CODIGO) SET ART.B = 1",
         "SELECT SUM(B) FROM ART",
         2},
        {"T!F como T.F",
         "UPDATE ART SET ART!CANT = 9 WHERE ART!CODIGO = 'A2'",
         "SELECT ART!CANT FROM ART WHERE ART!CODIGO = 'A2'",
         9},
        {"DELETE T.* con INNER JOIN y WHERE",
         "DELETE ART.* FROM ART INNER JOIN AF ON ART.CODIGO = AF.CODIGO WHERE AF.EXTRA = 7",
         "SELECT COUNT(*) FROM ART",
         2},
        {"DELETE DISTINCTROW con alias",
         "DELETE DISTINCTROW a.* FROM ART a INNER JOIN AF ON a.CODIGO = AF.CODIGO",
         "SELECT CODIGO FROM ART",
         QStringLiteral("A2")},
        {"la otra tabla no pierde filas", "DELETE FROM ART WHERE 1 = 0", "SELECT COUNT(*) FROM AF", 2},
    });
}

TEST_F(BddConformidad, TopConEmpatesYDistinctRow) {
    // ART is rebuilt as E 1, D1 2, D2 2, C 3, B1 4, B2 4; AF gives B1 two rows and C one.
    bd->Execute(QStringLiteral("DELETE FROM ART"));
    for (const char* fila : {"'E', 1", "'D1', 2", "'D2', 2", "'C', 3", "'B1', 4", "'B2', 4"})
        bd->Execute(QStringLiteral("INSERT INTO ART (CODIGO, CANT) VALUES (%1)").arg(QString::fromUtf8(fila)));
    bd->Execute(QStringLiteral("CREATE TABLE AF (CODIGO TEXT(5), EXTRA LONG)"));
    for (const char* fila : {"'B1', 5", "'B1', 6", "'C', 1"})
        bd->Execute(QStringLiteral("INSERT INTO AF (CODIGO, EXTRA) VALUES (%1)").arg(QString::fromUtf8(fila)));
    bd->CreateQueryDef(QStringLiteral("Q_MAYOR"), QStringLiteral("SELECT TOP 1 CODIGO FROM ART ORDER BY CANT DESC"));
    // A TOP that ends inside a tie also returns the tied rows: TOP 2 by CANT reaches D1 and D2,
    // which are tied, so 3 rows come back. PERCENT rounds up: 10% of 6 is 0.6, so 1 row, and 34%
    // is 2.04, so 3 rows. Without ORDER BY, the first rows inserted are returned. B1 joins twice
    // because AF has two B1 rows, and DISTINCTROW cuts that back to one per ART row, but only when
    // every field shown comes from ART.
    ListasDeFilas({
        {"TOP 1 con dos empatados arriba", "SELECT TOP 1 CODIGO FROM ART ORDER BY CANT DESC", "B1,B2"},
        {"TOP 2 con empate en el segundo", "SELECT TOP 2 CODIGO FROM ART ORDER BY CANT", "D1,D2,E"},
        {"TOP sin empates", "SELECT TOP 4 CODIGO FROM ART ORDER BY CANT", "C,D1,D2,E"},
        {"TOP sin ORDER BY", "SELECT TOP 2 CODIGO FROM ART", "D1,E"},
        {"TOP PERCENT con orden", "SELECT TOP 50 PERCENT CODIGO FROM ART ORDER BY CANT", "D1,D2,E"},
        {"TOP PERCENT redondea hacia arriba", "SELECT TOP 10 PERCENT CODIGO FROM ART ORDER BY CANT", "E"},
        {"TOP PERCENT con empate al final", "SELECT TOP 10 PERCENT CODIGO FROM ART ORDER BY CANT DESC", "B1,B2"},
        {"TOP PERCENT sin orden", "SELECT TOP 34 PERCENT CODIGO FROM ART", "D1,D2,E"},
        {"TOP con WHERE", "SELECT TOP 1 CODIGO FROM ART WHERE CANT < 4 ORDER BY CANT DESC", "C"},
        {"DISTINCT TOP cuenta filas distintas", "SELECT DISTINCT TOP 1 CANT FROM ART ORDER BY CANT DESC", "4"},
        {"TOP de una consulta guardada usada como tabla", "SELECT CODIGO FROM Q_MAYOR", "B1,B2"},
        {"TOP en una subconsulta",
         "SELECT CODIGO FROM ART WHERE CODIGO IN (SELECT TOP 2 CODIGO FROM ART ORDER BY CANT) ORDER BY CODIGO",
         "D1,D2,E"},
        {"combinación sin DISTINCTROW",
         "SELECT ART.CODIGO FROM ART INNER JOIN AF ON ART.CODIGO = AF.CODIGO",
         "B1,B1,C"},
        {"DISTINCTROW: una fila por fila de la tabla mostrada",
         "SELECT DISTINCTROW ART.CODIGO FROM ART INNER JOIN AF ON ART.CODIGO = AF.CODIGO",
         "B1,C"},
        {"DISTINCTROW con alias y ART.*",
         "SELECT DISTINCTROW a.* FROM ART AS a INNER JOIN AF ON a.CODIGO = AF.CODIGO ORDER BY a.CANT",
         "B1,C"},
        {"DISTINCTROW con campos de las dos tablas no cambia nada",
         "SELECT DISTINCTROW ART.CODIGO, AF.EXTRA FROM ART INNER JOIN AF ON ART.CODIGO = AF.CODIGO",
         "B1,B1,C"},
        {"DISTINCTROW sobre una tabla no cambia nada", "SELECT DISTINCTROW CANT FROM ART WHERE CANT = 4", "4,4"},
    });
}

TEST_F(BddConformidad, AlterTable) {
    // These run on ART's single A1 row: NOT NULL would leave A1 with a Null, 'tornillo' needs 8
    // letters, 'A1' is not a number, 0.1 has decimals, and B is Null for the key.
    Errores({
        {"un campo que ya existe", "ALTER TABLE ART ADD COLUMN cant LONG", NumeroError::CampoRepetido},
        {"obligatorio en una tabla con filas",
         "ALTER TABLE ART ADD COLUMN X LONG NOT NULL",
         NumeroError::NuloNoPermitido},
        {"un tamaño menor que un texto guardado",
         "ALTER TABLE ART ALTER COLUMN DESCR TEXT(5)",
         NumeroError::CampoPequeno},
        {"un texto que no es número", "ALTER TABLE ART ALTER COLUMN CODIGO LONG", NumeroError::TiposNoCoinciden},
        {"decimales en un entero", "ALTER TABLE ART ALTER COLUMN PRECIO LONG", NumeroError::TiposNoCoinciden},
        {"quitar un campo que no existe", "ALTER TABLE ART DROP COLUMN NADA", NumeroError::ElementoNoEncontrado},
        {"tabla que no existe", "ALTER TABLE NADA ADD COLUMN X LONG", NumeroError::TablaNoExiste},
        {"clave principal sobre un campo con nulos",
         "ALTER TABLE ART ADD CONSTRAINT PK PRIMARY KEY (CANT, B)",
         NumeroError::ClaveNula},
        {"clave externa",
         "ALTER TABLE ART ADD CONSTRAINT FK FOREIGN KEY (CANT) REFERENCES CLAVES",
         NumeroError::NoAdmitido},
    });
    // The actions build on each other: a default fills only rows inserted later, so A1 stays Null
    // in Y, but a new Yes/No column is No in both A1 and N1. DESCR widened to 50 then takes 32
    // letters, and CANT widened to LONG takes 100000. The UNIQUE constraint succeeds because A1
    // and N1 differ.
    Acciones({
        {"campo nuevo: Null en las filas que había",
         "ALTER TABLE ART ADD COLUMN X LONG",
         "SELECT X FROM ART",
         QVariant()},
        {"con predeterminado: las filas que había siguen en Null",
         "ALTER TABLE ART ADD Y TEXT(10) DEFAULT 'nuevo'",
         "SELECT COUNT(*) FROM ART WHERE Y Is Null",
         1},
        {"el predeterminado vale para las filas nuevas",
         "INSERT INTO ART (CODIGO) VALUES ('N1')",
         "SELECT Y FROM ART WHERE CODIGO = 'N1'",
         QStringLiteral("nuevo")},
        {"sí/no nuevo: No en las filas que había",
         "ALTER TABLE ART ADD COLUMN Z YESNO",
         "SELECT COUNT(*) FROM ART WHERE Z = False",
         2},
        {"ampliar un texto",
         "ALTER TABLE ART ALTER COLUMN DESCR TEXT(50)",
         "SELECT DESCR FROM ART WHERE CODIGO = 'A1'",
         QStringLiteral("tornillo")},
        {"que ya admite textos largos",
         "UPDATE ART SET DESCR = 'un texto de más de veinte letras'",
         "SELECT Len(DESCR) FROM ART WHERE CODIGO = 'A1'",
         32},
        {"de entero corto a largo",
         "ALTER TABLE ART ALTER COLUMN CANT LONG",
         "SELECT CANT FROM ART WHERE CODIGO = 'A1'",
         4},
        {"que ya admite números grandes", "UPDATE ART SET CANT = 100000", "SELECT MAX(CANT) FROM ART", 100000},
        {"de número a texto",
         "ALTER TABLE ART ALTER COLUMN STOCK TEXT(10)",
         "SELECT STOCK & 'x' FROM ART WHERE CODIGO = 'A1'",
         QStringLiteral("100x")},
        {"quitar un campo", "ALTER TABLE ART DROP COLUMN B", "SELECT COUNT(*) FROM ART", 2},
        {"restricción única", "ALTER TABLE ART ADD CONSTRAINT UCod UNIQUE (CODIGO)", "SELECT COUNT(*) FROM ART", 2},
    });
    // With UCod in place, a second 'A1' is a duplicate and CODIGO cannot be dropped; B, dropped
    // above, is now unknown.
    Errores({
        {"la restricción única se cumple", "INSERT INTO ART (CODIGO) VALUES ('A1')", NumeroError::ValoresDuplicados},
        {"un campo de un índice no se quita", "ALTER TABLE ART DROP COLUMN CODIGO", NumeroError::CampoEnIndice},
        {"el campo quitado ya no está", "UPDATE ART SET B = 1", NumeroError::ParametrosInsuficientes},
    });
    Acciones({
        {"quitar la restricción", "ALTER TABLE ART DROP CONSTRAINT UCod", "SELECT COUNT(*) FROM ART", 2},
        {"ya admite repetidos",
         "INSERT INTO ART (CODIGO) VALUES ('A1')",
         "SELECT COUNT(*) FROM ART WHERE CODIGO = 'A1'",
         2},
    });
    // The table's definition must reflect every change above: DESCR size 50, CANT LONG, STOCK
    // text, Y's default kept as a quoted text, and B gone, so Busca returns -1.
    const auto td = bd->TableDefs()[QStringLiteral("ART")];
    EXPECT_EQ(td->Fields()[QStringLiteral("DESCR")].Size(), 50);
    EXPECT_EQ(td->Fields()[QStringLiteral("CANT")].Type(), Tipo::dbLong);
    EXPECT_EQ(td->Fields()[QStringLiteral("STOCK")].Type(), Tipo::dbText);
    EXPECT_EQ(td->Fields()[QStringLiteral("Y")].DefaultValue(), QStringLiteral("\"nuevo\""));
    EXPECT_EQ(td->Fields().Busca(QStringLiteral("B")), -1);
    // A default that names something is refused, never kept as the text of the name.
    long numero = 0;
    // A bare name as a default must be refused, not stored as its text; the default is then read
    // through a new TableDefs lookup to show it kept "\"nuevo\"".
    try {
        td->Fields()[QStringLiteral("Y")].SetDefaultValue(QStringLiteral("NADA"));
    } catch (const ErrorMotor& e) {
        numero = e.Numero();
    }
    EXPECT_NE(numero, 0);
    EXPECT_EQ(bd->TableDefs()[QStringLiteral("ART")]->Fields()[QStringLiteral("Y")].DefaultValue(),
              QStringLiteral("\"nuevo\""));
}

TEST_F(BddConformidad, AutonumericoConInicio) {
    // The refused CREATE must leave no table N2 behind, because Acciones below creates N2 again.
    Errores({
        {"incremento 0", "CREATE TABLE N2 (ID COUNTER(1, 0))", NumeroError::ErrorSintaxis},
    });
    // COUNTER and AUTOINCREMENT take (start, step): N gives 100 then 101, and N2 gives 1 then 6.
    // N3 starts at -2 and must pass through -1 and 0.
    Acciones({
        {"empieza en el inicio", "CREATE TABLE N (ID COUNTER(100, 1), T TEXT(5))", "SELECT COUNT(*) FROM N", 0},
        {"primer número", "INSERT INTO N (T) VALUES ('a')", "SELECT ID FROM N WHERE T = 'a'", 100},
        {"siguiente número", "INSERT INTO N (T) VALUES ('b')", "SELECT ID FROM N WHERE T = 'b'", 101},
        {"AUTOINCREMENT con inicio", "CREATE TABLE M (ID AUTOINCREMENT(7,1), T TEXT(5))", "SELECT COUNT(*) FROM M", 0},
        {"su primer número", "INSERT INTO M (T) VALUES ('a')", "SELECT ID FROM M", 7},
        {"incremento distinto de 1", "CREATE TABLE N2 (ID COUNTER(1, 5), T TEXT(5))", "SELECT COUNT(*) FROM N2", 0},
        {"primer número con incremento", "INSERT INTO N2 (T) VALUES ('a')", "SELECT ID FROM N2 WHERE T = 'a'", 1},
        {"el siguiente suma el incremento", "INSERT INTO N2 (T) VALUES ('b')", "SELECT ID FROM N2 WHERE T = 'b'", 6},
        // By one from below 1, where the storage's own numbering never starts.
        {"inicio por debajo de 1",
         "CREATE TABLE N3 (ID AUTOINCREMENT(-2, 1), T TEXT(5))",
         "SELECT COUNT(*) FROM N3",
         0},
        {"su primer número es el inicio", "INSERT INTO N3 (T) VALUES ('a')", "SELECT ID FROM N3 WHERE T = 'a'", -2},
        {"y sigue de uno en uno", "INSERT INTO N3 (T) VALUES ('b')", "SELECT ID FROM N3 WHERE T = 'b'", -1},
        {"pasando por 0", "INSERT INTO N3 (T) VALUES ('c')", "SELECT ID FROM N3 WHERE T = 'c'", 0},
    });
}

TEST_F(BddConformidad, IndicesConOpciones) {
    // K's second row has a Null in B.
    bd->Execute(QStringLiteral("CREATE TABLE K (A LONG, B TEXT(5), C LONG)"));
    bd->Execute(QStringLiteral("INSERT INTO K (A, B, C) VALUES (1, 'x', 1)"));
    bd->Execute(QStringLiteral("INSERT INTO K (A, B, C) VALUES (2, Null, 2)"));
    // These fail on ART, where A1's B is Null; an unknown WITH option is a syntax error.
    Errores({
        {"DISALLOW NULL con un nulo ya guardado",
         "CREATE INDEX SinNulos ON ART (CANT, B) WITH DISALLOW NULL",
         NumeroError::ClaveNula},
        {"PRIMARY con un nulo ya guardado", "CREATE INDEX Clave ON ART (B) WITH PRIMARY", NumeroError::ClaveNula},
        {"opción desconocida", "CREATE INDEX X ON ART (CANT) WITH NADA", NumeroError::ErrorSintaxis},
    });
    struct Caso {
        const char* nombre;
        const char* sql;
        const char* indice;
        const char* descendentes; // per field: 'D' descending, 'A' ascending
        bool primario, unico, requerido, ignoraNulos;
    };
    // Each index is read back through TableDefs: the descending flag of each field in order, and
    // its four properties. WITH PRIMARY must also make the index unique and required.
    const Caso casos[] = {
        {"descendente", "CREATE INDEX PorA ON K (A DESC, C)", "PorA", "DA", false, false, false, false},
        {"único sin nulos",
         "CREATE UNIQUE INDEX PorB ON K (B) WITH IGNORE NULL",
         "PorB",
         "A",
         false,
         true,
         false,
         true},
        {"nulos prohibidos",
         "CREATE INDEX PorC ON K (C ASC) WITH DISALLOW NULL",
         "PorC",
         "A",
         false,
         false,
         true,
         false},
        {"clave principal", "CREATE INDEX Clave ON K (A DESC) WITH PRIMARY", "Clave", "D", true, true, true, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        bd->Execute(QString::fromUtf8(c.sql));
        const auto td = bd->TableDefs()[QStringLiteral("K")];
        auto& ind = td->Indexes()[QString::fromUtf8(c.indice)];
        QString descendentes;
        for (int i = 0; i < ind.Fields().Count(); ++i)
            descendentes += (ind.Fields()[i].Attributes() & dbDescending) ? u'D' : u'A';
        EXPECT_EQ(descendentes, QString::fromUtf8(c.descendentes));
        EXPECT_EQ(ind.Primary(), c.primario);
        EXPECT_EQ(ind.Unique(), c.unico);
        EXPECT_EQ(ind.Required(), c.requerido);
        EXPECT_EQ(ind.IgnoreNulls(), c.ignoraNulos);
    }
    struct Fallo {
        const char* nombre;
        const char* sql;
        long numero;
    };
    // These run after all four indexes above exist, and 0 means the insert must succeed. PorB's
    // IGNORE NULL lets a second Null B in but not a second 'x'. PorC refuses a Null C on insert
    // and on update, and the primary key on A refuses a row that has no A.
    const Fallo fallos[] = {
        {"IGNORE NULL deja entrar más nulos", "INSERT INTO K (A, C) VALUES (3, 3)", 0},
        {"pero no repetidos", "INSERT INTO K (A, B, C) VALUES (4, 'x', 4)", NumeroError::ValoresDuplicados},
        {"DISALLOW NULL rechaza el nulo", "INSERT INTO K (A, B) VALUES (5, 'y')", NumeroError::ClaveNula},
        {"también al cambiar una fila", "UPDATE K SET C = Null WHERE A = 1", NumeroError::ClaveNula},
        {"la clave principal rechaza el nulo", "INSERT INTO K (B, C) VALUES ('z', 6)", NumeroError::ClaveNula},
    };
    for (const auto& f : fallos) {
        SCOPED_TRACE(f.nombre);
        long numero = 0;
        try {
            bd->Execute(QString::fromUtf8(f.sql), dbFailOnError);
        } catch (const ErrorMotor& e) {
            numero = e.Numero();
        }
        EXPECT_EQ(numero, f.numero);
    }
}

TEST_F(BddConformidad, ConsultasGuardadasConParametros) {
    bd->Execute(QStringLiteral("INSERT INTO ART (CODIGO, STOCK, F) VALUES ('B2', 20, #3/1/2024#)"));
    bd->CreateQueryDef(QStringLiteral("Q_DESDE"),
                       QStringLiteral("PARAMETERS [Desde] DateTime, Minimo Long; "
                                      "SELECT CODIGO FROM ART WHERE F >= [Desde] AND STOCK >= Minimo"));
    bd->CreateQueryDef(QStringLiteral("Q_SUBE"),
                       QStringLiteral("PARAMETERS Cuanto Short; UPDATE ART SET STOCK = STOCK + Cuanto"));
    // Looked up in lower case, and the second parameter later in capitals: both must find names
    // written otherwise. [Desde] is reported without its brackets.
    auto consulta = bd->QueryDefs()[QStringLiteral("q_desde")];
    ASSERT_EQ(consulta.ParameterCount(), 2);
    EXPECT_EQ(consulta.Parameters(0).Name(), QStringLiteral("Desde"));
    EXPECT_EQ(consulta.Parameters(0).Type(), Tipo::dbDate);
    EXPECT_EQ(consulta.Parameters(QStringLiteral("MINIMO")).Type(), Tipo::dbLong);

    struct Caso {
        const char* nombre;
        QVariant desde, minimo;
        const char* esperado; // CODIGO of the rows, sorted; or the error number
        long error;
    };
    // A1 has STOCK 100 and 31 Jan; B2 has STOCK 20 and 1 Mar. The text '2/1/2024' is read month
    // first, as 1 Feb. Error cases expect an empty list and a number.
    const Caso casos[] = {
        {"fecha y número", Fecha(2024, 1, 1), 10, "A1,B2", 0},
        {"el número deja fuera una fila", Fecha(2024, 1, 1), 50, "A1", 0},
        {"la fecha deja fuera una fila", Fecha(2024, 2, 1), 10, "B2", 0},
        {"fecha escrita como en Jet", QStringLiteral("2/1/2024"), 10, "B2", 0},
        {"texto que no es número", Fecha(2024, 1, 1), QStringLiteral("mucho"), "", NumeroError::TiposNoCoinciden},
        {"texto que no es fecha", QStringLiteral("ayer"), 10, "", NumeroError::TiposNoCoinciden},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The same QueryDef is reused, and each case overwrites both values.
        consulta.Parameters(0).SetValue(c.desde);
        consulta.Parameters(1).SetValue(c.minimo);
        try {
            auto rs = consulta.OpenRecordset();
            QStringList filas;
            for (; !rs->Eof(); rs->MoveNext()) filas << rs->Fields()[0].Value().toString();
            filas.sort();
            EXPECT_EQ(filas.join(u','), QString::fromUtf8(c.esperado));
            // Reached only when opening succeeded, so a case that expected an error fails here.
            EXPECT_EQ(c.error, 0);
        } catch (const ErrorMotor& e) {
            EXPECT_EQ(e.Numero(), c.error);
        }
    }

    struct Falta {
        const char* nombre;
        std::function<void()> abre;
    };
    const Falta faltas[] = {
        {"abierta por su nombre", [&] { bd->OpenRecordset(QStringLiteral("Q_DESDE")); }},
        {"usada como tabla", [&] { bd->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Q_DESDE")); }},
        {"con un solo valor",
         [&] {
             // A QueryDef fetched again from the collection has only the value set on it here, so
             // its second parameter is missing.
             auto q = bd->QueryDefs()[QStringLiteral("Q_DESDE")];
             q.Parameters(0).SetValue(Fecha(2024, 1, 1));
             q.OpenRecordset();
         }},
        {"acción sin valor", [&] { bd->QueryDefs()[QStringLiteral("Q_SUBE")].Execute(); }},
    };
    for (const auto& f : faltas) {
        SCOPED_TRACE(f.nombre);
        long numero = 0;
        try {
            f.abre();
        } catch (const ErrorMotor& e) {
            numero = e.Numero();
        }
        EXPECT_EQ(numero, NumeroError::ParametrosInsuficientes);
    }

    auto sube = bd->QueryDefs()[QStringLiteral("Q_SUBE")];
    // The parameter name is given in lower case. Both rows get 5 more, so 2 rows are affected and
    // the sum becomes 105 + 25 = 130.
    sube.Parameters(QStringLiteral("cuanto")).SetValue(5);
    sube.Execute();
    EXPECT_EQ(sube.RecordsAffected(), 2);
    EXPECT_EQ(Primero(QStringLiteral("SELECT SUM(STOCK) FROM ART")), 130);
}

TEST_F(BddConformidad, TextosEnElOrdenDeJet) {
    // ART gets five 'T' rows besides A1's 'tornillo'.
    for (const char* d : {"arco", "b", "Arbol", "árbol", "ÁRBOL"})
        bd->Execute(QStringLiteral("INSERT INTO ART (CODIGO, DESCR) VALUES ('T', '%1')").arg(QString::fromUtf8(d)));
    bd->Execute(QStringLiteral("INSERT INTO CLAVES (K, V) VALUES ('árbol', 1)"));
    // Text compares without regard to case but with regard to accents: 'ÁrBoL' matches 'árbol' and
    // 'ÁRBOL', which counts 2. Above 'arbol', 'Arbol' is equal and left out, so 'árbol' comes
    // next, then 'arco'. GROUP BY gives arco, b, arbol and árbol, which is 4 groups.
    Valores({
        {"mayúsculas acentuadas iguales", "SELECT 'árbol' = 'ÁRBOL'", -1},
        {"el acento cuenta", "SELECT 'arbol' = 'árbol'", 0},
        {"Ñ y ñ iguales", "SELECT 'ÑANDÚ' = 'ñandú'", -1},
        {"función y texto", "SELECT UCase('árbol') = 'árbol'", -1},
        {"campo y texto", "SELECT COUNT(*) FROM ART WHERE DESCR = 'ÁrBoL'", 2},
        {"acentuada tras su letra",
         "SELECT TOP 1 DESCR FROM ART WHERE DESCR > 'arbol' ORDER BY DESCR",
         QStringLiteral("árbol")},
        {"antes de la letra siguiente",
         "SELECT TOP 1 DESCR FROM ART WHERE DESCR > 'árbol' ORDER BY DESCR",
         QStringLiteral("arco")},
        {"la b al final", "SELECT TOP 1 DESCR FROM ART WHERE CODIGO = 'T' ORDER BY DESCR DESC", QStringLiteral("b")},
        {"agrupadas sin mirar mayúsculas",
         "SELECT COUNT(*) FROM (SELECT DESCR FROM ART WHERE CODIGO = 'T' GROUP BY DESCR)",
         4},
    });
    // The key 'árbol' is already stored, and 'ÁRBOL' counts as the same value.
    Errores({
        {"clave única con otra grafía",
         "INSERT INTO CLAVES (K, V) VALUES ('ÁRBOL', 2)",
         NumeroError::ValoresDuplicados},
    });
}

// Where Jet's answer hangs on an expression's type or on its text order, as the translation knows them.
TEST_F(BddConformidad, RespuestasQueDependenDelTipoYDelOrden) {
    // Four 'N' rows with STOCK 1 and 1 Jun 2024 join A1, which has STOCK 100 and 31 Jan.
    for (const char* d : {"Smith", "SMITH", "Ávila", "zorro"})
        bd->Execute(QStringLiteral("INSERT INTO ART (CODIGO, DESCR, STOCK, F) VALUES ('N', '%1', 1, #6/1/2024#)")
                        .arg(QString::fromUtf8(d)));
    // Smith and SMITH count as one text, which makes 3 distinct and 3 groups, and Ávila sorts with
    // the A's. Only A1's date is before March or within January, so those cases count 1. The IN
    // list matches A1's date and time and the four June rows, which makes 5. Reversed Between
    // bounds still keep STOCK 100 alone, and between 'smith' and 'zz' lie Smith, SMITH and zorro.
    // Grouping by CODIGO gives A1 one row and N four, so Max(N) is 4.
    Valores({
        // Computed texts compare, sort and group in Jet's order, as fields do.
        {"ORDER BY de un texto calculado",
         "SELECT TOP 1 DESCR FROM ART WHERE CODIGO = 'N' ORDER BY DESCR & '' DESC",
         QStringLiteral("zorro")},
        {"DISTINCT de una función de texto",
         "SELECT COUNT(*) FROM (SELECT DISTINCT Trim(DESCR) FROM ART WHERE CODIGO = 'N')",
         3},
        {"GROUP BY de un texto calculado",
         "SELECT COUNT(*) FROM (SELECT DESCR & '' AS D FROM ART WHERE CODIGO = 'N' GROUP BY DESCR & '')",
         3},
        {"Max de un texto calculado", "SELECT Max(DESCR & '') FROM ART WHERE CODIGO = 'N'", QStringLiteral("zorro")},
        {"Min de un texto calculado", "SELECT Min(UCase(DESCR)) FROM ART WHERE CODIGO = 'N'", QStringLiteral("ÁVILA")},
        {"UNION de literales",
         "SELECT COUNT(*) FROM (SELECT 'Smith' AS X FROM ART WHERE CODIGO = 'A1' "
         "UNION SELECT 'SMITH' FROM ART WHERE CODIGO = 'A1')",
         1},
        // A quoted text compared with a date is read as a date.
        {"fecha menor que un texto", "SELECT COUNT(*) FROM ART WHERE F < '2024-03-01'", 1},
        {"texto menor que una fecha", "SELECT COUNT(*) FROM ART WHERE '2024-03-01' > F", 1},
        {"fecha entre textos", "SELECT COUNT(*) FROM ART WHERE F Between '1/1/2024' And '2/1/2024'", 1},
        {"fecha y texto calculado", "SELECT COUNT(*) FROM ART WHERE F < '2024-03-' & '01'", 1},
        {"fecha en una lista de textos", "SELECT COUNT(*) FROM ART WHERE F In ('6/1/2024', '2024-01-31 10:30')", 5},
        {"fecha en una lista de un texto", "SELECT COUNT(*) FROM ART WHERE F In ('2024-06-01')", 4},
        // Between takes its bounds in either order.
        {"Between al revés", "SELECT COUNT(*) FROM ART WHERE STOCK Between 150 And 50", 1},
        {"Between al revés con literales", "SELECT 5 Between 10 And 1", -1},
        {"Not Between al revés", "SELECT 5 Not Between 10 And 1", 0},
        {"Between de textos al revés",
         "SELECT COUNT(*) FROM ART WHERE DESCR Between 'zz' And 'smith' AND CODIGO = 'N'",
         3},
        // A field outside GROUP BY is fine inside an aggregate or in a grouped expression.
        {"campo agrupado y expresión suya",
         "SELECT CODIGO & '!' FROM ART GROUP BY CODIGO ORDER BY CODIGO",
         QStringLiteral("A1!")},
        {"campo calificado y agrupado sin calificar",
         "SELECT ART.CODIGO, Count(*) FROM ART GROUP BY CODIGO ORDER BY CODIGO",
         QStringLiteral("A1")},
        {"campo dentro de una expresión agrupada",
         "SELECT Year(F) + 1, Count(*) FROM ART GROUP BY Year(F) ORDER BY Year(F)",
         2025},
        {"orden por un alias, un número y un agregado",
         "SELECT CODIGO AS C, Count(*) FROM ART GROUP BY CODIGO ORDER BY C, 2, Count(*) DESC",
         QStringLiteral("A1")},
        {"subconsulta agrupada en FROM",
         "SELECT Max(N) FROM (SELECT CODIGO, Count(*) AS N FROM ART GROUP BY CODIGO) AS S",
         4},
    });
    // Jet refuses a field shown outside GROUP BY and outside every aggregate.
    struct CasoConsultaFallida {
        const char* nombre;
        const char* sql;
        long numero;
    };
    // These are only opened, never read; numero stays 0 if the engine accepts the query.
    for (const auto& c : std::initializer_list<CasoConsultaFallida>{
             {"campo junto a un agregado", "SELECT CODIGO, Count(*) FROM ART", NumeroError::FueraDeAgregado},
             {"campo fuera de GROUP BY", "SELECT CODIGO, STOCK FROM ART GROUP BY CODIGO", NumeroError::FueraDeAgregado},
             {"en la segunda parte de un UNION",
              "SELECT Count(*) FROM ART UNION SELECT STOCK + Count(*) FROM ART",
              NumeroError::FueraDeAgregado},
             {"en una subconsulta de FROM",
              "SELECT * FROM (SELECT CODIGO, Count(*) AS N FROM ART) AS S",
              NumeroError::FueraDeAgregado},
             {"en HAVING", "SELECT CODIGO FROM ART GROUP BY CODIGO HAVING STOCK > 1", NumeroError::FueraDeAgregado},
             {"en HAVING de una subconsulta",
              "SELECT * FROM ART WHERE CODIGO IN (SELECT Max(CODIGO) FROM ART GROUP BY F HAVING STOCK > 1)",
              NumeroError::FueraDeAgregado},
             {"en ORDER BY",
              "SELECT CODIGO, Count(*) FROM ART GROUP BY CODIGO ORDER BY STOCK",
              NumeroError::FueraDeAgregado},
             {"texto que no es fecha", "SELECT COUNT(*) FROM ART WHERE F < 'ayer'", NumeroError::TiposNoCoinciden},
             // A bracketed name that names no field is a parameter without a value, never the
             // text of its name.
             {"campo entre corchetes que no existe",
              "SELECT COUNT(*) FROM ART WHERE [NO EXISTE] = 'NO EXISTE'",
              NumeroError::ParametrosInsuficientes},
             {"campo entre corchetes que no existe en la lista",
              "SELECT [NADA] FROM ART",
              NumeroError::ParametrosInsuficientes},
         }) {
        SCOPED_TRACE(c.nombre);
        long numero = 0;
        try {
            bd->OpenRecordset(QString::fromUtf8(c.sql));
        } catch (const ErrorMotor& e) {
            numero = e.Numero();
        }
        EXPECT_EQ(numero, c.numero) << c.sql;
    }
    // The same refusals in action statements, where Errores also checks that ART is left as it
    // was.
    Errores({
        {"INSERT de un campo junto a un agregado",
         "INSERT INTO CLAVES (K, V) SELECT CODIGO, Count(*) FROM ART",
         NumeroError::FueraDeAgregado},
        {"UPDATE con una fecha que no lo es",
         "UPDATE ART SET STOCK = 1 WHERE F < 'no es fecha'",
         NumeroError::TiposNoCoinciden},
        {"UPDATE con un campo entre corchetes que no existe",
         "UPDATE ART SET STOCK = 0 WHERE [NO EXISTE] = 'NO EXISTE'",
         NumeroError::ParametrosInsuficientes},
    });
    // A row of one value into a Yes/No or currency field.
    Acciones({
        {"tabla de un sí/no", "CREATE TABLE SN (B YESNO)", "SELECT COUNT(*) FROM SN", 0},
        {"un solo sí/no", "INSERT INTO SN (B) VALUES (5)", "SELECT B FROM SN", true},
        {"tabla de una moneda", "CREATE TABLE MO (M CURRENCY)", "SELECT COUNT(*) FROM MO", 0},
        {"una sola moneda", "INSERT INTO MO (M) VALUES (0.12345)", "SELECT M FROM MO", 0.1234},
        {"una sola moneda sin nombrar el campo", "INSERT INTO MO VALUES (2.00017)", "SELECT Max(M) FROM MO", 2.0002},
    });
}
