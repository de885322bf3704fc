// The engine on real files in a temporary folder: definitions that persist, recordsets,
// statements across files, the password, and the errors each failure raises.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "db/jet/Dao.h"
#include "NumeroErrorMotor.h"
#include "UnidadTemporal.h" // readable QString in failures

using namespace jet;

namespace {

// Fixture for every test here: each test gets its own temporary folder and engine, and the helpers
// below build paths inside that folder so that no test touches files outside it.
class BddMotor : public ::testing::Test {
protected:
    // ASSERT_TRUE in SetUp ends the test before its body runs, so no test body ever works with an
    // unusable folder.
    void SetUp() override { ASSERT_TRUE(carpeta.isValid()); }

    // Joins a bare file name onto the temporary folder; the helpers and the tests pass file names
    // only, never paths of their own.
    QString Ruta(const QString& nombre) const { return carpeta.filePath(nombre); }

    // Creates a new database file in the folder. The tests expect this to fail with ObjetoYaExiste
    // when the file already exists, so each test or case gives its files distinct names.
    std::shared_ptr<Database> Nueva(const QString& nombre) {
        return DBEngine().CreateDatabase(Ruta(nombre), QStringLiteral(";LANGID=0x0409;CP=1252;COUNTRY=0"));
    }
    // Opens an existing file through workspace 0 with both flags false. The password, if given,
    // goes in the connect string after ;pwd=, so a test can open with a wrong password and check
    // the error it raises.
    std::shared_ptr<Database> Abre(const QString& nombre, const QString& clave = {}) {
        return DBEngine().Workspaces(0).OpenDatabase(Ruta(nombre), false, false, QStringLiteral(";pwd=") + clave);
    }

    MotorJet motor; // the current engine for the test; host paths as they are
    // Every file a test creates lives here; QTemporaryDir removes the folder when the fixture is
    // destroyed.
    QTemporaryDir carpeta;
};

// Adds the ARTICULOS table with its key on CODIGO and fills it with rows A1..An, each priced at i
// plus 0.5. For example, filas = 3 gives A1 at 1.5, A2 at 2.5 and A3 at 3.5, which the price
// filters in later tests rely on. It returns the same database so a call can wrap Nueva directly.
std::shared_ptr<Database> ConArticulos(std::shared_ptr<Database> bd, int filas) {
    bd->Execute(
        QStringLiteral("CREATE TABLE ARTICULOS (ID COUNTER, CODIGO TEXT(10) NOT NULL, DESCRIPCION MEMO, "
                       "PRECIO DOUBLE, CONSTRAINT PrimaryKey PRIMARY KEY (CODIGO))"));
    for (int i = 1; i <= filas; ++i)
        bd->Execute(QStringLiteral("INSERT INTO ARTICULOS (CODIGO, DESCRIPCION, PRECIO) VALUES ('A%1', 'art %1', %1.5)")
                        .arg(i));
    return bd;
}

} // namespace

// Builds a table, its key, a default and a saved query through the object model, closes the file,
// and checks that a fresh open reads back the same definitions and that they still act on new
// rows.
TEST_F(BddMotor, DefinicionesQueSeLeenIgualAlReabrir) {
    {
        // The inner block ends the first connection's lifetime, so the reopen below starts from
        // what was written to disk.
        auto bd = Nueva(QStringLiteral("DEF.MDB"));
        auto td = bd->CreateTableDef(QStringLiteral("CONF_FORM"));
        td->Fields().Append(td->CreateField(QStringLiteral("ID"), Tipo::dbLong));
        td->Fields()[0].SetAttributes(dbAutoIncrField);
        td->Fields().Append(td->CreateField(QStringLiteral("USUARIO"), Tipo::dbText, 5));
        td->Fields().Append(td->CreateField(QStringLiteral("FORM"), Tipo::dbText, 50));
        td->Fields().Append(td->CreateField(QStringLiteral("POSTOP"), Tipo::dbLong));
        td->Fields().Append(td->CreateField(QStringLiteral("ACTIVO"), Tipo::dbBoolean));
        td->Fields().Append(td->CreateField(QStringLiteral("NOTAS"), Tipo::dbMemo));
        bd->TableDefs().Append(td);
        auto idx = td->CreateIndex(QStringLiteral("PrimaryKey"));
        idx.Fields().Append(idx.CreateField(QStringLiteral("USUARIO")));
        idx.Fields().Append(idx.CreateField(QStringLiteral("FORM")));
        idx.SetPrimary(true);
        td->Indexes().Append(idx);
        // The lowercase name reaches the table created as CONF_FORM, so lookups in TableDefs are
        // expected to ignore case.
        bd->TableDefs()[QStringLiteral("conf_form")]->Fields()[QStringLiteral("POSTOP")].SetDefaultValue(
            QStringLiteral("7"));
        bd->CreateQueryDef(QStringLiteral("V_Formularios"),
                           QStringLiteral("SELECT FORM FROM CONF_FORM WHERE ACTIVO = True"));
        // Once the table is appended, the field's attributes are expected to be fixed; clearing
        // them raises PropiedadNoModificable.
        EXPECT_EQ(NumeroDe([&] { td->Fields()[0].SetAttributes(0); }), NumeroError::PropiedadNoModificable);
        bd->Close();
    }
    auto bd = Abre(QStringLiteral("DEF.MDB"));
    auto td = bd->TableDefs()[QStringLiteral("CONF_FORM")];
    // One row of expected values per field, in creation order; sizes and types are compared with
    // what the reopened definition reports.
    struct Esperado {
        const char* nombre;
        int tipo;
        long tamano;
        long atributos;
        const char* predeterminado;
    };
    const Esperado esperados[] = {
        {"ID", Tipo::dbLong, 4, dbAutoIncrField, ""},
        {"USUARIO", Tipo::dbText, 5, 0, ""},
        {"FORM", Tipo::dbText, 50, 0, ""},
        {"POSTOP", Tipo::dbLong, 4, 0, "7"},
        {"ACTIVO", Tipo::dbBoolean, 1, 0, ""},
        {"NOTAS", Tipo::dbMemo, 0, 0, ""},
    };
    // ASSERT rather than EXPECT, so the loop below never indexes past the end of the collection
    // when the count differs.
    ASSERT_EQ(td->Fields().Count(), 6);
    for (int i = 0; i < 6; ++i) {
        // Tags any failure inside the loop with the field's name.
        SCOPED_TRACE(esperados[i].nombre);
        const Field& f = td->Fields()[i];
        EXPECT_EQ(f.Name(), QString::fromUtf8(esperados[i].nombre));
        EXPECT_EQ(f.Type(), esperados[i].tipo);
        EXPECT_EQ(f.Size(), esperados[i].tamano);
        EXPECT_EQ(f.Attributes(), esperados[i].atributos);
        EXPECT_EQ(f.DefaultValue(), QString::fromUtf8(esperados[i].predeterminado));
    }
    ASSERT_EQ(td->Indexes().Count(), 1);
    Index& pk = td->Indexes()[0];
    EXPECT_EQ(pk.Name(), QStringLiteral("PrimaryKey"));
    EXPECT_TRUE(pk.Primary());
    EXPECT_TRUE(pk.Unique());
    ASSERT_EQ(pk.Fields().Count(), 2);
    EXPECT_EQ(pk.Fields()[0].Name(), QStringLiteral("USUARIO"));
    EXPECT_EQ(pk.Fields()[1].Name(), QStringLiteral("FORM"));
    ASSERT_EQ(bd->QueryDefs().Count(), 1);
    EXPECT_EQ(bd->QueryDefs()[0].Name(), QStringLiteral("V_Formularios"));
    EXPECT_EQ(bd->QueryDefs()[0].SQL(), QStringLiteral("SELECT FORM FROM CONF_FORM WHERE ACTIVO = True"));

    // The default, the numbering and the key work on rows added after reopening.
    bd->Execute(QStringLiteral("INSERT INTO CONF_FORM (USUARIO, FORM, ACTIVO) VALUES ('ANA', 'F1', True)"));
    // The second row omits ACTIVO. Ordered by FORM, F1 comes first with ID 1 and POSTOP 7 taken
    // from the default, and F2 follows with ID 2.
    bd->Execute(QStringLiteral("INSERT INTO CONF_FORM (USUARIO, FORM) VALUES ('ANA', 'F2')"));
    auto rs = bd->OpenRecordset(QStringLiteral("SELECT * FROM CONF_FORM ORDER BY FORM"));
    EXPECT_EQ(rs->Fields()[QStringLiteral("ID")].Value(), QVariant(1));
    EXPECT_EQ(rs->Fields()[QStringLiteral("POSTOP")].Value(), QVariant(7));
    EXPECT_EQ(rs->Fields()[QStringLiteral("ACTIVO")].Value(), QVariant(true));
    rs->MoveNext();
    EXPECT_EQ(rs->Fields()[QStringLiteral("ID")].Value(), QVariant(2));
    // The key is USUARIO plus FORM, and ('ana', 'f1') differs from ('ANA', 'F1') only in case.
    EXPECT_EQ(
        NumeroDe([&] { bd->Execute(QStringLiteral("INSERT INTO CONF_FORM (USUARIO, FORM) VALUES ('ana', 'f1')")); }),
        NumeroError::ValoresDuplicados)
        << "text keys compare without regard to case";
    // USUARIO is left out, so a key field would stay Null.
    EXPECT_EQ(NumeroDe([&] { bd->Execute(QStringLiteral("INSERT INTO CONF_FORM (FORM) VALUES ('F3')")); }),
              NumeroError::ClaveNula)
        << "primary key fields never hold Null";
    // The saved query is opened by its name. Only F1 was inserted with ACTIVO = True, so exactly
    // one row comes back, and the MoveNext below reaches Eof.
    auto consulta = bd->OpenRecordset(QStringLiteral("V_Formularios"));
    EXPECT_EQ(consulta->Fields()[0].Value(), QVariant(QStringLiteral("F1")));
    consulta->MoveNext();
    EXPECT_TRUE(consulta->Eof());
}

