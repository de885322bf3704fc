// Real Jet 4 files (tests/fixtures/jet, see its README) served read-only by the engine:
// header and password, definitions, values, conditions evaluated with Jet's rules, finds,
// refused writes that leave the file as it was, damaged files, and what is read when.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <functional>

#include "NumeroErrorMotor.h"
#include "UnidadTemporal.h" // readable QString in failures
#include "db/jet/Dao.h"
#include "db/jet/mdb/CabeceraJet.h"
#include "db/jet/mdb/LectorJet.h"
#include "db/jet/mdb/ImportaJet.h"

using namespace jet;

namespace {

// Password of every fixture except SIN_CLAVE.MDB, and the default used by Abre.
const QString kClave = QStringLiteral("Prueba.Clave");

// Returns an empty array when the file cannot be opened.
QByteArray LeeFichero(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString Fixture(const QString& nombre) { return QStringLiteral(CARPETA_FIXTURES "/jet/") + nombre; }

// Each test gets its own temporary folder and a MotorJet that lives for the whole test.
class BddJet : public ::testing::Test {
protected:
    // An ASSERT in SetUp stops the test before its body runs if the folder could not be created.
    void SetUp() override { ASSERT_TRUE(carpeta.isValid()); }

    // A copy of a fixture in the temporary folder, so a test can look at what is left there.
    QString Copia(const QString& fixture, const QByteArray& contenido = {}) {
        const QString ruta = carpeta.filePath(fixture);
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // A null contenido, the default, copies the fixture's own bytes. Any non-null contenido is
        // written instead, and then fixture is only the name of the file that is written. The
        // QFile closes at the end of the scope.
        f.write(contenido.isNull() ? LeeFichero(Fixture(fixture)) : contenido);
        return ruta;
    }
    std::shared_ptr<Database> Abre(const QString& ruta, const QString& clave = kClave) {
        // The password travels in the connect string after ";pwd=". An empty clave gives ";pwd="
        // with nothing after it.
        return DBEngine().Workspaces(0).OpenDatabase(ruta, false, false, QStringLiteral(";pwd=") + clave);
    }

    MotorJet motor; // the current engine for the test; host paths as they are
    QTemporaryDir carpeta;
};

// The CODIGO of every row of a recordset, in order.
QStringList Codigos(Database& bd, const QString& sql) {
    // Each row's CODIGO is read as text, in the order the recordset returns rows.
    auto rs = bd.OpenRecordset(sql);
    QStringList codigos;
    while (!rs->Eof()) {
        codigos << rs->Fields()[QStringLiteral("CODIGO")].Value().toString();
        rs->MoveNext();
    }
    return codigos;
}

} // namespace

// Only the first kBytesCabecera bytes go to LeeCabecera. Every fixture must be Jet 4 with
// 4096-byte pages, and its header password must equal the one the tests open it with, which is
// empty for SIN_CLAVE.MDB.
TEST(CabeceraJet, FormatoYClaveDeLosFicheros) {
    struct Caso {
        const char* fichero;
        const char* clave;
    } casos[] = {
        {"GENERAL.MDB", "Prueba.Clave"},
        {"SOLO_DEM.MDB", "Prueba.Clave"},
        {"CMC0100_ST.MDB", "Prueba.Clave"},
        {"CMC0100_ML.MDB", "Prueba.Clave"},
        {"CMC0100_TP.MDB", "Prueba.Clave"},
        {"SIN_CLAVE.MDB", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.fichero);
        const auto cab = mdb::LeeCabecera(LeeFichero(Fixture(QString::fromUtf8(c.fichero))).left(mdb::kBytesCabecera));
        EXPECT_EQ(cab.formato, mdb::FormatoJet::Jet4);
        EXPECT_EQ(cab.tamanoPagina, 4096);
        EXPECT_EQ(cab.clave, QString::fromUtf8(c.clave));
    }
}

// Starts from a real header and changes only the version byte at offset 0x14 (0 for Jet 3, 1 for
// Jet 4, 2 for Posterior) or the 15 signature bytes at offset 4. SQLite's header, empty input and
// a signature cut at 10 bytes must all be NoEsJet.
TEST(CabeceraJet, ReconoceCadaFormato) {
    QByteArray jet = LeeFichero(Fixture(QStringLiteral("SIN_CLAVE.MDB"))).left(mdb::kBytesCabecera);
    auto conVersion = [&](char v) {
        QByteArray b = jet;
        b[0x14] = v;
        return b;
    };
    QByteArray ace = jet;
    ace.replace(4, 15, "Standard ACE DB");
    struct Caso {
        const char* nombre;
        QByteArray bytes;
        mdb::FormatoJet formato;
    } casos[] = {
        {"Jet 3", conVersion(0), mdb::FormatoJet::Jet3},
        {"Jet 4", conVersion(1), mdb::FormatoJet::Jet4},
        {"Access 2007", conVersion(2), mdb::FormatoJet::Posterior},
        {"Access 2010 firmado ACE", ace, mdb::FormatoJet::Posterior},
        {"base de datos de este motor", QByteArray("SQLite format 3\0", 16), mdb::FormatoJet::NoEsJet},
        {"vacío", QByteArray(), mdb::FormatoJet::NoEsJet},
        {"firma cortada", jet.left(10), mdb::FormatoJet::NoEsJet},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(mdb::ReconoceFormato(c.bytes), c.formato);
    }
    // Version 2 of the Posterior format is described as Access 2007, the same text
    // FicherosDanadosDanUnErrorClaro expects.
    EXPECT_TRUE(mdb::DescribeFormato(mdb::FormatoJet::Posterior, 2).contains(QStringLiteral("Access 2007")));
}

// The password must match exactly. Different case, an extra trailing blank and a missing last
// character all give ClaveNoValida. A file without a password opens with no password or with any
// password. NumeroDe gives 0 when the open throws nothing.
TEST_F(BddJet, LaClaveSeCompruebaComoJet) {
    struct Caso {
        const char* nombre;
        const char* fichero;
        QString clave;
        long error;
    } casos[] = {
        {"la clave del fichero", "GENERAL.MDB", kClave, 0},
        {"otra clave", "GENERAL.MDB", QStringLiteral("Otra"), NumeroError::ClaveNoValida},
        {"sin clave", "GENERAL.MDB", QString(), NumeroError::ClaveNoValida},
        {"otras mayúsculas", "GENERAL.MDB", QStringLiteral("prueba.clave"), NumeroError::ClaveNoValida},
        {"un blanco de más", "GENERAL.MDB", kClave + u' ', NumeroError::ClaveNoValida},
        {"le falta el final", "GENERAL.MDB", QStringLiteral("Prueba.Clav"), NumeroError::ClaveNoValida},
        {"fichero sin clave, sin clave", "SIN_CLAVE.MDB", QString(), 0},
        {"fichero sin clave, con cualquiera", "SIN_CLAVE.MDB", QStringLiteral("cualquiera"), 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(NumeroDe([&] { Abre(Fixture(QString::fromUtf8(c.fichero)), c.clave); }), c.error);
    }
    // A rejected open must not reveal the file's real password in any of the error descriptions.
    try {
        Abre(Fixture(QStringLiteral("GENERAL.MDB")), QStringLiteral("Otra"));
        FAIL() << "abrió con otra clave";
    } catch (const ErrorMotor& e) {
        for (const auto& err : e.Errores()) EXPECT_FALSE(err.Description.contains(kClave));
    }
}

// Checks each table's fields by position: name, type and size. Each table's indexes are checked as
// well.
TEST_F(BddJet, DefinicionesComoLasListaElReadme) {
    struct Campo {
        const char* nombre;
        int tipo;
        long tamano;
    };
    struct Caso {
        const char* fichero;
        const char* tabla;
        std::vector<Campo> campos;
    };
    const std::vector<Campo> comunes = {{"ID", 4, 4}, {"CODIGO", 10, 15}};
    // Builds the ARTICULOS field list. DESCRIPCION is 10 with size 50 in ST and SIN_CLAVE, and 12
    // with size 0 in ML and TP. Only TP adds ID_TIPOARTICULO at the end.
    auto articulos = [&](int tipoDescripcion, long tamanoDescripcion, bool conTipo) {
        std::vector<Campo> c = comunes;
        c.push_back({"DESCRIPCION", tipoDescripcion, tamanoDescripcion});
        c.push_back({"PRECIO", 5, 8});
        c.push_back({"STOCK", 4, 4});
        c.push_back({"ACTIVO", 1, 1});
        if (conTipo) c.push_back({"ID_TIPOARTICULO", 4, 4});
        return c;
    };
    const Caso casos[] = {
        {"GENERAL.MDB", "EMPRESAS", {{"ID_EMPRESA", 10, 5}, {"NOMBRE", 10, 50}}},
        {"SOLO_DEM.MDB", "EMPRESAS", {{"ID_EMPRESA", 10, 5}, {"NOMBRE", 10, 50}}},
        {"CMC0100_ST.MDB", "ARTICULOS", articulos(10, 50, false)},
        {"CMC0100_ML.MDB", "ARTICULOS", articulos(12, 0, false)},
        {"CMC0100_TP.MDB", "ARTICULOS", articulos(12, 0, true)},
        {"SIN_CLAVE.MDB", "ARTICULOS", articulos(10, 50, false)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.fichero);
        auto bd = Abre(Fixture(QString::fromUtf8(c.fichero)));
        EXPECT_EQ(bd->TableDefs().Count(), 1);
        // Looked up by its lowercased name while Name() must keep the stored case, so lookup
        // ignores case.
        auto td = bd->TableDefs()[QString::fromUtf8(c.tabla).toLower()];
        EXPECT_EQ(td->Name(), QString::fromUtf8(c.tabla));
        ASSERT_EQ(td->Fields().Count(), static_cast<int>(c.campos.size()));
        for (int i = 0; i < td->Fields().Count(); ++i) {
            const Field& f = td->Fields()[i];
            EXPECT_EQ(f.Name(), QString::fromUtf8(c.campos[static_cast<size_t>(i)].nombre));
            EXPECT_EQ(f.Type(), c.campos[static_cast<size_t>(i)].tipo) << f.Name().toStdString();
            EXPECT_EQ(f.Size(), c.campos[static_cast<size_t>(i)].tamano) << f.Name().toStdString();
        }
        // The same types reach a recordset's fields.
        auto rs = bd->OpenRecordset(QString::fromUtf8(c.tabla));
        // A recordset opened from the table name must give the same field order and types as the
        // definition.
        for (int i = 0; i < rs->Fields().Count(); ++i)
            EXPECT_EQ(rs->Fields()[i].Type(), c.campos[static_cast<size_t>(i)].tipo)
                << rs->Fields()[i].Name().toStdString();
        if (QString::fromUtf8(c.tabla) == QLatin1String("ARTICULOS")) {
            // ID is an AutoNumber. STOCK's default comes back as the text "0".
            EXPECT_TRUE(td->Fields()[QStringLiteral("ID")].Attributes() & dbAutoIncrField);
            EXPECT_EQ(td->Fields()[QStringLiteral("STOCK")].DefaultValue(), QStringLiteral("0"));
            ASSERT_EQ(td->Indexes().Count(), 2);
            const Index& pk = td->Indexes()[QStringLiteral("PrimaryKey")];
            EXPECT_TRUE(pk.Primary());
            EXPECT_TRUE(pk.Unique());
            ASSERT_EQ(pk.Fields().Count(), 1);
            EXPECT_EQ(pk.Fields()[0].Name(), QStringLiteral("ID"));
            const Index& cod = td->Indexes()[QStringLiteral("CODIGO")];
            EXPECT_FALSE(cod.Primary());
            EXPECT_TRUE(cod.Unique());
            ASSERT_EQ(cod.Fields().Count(), 1);
            EXPECT_EQ(cod.Fields()[0].Name(), QStringLiteral("CODIGO"));
        } else {
            // EMPRESAS has a single index, the primary one on ID_EMPRESA.
            ASSERT_EQ(td->Indexes().Count(), 1);
            EXPECT_TRUE(td->Indexes()[0].Primary());
            EXPECT_EQ(td->Indexes()[0].Fields()[0].Name(), QStringLiteral("ID_EMPRESA"));
        }
    }
}

// Row 4 is read from both the text and the memo variant. ID must come back as Int and ACTIVO as
// Bool, and STOCK holds 0 but must not be Null.
TEST_F(BddJet, ValoresDeCadaTipoYTextoAcentuado) {
    for (const char* fichero : {"CMC0100_ST.MDB", "CMC0100_ML.MDB"}) { // text and memo
        SCOPED_TRACE(fichero);
        auto bd = Abre(Fixture(QString::fromUtf8(fichero)));
        auto rs = bd->OpenRecordset(QStringLiteral("SELECT * FROM ARTICULOS WHERE ID = 4"));
        ASSERT_FALSE(rs->Eof());
        const QVariant id = rs->Fields()[QStringLiteral("ID")].Value();
        EXPECT_EQ(id.typeId(), QMetaType::Int);
        EXPECT_EQ(id.toInt(), 4);
        EXPECT_EQ(rs->Fields()[QStringLiteral("CODIGO")].Value().toString(), QStringLiteral("BROCA-HSS-8"));
        EXPECT_EQ(rs->Fields()[QStringLiteral("DESCRIPCION")].Value().toString(),
                  QStringLiteral("Broca HSS para metal Ø 8 mm"));
        EXPECT_DOUBLE_EQ(rs->Fields()[QStringLiteral("PRECIO")].Value().toDouble(), 3.2);
        EXPECT_EQ(rs->Fields()[QStringLiteral("STOCK")].Value().toInt(), 0);
        EXPECT_FALSE(rs->Fields()[QStringLiteral("STOCK")].Value().isNull());
        const QVariant activo = rs->Fields()[QStringLiteral("ACTIVO")].Value();
        EXPECT_EQ(activo.typeId(), QMetaType::Bool);
        EXPECT_FALSE(activo.toBool());
    }
    // EMPRESAS in GENERAL.MDB comes back in stored order, with its accented names decoded.
    auto bd = Abre(Fixture(QStringLiteral("GENERAL.MDB")));
    auto rs = bd->OpenRecordset(QStringLiteral("EMPRESAS"));
    QStringList nombres;
    for (; !rs->Eof(); rs->MoveNext()) nombres << rs->Fields()[QStringLiteral("NOMBRE")].Value().toString();
    EXPECT_EQ(nombres,
              (QStringList{QStringLiteral("Empresa de demostración"), QStringLiteral("Ferretería Central S.L.")}));
}

TEST_F(BddJet, CondicionesConLasReglasDeJet) {
    // CODIGO of each row by ID, at index ID-1.
    const QString todos[] = {QStringLiteral("TOR-M6-40"),
                             QStringLiteral("ALIC-UNIV-180"),
                             QStringLiteral("CINTA-MET-5M"),
                             QStringLiteral("BROCA-HSS-8"),
                             QStringLiteral("PINT-BLAN-4L")};
    // Maps IDs to codes in the order given. Since Codigos keeps row order, each case also checks
    // that rows come back in ID order.
    auto filas = [&](std::initializer_list<int> ids) {
        QStringList l;
        for (int id : ids) l << todos[id - 1];
        return l;
    };
    // Comparison ignores case, LIKE uses * for any run of characters and ? for one, and accents
    // must match inside LIKE. No row has an empty CODIGO or a Null DESCRIPCION.
    struct Caso {
        const char* nombre;
        const char* condicion;
        QStringList codigos;
    } casos[] = {
        {"igual", "CODIGO = 'BROCA-HSS-8'", filas({4})},
        {"igual sin mirar mayúsculas", "CODIGO = 'broca-hss-8'", filas({4})},
        {"distinto", "CODIGO <> 'BROCA-HSS-8'", filas({1, 2, 3, 5})},
        {"menor", "PRECIO < 7", filas({3, 4})},
        {"mayor", "STOCK > 35", filas({1, 3})},
        {"menor o igual", "STOCK <= 18", filas({4, 5})},
        {"mayor o igual", "PRECIO >= 14.5", filas({2, 5})},
        {"AND", "STOCK > 0 AND PRECIO < 10", filas({1, 3})},
        {"OR", "ID = 1 OR ID = 5", filas({1, 5})},
        {"NOT con paréntesis", "NOT (ID > 2)", filas({1, 2})},
        {"paréntesis que cambian el orden", "(ID = 1 OR ID = 2) AND STOCK > 100", filas({1})},
        {"sin paréntesis AND va antes", "ID = 1 OR ID = 2 AND STOCK > 100", filas({1})},
        {"LIKE con asterisco", "DESCRIPCION LIKE '*mm*'", filas({1, 2, 4})},
        {"LIKE con acentos", "DESCRIPCION LIKE '*métrica*'", filas({3})},
        {"LIKE con interrogación", "CODIGO LIKE 'BROCA-HSS-?'", filas({4})},
        {"Sí/No verdadero", "ACTIVO = True", filas({1, 2, 3, 5})},
        {"Sí/No negado", "NOT ACTIVO", filas({4})},
        {"texto vacío no es Null", "CODIGO = ''", {}},
        {"IS NULL", "DESCRIPCION IS NULL", {}},
        {"IS NOT NULL", "DESCRIPCION IS NOT NULL", filas({1, 2, 3, 4, 5})},
        {"número como texto", "ID = 3", filas({3})},
    };
    // The same conditions run on a file with text DESCRIPCION and one with memo DESCRIPCION, so
    // LIKE and IS NULL are checked on both kinds.
    for (const char* fichero : {"SIN_CLAVE.MDB", "CMC0100_ML.MDB"}) {
        auto bd = Abre(Fixture(QString::fromUtf8(fichero)));
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(fichero) + ": " + c.nombre);
            EXPECT_EQ(Codigos(*bd, QStringLiteral("select * from ARTICULOS where ") + QString::fromUtf8(c.condicion)),
                      c.codigos);
        }
    }
    auto bd = Abre(Fixture(QStringLiteral("SIN_CLAVE.MDB")));
    // An unknown column is reported as ParametrosInsuficientes rather than as an unknown field. An
    // unknown table gives TablaNoEncontrada.
    EXPECT_EQ(NumeroDe([&] { Codigos(*bd, QStringLiteral("select * from ARTICULOS where NOEXISTE = 1")); }),
              NumeroError::ParametrosInsuficientes);
    EXPECT_EQ(NumeroDe([&] { Codigos(*bd, QStringLiteral("select * from NOEXISTE")); }),
              NumeroError::TablaNoEncontrada);
}

