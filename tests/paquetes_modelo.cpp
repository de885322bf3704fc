// The DAPHNE model probe on real database files of the emulated drive: which general database
// and company it picks, the model it answers, how it ends, and that it writes nothing.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDirIterator>
#include <functional>
#include <map>

#include "EntornoPrueba.h"
#include "UnidadTemporal.h" // readable QString in failures
#include "db/mod_SQL_COMUN.h"
#include "packages/mod_Daphne.h"
#include "platform/FinPrograma.h"

namespace {

// The folder the setting names. Every database the cases create lies in it.
const QString kCarpeta = QStringLiteral("C:\\DAPHNE\\BDD");

// The model follows from ARTICULOS: DESCRIPCION as TEXT gives 0, as MEMO gives 1, and any table
// with ID_TIPOARTICULO gives 2, as the cases below check.
const QString kEmpresas = QStringLiteral("CREATE TABLE EMPRESAS (ID_EMPRESA TEXT(10), NOMBRE TEXT(50))");
const QString kArticulosTexto = QStringLiteral("CREATE TABLE ARTICULOS (CODIGO TEXT(15), DESCRIPCION TEXT(50))");
const QString kArticulosMemo = QStringLiteral("CREATE TABLE ARTICULOS (CODIGO TEXT(15), DESCRIPCION MEMO)");
const QString kArticulosTipo =
    QStringLiteral("CREATE TABLE ARTICULOS (CODIGO TEXT(15), DESCRIPCION MEMO, ID_TIPOARTICULO LONG)");

// Builds the insert for one company. Each quote in the id is doubled so it stays inside the SQL
// literal, e.g. O'1 becomes 'O''1'.
QString Empresa(const QString& id) {
    return QStringLiteral("INSERT INTO EMPRESAS (ID_EMPRESA, NOMBRE) VALUES ('") + QString(id).replace("'", "''") +
           QStringLiteral("', 'Empresa ") + QString(id).replace("'", "''") + QStringLiteral("')");
}

// How one probe ended: the model, or the end of the program, or an engine error.
struct Resultado {
    // The -1 and false defaults mean "not reached". Each catch in Sondea sets only its own field,
    // so one probe fills at most one of these four.
    int modelo = -1;
    int fin = -1; // exit status when the program ended
    bool errorMotor = false;
    int errorPlataforma = 0; // number of a platform error
    QStringList mensajes;
};

class ModeloPrueba : public ::testing::Test {
public: // the case tables prepare the drive through the fixture
    // The data layer is started before any database exists. The probe is expected to record the
    // company it picks in capa->EmpresaActual.
    void SetUp() override { capa = SQL_CapaInicia(entorno.Plataforma(), interfaz); }

    // Drive C emptied and no settings, for the next case.
    void Limpia() {
        // The whole host folder of drive C is deleted and made again empty. The settings file is
        // removed too, so no case sees the previous case's files or setting.
        QDir(entorno.Host(QStringLiteral("C"))).removeRecursively();
        QDir().mkpath(entorno.Host(QStringLiteral("C")));
        QFile::remove(entorno.Host(QStringLiteral("ajustes/DAPHNE.ini")));
    }

    // A database at a Windows path of drive C with the statements run, no password.
    void Base(const QString& ruta, const QStringList& sentencias) {
        // The host folder of the database's parent is made first: section drops the last part,
        // e.g. C:\DAPHNE\BDD\GENERAL.MDB gives C:\DAPHNE\BDD.
        QDir().mkpath(entorno.Plataforma().RutaHost(ruta.section(u'\\', 0, -2)));
        // An ASSERT inside this helper returns only from the helper. The failure is recorded, but
        // the calling test goes on.
        ASSERT_TRUE(SQL_DatabaseCrea(ruta)) << ruta.toStdString();
        BaseDatos bd;
        SQL_DatabaseAbre(bd, ruta);
        // Statements run in the given order, so CREATE TABLE must come before its INSERTs.
        for (const auto& s : sentencias) bd.dao->Execute(s);
        SQL_DatabaseCierra(bd);
    }
    // An EMPRESAS table with one row per id. An empty list gives the table with no rows.
    void General(const QStringList& ids, const QString& nombre = QStringLiteral("GENERAL.MDB")) {
        QStringList sentencias{kEmpresas};
        for (const auto& id : ids) sentencias << Empresa(id);
        Base(kCarpeta + u'\\' + nombre, sentencias);
    }
    void Compania(const QString& id, const QString& articulos) {
        // The company file is CMC, then the id, then 00.MDB: id 01 gives CMC0100.MDB.
        Base(kCarpeta + QStringLiteral("\\CMC") + id + QStringLiteral("00.MDB"), {articulos});
    }