// Setting a default on a table that already holds rows and a second index must leave the rows, the
// numbering and both indexes as they were.
TEST_F(BddMotor, CambiarUnPredeterminadoConservaFilasEIndices) {
    auto bd = ConArticulos(Nueva(QStringLiteral("PRED.MDB")), 3);
    bd->Execute(QStringLiteral("CREATE INDEX PorPrecio ON ARTICULOS (PRECIO)"));
    // ARTICULOS holds three rows at this point, so the default is set on a populated table.
    bd->TableDefs()[QStringLiteral("ARTICULOS")]->Fields()[QStringLiteral("PRECIO")].SetDefaultValue(
        QStringLiteral("2.5"));
    auto td = bd->TableDefs()[QStringLiteral("ARTICULOS")];
    EXPECT_EQ(td->Fields()[QStringLiteral("PRECIO")].DefaultValue(), QStringLiteral("2.5"));
    EXPECT_EQ(td->Fields()[QStringLiteral("ID")].Attributes(), dbAutoIncrField);
    ASSERT_EQ(td->Indexes().Count(), 2);
    EXPECT_EQ(td->Indexes()[QStringLiteral("PrimaryKey")].Primary(), true);
    EXPECT_EQ(td->Indexes()[QStringLiteral("PorPrecio")].Unique(), false);
    // An unbalanced expression is expected to be refused with ErrorSintaxis, and the earlier
    // default of 2.5 stays in place for the insert below.
    EXPECT_EQ(NumeroDe([&] { td->Fields()[QStringLiteral("PRECIO")].SetDefaultValue(QStringLiteral("Now(")); }),
              NumeroError::ErrorSintaxis);
    // The new row omits ID and PRECIO. With three rows already numbered 1 to 3, it should get ID 4
    // and price 2.5 from the default.
    bd->Execute(QStringLiteral("INSERT INTO ARTICULOS (CODIGO) VALUES ('N')"));
    auto rs = bd->OpenRecordset(QStringLiteral("SELECT ID, PRECIO FROM ARTICULOS ORDER BY ID"));
    // RecordCount counts only the records reached so far, so MoveLast comes first to make it
    // report all four.
    rs->MoveLast();
    EXPECT_EQ(rs->RecordCount(), 4);
    EXPECT_EQ(rs->Fields()[0].Value(), QVariant(4)) << "numbering goes on after the rebuild";
    EXPECT_EQ(rs->Fields()[1].Value(), QVariant(2.5));
    // The table is deleted by its lowercase name. A count of zero afterwards shows that the
    // deletion removed the only table this test created.
    bd->TableDefs().Delete(QStringLiteral("articulos"));
    EXPECT_EQ(bd->TableDefs().Count(), 0);
}