TEST_F(BddJet, RecuentoUltimoYBusquedas) {
    auto bd = Abre(Fixture(QStringLiteral("CMC0100_TP.MDB")));
    auto rs = bd->OpenRecordset(QStringLiteral("ARTICULOS"), dbOpenDynaset);
    // Before MoveLast the count is only required to be positive. After it, the count must be the
    // full 5.
    EXPECT_GT(rs->RecordCount(), 0);
    rs->MoveLast();
    EXPECT_EQ(rs->RecordCount(), 5);
    EXPECT_EQ(rs->Fields()[QStringLiteral("CODIGO")].Value().toString(), QStringLiteral("PINT-BLAN-4L"));
    // FindFirst searches from the first row; the first match is ALIC-UNIV-180.
    rs->FindFirst(QStringLiteral("ID_TIPOARTICULO = 2"));
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->Fields()[QStringLiteral("CODIGO")].Value().toString(), QStringLiteral("ALIC-UNIV-180"));
    rs->FindNext(QStringLiteral("ID_TIPOARTICULO = 2"));
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->Fields()[QStringLiteral("CODIGO")].Value().toString(), QStringLiteral("BROCA-HSS-8"));
    // FindNext moves on from the current row to BROCA-HSS-8. Rows are in ID order, so ID 4 is
    // AbsolutePosition 3, counted from zero.
    EXPECT_EQ(rs->AbsolutePosition(), 3);
    rs->FindNext(QStringLiteral("ID_TIPOARTICULO = 2"));
    // A third search finds nothing and sets NoMatch. The test then moves to the first row, ID 1.
    EXPECT_TRUE(rs->NoMatch());
    rs->MoveFirst();
    EXPECT_EQ(rs->Fields()[QStringLiteral("ID")].Value().toInt(), 1);
    // An empty recordset.
    auto vacio = bd->OpenRecordset(QStringLiteral("SELECT * FROM ARTICULOS WHERE CODIGO = ''"));
    // A condition that matches no row gives a count of 0, and Eof is true at once.
    EXPECT_EQ(vacio->RecordCount(), 0);
    EXPECT_TRUE(vacio->Eof());
}