    // Every file of drive C with a digest of its bytes.
    std::map<QString, QByteArray> Huellas() {
        std::map<QString, QByteArray> huellas;
        // Hidden files are included, so a file the probe adds, even a hidden one, changes the map.
        QDirIterator it(entorno.Host(QStringLiteral("C")), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString ruta = it.next();
            QFile f(ruta);
            f.open(QIODevice::ReadOnly);
            // Keyed by host path with a SHA-256 of the bytes. A file that cannot be opened gives
            // the digest of no bytes.
            huellas[ruta] = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
        }
        return huellas;
    }

    Resultado Sondea() {
        Resultado r;
        // Messages are cleared first so r.mensajes holds only what this probe showed.
        interfaz.mensajes.clear();
        const auto antes = Huellas();
        try {
            // The three catches cover the ends the tests expect: the program's end with a status,
            // an engine error, and a platform error with its number.
            r.modelo = DimeModeloBDD(entorno.Plataforma(), interfaz);
        } catch (const FinPrograma& fin) {
            r.fin = fin.Estado();
        } catch (const jet::ErrorMotor&) {
            r.errorMotor = true;
        } catch (const ErrorPlataforma& e) {
            r.errorPlataforma = e.Numero();
        }
        r.mensajes = interfaz.TextosMensajes();
        // Checked on every path, failed or not. Comparing whole maps catches files added or
        // removed as well as changed.
        EXPECT_EQ(Huellas(), antes) << "the probe changed a file of drive C";
        return r;
    }

    EntornoPrueba entorno;
    InterfazGuion interfaz;
    std::unique_ptr<CapaDatos> capa;
};

TEST_F(ModeloPrueba, ModeloSegunLosArticulos) {
    struct Caso {
        const char* nombre;
        QString articulos;
        int modelo;
    } casos[] = {
        {"text description: model 0", kArticulosTexto, 0},
        {"memo description: model 1", kArticulosMemo, 1},
        {"ID_TIPOARTICULO wins over a memo description: model 2", kArticulosTipo, 2},
        {"ID_TIPOARTICULO with a text description",
         QStringLiteral("CREATE TABLE ARTICULOS (CODIGO TEXT(15), "
                        "DESCRIPCION TEXT(50), ID_TIPOARTICULO LONG)"),
         2},
    };
    // Setting and general database are made once. Each case replaces only the company file.
    entorno.PonAjuste("DAPHNE", "BDD", "RUTABDDCOMERCIAL", kCarpeta);
    General({"DEM", "01"});
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // The previous case's company file is deleted before the new one is created.
        QFile::remove(entorno.Host("C/DAPHNE/BDD/CMC0100.MDB"));
        Compania("01", caso.articulos);
        const Resultado r = Sondea();
        EXPECT_EQ(r.modelo, caso.modelo);
        EXPECT_TRUE(r.mensajes.isEmpty()) << r.mensajes.join(" | ").toStdString();
        // The probe passes over DEM, so the company it keeps is 01.
        EXPECT_EQ(capa->EmpresaActual, "01");
    }
}