// Sets a password, then checks that the file bytes do not hold it, that opening needs it, that
// changing it needs the old one, and that system tables guard it from statements.
TEST_F(BddMotor, LaClaveSeCompruebaAlAbrirYNoSeGuardaEnClaro) {
    {
        auto bd = Nueva(QStringLiteral("CLAVE.MDB"));
        // An empty old password with a new one sets the password on a file that had none; the
        // block then closes the connection.
        bd->NewPassword(QString(), QStringLiteral("Secreto12345"));
    }
    QFile f(Ruta(QStringLiteral("CLAVE.MDB")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Reads the whole file as raw bytes, with no engine involved, and looks for the password text.
    EXPECT_FALSE(f.readAll().contains("Secreto12345"));
    f.close();

    EXPECT_EQ(NumeroDe([&] { Abre(QStringLiteral("CLAVE.MDB"), QStringLiteral("otra")); }), NumeroError::ClaveNoValida);
    // Opening with no connect string at all must fail the same way as opening with a wrong
    // password.
    EXPECT_EQ(NumeroDe([&] { DBEngine().Workspaces(0).OpenDatabase(Ruta(QStringLiteral("CLAVE.MDB"))); }),
              NumeroError::ClaveNoValida);
    auto bd = Abre(QStringLiteral("CLAVE.MDB"), QStringLiteral("Secreto12345"));
    // Changing the password requires the current one; a wrong old value is refused.
    EXPECT_EQ(NumeroDe([&] { bd->NewPassword(QStringLiteral("mal"), QString()); }), NumeroError::ClaveNoValida);
    bd->NewPassword(QStringLiteral("Secreto12345"), QString());
    bd->Close();
    EXPECT_NO_THROW(Abre(QStringLiteral("CLAVE.MDB"), QStringLiteral("cualquiera")));

    // The password cannot be removed behind the engine's back.
    auto otra = Nueva(QStringLiteral("OTRA.MDB"));
    otra->NewPassword(QString(), QStringLiteral("x"));
    // Both statements target the table that holds the password, and each is expected to fail with
    // some error number, whatever that number is.
    EXPECT_NE(NumeroDe([&] { otra->Execute(QStringLiteral("DELETE FROM MSysPropiedades")); }), 0);
    EXPECT_NE(NumeroDe([&] { otra->Execute(QStringLiteral("DROP TABLE MSysPropiedades")); }), 0);
}

// Opening must fail with a distinct error for a missing file, for a file that is not a database,
// and for creating a file that already exists.
TEST_F(BddMotor, AbrirFallaConErrorDelMotor) {
    QFile basura(Ruta(QStringLiteral("BASURA.MDB")));
    ASSERT_TRUE(basura.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' give a file that exists but is not in the engine's format.
    basura.write(QByteArray(4096, 'x'));
    basura.close();
    EXPECT_EQ(NumeroDe([&] { Abre(QStringLiteral("NO_ESTA.MDB")); }), NumeroError::ArchivoNoEncontrado);
    // The failed open above must not leave an empty file behind.
    EXPECT_FALSE(QFile::exists(Ruta(QStringLiteral("NO_ESTA.MDB")))) << "opening never creates a file";
    EXPECT_EQ(NumeroDe([&] { Abre(QStringLiteral("BASURA.MDB")); }), NumeroError::FormatoNoReconocido);
    // The returned database is dropped at once; only the file on disk matters for the second call.
    Nueva(QStringLiteral("YA.MDB"));
    EXPECT_EQ(NumeroDe([&] { Nueva(QStringLiteral("YA.MDB")); }), NumeroError::ObjetoYaExiste);
    auto bd = Abre(QStringLiteral("YA.MDB"));
    // Name() is expected to give back the full path passed to the open, not only the file name.
    EXPECT_EQ(bd->Name(), Ruta(QStringLiteral("YA.MDB")));
}

// Runs one failing statement per case and checks both the number thrown and the engine's error
// collection.
TEST_F(BddMotor, ErroresDeInstruccionesYSuColeccion) {
    auto bd = ConArticulos(Nueva(QStringLiteral("E.MDB")), 2);
    struct Caso {
        const char* nombre;
        const char* sql;
        long numero;
    };
    // One failure is one error in the collection, whatever layer of the engine found it.
    const Caso casos[] = {
        {"tabla que falta", "DELETE FROM NADA", NumeroError::TablaNoEncontrada},
        {"campo que falta", "UPDATE ARTICULOS SET NADA = 1", NumeroError::ParametrosInsuficientes},
        {"clave duplicada", "INSERT INTO ARTICULOS (CODIGO) VALUES ('a1')", NumeroError::ValoresDuplicados},
        {"drop de tabla que falta", "DROP TABLE NADA", NumeroError::TablaNoExiste},
        {"select no se ejecuta", "SELECT * FROM ARTICULOS", NumeroError::SeleccionNoEjecutable},
        {"tabla que ya existe", "CREATE TABLE articulos (A LONG)", NumeroError::TablaYaExiste},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // dbFailOnError is passed so each failing statement throws, and NumeroDe can catch the
        // number it carries.
        EXPECT_EQ(NumeroDe([&] { bd->Execute(QString::fromUtf8(c.sql), dbFailOnError); }), c.numero);
        // Exactly one entry after each case, so the collection is expected to be cleared by every
        // new failure rather than accumulate across the loop. ASSERT stops the loop so back() is
        // never read from an unexpected collection.
        ASSERT_EQ(DBEngine().Errors().size(), 1u);
        EXPECT_EQ(DBEngine().Errors().back().Number, c.numero);
        EXPECT_FALSE(DBEngine().Errors().back().Description.isEmpty());
    }
    bd->Close();
    // After Close the shared_ptr still points to the object, but any statement on it is expected
    // to fail with ObjetoNoValido.
    EXPECT_EQ(NumeroDe([&] { bd->Execute(QStringLiteral("DELETE FROM ARTICULOS")); }), NumeroError::ObjetoNoValido);
}

// Walks a dynaset over ARTICULOS, with rows A1 to A3, and checks counting, position, finds, edits,
// additions and deletions on it.
TEST_F(BddMotor, RecordsetDeTablaSeRecorreYSeEscribe) {
    auto bd = ConArticulos(Nueva(QStringLiteral("R.MDB")), 3);
    auto rs = bd->OpenRecordset(QStringLiteral("ARTICULOS"), dbOpenDynaset);
    EXPECT_EQ(rs->Name(), QStringLiteral("ARTICULOS"));
    EXPECT_TRUE(rs->Updatable());
    EXPECT_EQ(rs->RecordCount(), 1) << "records reached so far";
    rs->MoveLast();
    // AbsolutePosition counts from zero, so the third of three records is at position 2.
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_EQ(rs->AbsolutePosition(), 2);
    rs->MoveFirst();
    EXPECT_EQ(rs->Fields()[QStringLiteral("codigo")].Value(), QVariant(QStringLiteral("A1")));

    // The pattern uses * as the wildcard and only A3 matches it, so the find lands at position 2.
    rs->FindFirst(QStringLiteral("CODIGO LIKE '*3'"));
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->AbsolutePosition(), 2);
    // FindNext searches after the current record, which is the last one, so nothing is left to
    // match even though 'a*' fits every code.
    rs->FindNext(QStringLiteral("CODIGO LIKE 'a*'"));
    EXPECT_TRUE(rs->NoMatch());
    EXPECT_EQ(rs->AbsolutePosition(), 2) << "a failed find leaves the current record";

    rs->Edit();
    // The memo is given text made of digits; the check after Update expects it back as that same
    // text.
    rs->Fields()[QStringLiteral("DESCRIPCION")].SetValue(QStringLiteral("0012"));
    EXPECT_EQ(rs->Fields()[QStringLiteral("DESCRIPCION")].Value(), QVariant(QStringLiteral("0012")));
    rs->Update();
    EXPECT_EQ(rs->Fields()[QStringLiteral("DESCRIPCION")].Value(), QVariant(QStringLiteral("0012")))
        << "a memo keeps text that looks like a number";

    // AddNew with only CODIGO set. ID is filled by the counter, so B9 gets 4 after three rows.
    rs->AddNew();
    rs->Fields()[QStringLiteral("CODIGO")].SetValue(QStringLiteral("B9"));
    rs->Update();
    EXPECT_EQ(rs->AbsolutePosition(), 2) << "after adding, the current record is the one before";
    rs->MoveLast();
    EXPECT_EQ(rs->Fields()[QStringLiteral("CODIGO")].Value(), QVariant(QStringLiteral("B9")));
    EXPECT_EQ(rs->Fields()[QStringLiteral("ID")].Value(), QVariant(4));
    EXPECT_EQ(rs->RecordCount(), 4);

    rs->MoveFirst();
    rs->Delete();
    // After Delete the record stays current, but reading any of its fields raises
    // RegistroEliminado until the recordset moves.
    EXPECT_EQ(NumeroDe([&] { rs->Fields()[0].Value(); }), NumeroError::RegistroEliminado);
    // Moving on from the deleted A1 reaches A2, and the count drops back to 3.
    rs->MoveNext();
    EXPECT_EQ(rs->Fields()[QStringLiteral("CODIGO")].Value(), QVariant(QStringLiteral("A2")));
    EXPECT_EQ(rs->RecordCount(), 3);

    // A second recordset, opened after the changes, sees A1 gone and B9 added.
    auto otra = bd->OpenRecordset(QStringLiteral("SELECT CODIGO, DESCRIPCION FROM ARTICULOS ORDER BY CODIGO"));
    QStringList vistos;
    for (; !otra->Eof(); otra->MoveNext()) vistos << otra->Fields()[0].Value().toString();
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("A2"), QStringLiteral("A3"), QStringLiteral("B9")}));
}