// Works on a copy in the temporary folder and keeps its bytes. Every write path must throw
// SoloLectura with "sólo lectura" in its description: SQL, recordset edits, definition
// collections, the password, compacting and repair.
TEST_F(BddJet, TodaEscrituraSeRechazaYElFicheroQuedaIgual) {
    const QString ruta = Copia(QStringLiteral("SIN_CLAVE.MDB"));
    const QByteArray antes = LeeFichero(ruta);
    auto bd = Abre(ruta);
    struct Caso {
        const char* nombre;
        std::function<void()> escritura;
    } casos[] = {
        {"INSERT", [&] { bd->Execute(QStringLiteral("INSERT INTO ARTICULOS (CODIGO) VALUES ('X')"), dbFailOnError); }},
        {"UPDATE", [&] { bd->Execute(QStringLiteral("UPDATE ARTICULOS SET STOCK = 1")); }},
        {"DELETE", [&] { bd->Execute(QStringLiteral("DELETE * FROM ARTICULOS")); }},
        {"CREATE TABLE", [&] { bd->Execute(QStringLiteral("CREATE TABLE NUEVA (A TEXT(5))")); }},
        {"DROP TABLE", [&] { bd->Execute(QStringLiteral("DROP TABLE ARTICULOS")); }},
        {"CREATE INDEX", [&] { bd->Execute(QStringLiteral("CREATE INDEX I ON ARTICULOS (STOCK)")); }},
        {"DROP INDEX", [&] { bd->Execute(QStringLiteral("DROP INDEX CODIGO ON ARTICULOS")); }},
        {"SELECT INTO", [&] { bd->Execute(QStringLiteral("SELECT * INTO COPIA FROM ARTICULOS")); }},
        {"AddNew", [&] { bd->OpenRecordset(QStringLiteral("ARTICULOS"))->AddNew(); }},
        {"Edit", [&] { bd->OpenRecordset(QStringLiteral("ARTICULOS"))->Edit(); }},
        {"Delete", [&] { bd->OpenRecordset(QStringLiteral("ARTICULOS"))->Delete(); }},
        {"TableDefs.Append",
         [&] {
             auto td = bd->CreateTableDef(QStringLiteral("NUEVA"));
             td->Fields().Append(td->CreateField(QStringLiteral("A"), Tipo::dbLong));
             bd->TableDefs().Append(td);
         }},
        {"TableDefs.Delete", [&] { bd->TableDefs().Delete(QStringLiteral("ARTICULOS")); }},
        {"campo añadido",
         [&] {
             bd->TableDefs()[QStringLiteral("ARTICULOS")]->Fields().Append(Field(QStringLiteral("X"), Tipo::dbLong));
         }},
        {"índice añadido",
         [&] {
             auto td = bd->TableDefs()[QStringLiteral("ARTICULOS")];
             auto idx = td->CreateIndex(QStringLiteral("I"));
             idx.Fields().Append(idx.CreateField(QStringLiteral("STOCK")));
             td->Indexes().Append(idx);
         }},
        {"DefaultValue",
         [&] {
             bd->TableDefs()[QStringLiteral("ARTICULOS")]->Fields()[QStringLiteral("STOCK")].SetDefaultValue(
                 QStringLiteral("5"));
         }},
        {"CreateQueryDef",
         [&] { bd->CreateQueryDef(QStringLiteral("V_X"), QStringLiteral("SELECT * FROM ARTICULOS")); }},
        {"NewPassword", [&] { bd->NewPassword(QString(), QStringLiteral("nueva")); }},
        {"CompactDatabase",
         [&] { DBEngine().CompactDatabase(ruta, carpeta.filePath(QStringLiteral("COMPACTA.MDB"))); }},
        {"RepairDatabase", [&] { DBEngine().RepairDatabase(ruta); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // ADD_FAILURE rather than FAIL, because FAIL would return from the test and skip the
        // remaining cases.
        try {
            c.escritura();
            ADD_FAILURE() << "se admitió";
        } catch (const ErrorMotor& e) {
            EXPECT_EQ(e.Numero(), NumeroError::SoloLectura) << e.Descripcion().toStdString();
            EXPECT_TRUE(e.Descripcion().contains(QStringLiteral("sólo lectura")));
        }
    }
    // Reads still work, and the table is as it was.
    EXPECT_EQ(Codigos(*bd, QStringLiteral("ARTICULOS")).size(), 5);
    // Closed before the bytes are compared. The file must be identical, and the folder, hidden and
    // system entries included, must hold only that copy, so no other file such as COMPACTA.MDB was
    // created.
    bd->Close();
    EXPECT_EQ(LeeFichero(ruta), antes);
    EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("SIN_CLAVE.MDB")});
}

