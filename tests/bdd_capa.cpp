// The database layer as its callers use it: real database files on the emulated drive C,
// the scripted window recording every box, a fixed clock and the password setting.
#include <gtest/gtest.h>

#include "EntornoPrueba.h"
#include "UnidadTemporal.h" // readable QString in failures
#include "db/mod_SQL_COMUN.h"
#include "platform/FinPrograma.h"
#include "platform/Textos.h"

namespace {

// The password given to every database this fixture makes. SetUp stores it in the password setting
// with blanks around it, so tests that compare against it also check that the layer trims the
// setting.
const QString kClave = QStringLiteral("Clave1234567");

// Each test gets a fresh emulated drive, a scripted window that records boxes, and its own layer.
// Tests change the layer's settings (EmpresaActual, RutaDatos, MultiEmpresa, TerminalActual)
// through capa and read its ErrorNumero and ErrorDescripcion.
class BddCapa : public ::testing::Test {
protected:
    // The clock, the password setting and the C:\DATOS folder are all set up before SQL_CapaInicia
    // runs, so the layer starts with the environment every test expects.
    void SetUp() override {
        // This fixed clock is what the date and time fields of the log header in
        // UnFalloEscribeUnRegistroYMuestraUnAvisoEnEspanol must match.
        entorno.configuracion.reloj = [] { return QDateTime(QDate(2026, 3, 7), QTime(9, 5, 3)); };
        (*entorno.configuracion.entorno)[QStringLiteral("INSTALADOR_CLAVE_BDD")] = QStringLiteral("  ") + kClave + u' ';
        // Base creates every database under C:\DATOS, so the host folder behind that emulated path
        // must exist first; Host maps the emulated "C/..." form to it.
        QDir().mkpath(entorno.Host(QStringLiteral("C/DATOS")));
        // The returned object is the current layer for the whole test and is destroyed with the
        // fixture.
        capa = SQL_CapaInicia(entorno.Plataforma(), interfaz);
    }

    // A database under C:\DATOS holding the layer's password, with the given statements run.
    QString Base(const QString& nombre, const QStringList& sentencias = {}) {
        // Paths are written in the emulated Windows form with backslashes; entorno.Existe checks
        // the same files in the "C/..." form.
        const QString ruta = QStringLiteral("C:\\DATOS\\") + nombre;
        SQL_DatabaseCrea(ruta);
        BaseDatos bd;
        SQL_DatabaseAbre(bd, ruta);
        // Changes the password from empty to kClave, so later opens through SQL_DatabaseAbre
        // succeed only because the layer supplies that password; AbrirSinExito shows that a
        // different password makes the open fail.
        bd.dao->NewPassword(QString(), kClave);
        // The setup statements go straight to the engine object rather than through
        // SQL_DatabaseEjecuta.
        for (const auto& s : sentencias) bd.dao->Execute(s);
        // The file is closed before the path is returned, so the test can reopen it, copy it or
        // compact it.
        SQL_DatabaseCierra(bd);
        return ruta;
    }
    // Builds the file with Base and then opens it again through the layer; the caller gets an open
    // BaseDatos whose dao is set.
    BaseDatos Abierta(const QString& nombre, const QStringList& sentencias = {}) {
        BaseDatos bd;
        SQL_DatabaseAbre(bd, Base(nombre, sentencias));
        return bd;
    }
    QByteArray Log() const {
        // With RutaDatos unset the log sits in C:\SQLLOG; LaCarpetaDelLogSeCreaBajoRutaDatos shows
        // where it goes otherwise.
        QFile f(entorno.Host(QStringLiteral("C/SQLLOG/SQL_ERROR.LOG")));
        // A missing log reads as empty bytes, so tests can compare or search it before it exists.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Members are destroyed in reverse order, so capa, which was built from entorno's platform and
    // from interfaz, goes before both of them.
    EntornoPrueba entorno;
    InterfazGuion interfaz;
    std::unique_ptr<CapaDatos> capa;
};

// Three rows with codes A1, A2 and B3 and prices 1, 2 and 3. "PRECIO > 1" therefore matches two
// rows and "PRECIO > 2" one, and TEXT(10) gives CODIGO the length of 10 that CamposYTablas checks.
const QStringList kArticulos = {
    QStringLiteral("CREATE TABLE ARTICULOS (CODIGO TEXT(10), DESCRIPCION MEMO, PRECIO DOUBLE)"),
    QStringLiteral("INSERT INTO ARTICULOS VALUES ('A1', 'uno', 1)"),
    QStringLiteral("INSERT INTO ARTICULOS VALUES ('A2', 'dos', 2)"),
    QStringLiteral("INSERT INTO ARTICULOS VALUES ('B3', 'tres', 3)"),
};

} // namespace

// Each of three failing opens must end the program with a single seven-line box; the program end
// arrives as a FinPrograma exception, not as a return.
TEST_F(BddCapa, AbrirSinExitoMuestraLasSieteLineasYTerminaElPrograma) {
    // This file is first built with kClave, and then its password is changed to "otra" inside the
    // block, so the layer's own password no longer opens it.
    const QString clave = Base(QStringLiteral("CON CLAVE.MDB"));
    {
        BaseDatos bd;
        SQL_DatabaseAbre(bd, clave);
        bd.dao->NewPassword(kClave, QStringLiteral("otra"));
    }
    struct Caso {
        const char* nombre;
        QString ruta;
    };
    const Caso casos[] = {
        {"no existe", QStringLiteral("C:\\DATOS\\NO ESTA.MDB")},
        {"otra clave", clave},
        {"ruta mal formada", QStringLiteral("C:\\DATOS\\A|B.MDB")},
    };
    // Clearing the recorded boxes for each case makes the size check count only that case's box.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        interfaz.mensajes.clear();
        BaseDatos bd;
        try {
            SQL_DatabaseAbre(bd, c.ruta);
            // Reached only if SQL_DatabaseAbre returns normally, which counts as a failure.
            ADD_FAILURE() << "the open returned";
        } catch (const FinPrograma& fin) {
            EXPECT_EQ(fin.Codigo(), CodigoSalida::ErrorInstalacion);
        }
        ASSERT_EQ(interfaz.mensajes.size(), 1u);
        // The box embeds the path exactly as given, between blank CRLF lines.
        EXPECT_EQ(interfaz.mensajes[0].texto,
                  QStringLiteral("Se ha producido un error al abrir la base de datos\r\n\r\n") + c.ruta +
                      QStringLiteral("\r\n\r\nPuede que esté dañada o no exista.\r\n"
                                     "Póngase en contacto con el servicio de soporte al programa.\r\n"
                                     "El programa se cerrará."));
        EXPECT_EQ(interfaz.mensajes[0].botones, Botones::Aceptar);
        // A failed open leaves the handle empty.
        EXPECT_FALSE(bd.dao);
    }
    // Trying to open a missing file does not create it.
    EXPECT_FALSE(entorno.Existe(QStringLiteral("C/DATOS/NO ESTA.MDB")));
}

