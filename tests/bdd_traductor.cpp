// The Jet SQL translator: what each construct becomes, and what is refused with which error.
#include <gtest/gtest.h>

#include <QString>
#include <map>

#include "db/jet/ErrorMotor.h"
#include "db/jet/TraductorSQL.h"
#include "UnidadTemporal.h" // readable QString in failures

using namespace jet;

namespace {

struct CasoTraduccion {
    const char* nombre;
    const char* jet;
    const char* esperado;
};

// Translates sql and returns the number carried by the ErrorMotor it throws, or 0 when translation
// finishes without throwing. Any other exception type is not caught here, so it escapes and fails
// the calling test. The default empty BuscaConsulta is for cases that name no saved query.
long ErrorDe(const QString& sql, const BuscaConsulta& consultas = {}) {
    try {
        // The translated result is thrown away, because these callers only care whether
        // translation throws and with which number.
        TraduceSQL(sql, consultas);
    } catch (const ErrorMotor& e) {
        return e.Numero();
    }
    return 0;
}

} // namespace

// Each case pairs Jet input with the exact text expected back. A plain SELECT on one table gains
// that table's rowid column. Double-quoted text becomes single-quoted, with an inner double quote
// kept as one character. True becomes -1. Dates become day counts, where the fraction is the time
// of day: 7:05 PM is 19.0833 hours, and 19.0833 / 24 gives the .795138… part. The & operator
// becomes jet_une and Mod becomes jet_mod. In "1--1" the second minus is written as a negated
// operand, so the output never contains "--".
TEST(BddTraductor, ReescribeLoPropioDeJet) {
    const CasoTraduccion casos[] = {
        {"corchetes",
         "SELECT [Nombre completo] FROM [MIS DATOS]",
         "SELECT \"Nombre completo\", \"MIS DATOS\".rowid FROM \"MIS DATOS\""},
        {"comillas dobles son texto",
         "SELECT * FROM T WHERE A = \"x\"\"y\"",
         "SELECT *, \"T\".rowid FROM \"T\" WHERE \"A\" = 'x\"y'"},
        {"comilla simple doblada", "DELETE FROM T WHERE A = 'O''B'", "DELETE FROM \"T\" WHERE \"A\" = 'O''B'"},
        {"delete asterisco", "DELETE * FROM T", "DELETE FROM \"T\""},
        {"delete tabla punto asterisco", "DELETE T.* FROM T WHERE X=1", "DELETE FROM \"T\" WHERE \"X\" = 1"},
        {"true y false", "UPDATE T SET A = True, B = false", "UPDATE \"T\" SET \"A\" = -1, \"B\" = 0"},
        {"fecha americana", "UPDATE T SET F = #12/31/2024#", "UPDATE \"T\" SET \"F\" = 45657"},
        {"fecha ISO con hora", "UPDATE T SET F = #2024-01-05 7:05 PM#", "UPDATE \"T\" SET \"F\" = 45296.795138888891"},
        {"concatenación", "UPDATE T SET A = B & 'x'", "UPDATE \"T\" SET \"A\" = jet_une(\"B\", 'x')"},
        {"mod", "UPDATE T SET A = B Mod 3", "UPDATE \"T\" SET \"A\" = jet_mod(\"B\", 3)"},
        {"punto y coma final", "DELETE FROM T;", "DELETE FROM \"T\""},
        {"top sin orden", "SELECT TOP 5 A FROM T", "SELECT \"A\", \"T\".rowid FROM \"T\" LIMIT 5"},
        {"top con empates",
         "SELECT TOP 5 A FROM T ORDER BY A",
         "SELECT \"A\", \"T\".rowid FROM \"T\" ORDER BY \"A\" LIMIT (SELECT COUNT(*) FROM (SELECT RANK() OVER (ORDER "
         "BY \"A\") AS jet_rango, COUNT(*) OVER () AS jet_total FROM \"T\") WHERE jet_rango <= 5)"},
        {"tabla!campo",
         "SELECT T!A FROM T WHERE T!B = 1",
         "SELECT \"T\".\"A\", \"T\".rowid FROM \"T\" WHERE \"T\".\"B\" = 1"},
        {"tabla delante del campo en SET", "UPDATE T SET T.A = 1, [T]!B = 2", "UPDATE \"T\" SET \"A\" = 1, \"B\" = 2"},
        {"menos menos no abre comentario", "UPDATE T SET A = 1--1", "UPDATE \"T\" SET \"A\" = 1 - (-1)"},
        {"menos ante una fecha de antes de 1900", "UPDATE T SET F = -#1/1/1800#", "UPDATE \"T\" SET \"F\" = -(-36522)"},
        {"insert select", "INSERT INTO T (A) SELECT B FROM U", "INSERT INTO \"T\" (\"A\") SELECT \"B\" FROM \"U\""},
    };
    // SCOPED_TRACE puts the case name into any failure message, so a failing row in the table can
    // be found without stopping the loop.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Only the .sql text is compared here; clase, tabla and actualizable are checked in other
        // tests.
        EXPECT_EQ(TraduceSQL(QString::fromUtf8(c.jet)).sql, QString::fromUtf8(c.esperado));
    }
}