// Damaged variants of SIN_CLAVE.MDB are opened with no password and every table is read. Each must
// throw the expected number, and its description must contain the file's path and the given text.
// An empty text matches any description, since contains("") is true.
TEST_F(BddJet, FicherosDanadosDanUnErrorClaro) {
    const QByteArray bueno = LeeFichero(Fixture(QStringLiteral("SIN_CLAVE.MDB")));
    auto conVersion = [&](char v) {
        QByteArray b = bueno;
        b[0x14] = v;
        return b;
    };
    // The real header followed by random bytes up to 32 pages. The fixed seed 15 gives the same
    // bytes on every run.
    QByteArray basura = bueno.left(mdb::kBytesCabecera);
    QRandomGenerator azar(15);
    while (basura.size() < 32 * 4096) basura.append(static_cast<char>(azar.bounded(256)));
    QByteArray catalogoRoto = bueno;
    // The whole of page 2 is filled with 0xFF.
    catalogoRoto.replace(2 * 4096, 4096, QByteArray(4096, '\xFF'));
    // ARTICULOS' definition is page 24; byte 55 numbers the row of its usage map: row 0x86
    // reads as an empty map (found by the fuzz target: the library then read a null pointer).
    QByteArray sinMapa = bueno;
    sinMapa[24 * 4096 + 55] = '\x86';
    // ARTICULOS' index count (bytes 47-50 of its definition) made 4 294 901 762: the library
    // would allocate a structure for each before reading any.
    QByteArray milMillonesDeIndices = bueno;
    milMillonesDeIndices[24 * 4096 + 49] = '\xFF';
    milMillonesDeIndices[24 * 4096 + 50] = '\xFF';
    // The same in the catalogue's own definition, page 2.
    QByteArray catalogoSinMapa = bueno;
    catalogoSinMapa[2 * 4096 + 55] = '\x86';
    struct Caso {
        const char* nombre;
        QByteArray bytes;
        long error;
        const char* texto; // part of the description
    } casos[] = {
        {"cabecera cortada", bueno.left(100), NumeroError::Danada, "cabecera"},
        {"cortado a media página", bueno.left(10000), NumeroError::Danada, "truncado"},
        {"solo dos páginas", bueno.left(8192), NumeroError::Danada, "truncado"},
        // ARTICULOS' only data page is page 28, the page of its usage map 29: a file cut before
        // them has lost rows, not a table that has none.
        {"cortado en el límite de una página", bueno.left(28 * 4096), NumeroError::Danada, "tabla ARTICULOS"},
        {"Access 2007", conVersion(2), NumeroError::VersionNoLeida, "Access 2007"},
        {"formato desconocido", conVersion(9), NumeroError::VersionNoLeida, "versión de formato 9"},
        {"cabecera Jet y el resto basura", basura, NumeroError::Danada, ""},
        {"definición del catálogo dañada", catalogoRoto, NumeroError::Danada, ""},
        {"tabla sin mapa de páginas", sinMapa, NumeroError::Danada, "mapa de páginas"},
        {"catálogo sin mapa de páginas", catalogoSinMapa, NumeroError::Danada, "catálogo no tiene mapa"},
        {"cuenta de índices imposible", milMillonesDeIndices, NumeroError::Danada, "índices"},
        {"no es Jet ni de este motor", QByteArray(8192, 'x'), NumeroError::FormatoNoReconocido, ""},
    };
    // Every case is written to the same DANADO.MDB, replacing the previous case's bytes.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString ruta = Copia(QStringLiteral("DANADO.MDB"), c.bytes);
        try {
            auto bd = Abre(ruta, QString());
            // Some damage only shows when rows are read, so every table's rows are read after the
            // open.
            for (int i = 0; i < bd->TableDefs().Count(); ++i) Codigos(*bd, bd->TableDefs()[i]->Name());
            ADD_FAILURE() << "se leyó sin error";
        } catch (const ErrorMotor& e) {
            EXPECT_EQ(e.Numero(), c.error) << e.Descripcion().toStdString();
            EXPECT_TRUE(e.Descripcion().contains(ruta));
            EXPECT_TRUE(e.Descripcion().contains(QString::fromUtf8(c.texto))) << e.Descripcion().toStdString();
        }
    }
}

