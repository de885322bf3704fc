// Conformance of the engine with Jet's documented answers: rows of (statement, value Jet gives
// or error number Jet raises), grouped by topic, run against one small database.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "db/jet/Dao.h"
#include "UnidadTemporal.h" // readable QString in failures

using namespace jet;

namespace {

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

struct CasoAccion {
    const char* nombre;
    const char* accion;   // an action statement that must succeed
    const char* consulta; // then the first field of its first row is compared
    QVariant esperado;
};

struct CasoError {
    const char* nombre;
    const char* sql; // an action statement that must fail and leave ART as it was
    long numero;
};

class BddConformidad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(carpeta.isValid());
        bd = motor.CreateDatabase(carpeta.filePath(QStringLiteral("JET.MDB")),
                                  QStringLiteral(";LANGID=0x0409;CP=1252;COUNTRY=0"));
        bd->Execute(
            QStringLiteral("CREATE TABLE ART (CODIGO TEXT(5), CANT SHORT, STOCK LONG, F DATETIME, ACTIVO YESNO, "
                           "PRECIO CURRENCY, DESCR TEXT(20), B BYTE)"));
        bd->Execute(QStringLiteral("CREATE TABLE CLAVES (K TEXT(5), V LONG, CONSTRAINT PrimaryKey PRIMARY KEY (K))"));
        bd->Execute(
            QStringLiteral("INSERT INTO ART (CODIGO, CANT, STOCK, F, PRECIO, DESCR) "
                           "VALUES ('A1', 4, 100, #1/31/2024 10:30#, 0.1, 'tornillo')"));
    }

    QVariant Primero(const QString& sql) {
        auto rs = bd->OpenRecordset(sql);
        if (rs->Eof()) return QStringLiteral("<sin filas>");
        return rs->Fields()[0].Value();
    }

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
        auto rs = bd->OpenRecordset(sql);
        QStringList filas;
        for (; !rs->Eof(); rs->MoveNext()) filas << rs->Fields()[0].Value().toString();
        filas.sort();
        return filas.join(u',');
    }

    void ListasDeFilas(std::initializer_list<CasoFilas> casos) {
        for (const auto& c : casos) {
            SCOPED_TRACE(c.nombre);
            try {
                EXPECT_EQ(Filas(QString::fromUtf8(c.sql)), QString::fromUtf8(c.esperado)) << c.sql;
            } catch (const ErrorMotor& e) {
                ADD_FAILURE() << c.sql << ": " << e.Numero() << " " << e.Descripcion().toStdString();
            }
        }
    }

    // Each action runs, then its query must give the value (the actions build on each other).
    void Acciones(std::initializer_list<CasoAccion> casos) {
        for (const auto& c : casos) {
            SCOPED_TRACE(c.nombre);
            try {
                bd->Execute(QString::fromUtf8(c.accion), dbFailOnError);
                EXPECT_EQ(Primero(QString::fromUtf8(c.consulta)), c.esperado) << c.accion;
            } catch (const ErrorMotor& e) {
                ADD_FAILURE() << c.accion << ": " << e.Numero() << " " << e.Descripcion().toStdString();
            }
        }
    }

    void Valores(std::initializer_list<CasoValor> casos) {
        for (const auto& c : casos) {
            SCOPED_TRACE(c.nombre);
            try {
                EXPECT_EQ(Primero(QString::fromUtf8(c.sql)), c.esperado) << c.sql;
            } catch (const ErrorMotor& e) {
                ADD_FAILURE() << c.sql << ": " << e.Numero() << " " << e.Descripcion().toStdString();
            }
        }
    }

    void Errores(std::initializer_list<CasoError> casos) {
        for (const auto& c : casos) {
            SCOPED_TRACE(c.nombre);
            const QString antes = Contenido();
            long numero = 0;
            try {
                bd->Execute(QString::fromUtf8(c.sql), dbFailOnError);
            } catch (const ErrorMotor& e) {
                numero = e.Numero();
                EXPECT_EQ(motor.Errors().size(), 1u) << "one failure, one error";
                EXPECT_FALSE(e.Descripcion().isEmpty());
            }
            EXPECT_EQ(numero, c.numero) << c.sql;
            EXPECT_EQ(Contenido(), antes) << "nothing of a failed statement is stored";
        }
    }

    MotorJet motor;
    QTemporaryDir carpeta;
    std::shared_ptr<Database> bd;
};

QDateTime Fecha(int a, int m, int d, int h = 0, int mi = 0) { return QDateTime(QDate(a, m, d), QTime(h, mi)); }

} // namespace