// Checks the errors raised by misuse while editing, by an empty result and by a read-only
// aggregate.
TEST_F(BddMotor, ErroresDeEdicion) {
    auto bd = ConArticulos(Nueva(QStringLiteral("ED.MDB")), 2);
    auto rs = bd->OpenRecordset(QStringLiteral("ARTICULOS"));
    // Writing a field or calling Update without a prior Edit or AddNew raises
    // ActualizarSinEdicion.
    EXPECT_EQ(NumeroDe([&] { rs->Fields()[QStringLiteral("CODIGO")].SetValue(QStringLiteral("X")); }),
              NumeroError::ActualizarSinEdicion);
    EXPECT_EQ(NumeroDe([&] { rs->Update(); }), NumeroError::ActualizarSinEdicion);
    rs->Edit();
    // CODIGO is TEXT(10), and the value is longer than that, so SetValue itself is expected to
    // fail.
    EXPECT_EQ(NumeroDe([&] { rs->Fields()[QStringLiteral("CODIGO")].SetValue(QStringLiteral("DEMASIADO LARGO")); }),
              NumeroError::CampoPequeno);
    rs->Fields()[QStringLiteral("CODIGO")].SetValue(QStringLiteral("A2"));
    // A1 is the current record and A2 already exists, so the key clash surfaces on Update. The
    // edit stays open, which is why CancelUpdate follows.
    EXPECT_EQ(NumeroDe([&] { rs->Update(); }), NumeroError::ValoresDuplicados);
    EXPECT_EQ(rs->EditMode(), dbEditInProgress) << "a failed update keeps the edit";
    rs->CancelUpdate();
    // Only the lookup by an unknown field name is under test; no value is read.
    EXPECT_EQ(NumeroDe([&] { rs->Fields()[QStringLiteral("NADA")]; }), NumeroError::ElementoNoEncontrado);

    // WHERE 1=0 gives a recordset that is at both Bof and Eof, where moving or reading raises
    // SinRegistroActual.
    auto vacio = bd->OpenRecordset(QStringLiteral("SELECT * FROM ARTICULOS WHERE 1=0"));
    EXPECT_TRUE(vacio->Eof());
    EXPECT_TRUE(vacio->Bof());
    EXPECT_EQ(vacio->RecordCount(), 0);
    EXPECT_EQ(NumeroDe([&] { vacio->MoveLast(); }), NumeroError::SinRegistroActual);
    EXPECT_EQ(NumeroDe([&] { vacio->Fields()[0].Value(); }), NumeroError::SinRegistroActual);

    // COUNT and SUM give a one-row result that cannot be written, with types Long and Double.
    // FindFirst still works on it, and N = 2 matches the two rows.
    auto suma = bd->OpenRecordset(QStringLiteral("SELECT COUNT(*) AS N, SUM(PRECIO) AS S FROM ARTICULOS"));
    EXPECT_FALSE(suma->Updatable());
    EXPECT_EQ(suma->Fields()[QStringLiteral("N")].Type(), Tipo::dbLong);
    EXPECT_EQ(suma->Fields()[QStringLiteral("S")].Type(), Tipo::dbDouble);
    EXPECT_EQ(suma->Fields()[QStringLiteral("N")].Value(), QVariant(2));
    EXPECT_EQ(NumeroDe([&] { suma->Edit(); }), NumeroError::SoloLectura);
    suma->FindFirst(QStringLiteral("N = 2"));
    EXPECT_FALSE(suma->NoMatch());
}

// The recordset's query is expected to run only when a record is first needed, not when the
// recordset is opened.
TEST_F(BddMotor, RecordsetNoEjecutaLaConsultaHastaQueSePideUnRegistro) {
    auto bd = ConArticulos(Nueva(QStringLiteral("P.MDB")), 1);
    // With one row A1 in the table, no row has an empty CODIGO when this is opened.
    auto rs = bd->OpenRecordset(QStringLiteral("SELECT * FROM ARTICULOS WHERE CODIGO = ''"));
    // The field's definition is there before any row is read.
    EXPECT_EQ(rs->Fields()[QStringLiteral("DESCRIPCION")].Type(), Tipo::dbMemo);
    // Metadata is read before any row: 10 is the declared TEXT(10) of CODIGO.
    EXPECT_EQ(rs->Fields()[QStringLiteral("CODIGO")].Size(), 10);
    // A write made after opening is seen by the first read.
    bd->Execute(QStringLiteral("INSERT INTO ARTICULOS (CODIGO) VALUES ('')"));
    // The row inserted after opening is counted, which shows the query ran on this first read
    // rather than at open.
    EXPECT_EQ(rs->RecordCount(), 1);
}