// Property blobs of the catalogue that would send the library round for ever (both found by the
// fuzz target): lengths in the blob that lead back into it, and a blob whose chain of pages leads
// back to a page already read. The open fails at once, naming the damage.
TEST_F(BddJet, PropiedadesEnBucleSonUnFicheroDanado) {
    // The two damaged files in jet-danados are copied as BUCLE.MDB and opened directly with
    // mdb::BaseJet::Abre rather than through DBEngine.
    for (const char* fichero : {"propiedades-en-bucle.bin", "cadena-de-propiedades-en-bucle.bin"}) {
        SCOPED_TRACE(fichero);
        const QString ruta =
            Copia(QStringLiteral("BUCLE.MDB"),
                  LeeFichero(QStringLiteral(CARPETA_FIXTURES "/jet-danados/") + QString::fromUtf8(fichero)));
        try {
            mdb::BaseJet::Abre(ruta, QStringLiteral("BUCLE.MDB"), std::nullopt);
            ADD_FAILURE() << "se leyó sin error";
        } catch (const ErrorMotor& e) {
            EXPECT_EQ(e.Numero(), NumeroError::Danada);
            EXPECT_TRUE(e.Descripcion().contains(QStringLiteral("propiedades"))) << e.Descripcion().toStdString();
        }
    }
}