TEST_F(BddConformidad, TiposRechazanLoQueNoCabe) {
    Errores({
        {"fila del informe",
         "INSERT INTO ART (CODIGO,CANT,STOCK,F) VALUES ('ABCDEFGH',40000,'abc','no es fecha')",
         NumeroError::CampoPequeno},
        {"texto más largo que el campo", "INSERT INTO ART (CODIGO) VALUES ('ABCDEF')", NumeroError::CampoPequeno},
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
    bd->Execute(QStringLiteral("INSERT INTO ART (CODIGO, CANT, STOCK) VALUES ('B2', '12', 7.0)"));
    Valores({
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
    bd->Execute(QStringLiteral("UPDATE ART SET F = F + 30"));
    bd->Execute(QStringLiteral("INSERT INTO ART (CODIGO, F) VALUES ('V', #12/30/1899#)"));
    bd->Execute(QStringLiteral("INSERT INTO ART (CODIGO, F) VALUES ('P', #1/1/1800 6:00 AM#)"));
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

TEST_F(BddConformidad, UnFalloEsUnErrorEnEspanol) {
    struct Caso {
        const char* nombre;
        const char* sql;
        long numero;
        const char* texto; // the start of the description
    };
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
            bd->Execute(QString::fromUtf8(c.sql));
            ADD_FAILURE() << "no error";
        } catch (const ErrorMotor& e) {
            ASSERT_EQ(e.Errores().size(), 1u);
            EXPECT_EQ(e.Numero(), c.numero);
            EXPECT_TRUE(e.Descripcion().startsWith(QString::fromUtf8(c.texto))) << e.Descripcion().toStdString();
        }
    }
}

TEST_F(BddConformidad, ActualizarYBorrarConCombinaciones) {
    bd->Execute(QStringLiteral("INSERT INTO ART (CODIGO, STOCK) VALUES ('A2', 200)"));
    bd->Execute(QStringLiteral("INSERT INTO ART (CODIGO, STOCK) VALUES ('A3', 300)"));
    bd->Execute(QStringLiteral("CREATE TABLE AF (CODIGO TEXT(5), EXTRA LONG)"));
    bd->Execute(QStringLiteral("INSERT INTO AF (CODIGO, EXTRA) VALUES ('A1', 5)"));
    bd->Execute(QStringLiteral("INSERT INTO AF (CODIGO, EXTRA) VALUES ('A3', 7)"));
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
    bd->Execute(QStringLiteral("DELETE FROM ART"));
    for (const char* fila : {"'E', 1", "'D1', 2", "'D2', 2", "'C', 3", "'B1', 4", "'B2', 4"})
        bd->Execute(QStringLiteral("INSERT INTO ART (CODIGO, CANT) VALUES (%1)").arg(QString::fromUtf8(fila)));
    bd->Execute(QStringLiteral("CREATE TABLE AF (CODIGO TEXT(5), EXTRA LONG)"));
    for (const char* fila : {"'B1', 5", "'B1', 6", "'C', 1"})
        bd->Execute(QStringLiteral("INSERT INTO AF (CODIGO, EXTRA) VALUES (%1)").arg(QString::fromUtf8(fila)));
    bd->CreateQueryDef(QStringLiteral("Q_MAYOR"), QStringLiteral("SELECT TOP 1 CODIGO FROM ART ORDER BY CANT DESC"));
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
    const auto td = bd->TableDefs()[QStringLiteral("ART")];
    EXPECT_EQ(td->Fields()[QStringLiteral("DESCR")].Size(), 50);
    EXPECT_EQ(td->Fields()[QStringLiteral("CANT")].Type(), Tipo::dbLong);
    EXPECT_EQ(td->Fields()[QStringLiteral("STOCK")].Type(), Tipo::dbText);
    EXPECT_EQ(td->Fields()[QStringLiteral("Y")].DefaultValue(), QStringLiteral("\"nuevo\""));
    EXPECT_EQ(td->Fields().Busca(QStringLiteral("B")), -1);
}

TEST_F(BddConformidad, AutonumericoConInicio) {
    Errores({
        {"incremento distinto de 1", "CREATE TABLE N2 (ID COUNTER(1, 5))", NumeroError::NoAdmitido},
        {"inicio por debajo de 1", "CREATE TABLE N2 (ID AUTOINCREMENT(0, 1))", NumeroError::NoAdmitido},
    });
    Acciones({
        {"empieza en el inicio", "CREATE TABLE N (ID COUNTER(100, 1), T TEXT(5))", "SELECT COUNT(*) FROM N", 0},
        {"primer número", "INSERT INTO N (T) VALUES ('a')", "SELECT ID FROM N WHERE T = 'a'", 100},
        {"siguiente número", "INSERT INTO N (T) VALUES ('b')", "SELECT ID FROM N WHERE T = 'b'", 101},
        {"AUTOINCREMENT con inicio", "CREATE TABLE M (ID AUTOINCREMENT(7,1), T TEXT(5))", "SELECT COUNT(*) FROM M", 0},
        {"su primer número", "INSERT INTO M (T) VALUES ('a')", "SELECT ID FROM M", 7},
    });
}

TEST_F(BddConformidad, IndicesConOpciones) {
    bd->Execute(QStringLiteral("CREATE TABLE K (A LONG, B TEXT(5), C LONG)"));
    bd->Execute(QStringLiteral("INSERT INTO K (A, B, C) VALUES (1, 'x', 1)"));
    bd->Execute(QStringLiteral("INSERT INTO K (A, B, C) VALUES (2, Null, 2)"));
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