// An open recordset is expected to reread its records after other statements change or delete
// them.
TEST_F(BddMotor, RecordsetVeLosCambiosDeOtrasInstruccionesEnSusRegistros) {
    auto bd = ConArticulos(Nueva(QStringLiteral("V.MDB")), 3);
    auto rs = bd->OpenRecordset(QStringLiteral("SELECT CODIGO, PRECIO FROM ARTICULOS ORDER BY CODIGO"));
    EXPECT_EQ(rs->Fields()[1].Value(), QVariant(1.5));
    // The statement changes the row the recordset is on, and the next read returns 9 instead of
    // 1.5.
    bd->Execute(QStringLiteral("UPDATE ARTICULOS SET PRECIO = 9 WHERE CODIGO = 'A1'"));
    EXPECT_EQ(rs->Fields()[1].Value(), QVariant(9.0)) << "the current record is read again after a write";
    rs->MoveNext();
    // The recordset is on A2 when A1 is deleted, so A1 has already been reached. MoveFirst goes
    // back to its place, where reading fails with RegistroEliminado.
    bd->Execute(QStringLiteral("DELETE FROM ARTICULOS WHERE CODIGO = 'A1'"));
    rs->MoveFirst();
    EXPECT_EQ(NumeroDe([&] { rs->Fields()[0].Value(); }), NumeroError::RegistroEliminado)
        << "a record reached before and deleted since";
    rs->MoveLast();
    EXPECT_EQ(rs->Fields()[0].Value(), QVariant(QStringLiteral("A3")));
}

// Copies and filters rows from another file named in the statement, including its password, and
// checks what the copy keeps.
TEST_F(BddMotor, SeleccionIntoEntreFicherosConservaLosTipos) {
    {
        // The space in the file name checks that a path inside the bracketed reference needs no
        // quoting. The block closes this file before it is read from another connection.
        auto maestro = ConArticulos(Nueva(QStringLiteral("MTR DATOS.MDB")), 3);
        maestro->NewPassword(QString(), QStringLiteral("clave"));
    }
    auto bd = Nueva(QStringLiteral("TRABAJO.MDB"));
    // The reference has the form [;database=path;pwd=password]. and is followed by a table name.
    // It is reused by the statements below.
    const QString ref =
        QStringLiteral("[;database=") + Ruta(QStringLiteral("MTR DATOS.MDB")) + QStringLiteral(";pwd=clave].");
    // With prices 1.5, 2.5 and 3.5, PRECIO > 2 copies A2 and A3, so RecordsAffected is 2.
    bd->Execute(QStringLiteral("select * into ARTICULOS from ") + ref + QStringLiteral("ARTICULOS WHERE PRECIO > 2"));
    EXPECT_EQ(bd->RecordsAffected(), 2);
    auto td = bd->TableDefs()[QStringLiteral("ARTICULOS")];
    EXPECT_EQ(td->Fields()[QStringLiteral("CODIGO")].Type(), Tipo::dbText);
    EXPECT_EQ(td->Fields()[QStringLiteral("CODIGO")].Size(), 10);
    EXPECT_EQ(td->Fields()[QStringLiteral("DESCRIPCION")].Type(), Tipo::dbMemo);
    // ID keeps its Long type but loses the auto-increment attribute in the copy.
    EXPECT_EQ(td->Fields()[QStringLiteral("ID")].Type(), Tipo::dbLong);
    EXPECT_EQ(td->Fields()[QStringLiteral("ID")].Attributes(), 0) << "the copy is not auto-numbered";

    // A reference in any statement; a wrong password or a missing file fails the statement.
    bd->Execute(QStringLiteral("DELETE FROM ARTICULOS WHERE CODIGO IN (SELECT CODIGO FROM ") + ref +
                QStringLiteral("ARTICULOS WHERE PRECIO > 3)"));
    // Only A3 has a price above 3 in the other file, so one row of the copy is deleted, leaving
    // A2.
    EXPECT_EQ(bd->RecordsAffected(), 1);
    EXPECT_EQ(NumeroDe([&] {
                  bd->Execute(QStringLiteral("select * into OTRA from [;database=") +
                              Ruta(QStringLiteral("MTR DATOS.MDB")) + QStringLiteral(";pwd=mala].ARTICULOS"));
              }),
              NumeroError::ClaveNoValida);
    EXPECT_EQ(NumeroDe([&] {
                  bd->Execute(QStringLiteral("select * into OTRA from [;database=") + Ruta(QStringLiteral("NO.MDB")) +
                              QStringLiteral("].T"));
              }),
              NumeroError::ArchivoNoEncontrado);
    // A reference to a missing file must not create it.
    EXPECT_FALSE(QFile::exists(Ruta(QStringLiteral("NO.MDB"))));
    EXPECT_EQ(NumeroDe([&] { bd->TableDefs()[QStringLiteral("OTRA")]; }), NumeroError::ElementoNoEncontrado)
        << "a failed copy leaves no table behind";

    // A saved query that reads the other file live.
    bd->CreateQueryDef(QStringLiteral("V_ARTICULOS"),
                       QStringLiteral("select * from ") + ref + QStringLiteral("ARTICULOS"));
    // The copy now holds one row, but the query reads the other file live, so it counts 3.
    auto rs = bd->OpenRecordset(QStringLiteral("V_ARTICULOS"));
    rs->MoveLast();
    EXPECT_EQ(rs->RecordCount(), 3);
}

// Checks LIKE patterns with *, ?, #, bracket sets and [!...], with matches that ignore case. Rows
// are read back in insertion order through ORDER BY rowid, which is why each expected list follows
// the order of the inserts.
TEST_F(BddMotor, LikeDeJet) {
    auto bd = Nueva(QStringLiteral("L.MDB"));
    bd->Execute(QStringLiteral("CREATE TABLE T (A TEXT(20))"));
    // Values hold _ and %, which are plain characters under these patterns, and a non-ASCII word
    // for the case-insensitive test.
    for (const char* v : {"abc", "ABD", "a_c", "a%c", "a1c", "xyz", "Ñandú"})
        bd->Execute(QStringLiteral("INSERT INTO T VALUES ('%1')").arg(QString::fromUtf8(v)));
    // For example, 'a?c' matches any one character between a and c, so it takes abc, a_c, a%c and
    // a1c but not ABD. 'a%c' matches only the literal a%c.
    const std::pair<const char*, QStringList> casos[] = {
        {"'a*'", {"abc", "ABD", "a_c", "a%c", "a1c"}},
        {"'a?c'", {"abc", "a_c", "a%c", "a1c"}},
        {"'a#c'", {"a1c"}},
        {"'a[_%]c'", {"a_c", "a%c"}},
        {"'[!a]*'", {"xyz", "Ñandú"}},
        {"'a%c'", {"a%c"}},
        {"'ñ*'", {"Ñandú"}},
    };
    for (const auto& [patron, esperado] : casos) {
        SCOPED_TRACE(patron);
        auto rs = bd->OpenRecordset(QStringLiteral("SELECT A FROM T WHERE A LIKE ") + QString::fromUtf8(patron) +
                                    QStringLiteral(" ORDER BY rowid"));
        QStringList vistos;
        for (; !rs->Eof(); rs->MoveNext()) vistos << rs->Fields()[0].Value().toString();
        EXPECT_EQ(vistos, esperado);
    }
}