// Damaged copies made the same way every run (each page overwritten in turn, the file cut at
// several lengths, bytes flipped): each must read or fail with an engine error, never crash.
TEST_F(BddJet, DanosRepetiblesNuncaRompenLaLectura) {
    // Variants: each page from 1 onward (leaving the header page) filled with 0x00 and then with
    // 0xFF, and the file cut at each whole page from three pages up. A file of N pages gives
    // 2(N-1) filled variants and N-3 cut ones.
    const QByteArray bueno = LeeFichero(Fixture(QStringLiteral("CMC0100_ML.MDB")));
    std::vector<QByteArray> variantes;
    for (qsizetype p = 1; p * 4096 < bueno.size(); ++p) {
        for (char relleno : {'\x00', '\xFF'}) {
            QByteArray b = bueno;
            b.replace(p * 4096, 4096, QByteArray(4096, relleno));
            variantes.push_back(b);
        }
    }
    for (qsizetype largo = 3 * 4096; largo < bueno.size(); largo += 4096) variantes.push_back(bueno.left(largo));
    QRandomGenerator azar(4);
    // Plus 150 copies with 8 random bytes changed. The fixed seed 4 makes them the same on every
    // run.
    for (int i = 0; i < 150; ++i) {
        QByteArray b = bueno;
        for (int k = 0; k < 8; ++k) {
            // pos runs from 4096 to the end of the file, so the random bytes never touch the
            // header page.
            const qsizetype pos = 4096 + azar.bounded(static_cast<int>(b.size() - 4096));
            b[pos] = static_cast<char>(azar.bounded(256));
        }
        variantes.push_back(b);
    }
    int leidas = 0, rechazadas = 0;
    // Each variant is read in full: every table, row and field value. Only ErrorMotor is caught,
    // so any other exception is left to escape this loop.
    for (size_t i = 0; i < variantes.size(); ++i) {
        const QString ruta = Copia(QStringLiteral("V%1.MDB").arg(i), variantes[i]);
        try {
            auto bd = Abre(ruta);
            for (int t = 0; t < bd->TableDefs().Count(); ++t) {
                auto rs = bd->OpenRecordset(bd->TableDefs()[t]->Name());
                for (; !rs->Eof(); rs->MoveNext())
                    for (int f = 0; f < rs->Fields().Count(); ++f) (void)rs->Fields()[f].Value();
            }
            ++leidas;
        } catch (const ErrorMotor& e) {
            // A rejected variant must still carry a nonzero engine number.
            EXPECT_NE(e.Numero(), 0);
            ++rechazadas;
        }
        // Each copy is removed after use, so at most one variant is on disk at a time.
        QFile::remove(ruta);
    }
    EXPECT_EQ(leidas + rechazadas, static_cast<int>(variantes.size()));
    // At least one variant must be rejected, so the damage actually reaches the error paths.
    EXPECT_GT(rechazadas, 0);
}

