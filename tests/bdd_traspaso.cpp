// Table transfer from a master database and the known configuration tables, on real database
// files of the emulated drive C that carry the layer's password.
#include <gtest/gtest.h>

#include "EntornoPrueba.h"
#include "UnidadTemporal.h" // readable QString in failures
#include "db/TablasConocidas.h"
#include "db/mod_SQL_COMUN.h"
#include "platform/Textos.h"

namespace {

// Password for the master database. SetUp puts it in INSTALADOR_CLAVE_BDD and Abierta sets it on
// the master, and the query tests check that it never shows up in the SQL they save.
const QString kClave = QStringLiteral("Clave1234567");
// Windows path of the master on the emulated drive C. It is the path PreparaMaestro ends up
// creating, because Abierta adds the "C:\DATOS\" prefix to "MAESTRO.MDB".
const QString kMaestro = QStringLiteral("C:\\DATOS\\MAESTRO.MDB");

class BddTraspaso : public ::testing::Test {
protected:
    // The password goes into the environment before SQL_CapaInicia runs, so it is already set when
    // the layer starts.
    void SetUp() override {
        (*entorno.configuracion.entorno)[QStringLiteral("INSTALADOR_CLAVE_BDD")] = kClave;
        // The host folder behind C:\DATOS must exist before SQL_DatabaseCrea can place a file
        // there.
        QDir().mkpath(entorno.Host(QStringLiteral("C/DATOS")));
        // The layer is kept in the fixture so it stays alive for the whole test body.
        capa = SQL_CapaInicia(entorno.Plataforma(), interfaz);
    }
    // Both databases are closed after every test, including tests that never open the master or
    // never open a work database.
    void TearDown() override {
        SQL_DatabaseCierra(maestro);
        SQL_DatabaseCierra(trabajo);
    }

    // A new database under C:\DATOS, left open; the master carries the layer's password.
    BaseDatos Abierta(const QString& nombre, const QStringList& sentencias = {}, bool conClave = false) {
        // nombre is only the file name, and every database built here lives in C:\DATOS.
        const QString ruta = QStringLiteral("C:\\DATOS\\") + nombre;
        SQL_DatabaseCrea(ruta);
        BaseDatos bd;
        SQL_DatabaseAbre(bd, ruta);
        // The password is changed from an empty one after the database is opened, so later readers
        // of this file must supply kClave.
        if (conClave) bd.dao->NewPassword(QString(), kClave);
        // Statements run in the given order, so a table must be created before the INSERT rows and
        // the index that use it.
        for (const auto& s : sentencias) bd.dao->Execute(s);
        return bd;
    }

    // The master: ARTICULOS with numeric and text defaults, a primary key and a second index.
    void PreparaMaestro() {
        // The final true protects the master with the password, which is why any query that reads
        // it from another database needs a pwd part.
        maestro = Abierta(
            QStringLiteral("MAESTRO.MDB"),
            {QStringLiteral("CREATE TABLE ARTICULOS (ID COUNTER, CODIGO TEXT(10), DESCRIPCION TEXT(50), "
                            "STOCK LONG, PRECIO DOUBLE, UNIDADES INTEGER, TALLA BYTE, ACTIVO YESNO, "
                            "CONSTRAINT PrimaryKey PRIMARY KEY (CODIGO))"),
             QStringLiteral("CREATE INDEX PorDescripcion ON ARTICULOS (DESCRIPCION DESC, STOCK) WITH IGNORE NULL"),
             QStringLiteral("INSERT INTO ARTICULOS (CODIGO, DESCRIPCION, STOCK) VALUES ('A1', 'uno', 1)"),
             QStringLiteral("INSERT INTO ARTICULOS (CODIGO, DESCRIPCION, STOCK) VALUES ('A2', 'dos', 2)"),
             QStringLiteral("INSERT INTO ARTICULOS (CODIGO, DESCRIPCION, STOCK) VALUES ('B3', 'tres', 3)")},
            true);
        auto td = maestro.dao->TableDefs()[QStringLiteral("ARTICULOS")];
        // Defaults are Jet expressions. DESCRIPCION's quoted value is a text default and ACTIVO's
        // is a yes/no one, while the rest are numeric. The copy test expects only the numeric ones
        // to survive.
        const std::pair<const char*, const char*> predeterminados[] = {{"STOCK", "5"},
                                                                       {"PRECIO", "1.5"},
                                                                       {"UNIDADES", "3"},
                                                                       {"TALLA", "7"},
                                                                       {"DESCRIPCION", "\"sin nombre\""},
                                                                       {"ACTIVO", "-1"}};
        for (const auto& [campo, valor] : predeterminados)
            td->Fields()[QString::fromUtf8(campo)].SetDefaultValue(QString::fromUtf8(valor));
    }