TEST_F(BddCapa, AbrirYCerrar) {
    const QString ruta = Base(QStringLiteral("BIEN.MDB"));
    BaseDatos bd;
    // The third argument is accepted and the open still succeeds.
    SQL_DatabaseAbre(bd, ruta, QStringLiteral("argumento de otro motor"));
    ASSERT_TRUE(bd.dao);
    EXPECT_EQ(SQL_DatabaseNombre(bd.dao), ruta);
    EXPECT_TRUE(SQL_DatabaseExiste(ruta));
    EXPECT_FALSE(SQL_DatabaseExiste(QStringLiteral("C:\\DATOS\\OTRA.MDB")));
    // Closing yields to the interface exactly once, measured here against the count before the
    // close.
    const int cesiones = interfaz.cesiones;
    SQL_DatabaseCierra(bd);
    EXPECT_FALSE(bd.dao);
    EXPECT_EQ(interfaz.cesiones, cesiones + 1);
    // A second close on an empty handle shows nothing and throws nothing.
    SQL_DatabaseCierra(bd); // already closed: nothing visible
    EXPECT_TRUE(interfaz.mensajes.empty());
    // Asking the name of a closed handle raises the engine's error instead of returning a value.
    EXPECT_THROW(SQL_DatabaseNombre(bd.dao), jet::ErrorMotor);
}

TEST_F(BddCapa, UnFalloEscribeUnRegistroYMuestraUnAvisoEnEspanol) {
    BaseDatos bd = Abierta(QStringLiteral("LOG.MDB"));
    // The company appears as the third field of the log header, after the date and the time.
    capa->EmpresaActual = QStringLiteral("01");
    // The log folder does not exist until the first failure creates it.
    EXPECT_FALSE(entorno.Existe(QStringLiteral("C/SQLLOG")));
    // A failing statement returns false; it does not throw.
    EXPECT_FALSE(SQL_DatabaseEjecuta(bd.dao, QStringLiteral("DELETE FROM NADA")));
    const QString m2 = QStringLiteral(
        "Número de error: 3078\rEl motor de base de datos no puede encontrar la tabla o consulta de entrada 'NADA'."
        "\r\n\r\nBase datos: C:\\DATOS\\LOG.MDB");
    // Each entry starts with CRLF, then a line of date;time;company;0, then a line of the calling
    // function and the statement, then the same text the box shows, then CRLF.
    const QString cabecera =
        QStringLiteral("\r\n07/03/2026;09:05:03;01;0\r\nSQL_DAO_DatabaseEjecuta;DELETE FROM NADA\r\n");
    // The log is stored in Windows-1252, so the accented characters of the message are compared as
    // single bytes.
    EXPECT_EQ(Log(), CodificaWindows1252(cabecera + m2 + CRLF));
    ASSERT_EQ(interfaz.mensajes.size(), 1u);
    EXPECT_EQ(interfaz.mensajes[0].texto, m2);
    EXPECT_EQ(interfaz.mensajes[0].botones, Botones::Aceptar);

    // The log only grows; the show flag false writes without boxes.
    interfaz.mensajes.clear();
    // Remembering the size lets the check below look only at what this failure appended.
    const qsizetype antes = Log().size();
    // The fourth argument false suppresses the box while the log is still written.
    EXPECT_FALSE(SQL_DatabaseEjecuta(bd.dao, QStringLiteral("DELETE\r\nFROM NADA"), {}, false));
    EXPECT_TRUE(interfaz.mensajes.empty());
    const QByteArray log = Log();
    EXPECT_GT(log.size(), antes);
    // The statement's own line breaks are kept as they are inside the log entry.
    EXPECT_TRUE(log.mid(antes).contains("SQL_DAO_DatabaseEjecuta;DELETE\r\nFROM NADA\r\n"))
        << "the statement unchanged";
}

TEST_F(BddCapa, LaCarpetaDelLogSeCreaBajoRutaDatos) {
    BaseDatos bd = Abierta(QStringLiteral("R.MDB"));
    // With RutaDatos set, the log folder is made under it instead of at the root of C.
    capa->RutaDatos = QStringLiteral("C:\\EMPRESA\\DATOS");
    EXPECT_FALSE(SQL_DatabaseEjecuta(bd.dao, QStringLiteral("DELETE FROM NADA"), {}, false));
    // Both C:\EMPRESA and C:\EMPRESA\DATOS are missing here, so the folder creation must make
    // every level.
    EXPECT_TRUE(entorno.Existe(QStringLiteral("C/EMPRESA/DATOS/SQLLOG/SQL_ERROR.LOG"))) << "every missing level";
    EXPECT_FALSE(entorno.Existe(QStringLiteral("C/SQLLOG")));
}

TEST_F(BddCapa, SiLaCarpetaDelLogNoSePuedeCrearElErrorLlegaAlLlamador) {
    BaseDatos bd = Abierta(QStringLiteral("SINLOG.MDB"));
    // A plain file at C:\ESTORBO makes it impossible to create the folder C:\ESTORBO\SQLLOG.
    entorno.EscribeFichero(QStringLiteral("C/ESTORBO"), "x");
    capa->RutaDatos = QStringLiteral("C:\\ESTORBO"); // a file stands where the folder should go
    try {
        SQL_DatabaseEjecuta(bd.dao, QStringLiteral("DELETE FROM NADA"));
        ADD_FAILURE() << "the failure to write the log was swallowed";
    } catch (const ErrorPlataforma&) {}
    ASSERT_FALSE(interfaz.mensajes.empty());
    // The first box comes from the folder creation and names the folder it tried to make.
    EXPECT_TRUE(interfaz.mensajes[0].texto.startsWith(QStringLiteral("CreaDirectorio C:\\ESTORBO\\SQLLOG")))
        << "the folder creation reports itself";
}

TEST_F(BddCapa, UnaInstruccionCorrectaNoTocaElLog) {
    BaseDatos bd = Abierta(QStringLiteral("OK.MDB"), kArticulos);
    // A successful statement returns true and leaves the drive without a log folder.
    EXPECT_TRUE(SQL_DatabaseEjecuta(bd.dao, QStringLiteral("DELETE FROM ARTICULOS WHERE CODIGO = 'A1'")));
    EXPECT_FALSE(entorno.Existe(QStringLiteral("C/SQLLOG")));
    EXPECT_TRUE(interfaz.mensajes.empty());
}