// A bracketed ";database=…;pwd=…" prefix is an attached file. Each distinct reference becomes an
// entry in referencias, and the prefix is rewritten as an alias, ext0 for the first entry. The
// INTO target is reported through clase and tabla rather than kept in the SQL text.
TEST(BddTraductor, ReferenciasAOtraBaseDeDatos) {
    const auto tr =
        TraduceSQL(QStringLiteral("select * into T from [;database=C:\\Mis datos\\M.MDB;pwd=abc].T WHERE X IN "
                                  "(SELECT X FROM [;database=C:\\Mis datos\\M.MDB;pwd=abc].U)"));
    EXPECT_EQ(tr.clase, ClaseSQL::SeleccionInto);
    EXPECT_EQ(tr.tabla, QStringLiteral("T"));
    // Both the outer FROM and the subquery use the same path and password, so the expected count
    // is one entry, not two.
    ASSERT_EQ(tr.referencias.size(), 1u) << "the same file and password share one alias";
    EXPECT_EQ(tr.referencias[0].ruta, QStringLiteral("C:\\Mis datos\\M.MDB"));
    EXPECT_EQ(tr.referencias[0].clave, QStringLiteral("abc"));
    EXPECT_EQ(tr.sql, QStringLiteral("SELECT * FROM ext0.\"T\" WHERE \"X\" IN (SELECT \"X\" FROM ext0.\"U\")"));

    // With no pwd part, clave must be an empty optional rather than an empty string, so "no
    // password" can be told apart from a password given as empty.
    const auto sinClave = TraduceSQL(QStringLiteral("select * from [;database=D:\\X.MDB].[Mi tabla]"));
    ASSERT_EQ(sinClave.referencias.size(), 1u);
    EXPECT_FALSE(sinClave.referencias[0].clave.has_value());
    EXPECT_EQ(sinClave.sql, QStringLiteral("SELECT * FROM ext0.\"Mi tabla\""));
}

// Saved queries are looked up through a BuscaConsulta callback. That callback returns the query's
// Jet text, or nullopt when the name is not a saved query.
TEST(BddTraductor, ConsultasGuardadasSeExpandenEnElFrom) {
    const std::map<QString, QString> guardadas = {
        {QStringLiteral("V_ACTIVOS"), QStringLiteral("SELECT * FROM T WHERE A = True")}};
    // Captures guardadas by reference, so the map must outlive every TraduceSQL call that uses
    // busca.
    const BuscaConsulta busca = [&](const QString& n) -> std::optional<QString> {
        auto it = guardadas.find(n);
        return it == guardadas.end() ? std::nullopt : std::optional<QString>(it->second);
    };
    // The saved query's text is translated too (its True becomes -1) and is inlined as a subquery
    // aliased with its own name. That alias is why V_ACTIVOS.B still resolves. The expected text
    // has no rowid column, because the FROM item is a subquery.
    EXPECT_EQ(
        TraduceSQL(QStringLiteral("SELECT B FROM V_ACTIVOS WHERE V_ACTIVOS.B > 1"), busca).sql,
        QStringLiteral(
            "SELECT \"B\" FROM (SELECT * FROM \"T\" WHERE \"A\" = -1) AS \"V_ACTIVOS\" WHERE \"V_ACTIVOS\".\"B\" > 1"));
    // The same name outside a FROM clause is a column, not the query.
    EXPECT_EQ(TraduceSQL(QStringLiteral("SELECT V_ACTIVOS FROM T"), busca).sql,
              QStringLiteral("SELECT \"V_ACTIVOS\", \"T\".rowid FROM \"T\""));
    // This callback answers every name with a query that selects from Q again, so expansion could
    // never end. The expected result is NoAdmitido rather than endless recursion.
    const BuscaConsulta circular = [](const QString&) -> std::optional<QString> {
        return QStringLiteral("SELECT * FROM Q");
    };
    EXPECT_EQ(ErrorDe(QStringLiteral("SELECT * FROM Q"), circular), NumeroError::NoAdmitido);
}

