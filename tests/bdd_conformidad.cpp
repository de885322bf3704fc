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