TEST_F(BddCapa, LaClaveNuncaSeEscribeNiSeMuestra) {
    BaseDatos bd = Abierta(QStringLiteral("CLAVE.MDB"));
    // The external reference carries the real password, so the failing statement (NO.MDB does not
    // exist) holds it in plain text.
    const QString sql = QStringLiteral("select * into X from ") +
                        SQL_ReferenciaExterna(QStringLiteral("C:\\DATOS\\NO.MDB")) + QStringLiteral("T");
    EXPECT_FALSE(SQL_DatabaseEjecuta(bd.dao, sql));
    // Neither the log nor any box may contain kClave; the reference's password is shown as eight
    // asterisks instead.
    EXPECT_FALSE(Log().contains(kClave.toLatin1()));
    EXPECT_TRUE(Log().contains(";pwd=********]."));
    ASSERT_FALSE(interfaz.mensajes.empty());
    for (const auto& m : interfaz.mensajes) EXPECT_FALSE(m.texto.contains(kClave));
}

// These cases show how SQL_OcultaClave finds a password. The key "pwd" matches in any case and
// with any kind of blank around it, including Unicode spaces, while "pwdx" does not match. The
// value is replaced by eight asterisks up to "]", or up to a ";" that begins another key. For
// example ";pwd=sec;reto;database=A]" keeps ";database=A", and the blank after "PWD =" is
// swallowed along with the value.
TEST(BddOcultaClave, ComoLaLeeElMotor) {
    struct Caso {
        const char* nombre;
        QString texto;
        QString esperado;
    } casos[] = {
        {"plain reference", "[;database=C:\\A.MDB;pwd=secreto].T", "[;database=C:\\A.MDB;pwd=********].T"},
        {"key in capitals with blanks", "x ; PWD = secreto;y=1", "x ; PWD =********;y=1"},
        {"no-break space before the key",
         QString(";") + QChar(0xA0) + "pwd=secreto]",
         QString(";") + QChar(0xA0) + "pwd=********]"},
        {"ideographic space after the key",
         QString(";pwd") + QChar(0x3000) + "=secreto]",
         QString(";pwd") + QChar(0x3000) + "=********]"},
        {"password holding ;", "[;database=A;pwd=sec;reto].T", "[;database=A;pwd=********].T"},
        {"password holding ; then another key", "[;pwd=sec;reto;database=A].T", "[;pwd=********;database=A].T"},
        {"first part of a text", "pwd=secreto;database=A", "pwd=********;database=A"},
        {"two references", "[;pwd=uno].A, [;pwd=dos].B", "[;pwd=********].A, [;pwd=********].B"},
        {"a longer key is not the password", ";pwdx=visible]", ";pwdx=visible]"},
        {"nothing to mask", "SELECT * FROM T", "SELECT * FROM T"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(SQL_OcultaClave(c.texto), c.esperado);
    }
}

TEST_F(BddCapa, BorrarTabla) {
    BaseDatos bd = Abierta(QStringLiteral("BORRA.MDB"), kArticulos);
    // A missing table returns false and shows no box.
    EXPECT_FALSE(SQL_TablaBorra(bd.dao, QStringLiteral("NADA")));
    EXPECT_TRUE(interfaz.mensajes.empty()) << "3376 is silent";
    // The table name matches whatever its case.
    EXPECT_TRUE(SQL_TablaBorra(bd.dao, QStringLiteral("articulos")));
    EXPECT_FALSE(SQL_TablaExiste(QStringLiteral("ARTICULOS"), bd.dao));
    // A name with a blank produces a syntax error, which is shown as "number: description" and
    // still returns false.
    EXPECT_FALSE(SQL_TablaBorra(bd.dao, QStringLiteral("UNA DOS")));
    ASSERT_EQ(interfaz.mensajes.size(), 1u);
    EXPECT_EQ(interfaz.mensajes[0].texto,
              QStringLiteral("3142: Se encontraron caracteres después del final de la instrucción SQL."));
    EXPECT_FALSE(entorno.Existe(QStringLiteral("C/SQLLOG"))) << "dropping never logs";
}

TEST_F(BddCapa, CamposYTablas) {
    BaseDatos bd = Abierta(QStringLiteral("CAMPOS.MDB"), kArticulos);
    // Without a recordset, the field is looked up in the named table; an unknown table gives false
    // rather than an error.
    EXPECT_TRUE(SQL_CampoExiste(bd.dao, QStringLiteral("ARTICULOS"), QStringLiteral("DESCRIPCION")));
    EXPECT_FALSE(SQL_CampoExiste(bd.dao, QStringLiteral("ARTICULOS"), QStringLiteral("ID_TIPOARTICULO")));
    EXPECT_FALSE(SQL_CampoExiste(bd.dao, QStringLiteral("NADA"), QStringLiteral("CODIGO")));
    RecordsetDAO rs;
    SQL_RecordsetAbre(bd, rs, QStringLiteral("SELECT * FROM ARTICULOS"));
    // Once a recordset is passed, the table name is ignored and only the recordset's fields count.
    EXPECT_TRUE(SQL_CampoExiste(bd.dao, QStringLiteral("cualquiera"), QStringLiteral("PRECIO"), rs))
        << "the recordset decides";
    EXPECT_FALSE(SQL_CampoExiste(bd.dao, QStringLiteral("ARTICULOS"), QStringLiteral("NADA"), rs));
    EXPECT_TRUE(SQL_CampoEnRecordset(rs, QStringLiteral("codigo")));
    EXPECT_FALSE(SQL_CampoEnRecordset(rs, QStringLiteral("NADA")));
    qint32 longitud = 0;
    // The length is written through the out parameter: CODIGO was declared TEXT(10), so it reads
    // 10.
    SQL_CampoLongitud(rs, QStringLiteral("CODIGO"), longitud);
    EXPECT_EQ(longitud, 10);
    // An unknown field raises an engine error instead of leaving the length unchanged.
    EXPECT_THROW(SQL_CampoLongitud(rs, QStringLiteral("NADA"), longitud), jet::ErrorMotor);

    RecordsetDAO vacio;
    SQL_RecordsetAbre(bd, vacio, QStringLiteral("SELECT * FROM ARTICULOS WHERE 1=0"));
    // The recordset with no rows still has CODIGO as a field, yet the check says false because no
    // value can be read.
    EXPECT_FALSE(SQL_CampoExiste(bd.dao, QStringLiteral("ARTICULOS"), QStringLiteral("CODIGO"), vacio))
        << "with a recordset, a value that cannot be read gives false";

    // Square brackets around the name and a change of case still find the table.
    EXPECT_TRUE(SQL_TablaExiste(QStringLiteral("[ARTICULOS]"), bd.dao));
    EXPECT_TRUE(SQL_TablaExiste(QStringLiteral("articulos"), bd.dao));
    EXPECT_FALSE(SQL_TablaExiste(QStringLiteral("[NADA]"), bd.dao));
    SQL_ConsultaCrea(bd.dao, QStringLiteral("Q"), QStringLiteral("SELECT CODIGO FROM ARTICULOS"));
    // A saved query of that name counts as a table.
    EXPECT_TRUE(SQL_TablaExiste(QStringLiteral("Q"), bd.dao)) << "a query counts";
}

TEST_F(BddCapa, ConsultasGuardadas) {
    BaseDatos bd = Abierta(QStringLiteral("CONSULTAS.MDB"), kArticulos);
    const QString sql = QStringLiteral("SELECT CODIGO FROM ARTICULOS WHERE PRECIO > 1");
    EXPECT_FALSE(SQL_ConsultaExiste(QStringLiteral("V_CAROS"), bd.dao));
    SQL_ConsultaCrea(bd.dao, QStringLiteral("V_CAROS"), sql);
    EXPECT_TRUE(SQL_ConsultaExiste(QStringLiteral("v_caros"), bd.dao));
    // Creating a query whose name differs only in case replaces the existing one, so one query
    // remains and it holds the new SQL.
    SQL_ConsultaCrea(bd.dao, QStringLiteral("v_caros"), QStringLiteral("SELECT * FROM ARTICULOS")); // replaces it
    EXPECT_EQ(bd.dao->QueryDefs().Count(), 1);
    EXPECT_EQ(bd.dao->QueryDefs()[0].SQL(), QStringLiteral("SELECT * FROM ARTICULOS"));
    SQL_ConsultaBorra(bd.dao, QStringLiteral("V_CAROS"));
    EXPECT_FALSE(SQL_ConsultaExiste(QStringLiteral("V_CAROS"), bd.dao));
    // Deleting a query that does not exist raises an engine error.
    EXPECT_THROW(SQL_ConsultaBorra(bd.dao, QStringLiteral("V_CAROS")), jet::ErrorMotor);

    // A table in the way is dropped.
    bd.dao->Execute(QStringLiteral("CREATE TABLE ESTORBO (A LONG)"));
    // An existing table named ESTORBO is dropped so that the query can take its name. The table is
    // gone and the query, which reads ARTICULOS with PRECIO > 1, returns 2 rows.
    SQL_ConsultaCrea(bd.dao, QStringLiteral("ESTORBO"), sql);
    EXPECT_TRUE(SQL_ConsultaExiste(QStringLiteral("ESTORBO"), bd.dao));
    EXPECT_THROW(bd.dao->TableDefs()[QStringLiteral("ESTORBO")], jet::ErrorMotor);
    RecordsetDAO rs;
    SQL_RecordsetAbre(bd, rs, QStringLiteral("ESTORBO"));
    EXPECT_EQ(SQL_RecordsetCuenta({}, rs), 2);
    EXPECT_TRUE(interfaz.mensajes.empty());

    // A linked query reads the other file through its reference.
    Base(QStringLiteral("MAESTRO.MDB"), kArticulos);
    // The linked query is stored as "select * from" plus the reference plus the name. The stored
    // SQL holds SQL_MarcaClave() in place of the password, so the password is not written into the
    // file.
    SQL_ConsultaVincula(
        bd.dao, QStringLiteral("ARTICULOS2"), SQL_ReferenciaExterna(QStringLiteral("C:\\DATOS\\MAESTRO.MDB")));
    EXPECT_EQ(bd.dao->QueryDefs()[QStringLiteral("ARTICULOS2")].SQL(),
              QStringLiteral("select * from [;database=C:\\DATOS\\MAESTRO.MDB;pwd=") + SQL_MarcaClave() +
                  QStringLiteral("].ARTICULOS2"));
    // An empty reference makes the link fail with an engine error.
    EXPECT_THROW(SQL_ConsultaVincula(bd.dao, QStringLiteral("ESTORBO"), QStringLiteral("")), jet::ErrorMotor);
}

TEST_F(BddCapa, RecordsetsYPosiciones) {
    BaseDatos bd = Abierta(QStringLiteral("RS.MDB"), kArticulos);
    RecordsetDAO rs;
    // A recordset that has not been opened is reported as unassigned.
    EXPECT_FALSE(SQL_RecordsetAsignado(rs));
    SQL_RecordsetAbre(bd, rs, QStringLiteral("SELECT * FROM ARTICULOS ORDER BY CODIGO"));
    EXPECT_TRUE(SQL_RecordsetAsignado(rs));
    EXPECT_TRUE(SQL_RecordsetTieneRegistros(rs));
    EXPECT_EQ(SQL_RecordsetNombre(rs), QStringLiteral("SELECT * FROM ARTICULOS ORDER BY CODIGO"));
    struct Caso {
        const char* nombre;
        bool siguiente;
        const char* criterio;
        qint32 posicion;
    };
    // The cases share one recordset, so each search starts from where the previous one left it.
    // Positions count from 1 in CODIGO order (A1=1, A2=2, B3=3), and 0 means no match. "A*" first
    // finds 1, the next search finds 2, and one more finds 0.
    const Caso casos[] = {
        {"el primero", false, "CODIGO = 'A1'", 1},
        {"comodín", false, "CODIGO LIKE 'B*'", 3},
        {"ninguno", false, "CODIGO = 'ZZ'", 0},
        {"siguiente desde el primero", false, "CODIGO LIKE 'A*'", 1},
        {"siguiente", true, "CODIGO LIKE 'A*'", 2},
        {"no hay más", true, "CODIGO LIKE 'A*'", 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The value -7 can never be a result, which proves that every call writes the position,
        // including the 0 for a miss.
        qint32 posicion = -7;
        if (c.siguiente)
            SQL_RecordsetLocalizaSiguiente({}, rs, QString::fromUtf8(c.criterio), posicion);
        else
            SQL_RecordsetLocalizaPrimero({}, rs, QString::fromUtf8(c.criterio), posicion);
        EXPECT_EQ(posicion, c.posicion);
        EXPECT_EQ(SQL_RecordsetSinCoincidencia(rs), c.posicion == 0);
    }
    // Finding the first row with PRECIO = 2 moves the recordset onto A2.
    SQL_RecordsetBuscaPrimero(rs, QStringLiteral("PRECIO = 2"));
    EXPECT_FALSE(SQL_RecordsetSinCoincidencia(rs));
    EXPECT_EQ(rs->Fields()[QStringLiteral("CODIGO")].Value(), QVariant(QStringLiteral("A2")));
    EXPECT_THROW(SQL_RecordsetBuscaPrimero(rs, QStringLiteral("NADA = 1")), jet::ErrorMotor);

    // Counting moves the recordset to its last row, B3, and leaves it there.
    EXPECT_EQ(SQL_RecordsetCuenta({}, rs), 3);
    EXPECT_EQ(rs->Fields()[QStringLiteral("CODIGO")].Value(), QVariant(QStringLiteral("B3"))) << "left at the last";

    RecordsetDAO vacio;
    // The recordset has the table's three fields but no rows, ready to receive a new record.
    SQL_RecordsetAbreVacio(bd, vacio, QStringLiteral("ARTICULOS"));
    EXPECT_EQ(vacio->RecordCount(), 0);
    EXPECT_EQ(vacio->Fields().Count(), 3);
    EXPECT_FALSE(SQL_RecordsetTieneRegistros(vacio));
    EXPECT_EQ(SQL_RecordsetCuenta({}, vacio), 0);

    SQL_RecordsetNuevo(vacio);
    vacio->Fields()[QStringLiteral("CODIGO")].SetValue(QStringLiteral("C4"));
    SQL_RecordsetActualiza(vacio);
    // The row C4 goes into ARTICULOS itself, which now has four rows.
    EXPECT_EQ(vacio->RecordCount(), 1);
    SQL_RecordsetCierra(vacio);
    EXPECT_FALSE(SQL_RecordsetAsignado(vacio));
    // Closing a recordset that is already closed is harmless.
    SQL_RecordsetCierra(vacio);

    SQL_RecordsetAbre(bd, rs, QStringLiteral("ARTICULOS"));
    SQL_RecordsetEdita(rs);
    rs->Fields()[QStringLiteral("PRECIO")].SetValue(9.5);
    SQL_RecordsetActualiza(rs);
    // Of the four rows, the edited first one is deleted, so the count is 3.
    SQL_RecordsetBorra(rs);
    EXPECT_EQ(SQL_RecordsetCuenta({}, rs), 3);
    SQL_RecordsetCierra(rs);
    // A closed recordset has no name to give and raises an engine error.
    EXPECT_THROW(SQL_RecordsetNombre(rs), jet::ErrorMotor);
}

TEST_F(BddCapa, ActualizarConEstado) {
    BaseDatos bd = Abierta(QStringLiteral("EST.MDB"),
                           {QStringLiteral("CREATE TABLE T (A TEXT(5) CONSTRAINT PK PRIMARY KEY)"),
                            QStringLiteral("INSERT INTO T VALUES ('x')")});
    RecordsetDAO rs;
    SQL_RecordsetAbre(bd, rs, QStringLiteral("T"));
    SQL_RecordsetNuevo(rs);
    rs->Fields()[QStringLiteral("A")].SetValue(QStringLiteral("X"));
    // "X" collides with the existing "x", so the key compares without regard to case. The update
    // returns false, records the engine's number and description on the layer and shows no box.
    EXPECT_FALSE(SQL_RecordsetActualizaEstado(rs));
    EXPECT_EQ(capa->ErrorNumero, jet::NumeroError::ValoresDuplicados);
    EXPECT_FALSE(capa->ErrorDescripcion.isEmpty());
    // The record stays in add mode, so the value can be corrected and the update tried again.
    EXPECT_EQ(rs->EditMode(), jet::dbEditAdd);
    EXPECT_TRUE(interfaz.mensajes.empty());
    rs->Fields()[QStringLiteral("A")].SetValue(QStringLiteral("y"));
    EXPECT_TRUE(SQL_RecordsetActualizaEstado(rs));
    // A successful update clears the error state that the failed one left behind.
    EXPECT_EQ(capa->ErrorNumero, 0);
    EXPECT_TRUE(capa->ErrorDescripcion.isEmpty());
}

TEST_F(BddCapa, FiltrosDeEmpresa) {
    BaseDatos bd =
        Abierta(QStringLiteral("EMP.MDB"),
                {QStringLiteral("CREATE TABLE CLIENTES (IDEMPRESA TEXT(5), IDTERMINAL SHORT, NOMBRE TEXT(20))"),
                 QStringLiteral("CREATE TABLE SIN (NOMBRE TEXT(20))")});
    // The company name holds a quote so that the test can check it is doubled inside the literal.
    capa->EmpresaActual = QStringLiteral("O'B");
    capa->TerminalActual = 3;
    struct Caso {
        const char* nombre;
        bool multi;
        const char* tabla;
        const char* sql;
        const char* esperado;
    };
    // A filter is added only when MultiEmpresa is set and the table has an IDEMPRESA field.
    // Without a WHERE it appends " WHERE  IDEMPRESA = ... AND IDTERMINAL = ..." with two blanks.
    // When the statement already has a WHERE, in any case, it appends " AND  ..." instead.
    const Caso casos[] = {
        {"sin multiempresa", false, "CLIENTES", "SELECT * FROM CLIENTES", "SELECT * FROM CLIENTES"},
        {"tabla sin IDEMPRESA", true, "SIN", "SELECT * FROM SIN", "SELECT * FROM SIN"},
        {"sin where",
         true,
         "CLIENTES",
         "SELECT * FROM CLIENTES",
         "SELECT * FROM CLIENTES WHERE  IDEMPRESA = 'O''B' AND IDTERMINAL = 3"},
        {"where en minúsculas",
         true,
         "CLIENTES",
         "select * from clientes where NOMBRE = 'a'",
         "select * from clientes where NOMBRE = 'a' AND  IDEMPRESA = 'O''B' AND IDTERMINAL = 3"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case sets MultiEmpresa itself, since the cases do not share it; the run below sets
        // it again.
        capa->MultiEmpresa = c.multi;
        QString sql = QString::fromUtf8(c.sql);
        SQL_FiltroEmpresa(sql, bd.dao, QString::fromUtf8(c.tabla));
        EXPECT_EQ(sql, QString::fromUtf8(c.esperado));
    }
    // The quote stays inside the literal: the statement runs and matches only that company.
    bd.dao->Execute(QStringLiteral("INSERT INTO CLIENTES VALUES ('O''B', 3, 'uno')"));
    bd.dao->Execute(QStringLiteral("INSERT INTO CLIENTES VALUES ('OTRA', 3, 'dos')"));
    capa->MultiEmpresa = true;
    QString sql = QStringLiteral("SELECT * FROM CLIENTES");
    SQL_FiltroEmpresa(sql, bd.dao, QStringLiteral("CLIENTES"));
    RecordsetDAO rs;
    SQL_RecordsetAbre(bd, rs, sql);
    // Only the row of company O'B and terminal 3 is read, which shows that the doubled quote
    // reached the engine as a single quote in the value.
    EXPECT_EQ(SQL_RecordsetCuenta({}, rs), 1);

    // Report formulas use {TABLE.FIELD} references. An empty formula gets the filter with no
    // leading AND, a formula of blanks keeps its blanks and likewise gets no AND, and any other
    // formula is joined with " AND ".
    const std::pair<const char*, const char*> informes[] = {
        {"", "{CLIENTES.IDEMPRESA} = 'O''B' AND {CLIENTES.IDTERMINAL} = 3"},
        {"   ", "   {CLIENTES.IDEMPRESA} = 'O''B' AND {CLIENTES.IDTERMINAL} = 3"},
        {"{CLIENTES.NOMBRE} = 'a'",
         "{CLIENTES.NOMBRE} = 'a' AND {CLIENTES.IDEMPRESA} = 'O''B' AND {CLIENTES.IDTERMINAL} = 3"},
    };
    for (const auto& [formula, esperado] : informes) {
        SCOPED_TRACE(formula);
        QString f = QString::fromUtf8(formula);
        SQL_FiltroEmpresaInforme(f, bd.dao, QStringLiteral("CLIENTES"));
        EXPECT_EQ(f, QString::fromUtf8(esperado));
    }
    QString f = QStringLiteral("x");
    // A table without IDEMPRESA leaves the formula untouched.
    SQL_FiltroEmpresaInforme(f, bd.dao, QStringLiteral("SIN"));
    EXPECT_EQ(f, QStringLiteral("x"));
}

TEST_F(BddCapa, VaciarTablaYMarcarEmpresa) {
    BaseDatos bd =
        Abierta(QStringLiteral("VACIA.MDB"),
                {QStringLiteral("CREATE TABLE CLIENTES (IDEMPRESA TEXT(5), IDTERMINAL SHORT, NOMBRE TEXT(20))"),
                 QStringLiteral("INSERT INTO CLIENTES VALUES ('01', 0, 'a')"),
                 QStringLiteral("INSERT INTO CLIENTES VALUES ('01', 1, 'b')"),
                 QStringLiteral("INSERT INTO CLIENTES VALUES ('02', 0, 'c')")});
    capa->EmpresaActual = QStringLiteral("01");
    auto cuenta = [&] {
        RecordsetDAO rs;
        SQL_RecordsetAbre(bd, rs, QStringLiteral("CLIENTES"));
        return SQL_RecordsetCuenta({}, rs);
    };
    capa->MultiEmpresa = true;
    // With MultiEmpresa set, only rows of the current company and terminal are deleted. Of
    // ('01',0), ('01',1) and ('02',0), only the first goes, which leaves 2.
    SQL_TablaVacia(bd.dao, QStringLiteral("CLIENTES"));
    EXPECT_EQ(cuenta(), 2) << "only this company's and terminal's rows";

    RecordsetDAO rs;
    SQL_RecordsetAbre(bd, rs, QStringLiteral("CLIENTES"));
    SQL_RecordsetNuevo(rs);
    capa->TerminalActual = 4;
    // The new row gets the current company and terminal written into it, here company 01 and
    // terminal 4.
    SQL_RegistroMarcaEmpresa(rs);
    SQL_RecordsetActualiza(rs);
    RecordsetDAO marcado;
    SQL_RecordsetAbre(bd, marcado, QStringLiteral("SELECT * FROM CLIENTES WHERE IDTERMINAL = 4"));
    ASSERT_TRUE(SQL_RecordsetTieneRegistros(marcado));
    EXPECT_EQ(marcado->Fields()[QStringLiteral("IDEMPRESA")].Value(), QVariant(QStringLiteral("01")));

    capa->MultiEmpresa = false;
    // With MultiEmpresa off, the table is emptied entirely.
    SQL_TablaVacia(bd.dao, QStringLiteral("CLIENTES"));
    EXPECT_EQ(cuenta(), 0);
    SQL_TablaVacia(bd.dao, QStringLiteral("NADA"));
    // Emptying a missing table logs the failure under C:\SQLLOG and shows a single box.
    EXPECT_EQ(interfaz.mensajes.size(), 1u) << "a failure is logged and shown once";
    EXPECT_TRUE(entorno.Existe(QStringLiteral("C/SQLLOG/SQL_ERROR.LOG")));
}

TEST_F(BddCapa, DatosInicializa) {
    const QString crea = QStringLiteral(
        "CREATE TABLE %1 (NUMERO LONG DEFAULT 5, TEXTO TEXT(10), CODIGO SHORT, MEMO MEMO, "
        "FECHA DATETIME DEFAULT #1/1/2000#, OTRO LONG DEFAULT 8, nada LONG DEFAULT 9)");
    BaseDatos bd =
        Abierta(QStringLiteral("DATOS.MDB"), {crea.arg(QStringLiteral("DATOS1")), crea.arg(QStringLiteral("datos2"))});
    // Adds one row with SQL_DatosInicializa and reads back every field of the table's only row in
    // order, with Null for empty values.
    auto nuevo = [&](const QString& tabla) {
        RecordsetDAO rs;
        SQL_RecordsetAbre(bd, rs, tabla);
        SQL_RecordsetNuevo(rs);
        SQL_DatosInicializa(rs, tabla);
        SQL_RecordsetActualiza(rs);
        RecordsetDAO leido;
        SQL_RecordsetAbre(bd, leido, tabla);
        QStringList valores;
        for (int i = 0; i < leido->Fields().Count(); ++i) {
            const QVariant v = leido->Fields()[i].Value();
            valores << (v.isNull() ? QStringLiteral("Null") : v.toString());
        }
        return valores.join(u',');
    };
    // For DATOS1, NUMERO, TEXTO, CODIGO and MEMO are set to 0 or to an empty text, so NUMERO loses
    // its default of 5, and FECHA is set to Null. OTRO and nada keep their defaults of 8 and 9.
    EXPECT_EQ(nuevo(QStringLiteral("DATOS1")), QStringLiteral("0,,0,,Null,8,9"));
    // For datos2 nothing is set, so every field shows its declared default or Null.
    EXPECT_EQ(nuevo(QStringLiteral("datos2")), QStringLiteral("5,Null,Null,Null,2000-01-01T00:00:00.000,8,9"))
        << "other names, or the names in lower case, are left alone";
}

TEST_F(BddCapa, RutasYFicheros) {
    // The split is made at the last backslash, and the backslash itself goes into neither part. A
    // trailing backslash leaves the file part empty, and a path with no backslash leaves the
    // folder part empty.
    const std::tuple<const char*, const char*, const char*> divisiones[] = {
        {"C:\\DATOS\\EMPRESA.MDB", "C:\\DATOS", "EMPRESA.MDB"},
        {"C:\\DATOS\\", "C:\\DATOS", ""},
        {"EMPRESA.MDB", "", "EMPRESA.MDB"},
        {"\\X", "", "X"},
        {"", "", ""},
    };
    for (const auto& [ruta, carpeta, fichero] : divisiones) {
        SCOPED_TRACE(ruta);
        // Starting both outputs at "?" proves that every case overwrites them, even with empty
        // results.
        QString c = QStringLiteral("?"), f = QStringLiteral("?");
        SQL_RutaDivide(QString::fromUtf8(ruta), c, f);
        EXPECT_EQ(c, QString::fromUtf8(carpeta));
        EXPECT_EQ(f, QString::fromUtf8(fichero));
    }
    // Only a final ".MDB", in any case, is removed; "A.MDB.BAK" loses just ".BAK"? No: it loses
    // nothing, since it does not end in .MDB, while "EMPRESA.MDB" becomes "EMPRESA".
    const std::pair<const char*, const char*> extensiones[] = {
        {"EMPRESA.MDB", "EMPRESA"},
        {"empresa.mdb", "empresa"},
        {"A.MDB.BAK", "A.MDB"},
        {"EMPRESA.DAT", "EMPRESA.DAT"},
        {".mdb", ""},
    };
    for (const auto& [nombre, esperado] : extensiones) {
        SCOPED_TRACE(nombre);
        EXPECT_EQ(SQL_QuitaExtensionMDB(QString::fromUtf8(nombre)), QString::fromUtf8(esperado));
    }
    const QString origen = Base(QStringLiteral("ORIGEN.MDB"));
    qint16 bandera = -1;
    // The flag is set to 0 when the copy succeeds.
    SQL_FicheroCopia(origen, QStringLiteral("C:\\DATOS\\COPIA.MDB"), bandera);
    EXPECT_EQ(bandera, 0);
    EXPECT_TRUE(entorno.Existe(QStringLiteral("C/DATOS/COPIA.MDB")));
    SQL_FicheroCopia(QStringLiteral("C:\\DATOS\\NO.MDB"), QStringLiteral("C:\\DATOS\\COPIA2.MDB"), bandera);
    // A missing source sets the flag to 1 and shows no box.
    EXPECT_EQ(bandera, 1);
    EXPECT_TRUE(interfaz.mensajes.empty());
}

TEST_F(BddCapa, ConsultaGuardadaDeOtroFichero) {
    // The master's queries read the master's tables, never the local ones of the same name.
    QStringList maestro = kArticulos;
    maestro << QStringLiteral("CREATE TABLE AUXILIAR (A LONG)");
    // The master gets a table AUXILIAR and, through the block below, two saved queries of its own;
    // MUY_CAROS reads CAROS.
    const QString ruta = Base(QStringLiteral("MAESTRO3.MDB"), maestro);
    {
        BaseDatos m;
        SQL_DatabaseAbre(m, ruta);
        SQL_ConsultaCrea(
            m.dao, QStringLiteral("CAROS"), QStringLiteral("SELECT CODIGO, PRECIO FROM ARTICULOS WHERE PRECIO > 1"));
        SQL_ConsultaCrea(
            m.dao, QStringLiteral("MUY_CAROS"), QStringLiteral("SELECT CODIGO FROM [CAROS] WHERE PRECIO > 2"));
        SQL_DatabaseCierra(m);
    }
    // The local file has its own ARTICULOS with only A2, priced 20, so any read that wrongly used
    // local tables would give different counts.
    BaseDatos bd = Abierta(QStringLiteral("LOCAL.MDB"),
                           {QStringLiteral("CREATE TABLE ARTICULOS (CODIGO TEXT(10), PRECIO DOUBLE)"),
                            QStringLiteral("INSERT INTO ARTICULOS VALUES ('A2', 20)")});
    const QString ref = SQL_ReferenciaExterna(ruta);
    const QString sinClave = QStringLiteral("[;database=") + ruta + QStringLiteral(";pwd=otra].");
    struct Caso {
        const char* nombre;
        QString sql;
        long filas; // rows read, or
        long error; // the engine's error number
    } casos[] = {
        {"consulta del otro fichero", QStringLiteral("SELECT * FROM ") + ref + QStringLiteral("CAROS"), 2, 0},
        {"sobre otra consulta suya", QStringLiteral("SELECT * FROM ") + ref + QStringLiteral("MUY_CAROS"), 1, 0},
        {"junto a una tabla local",
         QStringLiteral("SELECT L.CODIGO FROM ARTICULOS AS L INNER JOIN ") + ref +
             QStringLiteral("CAROS AS C ON L.CODIGO = C.CODIGO"),
         1,
         0},
        {"una tabla del otro fichero sigue siendo su tabla",
         QStringLiteral("SELECT * FROM ") + ref + QStringLiteral("ARTICULOS"),
         3,
         0},
        {"nombre que no está allí",
         QStringLiteral("SELECT * FROM ") + ref + QStringLiteral("NINGUNA"),
         0,
         jet::NumeroError::TablaNoEncontrada},
        {"la consulta no abre el fichero sin su clave",
         QStringLiteral("SELECT * FROM ") + sinClave + QStringLiteral("CAROS"),
         0,
         jet::NumeroError::ClaveNoValida},
    };
    // Each case either reads rows with an expected error of 0 or throws the expected engine
    // number; the other outcome fails through the mismatched check.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        try {
            auto rs = bd.dao->OpenRecordset(c.sql);
            long filas = 0;
            for (; !rs->Eof(); rs->MoveNext()) ++filas;
            EXPECT_EQ(c.error, 0);
            EXPECT_EQ(filas, c.filas);
        } catch (const jet::ErrorMotor& e) {
            EXPECT_EQ(e.Numero(), c.error) << e.Descripcion().toStdString();
        }
    }
    // A query linked to the master's query of the same name reads it through the password setting.
    SQL_ConsultaVincula(bd.dao, QStringLiteral("CAROS"), ref);
    RecordsetDAO rs;
    SQL_RecordsetAbre(bd, rs, QStringLiteral("CAROS"));
    EXPECT_EQ(SQL_RecordsetCuenta({}, rs), 2);
    EXPECT_TRUE(interfaz.mensajes.empty());
}

TEST_F(BddCapa, ClaveYReferencias) {
    // The setting held blanks around the password; the layer returns it trimmed, and returns the
    // same value each time it is asked.
    EXPECT_EQ(SQL_ClaveBaseDatos(), kClave) << "trimmed";
    EXPECT_EQ(SQL_ClaveBaseDatos(), SQL_ClaveBaseDatos());
    EXPECT_EQ(SQL_ReferenciaExterna(QStringLiteral("C:\\Mis Datos\\A.MDB")),
              QStringLiteral("[;database=C:\\Mis Datos\\A.MDB;pwd=") + kClave + QStringLiteral("]."));
    // With RutaBaseDatos unset, the main reference has an empty database part.
    EXPECT_EQ(SQL_ReferenciaPrincipal(), QStringLiteral("[;database=;pwd=") + kClave + QStringLiteral("]."));
    capa->RutaBaseDatos = QStringLiteral("C:\\P.MDB");
    EXPECT_EQ(SQL_ReferenciaPrincipal(), QStringLiteral("[;database=C:\\P.MDB;pwd=") + kClave + QStringLiteral("]."));
    EXPECT_TRUE(SQL_MotorEsDAO());
    EXPECT_EQ(SQL_Comodin(), QStringLiteral("*"));
    // This engine reports "*" as its wildcard and an empty version.
    EXPECT_EQ(SQL_VersionMotor(), QString());
}

TEST_F(BddCapa, ControlDeDatos) {
    const QString ruta = Base(QStringLiteral("CONTROL.MDB"), kArticulos);
    ControlDatos control;
    SQL_ControlDatosConecta(control, ruta);
    // The connect string is ";PWD=" followed by the layer's password.
    EXPECT_EQ(control.Connect(), QStringLiteral(";PWD=") + kClave);
    EXPECT_EQ(control.DatabaseName(), ruta);
    SQL_ControlDatosOrigen(control, ruta, QStringLiteral("SELECT * FROM ARTICULOS WHERE PRECIO > 1"));
    EXPECT_EQ(SQL_ControlDatosFuente(control), QStringLiteral("SELECT * FROM ARTICULOS WHERE PRECIO > 1"));
    ASSERT_TRUE(control.Recordset());
    // The recordset is moved to its last row before its count is read; PRECIO > 1 gives 2.
    control.Recordset()->MoveLast();
    EXPECT_EQ(control.Recordset()->RecordCount(), 2);
    QString fichero, carpeta;
    // The control's database path is split into file and folder as SQL_RutaDivide would split it.
    SQL_ControlDatosRuta(control, fichero, carpeta);
    EXPECT_EQ(fichero, QStringLiteral("CONTROL.MDB"));
    EXPECT_EQ(carpeta, QStringLiteral("C:\\DATOS"));
    control.SetConnect(QStringLiteral(";PWD=mala"));
    // With a wrong password in the connect string, refreshing raises an engine error.
    EXPECT_THROW(control.Refresh(), jet::ErrorMotor);
}

TEST_F(BddCapa, CrearCompactarYReparar) {
    const QString ruta = Base(QStringLiteral("ENTERA.MDB"), kArticulos);
    // Creating a database over an existing file raises an engine error.
    EXPECT_THROW(SQL_DatabaseCrea(ruta), jet::ErrorMotor);
    EXPECT_TRUE(SQL_DatabaseCompacta(ruta, QStringLiteral("C:\\DATOS\\COMPACTA.MDB"), 1, 2));
    BaseDatos bd;
    SQL_DatabaseAbre(bd, QStringLiteral("C:\\DATOS\\COMPACTA.MDB"));
    EXPECT_TRUE(SQL_TablaExiste(QStringLiteral("ARTICULOS"), bd.dao));
    SQL_DatabaseCierra(bd);
    EXPECT_TRUE(interfaz.mensajes.empty());

    // With no answer scripted, the question is answered No and only the question box appears.
    SQL_DAO_DatabaseRepara(ruta); // no answer prepared: No
    ASSERT_EQ(interfaz.mensajes.size(), 1u);
    EXPECT_EQ(interfaz.mensajes[0].texto, QStringLiteral("¿Desea reparar la base de datos ?"));
    EXPECT_EQ(interfaz.mensajes[0].id, IdMensaje::RepararBaseDatos);

    interfaz.mensajes.clear();
    // A scripted Yes for this message id makes the repair run, followed by a second box reporting
    // that it finished.
    interfaz.Responde(IdMensaje::RepararBaseDatos, Respuesta::Si);
    SQL_DAO_DatabaseRepara(ruta);
    ASSERT_EQ(interfaz.mensajes.size(), 2u);
    EXPECT_EQ(interfaz.mensajes[1].texto, QStringLiteral("Proceso terminado."));

    interfaz.mensajes.clear();
    interfaz.Responde(IdMensaje::RepararBaseDatos, Respuesta::Si);
    // A file of 2048 'z' bytes is not a valid database, so the repair fails and the second box
    // reports the engine's error number.
    entorno.EscribeFichero(QStringLiteral("C/DATOS/ROTA.MDB"), QByteArray(2048, 'z'));
    SQL_DAO_DatabaseRepara(QStringLiteral("C:\\DATOS\\ROTA.MDB"));
    ASSERT_EQ(interfaz.mensajes.size(), 2u);
    EXPECT_TRUE(interfaz.mensajes[1].texto.startsWith(QStringLiteral("¡Falló Reparar!\r\nNúmero de error: 3343 - ")));
}

TEST_F(BddCapa, PatronDeLaSondaDelModelo) {
    const QString ruta =
        Base(QStringLiteral("CMC0100.MDB"),
             {QStringLiteral("CREATE TABLE ARTICULOS (CODIGO TEXT(20), DESCRIPCION MEMO, ID_TIPOARTICULO LONG)"),
              QStringLiteral("INSERT INTO ARTICULOS VALUES ('A', 'x', 1)")});
    BaseDatos bd;
    SQL_DatabaseAbre(bd, ruta);
    RecordsetDAO rs;
    // The condition matches no rows, yet the field types can still be read.
    SQL_RecordsetAbre(bd, rs, QStringLiteral("SELECT * FROM ARTICULOS WHERE CODIGO = ''"));
    // The test expects the engine's type code 12 for the MEMO column.
    EXPECT_EQ(rs->Fields()[QStringLiteral("DESCRIPCION")].Type(), 12);
    EXPECT_TRUE(SQL_CampoExiste(bd.dao, QStringLiteral("ARTICULOS"), QStringLiteral("ID_TIPOARTICULO")));
    SQL_DatabaseCierra(bd);
    EXPECT_TRUE(interfaz.mensajes.empty());
}

// The layer's state lives in the object SQL_CapaInicia returns: a later one is current while it
// lives, its settings and engine errors are its own, and the earlier one comes back intact.
TEST(BddCapaAmbito, CadaCapaTieneSuEstadoYVuelveLaAnterior) {
    // This test manages its layers itself, outside the fixture.
    EntornoPrueba entorno;
    InterfazGuion interfaz;
    // Before any layer exists, asking for the current one throws logic_error.
    EXPECT_THROW(SQL_Capa(), std::logic_error);
    auto exterior = SQL_CapaInicia(entorno.Plataforma(), interfaz);
    exterior->EmpresaActual = QStringLiteral("01");
    {
        // A newly started layer becomes current with empty settings and its own engine.
        auto interior = SQL_CapaInicia(entorno.Plataforma(), interfaz);
        EXPECT_EQ(&SQL_Capa(), interior.get());
        EXPECT_TRUE(SQL_Capa().EmpresaActual.isEmpty());
        EXPECT_EQ(&jet::DBEngine(), &interior->motor);
        // The failing create records its errors on the inner layer's engine only.
        EXPECT_THROW(SQL_DatabaseCrea(QStringLiteral("Q:\\NO\\HAY.MDB")), jet::ErrorMotor);
        EXPECT_FALSE(interior->motor.Errors().empty());
    }
    // When the inner layer is destroyed, the outer one is current again with its company setting
    // kept and no engine errors.
    EXPECT_EQ(&SQL_Capa(), exterior.get());
    EXPECT_EQ(SQL_Capa().EmpresaActual, QStringLiteral("01"));
    EXPECT_EQ(&jet::DBEngine(), &exterior->motor);
    EXPECT_TRUE(exterior->motor.Errors().empty());

    // Replaced by its owner: the new one is current, and ending the old one changes nothing.
    auto nueva = SQL_CapaInicia(entorno.Plataforma(), interfaz);
    CapaDatos* const direccion = nueva.get();
    // Assigning destroys the previous outer layer, yet the new one stays current, so ending a
    // layer that is not current changes nothing.
    exterior = std::move(nueva);
    EXPECT_EQ(&SQL_Capa(), direccion);
    // Once the last layer is gone, both the layer and the engine accessors throw logic_error.
    exterior.reset();
    EXPECT_THROW(SQL_Capa(), std::logic_error);
    EXPECT_THROW(jet::DBEngine(), std::logic_error);
}