// Compacts a password-protected file into a new one and repairs it, checking that the password is
// needed and is carried over.
TEST_F(BddMotor, CompactarYReparar) {
    {
        auto bd = ConArticulos(Nueva(QStringLiteral("C.MDB")), 2);
        bd->NewPassword(QString(), QStringLiteral("k"));
    }
    // Without a connect string carrying the password, compacting is refused with ClaveNoValida.
    EXPECT_EQ(
        NumeroDe([&] { DBEngine().CompactDatabase(Ruta(QStringLiteral("C.MDB")), Ruta(QStringLiteral("C2.MDB"))); }),
        NumeroError::ClaveNoValida);
    // The connect string with the password goes in the last argument. The copy C2.MDB must open
    // with the same password and hold both rows.
    DBEngine().CompactDatabase(
        Ruta(QStringLiteral("C.MDB")), Ruta(QStringLiteral("C2.MDB")), {}, 0, QStringLiteral(";pwd=k"));
    auto copia = Abre(QStringLiteral("C2.MDB"), QStringLiteral("k"));
    auto rs = copia->OpenRecordset(QStringLiteral("ARTICULOS"));
    rs->MoveLast();
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(NumeroDe([&] { Abre(QStringLiteral("C2.MDB"), QStringLiteral("otra")); }), NumeroError::ClaveNoValida)
        << "the copy keeps the password";
    // Repair is called with no password and is expected not to throw on C.MDB.
    EXPECT_NO_THROW(DBEngine().RepairDatabase(Ruta(QStringLiteral("C.MDB"))));
    EXPECT_EQ(NumeroDe([&] { DBEngine().RepairDatabase(Ruta(QStringLiteral("NADA.MDB"))); }),
              NumeroError::ArchivoNoEncontrado);
}

// An auto-number that counts by other than one numbers rows the same whichever way they go in
// (SQL, a recordset), and goes on from its last number after the file is reopened, compacted or
// repaired.
TEST_F(BddMotor, AutonumericoConIncremento) {
    // What happens to the file between the first row and the next two. CambiaCampos alters the
    // table in place instead of closing the file.
    enum class Entre { Nada, Reabre, Compacta, Repara, CambiaCampos };
    enum class Via { Sql, SqlVarias, AddNew, OtroFichero };
    struct Caso {
        const char* nombre;
        const char* tipo;     // of the auto-number
        Entre entre;          // what becomes of the file after the first row
        Via via;              // how the second and third rows go in
        const char* esperado; // the numbers of the three rows, in the order they went in
    };
    const Caso casos[] = {
        {"por SQL", "COUNTER(100, 5)", Entre::Nada, Via::Sql, "100,105,110"},
        {"un INSERT de varias filas", "COUNTER(100, 5)", Entre::Nada, Via::SqlVarias, "100,105,110"},
        {"con AddNew", "COUNTER(100, 5)", Entre::Nada, Via::AddNew, "100,105,110"},
        {"AUTOINCREMENT hacia abajo", "AUTOINCREMENT(10, -7)", Entre::Nada, Via::Sql, "10,3,-4"},
        {"hacia abajo con AddNew", "COUNTER(1, -1)", Entre::Nada, Via::AddNew, "1,0,-1"},
        {"tras reabrir", "COUNTER(100, 5)", Entre::Reabre, Via::Sql, "100,105,110"},
        {"tras compactar", "COUNTER(100, 5)", Entre::Compacta, Via::AddNew, "100,105,110"},
        {"tras reparar", "COUNTER(100, 5)", Entre::Repara, Via::SqlVarias, "100,105,110"},
        {"de uno en uno tras compactar", "COUNTER(100, 1)", Entre::Compacta, Via::Sql, "100,101,102"},
        {"desde otro fichero", "COUNTER(100, 5)", Entre::Nada, Via::OtroFichero, "100,105,110"},
        {"tras cambiar los otros campos", "COUNTER(100, 5)", Entre::CambiaCampos, Via::AddNew, "100,105,110"},
    };
    // Numbers the files INC1.MDB, INC2.MDB and so on, one new file per case.
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString fichero = QStringLiteral("INC%1.MDB").arg(++n);
        auto bd = Nueva(fichero);
        // The counter type with its start and step comes from the case, for example COUNTER(100,
        // 5).
        bd->Execute(QStringLiteral("CREATE TABLE N (ID %1, T TEXT(5))").arg(QLatin1String(c.tipo)));
        // FUENTE supplies b and c for the single multi-row INSERT of the SqlVarias cases.
        bd->Execute(QStringLiteral("CREATE TABLE FUENTE (T TEXT(5))"));
        bd->Execute(QStringLiteral("INSERT INTO FUENTE (T) VALUES ('b')"));
        bd->Execute(QStringLiteral("INSERT INTO FUENTE (T) VALUES ('c')"));
        // The first row goes in before the Entre step, so the counter has state to carry through
        // the reopen, compact or repair.
        bd->Execute(QStringLiteral("INSERT INTO N (T) VALUES ('a')"));
        if (c.entre == Entre::CambiaCampos) {
            // Adds a column, changes another one and drops the added column, so the table's
            // definition changes while its auto-number must keep its step.
            bd->Execute(QStringLiteral("ALTER TABLE N ADD COLUMN X LONG DEFAULT 3"));
            bd->Execute(QStringLiteral("ALTER TABLE N ALTER COLUMN T TEXT(10) NOT NULL"));
            bd->Execute(QStringLiteral("ALTER TABLE N DROP COLUMN X"));
        } else if (c.entre != Entre::Nada) {
            bd->Close();
            // The pointer is released after Close so no connection holds the file while it is
            // compacted or repaired.
            bd.reset();
            QString abierto = fichero;
            if (c.entre == Entre::Compacta) {
                // The compacted copy gets a new name, C plus the file name, and the case goes on
                // with that copy.
                abierto = QStringLiteral("C") + fichero;
                DBEngine().CompactDatabase(Ruta(fichero), Ruta(abierto));
            } else if (c.entre == Entre::Repara) {
                DBEngine().RepairDatabase(Ruta(fichero));
            }
            bd = Abre(abierto);
        }
        switch (c.via) {
            case Via::Sql:
                bd->Execute(QStringLiteral("INSERT INTO N (T) VALUES ('b')"));
                bd->Execute(QStringLiteral("INSERT INTO N (T) VALUES ('c')"));
                break;
            case Via::SqlVarias:
                // One statement inserts both rows, with b before c because of the ORDER BY.
                bd->Execute(QStringLiteral("INSERT INTO N (T) SELECT T FROM FUENTE ORDER BY T"));
                break;
            case Via::OtroFichero: {
                // A second, new database writes into N through a bracketed reference while bd
                // still has the file open.
                auto otra = Nueva(QStringLiteral("OTRA") + fichero);
                for (const char* t : {"b", "c"})
                    otra->Execute(QStringLiteral("INSERT INTO [;database=%1].N (T) VALUES ('%2')")
                                      .arg(Ruta(fichero), QLatin1String(t)));
                break;
            }
            case Via::AddNew: {
                auto rs = bd->OpenRecordset(QStringLiteral("N"), dbOpenDynaset);
                for (const char* t : {"b", "c"}) {
                    rs->AddNew();
                    rs->Fields()[QStringLiteral("T")].SetValue(QString::fromLatin1(t));
                    rs->Update();
                    // The recordset finds the row it added under the number the row was given.
                    rs->MoveLast();
                    EXPECT_EQ(rs->Fields()[QStringLiteral("T")].Value(), QVariant(QString::fromLatin1(t)));
                }
                break;
            }
        }
        // Ordering by T returns a, b, c, which is the order the rows went in. For
        // AUTOINCREMENT(10, -7) that reads 10, then 10 - 7 = 3, then 3 - 7 = -4.
        auto rs = bd->OpenRecordset(QStringLiteral("SELECT ID FROM N ORDER BY T"));
        QStringList numeros;
        for (; !rs->Eof(); rs->MoveNext()) numeros << rs->Fields()[0].Value().toString();
        EXPECT_EQ(numeros.join(u','), QString::fromLatin1(c.esperado));
    }
}