    // Reads the layer's error log through the host path. A missing log gives an empty array, so a
    // contains check on it fails without throwing.
    QByteArray Log() const {
        QFile f(entorno.Host(QStringLiteral("C/SQLLOG/SQL_ERROR.LOG")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Counts rows of a table or query in the work database. It opens and closes a fresh recordset
    // on each call, so it always sees the current data, including live reads of the master.
    long Filas(const QString& origen) {
        RecordsetDAO rs;
        SQL_RecordsetAbre(trabajo, rs, origen);
        const long n = SQL_RecordsetCuenta({}, rs);
        SQL_RecordsetCierra(rs);
        return n;
    }

    // Owns the emulated drive and its environment variables. Its Host maps emulated paths such as
    // "C/DATOS" to real ones.
    EntornoPrueba entorno;
    // Collects every message box the layer shows, so tests can assert on their texts and buttons.
    InterfazGuion interfaz;
    std::unique_ptr<CapaDatos> capa;
    BaseDatos maestro, trabajo;
};

// Exact text of the box shown when a table cannot be created. For tabla "X" and descripcion "d" it
// is " Se ha producido un error al crear la tabla : X", two CRLF, then "[Error: d]".
QString FalloCrear(const QString& tabla, const QString& descripcion) {
    return QStringLiteral(" Se ha producido un error al crear la tabla : ") + tabla + CRLF + CRLF +
           QStringLiteral("[Error: ") + descripcion + u']';
}

} // namespace

TEST_F(BddTraspaso, TablaCopiadaConPredeterminadosNumericosEIndices) {
    struct Caso {
        const char* nombre;
        bool vaciar;
        const char* condicion;
        long filas;
    };
    // The condition keeps A1 and A2, so 2 rows. The emptying flag leaves 0 rows with or without
    // it, but the structure is still expected to be copied.
    const Caso casos[] = {
        {"todas las filas", false, "", 3},
        {"vaciada", true, "", 0},
        {"con condición", false, "CODIGO LIKE 'A*'", 2},
        {"con condición y vaciada", true, "CODIGO LIKE 'A*'", 0},
    };
    // The master is built once. Each case copies into its own new work file, so no case finds a
    // table left by the one before.
    PreparaMaestro();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The previous case's work database is closed before the handle is replaced.
        SQL_DatabaseCierra(trabajo);
        // The file name comes from the case, so the first case writes "todas las filas.MDB".
        trabajo = Abierta(QString::fromUtf8(c.nombre) + QStringLiteral(".MDB"));
        // Messages are cleared so each case checks only what its own transfer showed.
        interfaz.mensajes.clear();
        EXPECT_TRUE(SQL_TablaTraspasa(
            trabajo.dao, maestro.dao, QStringLiteral("ARTICULOS"), c.vaciar, QString::fromUtf8(c.condicion)));
        EXPECT_EQ(interfaz.TextosMensajes(), QStringList());
        EXPECT_EQ(Filas(QStringLiteral("ARTICULOS")), c.filas);

        auto fuente = maestro.dao->TableDefs()[QStringLiteral("ARTICULOS")];
        auto copia = trabajo.dao->TableDefs()[QStringLiteral("ARTICULOS")];
        ASSERT_EQ(copia->Fields().Count(), fuente->Fields().Count());
        // Fields are compared by position, so the copy must keep the master's column order as well
        // as names, types and sizes.
        for (int i = 0; i < fuente->Fields().Count(); ++i) {
            const jet::Field& f = fuente->Fields()[i];
            const jet::Field& g = copia->Fields()[i];
            SCOPED_TRACE(f.Name().toStdString());
            EXPECT_EQ(g.Name(), f.Name());
            EXPECT_EQ(g.Type(), f.Type());
            EXPECT_EQ(g.Size(), f.Size());
            // Only fields whose type is one of the four listed codes keep the master's default.
            // Every other field, DESCRIPCION's quoted text among them, must arrive with an empty
            // default.
            const bool numerico = f.Type() == 2 || f.Type() == 3 || f.Type() == 4 || f.Type() == 7;
            EXPECT_EQ(g.DefaultValue(), numerico ? f.DefaultValue() : QString());
        }
        // Exactly two indexes are expected: the primary key on CODIGO and the secondary
        // PorDescripcion.
        ASSERT_EQ(copia->Indexes().Count(), 2);
        const jet::Index& clave = copia->Indexes()[QStringLiteral("PrimaryKey")];
        EXPECT_TRUE(clave.Primary());
        EXPECT_EQ(clave.Fields().Count(), 1);
        EXPECT_EQ(clave.Fields()[0].Name(), QStringLiteral("CODIGO"));
        const jet::Index& otro = copia->Indexes()[QStringLiteral("PorDescripcion")];
        EXPECT_FALSE(otro.Unique());
        EXPECT_TRUE(otro.IgnoreNulls());
        ASSERT_EQ(otro.Fields().Count(), 2);
        // DESCRIPCION was indexed DESC, so it carries the descending flag. STOCK was indexed
        // ascending, so its attributes are 0.
        EXPECT_EQ(otro.Fields()[0].Attributes(), jet::dbDescending);
        EXPECT_EQ(otro.Fields()[1].Name(), QStringLiteral("STOCK"));
        EXPECT_EQ(otro.Fields()[1].Attributes(), 0);

        // A new row takes the numeric defaults and not the text one; the key stays unique.
        trabajo.dao->Execute(QStringLiteral("INSERT INTO ARTICULOS (CODIGO) VALUES ('N')"));
        auto rs = trabajo.dao->OpenRecordset(
            QStringLiteral("SELECT STOCK, TALLA, DESCRIPCION FROM ARTICULOS WHERE CODIGO = 'N'"));
        // STOCK gets 5 and TALLA gets 7 from the defaults PreparaMaestro set, even in the cases
        // whose copy received no rows.
        EXPECT_EQ(rs->Fields()[0].Value(), QVariant(5));
        EXPECT_EQ(rs->Fields()[1].Value(), QVariant(7));
        EXPECT_TRUE(rs->Fields()[2].Value().isNull());
        rs->Close();
        // A second 'N' breaks the copied primary key on CODIGO. This shows the key is enforced and
        // not only described.
        EXPECT_THROW(trabajo.dao->Execute(QStringLiteral("INSERT INTO ARTICULOS (CODIGO) VALUES ('N')")),
                     jet::ErrorMotor);
    }
}

TEST_F(BddTraspaso, NombreVacioYOrigenVacio) {
    PreparaMaestro();
    trabajo = Abierta(QStringLiteral("TRABAJO.MDB"));
    // An empty name counts as success and does nothing, even with emptying on and a condition
    // given.
    EXPECT_TRUE(SQL_TablaTraspasa(trabajo.dao, maestro.dao, QString(), true, QStringLiteral("x")));
    // A null origin database is a failure, and the next checks show it shows no box.
    EXPECT_FALSE(SQL_TablaTraspasa(trabajo.dao, nullptr, QStringLiteral("ARTICULOS"), false, QString()));
    // Neither call left a table or a query behind.
    EXPECT_EQ(trabajo.dao->TableDefs().Count(), 0);
    EXPECT_EQ(trabajo.dao->QueryDefs().Count(), 0);
    EXPECT_TRUE(interfaz.mensajes.empty());
}

TEST_F(BddTraspaso, NombreConVSubrayadoCreaUnaConsultaQueLeeElMaestro) {
    PreparaMaestro();
    // Creates a V_PRECIOS table in the master as a full copy of ARTICULOS, with stock 1, 2 and 3.
    maestro.dao->Execute(QStringLiteral("SELECT * INTO V_PRECIOS FROM ARTICULOS"));
    trabajo = Abierta(QStringLiteral("TRABAJO.MDB"));
    // A query whose name differs only in case already exists. After the transfer exactly one query
    // remains, named V_PRECIOS.
    SQL_ConsultaCrea(trabajo.dao, QStringLiteral("v_precios"), QStringLiteral("SELECT 1 AS X"));

    EXPECT_TRUE(
        SQL_TablaTraspasa(trabajo.dao, maestro.dao, QStringLiteral("V_PRECIOS"), true, QStringLiteral("STOCK > 1")));
    ASSERT_EQ(trabajo.dao->QueryDefs().Count(), 1);
    const jet::QueryDef q = trabajo.dao->QueryDefs()[0];
    EXPECT_EQ(q.Name(), QStringLiteral("V_PRECIOS"));
    EXPECT_TRUE(q.SQL().startsWith(QStringLiteral("select * from [;database=") + kMaestro + QStringLiteral(";pwd=")));
    EXPECT_TRUE(q.SQL().endsWith(QStringLiteral("].V_PRECIOS WHERE STOCK > 1")));
    EXPECT_FALSE(q.SQL().contains(kClave)) << "the saved query holds no password";
    // STOCK > 1 keeps the rows with stock 2 and 3. The table still has all its rows, so emptying
    // was not applied to the master.
    EXPECT_EQ(Filas(QStringLiteral("V_PRECIOS")), 2) << "the emptying flag never reaches the master";

    // C4 with stock 9 is added only to the master. The query now counts 3, so it reads the master
    // each time it runs.
    maestro.dao->Execute(QStringLiteral("INSERT INTO V_PRECIOS (CODIGO, STOCK) VALUES ('C4', 9)"));
    EXPECT_EQ(Filas(QStringLiteral("V_PRECIOS")), 3) << "read live";
    EXPECT_TRUE(interfaz.mensajes.empty());

    // Lower case "v_" is a table like any other.
    maestro.dao->Execute(QStringLiteral("SELECT * INTO v_tabla FROM ARTICULOS"));
    // A lower-case "v_tabla" is copied as a real table with all 3 rows, and no second query
    // appears.
    EXPECT_TRUE(SQL_TablaTraspasa(trabajo.dao, maestro.dao, QStringLiteral("v_tabla"), false, QString()));
    EXPECT_NO_THROW(trabajo.dao->TableDefs()[QStringLiteral("v_tabla")]);
    EXPECT_EQ(trabajo.dao->QueryDefs().Count(), 1);
    EXPECT_EQ(Filas(QStringLiteral("v_tabla")), 3);
}

TEST_F(BddTraspaso, UnaConsultaVinculadaNoGuardaLaClave) {
    PreparaMaestro();
    trabajo = Abierta(QStringLiteral("TRABAJO.MDB"));
    SQL_ConsultaVincula(trabajo.dao, QStringLiteral("ARTICULOS"), SQL_ReferenciaExterna(kMaestro));
    EXPECT_FALSE(trabajo.dao->QueryDefs()[0].SQL().contains(kClave));
    EXPECT_EQ(Filas(QStringLiteral("ARTICULOS")), 3);
}

TEST_F(BddTraspaso, FalloAMuestraElAvisoYDevuelveFalso) {
    PreparaMaestro();
    trabajo = Abierta(QStringLiteral("TRABAJO.MDB"));
    // The source table does not exist, so the transfer fails.
    EXPECT_FALSE(SQL_TablaTraspasa(trabajo.dao, maestro.dao, QStringLiteral("NO_HAY"), false, QString()));
    QStringList textos = interfaz.TextosMensajes();
    // At least two boxes are expected: one or more error-number boxes first, then the creation
    // failure last.
    ASSERT_GE(textos.size(), 2) << textos.join(u'|').toStdString();
    // takeLast removes the final box, so the loop checks only the boxes that came before it.
    const QString fallo = textos.takeLast();
    for (const auto& t : textos)
        EXPECT_TRUE(t.startsWith(QStringLiteral("Número de error: "))) << "the copy is logged and shown";
    // The missing table's name also reaches SQL_ERROR.LOG.
    EXPECT_TRUE(Log().contains("NO_HAY"));
    EXPECT_EQ(fallo,
              FalloCrear(QStringLiteral("NO_HAY"),
                         jet::TextoError(jet::NumeroError::ElementoNoEncontrado, QStringLiteral("NO_HAY"))));
    // A failed transfer leaves no table in the work database.
    EXPECT_EQ(trabajo.dao->TableDefs().Count(), 0);
}

TEST_F(BddTraspaso, FalloBBorraLaTablaCopiada) {
    PreparaMaestro();
    trabajo = Abierta(QStringLiteral("TRABAJO.MDB"));
    // The condition lets every row in twice, so the master's primary key cannot be rebuilt.
    const QString condicion =
        QStringLiteral("1=1 UNION ALL SELECT * FROM [;database=") + kMaestro + QStringLiteral("].ARTICULOS");
    // The table is created and filled with each row twice. Rebuilding the primary key on CODIGO
    // then fails, and the transfer returns false.
    EXPECT_FALSE(SQL_TablaTraspasa(trabajo.dao, maestro.dao, QStringLiteral("ARTICULOS"), false, condicion));
    const QStringList textos = interfaz.TextosMensajes();
    // Only the creation failure box is expected here, with no error-number boxes before it.
    ASSERT_EQ(textos.size(), 1) << textos.join(u'|').toStdString();
    // The storage's own detail may follow Jet's description inside the brackets.
    const QString esperado =
        FalloCrear(QStringLiteral("ARTICULOS"), jet::TextoError(jet::NumeroError::ValoresDuplicados));
    // chopped(1) drops the closing bracket of the expected text. Anything the storage adds between
    // Jet's description and "]" is therefore accepted.
    EXPECT_TRUE(textos[0].startsWith(esperado.chopped(1)) && textos[0].endsWith(u']')) << textos[0].toStdString();
    // The half-built copy was deleted, so no table remains.
    EXPECT_EQ(trabajo.dao->TableDefs().Count(), 0);
}

TEST_F(BddTraspaso, UnaTablaDelDestinoQueEstorbaNoSeToca) {
    PreparaMaestro();
    trabajo = Abierta(QStringLiteral("TRABAJO.MDB"),
                      {QStringLiteral("CREATE TABLE ARTICULOS (PROPIO TEXT(5))"),
                       QStringLiteral("INSERT INTO ARTICULOS VALUES ('mio')")});
    // The work database already has its own ARTICULOS, so the transfer fails with a single "table
    // already exists" box.
    EXPECT_FALSE(SQL_TablaTraspasa(trabajo.dao, maestro.dao, QStringLiteral("ARTICULOS"), true, QString()));
    ASSERT_EQ(interfaz.mensajes.size(), 1u);
    EXPECT_TRUE(interfaz.mensajes[0].texto.contains(
        jet::TextoError(jet::NumeroError::TablaYaExiste, QStringLiteral("ARTICULOS"))));
    // The existing table is left alone: still 1 field, no index, and its 1 row, although emptying
    // was requested.
    auto td = trabajo.dao->TableDefs()[QStringLiteral("ARTICULOS")];
    EXPECT_EQ(td->Fields().Count(), 1);
    EXPECT_EQ(td->Indexes().Count(), 0);
    EXPECT_EQ(Filas(QStringLiteral("ARTICULOS")), 1);
}

// --- Known configuration tables ---

namespace {

// One expected column: its name, the type code Field::Type reports, and the size Field::Size
// reports.
struct CampoEsperado {
    std::string nombre;
    int tipo;
    long tamano;
};

struct TablaEsperada {
    const char* nombre;
    std::vector<CampoEsperado> campos;
    QStringList clave;        // fields of "PrimaryKey", empty when the table has no index
    const char* autonumerico; // field that numbers new records, or nullptr
    const char* alta;         // adds a record whose key depends on %1 (tables with autonumerico)
};

// G_GRADUACION's columns: ID, DIAMETRE, the two sign columns and FILA, then COL1 to COL17, so 22
// in all.
std::vector<CampoEsperado> ColumnasG() {
    std::vector<CampoEsperado> c = {
        {"ID", 4, 4}, {"DIAMETRE", 10, 10}, {"S_CILINDRE", 10, 1}, {"S_ESFERA", 10, 1}, {"FILA", 2, 1}};
    for (int i = 1; i <= 17; ++i) c.push_back({"COL" + std::to_string(i), 2, 1});
    return c;
}

} // namespace

TEST_F(BddTraspaso, TablasConocidasSeCreanCampoACampo) {
    const TablaEsperada tablas[] = {
        {"CONFIG_CONSULTAS",
         {{"ID", 4, 4},
          {"USUARIO", 10, 5},
          {"CONSULTA", 10, 50},
          {"CAMPO_INI", 2, 1},
          {"CODIGO_ALFANUMERICO", 1, 1},
          {"CAMPO1", 10, 50},
          {"CAMPO2", 10, 50},
          {"VER_BAJAS", 1, 1}},
         {},
         "ID",
         "INSERT INTO CONFIG_CONSULTAS (USUARIO) VALUES ('u%1')"},
        {"CONF_FORM",
         {{"USUARIO", 10, 5},
          {"FORM", 10, 50},
          {"POSTOP", 4, 4},
          {"POSLEFT", 4, 4},
          {"POSHEIGHT", 4, 4},
          {"POSWIDTH", 4, 4}},
         {QStringLiteral("USUARIO"), QStringLiteral("FORM")},
         nullptr,
         nullptr},
        {"VERSION",
         {{"ID", 4, 4}, {"VERSION", 10, 10}, {"VER_MEJORAS", 1, 1}, {"INFO_ACTUALIZADA", 1, 1}},
         {},
         "ID",
         "INSERT INTO VERSION (VERSION) VALUES ('%1')"},
        {"MASTER",
         {{"Taula", 10, 100},
          {"Camp", 10, 100},
          {"TipusM", 10, 100},
          {"TipusL", 10, 100},
          {"TamanyM", 10, 100},
          {"TamanyL", 10, 100},
          {"Omple", 10, 100}},
         {},
         nullptr,
         nullptr},
        {"_INFORMACION",
         {{"TIPO_FICHERO", 10, 10},
          {"IDEMPRESA", 10, 5},
          {"NOMBRE_EMPRESA", 10, 50},
          {"NOMBRE_PROGRAMA", 10, 20},
          {"VERSION_PROGRAMA", 10, 10},
          {"FECHA_VERSION_PROGRAMA", 10, 10},
          {"IDALMACEN", 10, 5},
          {"FECHA_INI", 10, 10},
          {"FECHA_FIN", 10, 10}},
         {QStringLiteral("IDEMPRESA")},
         nullptr,
         nullptr},
        {"G_GRADUACION",
         ColumnasG(),
         {QStringLiteral("DIAMETRE"), QStringLiteral("S_CILINDRE"), QStringLiteral("S_ESFERA"), QStringLiteral("FILA")},
         "ID",
         "INSERT INTO G_GRADUACION (DIAMETRE, S_CILINDRE, S_ESFERA, FILA, COL17) VALUES ('%1', '+', '-', 1, 255)"},
        {"L_LENTES",
         {{"DIAMETRE", 10, 10},
          {"S_CILINDRE", 10, 1},
          {"S_ESFERA", 10, 1},
          {"CILINDRE", 10, 5},
          {"ESFERA", 10, 5},
          {"CONTROL_STOCK", 1, 1},
          {"PERMETRE_FABRICAR", 1, 1}},
         {QStringLiteral("DIAMETRE"),
          QStringLiteral("S_CILINDRE"),
          QStringLiteral("CILINDRE"),
          QStringLiteral("S_ESFERA"),
          QStringLiteral("ESFERA")},
         nullptr,
         nullptr},
    };
    // All seven known tables are built in the same database, one after another.
    trabajo = Abierta(QStringLiteral("CONFIG.MDB"));
    for (const auto& t : tablas) {
        const QString nombre = QString::fromUtf8(t.nombre);
        SCOPED_TRACE(t.nombre);
        SQL_TablaCreaEstructura(nombre, trabajo.dao);
        auto td = trabajo.dao->TableDefs()[nombre];
        // ASSERT stops this table's checks, so t.campos is never indexed past its end when the
        // counts differ.
        ASSERT_EQ(td->Fields().Count(), static_cast<int>(t.campos.size()));
        for (int i = 0; i < td->Fields().Count(); ++i) {
            const jet::Field& f = td->Fields()[i];
            const auto& e = t.campos[static_cast<size_t>(i)];
            EXPECT_EQ(f.Name(), QString::fromStdString(e.nombre));
            EXPECT_EQ(f.Type(), e.tipo) << e.nombre;
            EXPECT_EQ(f.Size(), e.tamano) << e.nombre;
            // Only the field named in autonumerico may carry the auto-increment flag. Every other
            // field must lack it.
            const bool auto_ = t.autonumerico && f.Name() == QString::fromUtf8(t.autonumerico);
            EXPECT_EQ((f.Attributes() & jet::dbAutoIncrField) != 0, auto_) << e.nombre;
        }
        if (t.clave.isEmpty()) {
            EXPECT_EQ(td->Indexes().Count(), 0);
        } else {
            ASSERT_EQ(td->Indexes().Count(), 1);
            const jet::Index& ind = td->Indexes()[0];
            EXPECT_EQ(ind.Name(), QStringLiteral("PrimaryKey"));
            EXPECT_TRUE(ind.Primary());
            QStringList campos;
            // Key fields are collected in index order. L_LENTES expects CILINDRE before S_ESFERA,
            // which is not its column order.
            for (int i = 0; i < ind.Fields().Count(); ++i) campos << ind.Fields()[i].Name();
            EXPECT_EQ(campos, t.clave);
        }
        if (t.autonumerico) {
            // Two new records are numbered 1 and 2 by the table itself.
            for (int i = 1; i <= 2; ++i) trabajo.dao->Execute(QString::fromUtf8(t.alta).arg(i));
            auto rs =
                trabajo.dao->OpenRecordset(QStringLiteral("SELECT ID FROM ") + nombre + QStringLiteral(" ORDER BY ID"));
            EXPECT_EQ(rs->Fields()[0].Value(), QVariant(1));
            rs->MoveNext();
            EXPECT_EQ(rs->Fields()[0].Value(), QVariant(2));
            rs->Close();
        }
    }
    // Creating all seven known tables showed no message.
    EXPECT_TRUE(interfaz.mensajes.empty());
}

TEST_F(BddTraspaso, NombresQueNoSeConocenSeRechazan) {
    trabajo = Abierta(QStringLiteral("CONFIG.MDB"));
    // The names are: a lower-case known name, a lower-case "g_" prefix, an unknown name, an empty
    // name, and a known name with a trailing space. Each must be refused.
    for (const QString& nombre : {QStringLiteral("version"),
                                  QStringLiteral("g_MINUSCULA"),
                                  QStringLiteral("OTRA"),
                                  QString(),
                                  QStringLiteral("CONF_FORM ")}) {
        SCOPED_TRACE(nombre.toStdString());
        interfaz.mensajes.clear();
        SQL_TablaCreaEstructura(nombre, trabajo.dao);
        // Each refusal shows exactly one box, with the name as given and only an Aceptar button.
        ASSERT_EQ(interfaz.mensajes.size(), 1u);
        EXPECT_EQ(interfaz.mensajes[0].texto, QStringLiteral("No se puede crear la tabla: ") + nombre);
        EXPECT_EQ(interfaz.mensajes[0].botones, Botones::Aceptar);
    }
    // No refused name left a table behind.
    EXPECT_EQ(trabajo.dao->TableDefs().Count(), 0);
}

TEST_F(BddTraspaso, LasSentenciasDeLasFamiliasSonLasDelModelo) {
    QString g = QStringLiteral(
        "CREATE TABLE G_X ([ID] AUTOINCREMENT  ,[DIAMETRE] TEXT(10) NULL  ,[S_CILINDRE] TEXT(1) NULL  ,"
        "[S_ESFERA] TEXT(1) NULL  ,[FILA] BYTE NULL  ,");
    // Each of the 17 COL lines has the same "NULL  ," ending as the fixed columns before it.
    for (int i = 1; i <= 17; ++i) g += QStringLiteral("[COL%1] BYTE NULL  ,").arg(i);
    // The constraint follows the last column's comma after one space, and the statement closes
    // with " )".
    g += QStringLiteral(" CONSTRAINT PrimaryKey PRIMARY KEY ([DIAMETRE],[S_CILINDRE],[S_ESFERA],[FILA]) )");
    EXPECT_EQ(SentenciaCreaTabla(QStringLiteral("G_X")), g);
    EXPECT_EQ(SentenciaCreaTabla(QStringLiteral("L_")),
              QStringLiteral(
                  "CREATE TABLE L_ ([DIAMETRE] TEXT(10) NULL  ,[S_CILINDRE] TEXT(1) NULL  ,[S_ESFERA] TEXT(1) NULL  ,"
                  "[CILINDRE] TEXT(5) NULL  ,[ESFERA] TEXT(5) NULL  ,[CONTROL_STOCK] YESNO NULL  ,"
                  "[PERMETRE_FABRICAR] YESNO NULL  , CONSTRAINT PrimaryKey PRIMARY KEY "
                  "([DIAMETRE],[S_CILINDRE],[CILINDRE],[S_ESFERA],[ESFERA]) )"));
    // "X_G_" yields an empty statement: a family prefix only counts at the start of the name.
    EXPECT_EQ(SentenciaCreaTabla(QStringLiteral("X_G_")), QString());
}