// LecturasJet counts decoded rows and pages read. Opening the file, a recordset whose condition
// matches nothing (still giving DESCRIPCION's memo type) and a lookup of ID_TIPOARTICULO must all
// decode no row. That field is only in CMC0100_TP.MDB, hence ElementoNoEncontrado.
TEST_F(BddJet, AbrirYElRecordsetVacioDeLaSondaNoLeenFilas) {
    auto bd = Abre(Fixture(QStringLiteral("CMC0100_ML.MDB")));
    EXPECT_EQ(bd->LecturasJet().filas, 0);
    auto rs = bd->OpenRecordset(QStringLiteral("SELECT * FROM ARTICULOS WHERE CODIGO = ''"), dbOpenDynaset);
    EXPECT_EQ(rs->Fields()[QStringLiteral("DESCRIPCION")].Type(), Tipo::dbMemo);
    EXPECT_EQ(
        NumeroDe([&] { bd->TableDefs()[QStringLiteral("ARTICULOS")]->Fields()[QStringLiteral("ID_TIPOARTICULO")]; }),
        NumeroError::ElementoNoEncontrado);
    EXPECT_EQ(bd->LecturasJet().filas, 0);
    // Pages read so far, kept to show that the full read below reads more.
    const long paginas = bd->LecturasJet().paginas;
    EXPECT_GT(paginas, 0); // the header, catalogue and table definitions
    // The counter does count: a full read decodes every row.
    auto todas = bd->OpenRecordset(QStringLiteral("ARTICULOS"));
    // MoveLast on the whole table decodes all 5 rows.
    todas->MoveLast();
    EXPECT_EQ(bd->LecturasJet().filas, 5);
    EXPECT_GT(bd->LecturasJet().paginas, paginas);
}