// A number written into an auto-number that counts by steps is kept; the count goes on from the
// last number it gave. The record of steps is the engine's.
TEST_F(BddMotor, AutonumericoConIncrementoGuardaElNumeroEscritoYSuRegistro) {
    auto bd = Nueva(QStringLiteral("ESCRITO.MDB"));
    bd->Execute(QStringLiteral("CREATE TABLE N (ID COUNTER(100, 5), T TEXT(5))"));
    bd->Execute(QStringLiteral("INSERT INTO N (T) VALUES ('a')"));
    // An explicit ID of 42 is written into the counter column.
    bd->Execute(QStringLiteral("INSERT INTO N (ID, T) VALUES (42, 'x')"));
    bd->Execute(QStringLiteral("INSERT INTO N (T) VALUES ('b')"));
    auto rs = bd->OpenRecordset(QStringLiteral("SELECT ID FROM N ORDER BY T"));
    QStringList numeros;
    for (; !rs->Eof(); rs->MoveNext()) numeros << rs->Fields()[0].Value().toString();
    // Ordered by T the rows are a, b, x. a got 100, b got 105 because the count goes on from 100
    // rather than from 42, and x keeps the 42 it was given.
    EXPECT_EQ(numeros.join(u','), QStringLiteral("100,105,42"));
    // Only the table's own triggers write the record of steps, never a statement.
    EXPECT_NE(NumeroDe([&] { bd->Execute(QStringLiteral("UPDATE MSysAutonumericos SET incremento = 0")); }), 0);
    // The attribute is tested with a mask, so other bits may be set alongside auto-increment.
    EXPECT_EQ(bd->TableDefs()[QStringLiteral("N")]->Fields()[QStringLiteral("ID")].Attributes() & dbAutoIncrField,
              dbAutoIncrField);
}

// Runs the bdd program as a child process through a chain of steps, each starting from the
// password the step before left, and checks the exit status of each.
TEST_F(BddMotor, ClaveNuevaFueraDeLaLineaDeOrdenes) {
    Nueva(QStringLiteral("CLAVE.MDB"));
    const QString ruta = Ruta(QStringLiteral("CLAVE.MDB"));
    // Runs bdd with the current password; `nueva` unset leaves INSTALADOR_CLAVE_NUEVA out.
    auto bdd = [&](const QStringList& args,
                   const QString& clave,
                   std::optional<QString> nueva = {},
                   const QByteArray& entrada = {}) {
        QProcess p;
        // The child starts from this process's environment. An INSTALADOR_CLAVE_NUEVA inherited
        // from it is removed first, so only the step's own value can reach the child.
        auto entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("INSTALADOR_CLAVE_BDD"), clave);
        entorno.remove(QStringLiteral("INSTALADOR_CLAVE_NUEVA"));
        // An optional holding an empty QString still inserts the variable with an empty value; the
        // "removes it" step relies on that to differ from nullopt.
        if (nueva) entorno.insert(QStringLiteral("INSTALADOR_CLAVE_NUEVA"), *nueva);
        // Points XDG_DATA_HOME into the temporary folder so the child's data files stay inside it.
        entorno.insert(QStringLiteral("XDG_DATA_HOME"), carpeta.filePath(QStringLiteral("xdg")));
        p.setProcessEnvironment(entorno);
        p.start(QStringLiteral(RUTA_BDD), args);
        // The step's input is written, then the channel is closed so the child sees end of input
        // after it.
        p.write(entrada);
        p.closeWriteChannel();
        // Waits up to 20 seconds; a timeout fails the check, and the exit code read after it is
        // not that of a finished run.
        EXPECT_TRUE(p.waitForFinished(20000));
        return p.exitCode();
    };
    const QStringList clave{QStringLiteral("clave"), ruta};
    const QStringList abre{QStringLiteral("ejecutar"), ruta, QStringLiteral("CREATE TABLE T (A LONG)")};
    const QStringList borra{QStringLiteral("ejecutar"), ruta, QStringLiteral("DROP TABLE T")};
    struct Paso {
        const char* nombre;
        QStringList args;
        QString actual;
        std::optional<QString> nueva;
        QByteArray entrada;
        int estado;
    } pasos[] = {
        {"old form with the password as an argument", clave + QStringList{"Visible"}, "", std::nullopt, "", 64},
        {"from the environment", clave, "", QStringLiteral("Desde-Entorno"), "", 0},
        {"from the first line of the input", clave, "Desde-Entorno", std::nullopt, "Desde Entrada\r\notra\n", 0},
        {"a password holding ; is refused", clave, "Desde Entrada", QStringLiteral("a;b"), "", 1},
        {"a password with a blank around it is refused", clave, "Desde Entrada", QStringLiteral(" ab"), "", 1},
        {"still opens with the last good one", abre, "Desde Entrada", std::nullopt, "", 0},
        {"an empty value removes it", clave, "Desde Entrada", QString(), "", 0},
        {"any password opens it now", borra, "cualquiera", std::nullopt, "", 0},
    };
    for (const auto& paso : pasos) {
        SCOPED_TRACE(paso.nombre);
        EXPECT_EQ(bdd(paso.args, paso.actual, paso.nueva, paso.entrada), paso.estado);
    }
    // The last step dropped T, so this CREATE TABLE succeeds again, with a password nothing should
    // check any more.
    EXPECT_EQ(bdd(abre, QStringLiteral("otra")), 0) << "no password is left";
}