// actualizable must be true exactly when the statement reads plain columns of a single table: no
// expressions, column aliases, joins, grouping, DISTINCT or second table.
TEST(BddTraductor, SeleccionActualizableLlevaLaClave) {
    struct Caso {
        const char* nombre;
        const char* jet;
        bool actualizable;
    };
    const Caso casos[] = {
        {"tabla", "SELECT * FROM T WHERE A = 1 ORDER BY A", true},
        {"columnas y alias de tabla", "SELECT x.A, B FROM T AS x", true},
        {"expresión", "SELECT A + 1 FROM T", false},
        {"alias de columna", "SELECT A AS B FROM T", false},
        {"join", "SELECT * FROM T INNER JOIN U ON T.A = U.A", false},
        {"agrupación", "SELECT A FROM T GROUP BY A", false},
        {"distinct", "SELECT DISTINCT A FROM T", false},
        {"dos tablas", "SELECT * FROM T, U", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const auto tr = TraduceSQL(QString::fromUtf8(c.jet));
        EXPECT_EQ(tr.actualizable, c.actualizable);
        // Ties the rowid column to the flag: it is appended only when the selection is updatable,
        // so the row can be located again later.
        EXPECT_EQ(tr.sql.contains(QStringLiteral(".rowid")), c.actualizable);
    }
    // With a table alias, the rowid is qualified by the alias ("x".rowid), and the implicit alias
    // is written with an explicit AS.
    EXPECT_EQ(TraduceSQL(QStringLiteral("SELECT x.A FROM [Mi T] x WHERE 1=0")).sql,
              QStringLiteral("SELECT \"x\".\"A\", \"x\".rowid FROM \"Mi T\" AS \"x\" WHERE 1 = 0"));
}

// CREATE TABLE is not sent on as text. It is broken into field and index definitions that the
// caller applies itself.
TEST(BddTraductor, CreateTableConTiposJet) {
    const auto tr = TraduceSQL(QStringLiteral(
        "CREATE TABLE G_1 ([ID] AUTOINCREMENT  ,[DIAMETRE] TEXT(10) NULL  ,[FILA] BYTE NULL  ,"
        "[OK] YESNO NULL  ,[N] SHORT NOT NULL DEFAULT 0, [M] MEMO, [F] DATETIME, [D] DOUBLE DEFAULT -1.5, "
        "[L] LONG UNIQUE, CONSTRAINT PrimaryKey PRIMARY KEY ([DIAMETRE],[FILA]) )"));
    ASSERT_EQ(tr.clase, ClaseSQL::CreaTabla);
    EXPECT_EQ(tr.tabla, QStringLiteral("G_1"));
    // The expected definition of one field. An empty predeterminado means no DEFAULT clause was
    // given.
    struct Esperado {
        const char* nombre;
        int tipo;
        long tamano;
        long atributos;
        bool requerido;
        const char* predeterminado;
    };
    // Sizes follow the Jet type: TEXT takes its declared length, BYTE and YESNO take 1, SHORT
    // takes 2, LONG and AUTOINCREMENT take 4, DATETIME and DOUBLE take 8, and MEMO takes 0. The
    // default keeps its source text, for example "-1.5".
    const Esperado esperados[] = {
        {"ID", Tipo::dbLong, 4, dbAutoIncrField, false, ""},
        {"DIAMETRE", Tipo::dbText, 10, 0, false, ""},
        {"FILA", Tipo::dbByte, 1, 0, false, ""},
        {"OK", Tipo::dbBoolean, 1, 0, false, ""},
        {"N", Tipo::dbInteger, 2, 0, true, "0"},
        {"M", Tipo::dbMemo, 0, 0, false, ""},
        {"F", Tipo::dbDate, 8, 0, false, ""},
        {"D", Tipo::dbDouble, 8, 0, false, "-1.5"},
        {"L", Tipo::dbLong, 4, 0, false, ""},
    };
    // ASSERT rather than EXPECT, so a wrong count stops before the loop below indexes past the end
    // of esperados.
    ASSERT_EQ(tr.campos.size(), std::size(esperados));
    for (size_t i = 0; i < tr.campos.size(); ++i) {
        SCOPED_TRACE(esperados[i].nombre);
        EXPECT_EQ(tr.campos[i].nombre, QString::fromUtf8(esperados[i].nombre));
        EXPECT_EQ(tr.campos[i].tipo, esperados[i].tipo);
        EXPECT_EQ(tr.campos[i].tamano, esperados[i].tamano);
        EXPECT_EQ(tr.campos[i].atributos, esperados[i].atributos);
        EXPECT_EQ(tr.campos[i].requerido, esperados[i].requerido);
        EXPECT_EQ(tr.campos[i].predeterminado, QString::fromUtf8(esperados[i].predeterminado));
    }
    // A column-level UNIQUE produces a generated index named Index_1. It is listed before the
    // table-level PrimaryKey constraint, which keeps its declared name and field order.
    ASSERT_EQ(tr.indices.size(), 2u);
    EXPECT_EQ(tr.indices[0].nombre, QStringLiteral("Index_1"));
    EXPECT_EQ(tr.indices[0].campos, QStringList{QStringLiteral("L")});
    EXPECT_TRUE(tr.indices[0].unico);
    EXPECT_FALSE(tr.indices[0].primario);
    EXPECT_EQ(tr.indices[1].nombre, QStringLiteral("PrimaryKey"));
    EXPECT_EQ(tr.indices[1].campos, (QStringList{QStringLiteral("DIAMETRE"), QStringLiteral("FILA")}));
    EXPECT_TRUE(tr.indices[1].primario);
}

// The first value and the step of an auto-number, as its type gives them.
TEST(BddTraductor, AutonumericoConInicioEIncremento) {
    struct Caso {
        const char* nombre;
        const char* tipo;
        // semilla is the first value generated and incremento is the step between values; a
        // negative step counts downward.
        long semilla, incremento;
    };
    const Caso casos[] = {
        {"sin más", "COUNTER", 1, 1},
        {"inicio e incremento", "COUNTER(100, 5)", 100, 5},
        {"hacia abajo", "AUTOINCREMENT(10, -7)", 10, -7},
        {"con signo más", "IDENTITY(+3, +2)", 3, 2},
        {"hacia abajo desde un negativo", "COUNTER(-1, -1)", -1, -1},
        {"de uno en uno desde 0", "COUNTER(0, 1)", 0, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A second, ordinary TEXT column checks that the auto-number options do not leak onto the
        // next field.
        const auto tr = TraduceSQL(QStringLiteral("CREATE TABLE T (ID %1, B TEXT)").arg(QLatin1String(c.tipo)));
        ASSERT_EQ(tr.campos.size(), 2u);
        EXPECT_EQ(tr.campos[0].atributos, dbAutoIncrField);
        EXPECT_EQ(tr.campos[0].tipo, Tipo::dbLong);
        EXPECT_EQ(tr.campos[0].semilla, c.semilla);
        EXPECT_EQ(tr.campos[0].incremento, c.incremento);
        // A field that is not an auto-number still reports a step of 1.
        EXPECT_EQ(tr.campos[1].incremento, 1);
    }
}

// DROP TABLE loses its brackets in tabla. CREATE INDEX lists its fields in declared order, with
// spaces kept inside bracketed names. DROP INDEX reports the index name in nombreIndice.
TEST(BddTraductor, OtrasInstruccionesDeDefinicion) {
    const auto borra = TraduceSQL(QStringLiteral("DROP TABLE [MI TABLA]"));
    EXPECT_EQ(borra.clase, ClaseSQL::BorraTabla);
    EXPECT_EQ(borra.tabla, QStringLiteral("MI TABLA"));
    const auto indice = TraduceSQL(QStringLiteral("CREATE UNIQUE INDEX PorNombre ON T (A, [B C])"));
    EXPECT_EQ(indice.clase, ClaseSQL::CreaIndice);
    EXPECT_EQ(indice.tabla, QStringLiteral("T"));
    EXPECT_EQ(indice.indices.at(0).campos, (QStringList{QStringLiteral("A"), QStringLiteral("B C")}));
    EXPECT_TRUE(indice.indices.at(0).unico);
    const auto quita = TraduceSQL(QStringLiteral("DROP INDEX PorNombre ON T"));
    EXPECT_EQ(quita.clase, ClaseSQL::BorraIndice);
    EXPECT_EQ(quita.nombreIndice, QStringLiteral("PorNombre"));
}

TEST(BddTraductor, LoQueNoSeTraduceEsUnErrorClaro) {
    // numero is the NumeroError value the input must produce.
    struct Caso {
        const char* nombre;
        const char* jet;
        long numero;
    };
    const Caso casos[] = {
        {"vacía", "   ", NumeroError::InstruccionNoValida},
        {"otra instrucción", "VACUUM", NumeroError::InstruccionNoValida},
        {"pragma", "PRAGMA writable_schema = 1", NumeroError::InstruccionNoValida},
        {"attach", "ATTACH DATABASE 'x' AS y", NumeroError::InstruccionNoValida},
        {"dos instrucciones", "DELETE FROM T; DROP TABLE U", NumeroError::CaracteresTrasFin},
        {"parámetro ?", "SELECT * FROM T WHERE A = ?", NumeroError::ErrorSintaxis},
        {"parámetro con nombre", "SELECT * FROM T WHERE A = :a", NumeroError::ErrorSintaxis},
        {"cadena sin cerrar", "SELECT 'abc FROM T", NumeroError::ErrorSintaxis},
        {"corchete sin cerrar", "SELECT [abc FROM T", NumeroError::ErrorSintaxis},
        {"fecha imposible", "SELECT * FROM T WHERE F = #2/30/2024#", NumeroError::ErrorSintaxis},
        {"paréntesis sin cerrar", "SELECT * FROM T WHERE (A = 1", NumeroError::ErrorSintaxis},
        {"referencia sin tabla", "SELECT * FROM [;database=x.mdb]", NumeroError::ErrorSintaxis},
        {"referencia sin ruta", "SELECT * FROM [;pwd=x].T", NumeroError::ErrorSintaxis},
        {"distinctrow con un campo sin tabla en una combinación",
         "SELECT DISTINCTROW A FROM T INNER JOIN U ON T.K = U.K",
         NumeroError::NoAdmitido},
        {"distinctrow en una subconsulta",
         "SELECT * FROM T WHERE A IN (SELECT DISTINCTROW A FROM U)",
         NumeroError::NoAdmitido},
        {"transform", "TRANSFORM Sum(A) SELECT B FROM T GROUP BY B PIVOT C", NumeroError::NoAdmitido},
        {"top de más del cien por cien", "SELECT TOP 101 PERCENT A FROM T", NumeroError::ErrorSintaxis},
        {"top con union", "SELECT TOP 1 A FROM T UNION SELECT A FROM U", NumeroError::NoAdmitido},
        {"signo de admiración suelto", "SELECT !A FROM T", NumeroError::ErrorSintaxis},
        {"in con ruta", "SELECT * FROM T IN 'c:\\x.mdb'", NumeroError::NoAdmitido},
        {"alter database", "ALTER DATABASE PASSWORD a b", NumeroError::NoAdmitido},
        {"alter table sin acción", "ALTER TABLE T RENAME TO U", NumeroError::ErrorSintaxis},
        {"alter column con restricción", "ALTER TABLE T ALTER COLUMN A LONG UNIQUE", NumeroError::NoAdmitido},
        {"tipo desconocido", "CREATE TABLE T (A VARIANT)", NumeroError::NoAdmitido},
        {"texto de más de 255", "CREATE TABLE T (A TEXT(300))", NumeroError::ErrorSintaxis},
        {"dos autonuméricos", "CREATE TABLE T (A COUNTER, B COUNTER)", NumeroError::ErrorSintaxis},
        {"autonumérico con incremento 0", "CREATE TABLE T (A COUNTER(1, 0))", NumeroError::ErrorSintaxis},
        {"autonumérico sin incremento", "CREATE TABLE T (A COUNTER(5))", NumeroError::ErrorSintaxis},
        {"tamaño de un número entero", "CREATE TABLE T (A LONG(4))", NumeroError::ErrorSintaxis},
        {"tamaño con decimales", "CREATE TABLE T (A TEXT(2.5))", NumeroError::ErrorSintaxis},
        {"nombre con punto", "CREATE TABLE [A.B] (A LONG)", NumeroError::NombreNoValido},
        {"clave externa", "CREATE TABLE T (A LONG REFERENCES U)", NumeroError::NoAdmitido},
        {"drop con resto", "DROP TABLE T U", NumeroError::CaracteresTrasFin},
        {"where sin condición", "SELECT A FROM T WHERE", NumeroError::ErrorSintaxis},
        {"coma antes de from", "SELECT A, FROM T", NumeroError::ErrorSintaxis},
        {"group sin by", "SELECT A FROM T GROUP A", NumeroError::ErrorSintaxis},
        {"combinación sin on", "SELECT * FROM T INNER JOIN U", NumeroError::ErrorSintaxis},
        {"falta un operador", "SELECT A FROM T WHERE A = 1 B", NumeroError::ErrorSintaxis},
        {"dos alias", "SELECT A FROM T T2 T3", NumeroError::ErrorSintaxis},
        {"limit del almacén", "SELECT * FROM T LIMIT 3", NumeroError::ErrorSintaxis},
        {"case del almacén", "SELECT CASE WHEN A THEN 1 END FROM T", NumeroError::ErrorSintaxis},
        {"values sin cerrar", "INSERT INTO T (A) VALUES (1", NumeroError::ErrorSintaxis},
        {"set sin condición", "UPDATE T SET A = 1 WHERE", NumeroError::ErrorSintaxis},
        {"escape", "SELECT A FROM T WHERE A LIKE 'x' ESCAPE '!'", NumeroError::NoAdmitido},
        {"eqv", "SELECT A FROM T WHERE A EQV B", NumeroError::NoAdmitido},
        {"into en una subconsulta", "SELECT (SELECT 1 FROM T INTO U) FROM T", NumeroError::NoAdmitido},
        {"top en una subconsulta del where", "SELECT A FROM T WHERE TOP 1", NumeroError::NoAdmitido},
        {"dos consultas", "SELECT * FROM T WHERE A = 1; SELECT 2", NumeroError::CaracteresTrasFin},
    };
    // Every case goes through ErrorDe with no saved queries, so any name in FROM is taken as a
    // table.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(ErrorDe(QString::fromUtf8(c.jet)), c.numero);
    }
}

// The Jet forms the grammar reads, each translated without an error.
TEST(BddTraductor, LaGramaticaLeeLasFormasDeJet) {
    const std::pair<const char*, const char*> casos[] = {
        {"combinaciones entre paréntesis", "SELECT * FROM ((T INNER JOIN U ON T.K = U.K) LEFT JOIN V ON U.K = V.K)"},
        {"combinación a la derecha", "SELECT * FROM T RIGHT OUTER JOIN U ON T.K = U.K"},
        {"subconsulta con alias en from", "SELECT * FROM (SELECT A FROM T) AS S INNER JOIN U ON S.A = U.A"},
        {"varias tablas", "SELECT T.A, U.B FROM T, U WHERE T.K = U.K"},
        {"parámetros", "PARAMETERS P Long, [Q R] Text (10); SELECT * FROM T WHERE A = P OR B = [Q R]"},
        {"top por ciento", "SELECT TOP 10 PERCENT A FROM T ORDER BY A DESC"},
        {"distinctrow", "SELECT DISTINCTROW T.A FROM T"},
        {"agrupación", "SELECT A, Count(*) AS N FROM T GROUP BY A HAVING Count(*) > 1 ORDER BY 2"},
        {"unión con orden", "SELECT A FROM T UNION ALL SELECT B FROM U ORDER BY 1"},
        {"operadores de jet", "SELECT A MOD 2, A \\ 2, 2 ^ 3, -A, A & 'x', A XOR B FROM T"},
        {"predicados", "SELECT A FROM T WHERE NOT A BETWEEN 1 AND 2 AND B IS NOT NULL AND C NOT LIKE 'x*'"},
        {"in con lista y con subconsulta", "SELECT A FROM T WHERE A IN ('a', 'b') OR A NOT IN (SELECT B FROM U)"},
        {"exists", "SELECT A FROM T WHERE EXISTS (SELECT * FROM U WHERE U.K = T.K)"},
        {"fecha y signo de admiración", "SELECT T!A FROM T WHERE F = #1/2/2024#"},
        {"tabla de otro fichero", "SELECT A FROM [;database=x.mdb].T"},
        {"left y right como funciones", "SELECT Left(A, 2), Right(A, 1) FROM T"},
        {"select into", "SELECT A INTO N FROM T"},
        {"insert con select", "INSERT INTO N (A) SELECT A FROM T WHERE A > 1"},
        {"delete de una combinación", "DELETE T.* FROM T INNER JOIN U ON T.K = U.K WHERE U.B = 1"},
        {"update de una combinación", "UPDATE T INNER JOIN U ON T.K = U.K SET T.A = U.B"},
        {"create table completo",
         "CREATE TABLE T (A COUNTER(1, 1) PRIMARY KEY, B TEXT(20) NOT NULL DEFAULT 'x', CONSTRAINT U UNIQUE (B DESC))"},
        {"create index con opciones", "CREATE UNIQUE INDEX I ON T (A DESC, B) WITH IGNORE NULL"},
        {"alter table", "ALTER TABLE T ADD COLUMN C LONG"},
        {"palabras que son nombres", "SELECT [Key], Percent, [Table] FROM T ORDER BY Percent"},
    };
    // The structured binding reads each pair as a label and the Jet text.
    for (const auto& [nombre, jet] : casos) {
        SCOPED_TRACE(nombre);
        EXPECT_EQ(ErrorDe(QString::fromUtf8(jet)), 0);
    }
}

// Deep nesting is refused as too complex, never a stack overflow; a usual depth still reads.
TEST(BddTraductor, AnidamientoProfundoEsDemasiadoComplejo) {
    struct Caso {
        const char* nombre;
        const char* abre;   // repeated before the innermost value
        const char* cierra; // repeated after it
        // Counts differ between forms because each form adds a different number of tree levels per
        // repetition.
        int admitidas;      // still read and printed (every later walk of the tree that deep)
    };
    const Caso casos[] = {
        {"paréntesis", "(", ")", 190},
        {"not", "NOT ", "", 190},
        {"signo menos", "-", "", 190},
        {"signo más", "+", "", 190},
        {"argumentos de función", "Abs(", ")", 95},
        {"subconsultas", "(SELECT ", " FROM T)", 45},
        // A chain of one operator is as deep as it is long, and took the translation a time that
        // grew with the square of its length.
        {"sumas encadenadas", "1 + ", "", 990},
        {"condiciones encadenadas", "1 = 1 AND ", "", 490},
    };
    // abre is repeated veces times before the 1 and cierra veces times after it, so the brackets
    // always balance.
    const auto anidada = [](const Caso& c, int veces) {
        QString sql = QStringLiteral("SELECT ");
        for (int i = 0; i < veces; ++i) sql += QString::fromUtf8(c.abre);
        sql += u'1';
        for (int i = 0; i < veces; ++i) sql += QString::fromUtf8(c.cierra);
        return sql + QStringLiteral(" FROM T");
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A depth of 40 must pass for every form, as a usual nesting level.
        EXPECT_EQ(ErrorDe(anidada(c, 40)), 0);
        // admitidas is the deepest repetition count this test requires to still translate.
        EXPECT_EQ(ErrorDe(anidada(c, c.admitidas)), 0);
        // Both 20000 and 100000 must report ConsultaCompleja. Reaching the check at all shows the
        // deep input did not crash the process.
        EXPECT_EQ(ErrorDe(anidada(c, 20000)), NumeroError::ConsultaCompleja);
        EXPECT_EQ(ErrorDe(anidada(c, 100000)), NumeroError::ConsultaCompleja);
    }
}

// A statement or expression longer than Jet reads is too complex, before any of it is read.
TEST(BddTraductor, UnaSentenciaMasLargaQueLaDeJetEsDemasiadoCompleja) {
    // Builds a statement exactly largo characters long. "SELECT '" and "' FROM T" are 8 characters
    // each, so largo 64000 gives 63984 x characters between them.
    const auto conTexto = [](qsizetype largo) {
        const QString inicio = QStringLiteral("SELECT '"), fin = QStringLiteral("' FROM T");
        return inicio + QString(largo - inicio.size() - fin.size(), u'x') + fin;
    };
    // 64000 characters is the longest statement accepted; one more character makes it
    // ConsultaCompleja.
    EXPECT_EQ(ErrorDe(conTexto(64000)), 0);
    EXPECT_EQ(ErrorDe(conTexto(64001)), NumeroError::ConsultaCompleja);
    // error stays 0 unless TraduceExpresion throws, so a missing throw fails the check below.
    long error = 0;
    try {
        // An expression of 64002 characters, the quotes included, must also be refused by length.
        TraduceExpresion(QStringLiteral("'") + QString(64000, u'x') + u'\'');
    } catch (const ErrorMotor& e) {
        error = e.Numero();
    }
    EXPECT_EQ(error, NumeroError::ConsultaCompleja);
}

// FechaJet returns the date as "yyyy-MM-dd hh:mm:ss" text, or nullopt when it cannot read it. The
// month comes first in slashed dates, so 1/2/2024 is January 2.
TEST(BddTraductor, FechasJet) {
    // Two-digit years fall in either century: 99 reads as 1999, while 05 reads as 2005. A time
    // alone falls on 1899-12-30, and 12:00 AM is midnight.
    const std::pair<const char*, const char*> casos[] = {
        {"1/2/2024", "2024-01-02 00:00:00"},
        {"2024-1-2", "2024-01-02 00:00:00"},
        {"12/31/99", "1999-12-31 00:00:00"},
        {"1/1/05 23:59:59", "2005-01-01 23:59:59"},
        {"10:30", "1899-12-30 10:30:00"},
        {"12:00 AM", "1899-12-30 00:00:00"},
    };
    for (const auto& [entrada, salida] : casos) {
        SCOPED_TRACE(entrada);
        EXPECT_EQ(FechaJet(QString::fromUtf8(entrada)), QString::fromUtf8(salida));
    }
    // Refused inputs are empty text, month 13, hour 25, a word, and an hour of 0 with PM.
    for (const char* mala : {"", "13/1/2024", "1/1/2024 25:00", "ayer", "0:00 PM"}) {
        SCOPED_TRACE(mala);
        EXPECT_FALSE(FechaJet(QString::fromUtf8(mala)).has_value());
    }
}

// TipoAlmacen turns a field definition into the store's column type, and TipoDeAlmacen must turn
// it back into the same Jet type and size.
TEST(BddTraductor, TiposDeAlmacenIdaYVuelta) {
    for (int tipo : {Tipo::dbBoolean,
                     Tipo::dbByte,
                     Tipo::dbInteger,
                     Tipo::dbLong,
                     Tipo::dbCurrency,
                     Tipo::dbSingle,
                     Tipo::dbDouble,
                     Tipo::dbDate,
                     Tipo::dbBinary,
                     Tipo::dbText,
                     Tipo::dbLongBinary,
                     Tipo::dbMemo,
                     Tipo::dbGUID}) {
        SCOPED_TRACE(tipo);
        DefinicionCampo c;
        c.tipo = tipo;
        // Only text and binary fields carry a size through the store type. 37 is just a nonzero
        // size that can be recognised on the way back.
        c.tamano = (tipo == Tipo::dbText || tipo == Tipo::dbBinary) ? 37 : 0;
        const auto vuelta = TipoDeAlmacen(TipoAlmacen(c));
        // ASSERT stops this iteration before vuelta is dereferenced when the store type was not
        // recognised.
        ASSERT_TRUE(vuelta.has_value());
        EXPECT_EQ(vuelta->first, tipo);
        // The size is checked only where one was set, because the other types were given a size of
        // 0.
        if (c.tamano) {
            EXPECT_EQ(vuelta->second, 37);
        }
    }
}