// Imports each fixture into a new database, which must report no warnings and one table. The copy
// is then closed, reopened with Abre and compared with the source.
TEST_F(BddJet, ImportarCopiaDefinicionesYFilas) {
    for (const char* fichero : {"CMC0100_TP.MDB", "GENERAL.MDB"}) {
        SCOPED_TRACE(fichero);
        auto origen = Abre(Fixture(QString::fromUtf8(fichero)));
        const QString ruta = carpeta.filePath(QStringLiteral("COPIA_") + QString::fromUtf8(fichero));
        auto destino = DBEngine().CreateDatabase(ruta, QStringLiteral(";LANGID=0x0C0A;CP=1252;COUNTRY=0"));
        const auto informe = mdb::ImportaBase(*origen, *destino);
        EXPECT_TRUE(informe.avisos.isEmpty()) << informe.avisos.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(informe.tablas, 1);
        destino->Close();
        auto copia = Abre(ruta);
        const QString tabla = origen->TableDefs()[0]->Name();
        // Fields are compared by position: name, type, size, AutoNumber flag and default.
        auto a = origen->TableDefs()[tabla];
        auto b = copia->TableDefs()[tabla];
        ASSERT_EQ(b->Fields().Count(), a->Fields().Count());
        for (int i = 0; i < a->Fields().Count(); ++i) {
            const Field& fa = a->Fields()[i];
            const Field& fb = b->Fields()[i];
            EXPECT_EQ(fb.Name(), fa.Name());
            EXPECT_EQ(fb.Type(), fa.Type()) << fa.Name().toStdString();
            EXPECT_EQ(fb.Size(), fa.Size()) << fa.Name().toStdString();
            EXPECT_EQ(fb.Attributes() & dbAutoIncrField, fa.Attributes() & dbAutoIncrField) << fa.Name().toStdString();
            EXPECT_EQ(fb.DefaultValue(), fa.DefaultValue()) << fa.Name().toStdString();
        }
        ASSERT_EQ(b->Indexes().Count(), a->Indexes().Count());
        for (int i = 0; i < a->Indexes().Count(); ++i) {
            Index& ia = a->Indexes()[i];
            // Indexes are matched by name, not position, and compared by primary and unique flags
            // and field count.
            Index& ib = b->Indexes()[ia.Name()];
            EXPECT_EQ(ib.Primary(), ia.Primary()) << ia.Name().toStdString();
            EXPECT_EQ(ib.Unique(), ia.Unique()) << ia.Name().toStdString();
            EXPECT_EQ(ib.Fields().Count(), ia.Fields().Count()) << ia.Name().toStdString();
        }
        auto ra = origen->OpenRecordset(tabla);
        auto rb = copia->OpenRecordset(tabla);
        long filas = 0;
        // Both recordsets advance together, so the import must keep row order. rb at Eof
        // afterwards means there are no extra rows, and more than one row means real data was
        // compared.
        for (; !ra->Eof(); ra->MoveNext(), rb->MoveNext(), ++filas) {
            ASSERT_FALSE(rb->Eof());
            for (int i = 0; i < ra->Fields().Count(); ++i)
                EXPECT_EQ(rb->Fields()[i].Value(), ra->Fields()[i].Value()) << ra->Fields()[i].Name().toStdString();
        }
        EXPECT_TRUE(rb->Eof());
        EXPECT_EQ(informe.filas, filas);
        EXPECT_GT(filas, 1);
    }
}