// A file written by this process, password included, must read the same from a separate bdd
// process: field definitions, key, default, saved query, Null values and escaped text.
TEST_F(BddMotor, OtroProcesoLeeLoMismo) {
    {
        auto bd = Nueva(QStringLiteral("PROCESO.MDB"));
        bd->Execute(
            QStringLiteral("CREATE TABLE T ([ID] AUTOINCREMENT, [NOMBRE] TEXT(30) NOT NULL, [N] LONG DEFAULT 5, "
                           "[M] MEMO, [F] DATETIME, [S] YESNO, CONSTRAINT PrimaryKey PRIMARY KEY ([NOMBRE]))"));
        bd->CreateQueryDef(QStringLiteral("Q"), QStringLiteral("SELECT NOMBRE, N FROM T WHERE S = True"));
        bd->NewPassword(QString(), QStringLiteral("Clave123"));
    }
    // Unlike the previous test's launcher, this one passes no input and can capture standard
    // output as UTF-8.
    auto bdd = [&](const QStringList& args, const QString& clave, QString* salida = nullptr) {
        QProcess p;
        auto entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("INSTALADOR_CLAVE_BDD"), clave);
        entorno.insert(QStringLiteral("XDG_DATA_HOME"), carpeta.filePath(QStringLiteral("xdg")));
        p.setProcessEnvironment(entorno);
        p.start(QStringLiteral(RUTA_BDD), args);
        EXPECT_TRUE(p.waitForFinished(20000));
        if (salida) *salida = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitCode();
    };
    const QString ruta = Ruta(QStringLiteral("PROCESO.MDB"));
    QString salida;
    EXPECT_EQ(bdd({QStringLiteral("campos"), ruta, QStringLiteral("T")}, QStringLiteral("Clave123"), &salida), 0);
    // The expected listing is tab-separated, with a header line and then name, type and size for
    // each field in creation order.
    EXPECT_EQ(salida,
              QStringLiteral("campo\ttipo\ttamaño\nID\t4\t4\nNOMBRE\t10\t30\nN\t4\t4\nM\t12\t0\nF\t8\t8\nS\t1\t1\n"));
    EXPECT_EQ(bdd({QStringLiteral("campos"), ruta, QStringLiteral("T")}, QStringLiteral("otra")), 3);
    EXPECT_EQ(bdd({QStringLiteral("ejecutar"), ruta, QStringLiteral("INSERT INTO T (NOMBRE, S) VALUES ('uno', True)")},
                  QStringLiteral("Clave123")),
              0);
    // The child rejects UNO because the key on NOMBRE ignores case, and 'uno' already exists.
    EXPECT_EQ(bdd({QStringLiteral("ejecutar"), ruta, QStringLiteral("INSERT INTO T (NOMBRE) VALUES ('UNO')")},
                  QStringLiteral("Clave123")),
              1)
        << "the key, case ignored, holds in the other process";
    EXPECT_EQ(bdd({QStringLiteral("consultar"), ruta, QStringLiteral("Q")}, QStringLiteral("Clave123"), &salida), 0);
    // N was never given, so the 5 in the output comes from the default stored in the file.
    EXPECT_EQ(salida, QStringLiteral("NOMBRE\tN\nuno\t5\n")) << "query definition and default read back";
    EXPECT_EQ(bdd({QStringLiteral("consultar"), ruta, QStringLiteral("SELECT ID, M, F FROM T")},
                  QStringLiteral("Clave123"),
                  &salida),
              0);
    // ID is 1 from the auto-number; M and F were never set and print as nothing between the tabs.
    EXPECT_EQ(salida, QStringLiteral("ID\tM\tF\n1\t\t\n")) << "Null prints as an empty value";
    // The C++ literal puts a real tab, CR LF and one backslash into the stored memo.
    EXPECT_EQ(bdd({QStringLiteral("ejecutar"), ruta, QStringLiteral("UPDATE T SET M = 'a\tb\r\nc\\d'")},
                  QStringLiteral("Clave123")),
              0);
    EXPECT_EQ(bdd({QStringLiteral("consultar"), ruta, QStringLiteral("SELECT M FROM T")},
                  QStringLiteral("Clave123"),
                  &salida),
              0);
    // The output shows each of them as a two-character escape: the tab as \t, CR LF as \r\n and
    // the single backslash as \\.
    EXPECT_EQ(salida, QStringLiteral("M\na\\tb\\r\\nc\\\\d\n"))
        << "a value's line breaks, tabs and backslashes escaped";
}

// A statement is read with the tables and saved queries as they are when it runs, whoever
// changed them since the statement before: this connection, inside a transaction or not, or
// another one.
TEST_F(BddMotor, CadaSentenciaVeElEsquemaDeAhora) {
    // Each case makes its own file and says who changes the schema, and whether the change and the
    // check run inside a transaction.
    struct Caso {
        const char* nombre;
        bool otraConexion;
        bool enTransaccion;
    };
    const Caso casos[] = {
        {"esta conexión", false, false},
        {"esta conexión, en una transacción", false, true},
        {"otra conexión", true, false},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Files are named VISTO0.MDB, VISTO1.MDB and VISTO2.MDB.
        const QString nombre = QStringLiteral("VISTO%1.MDB").arg(n++);
        auto bd = Nueva(nombre);
        bd->Execute(QStringLiteral("CREATE TABLE U (X LONG)"));
        bd->Execute(QStringLiteral("INSERT INTO U (X) VALUES (1)"));
        bd->Execute(QStringLiteral("CREATE TABLE T (B YESNO)"));
        bd->CreateQueryDef(QStringLiteral("Q"), QStringLiteral("SELECT X AS V FROM U"));
        // Opens a recordset and returns the first field of its first row as an int.
        auto lee = [&](const QString& sql) { return bd->OpenRecordset(sql)->Fields()[0].Value().toInt(); };
        // What this connection has looked up so far.
        EXPECT_EQ(lee(QStringLiteral("SELECT V FROM Q")), 1);
        bd->Execute(QStringLiteral("INSERT INTO T (B) VALUES (5)"));
        // The 5 inserted into the Yes/No field is stored as -1.
        EXPECT_EQ(lee(QStringLiteral("SELECT COUNT(*) FROM T WHERE B = -1")), 1) << "a Yes/No field keeps -1";
        bd->Execute(QStringLiteral("DELETE FROM T"));

        // A second connection to the same file, or bd itself when the case keeps one connection.
        auto otra = c.otraConexion ? Abre(nombre) : bd;
        // Replaces Q so it returns X + 1, and recreates T with B as LONG, so both old forms are
        // out of date.
        auto cambia = [&] {
            otra->QueryDefs().Delete(QStringLiteral("Q"));
            otra->CreateQueryDef(QStringLiteral("Q"), QStringLiteral("SELECT X + 1 AS V FROM U"));
            otra->Execute(QStringLiteral("DROP TABLE T"));
            otra->Execute(QStringLiteral("CREATE TABLE T (B LONG)"));
        };
        // After the change, Q must give 1 + 1 = 2. A 5 written into the new LONG field must stay 5
        // instead of becoming -1 as it did under the Yes/No type.
        auto comprueba = [&] {
            EXPECT_EQ(lee(QStringLiteral("SELECT V FROM Q")), 2) << "the query's new text";
            bd->Execute(QStringLiteral("INSERT INTO T (B) VALUES (5)"));
            EXPECT_EQ(lee(QStringLiteral("SELECT COUNT(*) FROM T WHERE B = 5")), 1) << "the field's new type";
        };
        if (c.enTransaccion) {
            // Both the change and the check run inside the callback passed to EnTransaccion.
            bd->EnTransaccion([&] {
                cambia();
                comprueba();
            });
        } else {
            cambia();
            comprueba();
        }
    }
}