TEST_F(ModeloPrueba, EleccionDeBasesYEmpresa) {
    struct Caso {
        const char* nombre;
        std::function<void(ModeloPrueba&)> prepara;
        int modelo;
        const char* empresa;
    } casos[] = {
        {"only CMC_GENERAL.MDB: used as the general database",
         [](ModeloPrueba& p) {
             // Only the other general name exists, and it is used without any box.
             p.General({"07"}, "CMC_GENERAL.MDB");
             p.Compania("07", kArticulosMemo);
         },
         1,
         "07"},
        {"GENERAL.MDB wins over CMC_GENERAL.MDB",
         [](ModeloPrueba& p) {
             p.General({"01"});
             // With both general files present, the companies of GENERAL.MDB are the ones used.
             p.General({"02"}, "CMC_GENERAL.MDB");
             p.Compania("01", kArticulosTipo);
             p.Compania("02", kArticulosTexto);
         },
         2,
         "01"},
        {"DEM is passed over wherever it stands",
         [](ModeloPrueba& p) {
             // DEM stands first in the table here and is still skipped.
             p.General({"DEM", "01"});
             p.Compania("01", kArticulosMemo);
             p.Compania("DEM", kArticulosTipo);
         },
         1,
         "01"},
        {"several companies: only the first one returned is looked at",
         [](ModeloPrueba& p) {
             // Companies 02, 03 and 04, but only CMC0200.MDB decides the model. With no file for
             // 04 and no error, the probe opens only the first company.
             p.General({"02", "03", "04"});
             p.Compania("02", kArticulosTexto);
             p.Compania("03", kArticulosTipo); // CMC0400.MDB is missing and never asked for
         },
         0,
         "02"},
        {"a company id with a quote names its file as it is",
         [](ModeloPrueba& p) {
             // The file is named from the id as it is, quote included: CMCO'100.MDB.
             p.General({"O'1"});
             p.Compania("O'1", kArticulosMemo);
         },
         1,
         "O'1"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Each case prepares different files, so drive C and the settings start empty every time.
        Limpia();
        entorno.PonAjuste("DAPHNE", "BDD", "RUTABDDCOMERCIAL", kCarpeta);
        caso.prepara(*this);
        const Resultado r = Sondea();
        EXPECT_EQ(r.modelo, caso.modelo);
        EXPECT_EQ(capa->EmpresaActual, QString::fromUtf8(caso.empresa));
        EXPECT_TRUE(r.mensajes.isEmpty()) << r.mensajes.join(" | ").toStdString();
    }
}

// Each end of the program: one box without icon, OK button, exit status 3.
TEST_F(ModeloPrueba, FinesDelPrograma) {
    struct Caso {
        const char* nombre;
        // The setting is left out entirely rather than stored empty.
        const char* ajuste; // nullptr: no setting at all
        std::function<void(ModeloPrueba&)> prepara;
        QString mensaje;
    } casos[] = {
        {"no setting: looked for at the root of the current drive",
         nullptr,
         [](ModeloPrueba&) {},
         "Falta el fichero: \\CMC_GENERAL.MDB"},
        {"neither general database",
         "C:\\DAPHNE\\BDD",
         [](ModeloPrueba&) {},
         "Falta el fichero: C:\\DAPHNE\\BDD\\CMC_GENERAL.MDB"},
        {"a folder text ending in a separator is used as stored",
         "C:\\DAPHNE\\BDD\\",
         [](ModeloPrueba&) {},
         "Falta el fichero: C:\\DAPHNE\\BDD\\\\CMC_GENERAL.MDB"},
        {"only DEM", "C:\\DAPHNE\\BDD", [](ModeloPrueba& p) { p.General({"DEM"}); }, "No hay ninguna empresa creada."},
        {"no company at all",
         "C:\\DAPHNE\\BDD",
         [](ModeloPrueba& p) { p.General({}); },
         "No hay ninguna empresa creada."},
        {"the company database is missing",
         "C:\\DAPHNE\\BDD",
         [](ModeloPrueba& p) { p.General({"01"}); },
         "Falta el fichero: C:\\DAPHNE\\BDD\\CMC0100.MDB"},
        {"a company id that would leave the folder",
         "C:\\DAPHNE\\BDD",
         [](ModeloPrueba& p) {
             p.General({"..\\..\\X"});
             // A file is laid where such an id could reach. The id itself is refused, by the
             // message below, and the unchanged digests show the file was not touched.
             p.entorno.EscribeFichero("C/X00.MDB", "no es de la empresa");
         },
         "El código de empresa no es válido para un nombre de fichero: ..\\..\\X"},
        {"the company database is not a database",
         "C:\\DAPHNE\\BDD",
         [](ModeloPrueba& p) {
             p.General({"01"});
             // 4096 bytes of 'z' in place of the company database, so opening it fails.
             p.entorno.EscribeFichero("C/DAPHNE/BDD/CMC0100.MDB", QByteArray(4096, 'z'));
         },
         "Se ha producido un error al abrir la base de datos\r\n\r\nC:\\DAPHNE\\BDD\\CMC0100.MDB\r\n\r\n"
         "Puede que esté dañada o no exista.\r\nPóngase en contacto con el servicio de soporte al programa.\r\n"
         "El programa se cerrará."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Limpia();
        if (caso.ajuste) entorno.PonAjuste("DAPHNE", "BDD", "RUTABDDCOMERCIAL", QString::fromUtf8(caso.ajuste));
        caso.prepara(*this);
        const Resultado r = Sondea();
        // Every case here ends the program with ErrorInstalacion, whatever its message.
        EXPECT_EQ(r.fin, static_cast<int>(CodigoSalida::ErrorInstalacion));
        // Exactly one box, with exactly this text.
        EXPECT_EQ(r.mensajes, QStringList{caso.mensaje});
        // Icon and buttons are checked only for the missing-file boxes. The emptiness test keeps
        // the [0] access within the list.
        if (!interfaz.mensajes.empty() && caso.mensaje.startsWith("Falta")) {
            EXPECT_EQ(interfaz.mensajes[0].icono, Icono::Ninguno);
            EXPECT_EQ(interfaz.mensajes[0].botones, Botones::Aceptar);
        }
    }
}

// A table the probe cannot read: the engine's error reaches the script, no box here.
TEST_F(ModeloPrueba, TablaIlegibleLevantaElErrorDelMotor) {
    struct Caso {
        const char* nombre;
        QStringList general;
        QString articulos;
    } casos[] = {
        {"no EMPRESAS table", {QStringLiteral("CREATE TABLE OTRA (X LONG)")}, kArticulosTexto},
        {"EMPRESAS without ID_EMPRESA",
         {QStringLiteral("CREATE TABLE EMPRESAS (CODIGO TEXT(10))"),
          QStringLiteral("INSERT INTO EMPRESAS VALUES ('01')")},
         kArticulosTexto},
        {"no ARTICULOS table", {kEmpresas, Empresa("01")}, QStringLiteral("CREATE TABLE OTRA (X LONG)")},
        {"ARTICULOS without DESCRIPCION",
         {kEmpresas, Empresa("01")},
         QStringLiteral("CREATE TABLE ARTICULOS (CODIGO TEXT(15), ID_TIPOARTICULO LONG)")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Limpia();
        entorno.PonAjuste("DAPHNE", "BDD", "RUTABDDCOMERCIAL", kCarpeta);
        // Base is used instead of General so the general database can have any tables, or lack
        // EMPRESAS.
        Base(kCarpeta + QStringLiteral("\\GENERAL.MDB"), caso.general);
        Compania("01", caso.articulos);
        const Resultado r = Sondea();
        // The engine's error leaves the probe before any model is set or any box is shown.
        EXPECT_TRUE(r.errorMotor);
        EXPECT_EQ(r.modelo, -1);
        EXPECT_TRUE(r.mensajes.isEmpty()) << r.mensajes.join(" | ").toStdString();
    }
}

// The setting is used as stored: blanks around it make a malformed path, which the platform
// refuses with its own error (the script stops there) rather than a file silently not found.
TEST_F(ModeloPrueba, AjusteConBlancosAlrededorDaElErrorDeLaPlataforma) {
    // The leading and trailing blanks are stored as part of the setting.
    entorno.PonAjuste("DAPHNE", "BDD", "RUTABDDCOMERCIAL", " C:\\DAPHNE\\BDD ");
    General({"01"});
    Compania("01", kArticulosMemo);
    const Resultado r = Sondea();
    // The platform's error number 52 reaches the test rather than a missing-file box.
    EXPECT_EQ(r.errorPlataforma, 52);
    EXPECT_EQ(r.modelo, -1);
    EXPECT_TRUE(r.mensajes.isEmpty()) << r.mensajes.join(" | ").toStdString();
}

} // namespace
