// The product packages end to end: the installed product found through its settings, the
// sample archive from the maker's tool, the wizard driven to the finish screen, and what the
// product's folder, the system folder and the databases hold afterwards.
#include <gtest/gtest.h>

#include "PaquetePrueba.h"
#include "UnidadTemporal.h" // readable QString in failures
#include "db/mod_SQL_COMUN.h"
#include "packages/Guiones.h"
#include "platform/FinPrograma.h"
#include "platform/Bitacora.h"

namespace {

// Builds what the sample archive stores for a member: for "Temp.mdb" it gives "muestra:
// Temp.mdb\r\n" as UTF-8. A file on the drive equal to Muestra(m) was therefore written from
// member m.
QByteArray Muestra(const QString& miembro) { return ("muestra: " + miembro + "\r\n").toUtf8(); }

// Fixture over PaquetePrueba: it lays an installed product on the emulated drive, creates the
// product's databases through its own data layer, and runs the wizard either to the finish screen
// or to a stop.
class ProductoPrueba : public PaquetePrueba {
public: // the case tables prepare the drive through the fixture
    // The product as installed: its settings, its folder and its programs (host paths below C:).
    void Instalado(const char* id, const QString& aplicacion, const QString& clave, const QString& valor,
                   const QString& carpeta, const QStringList& programas = {}) {
        Prepara(id);
        // The product's path lives in the application's "BDD" settings section under the given
        // key. This is the setting through which the run finds the installed product.
        PonAjuste(aplicacion, "BDD", clave, valor);
        // The folder is made even when no programs are listed. QUINCE v204 passes none and still
        // needs its folder to exist.
        QDir().mkpath(unidad->Host(carpeta));
        // Each program gets known placeholder content, so a later read shows whether a step
        // replaced it.
        for (const QString& programa : programas) EscribeHost(unidad->Host(programa), "MZ programa anterior");
    }

    // DAPHNE installed with a company "01" whose article table is of the given model.
    void DaphneInstalado(const char* id, int modelo) {
        // The old database layer is dropped before the drive is prepared again. A new one is built
        // at 38, after Instalado, so it is made on whatever plataforma holds by then.
        capaBases.reset();
        Instalado(id,
                  "DAPHNE",
                  "RUTABDDCOMERCIAL",
                  "C:\\Programas\\Daphne\\BDD",
                  "Programas/Daphne/BDD",
                  {"Programas/Daphne/DAPHNE.exe"});
        capaBases = SQL_CapaInicia(*plataforma, interfazBases);
        // Indexed by modelo: 0 is a text description, 1 a memo, 2 a memo plus ID_TIPOARTICULO.
        // DaphneV201SegunElModelo maps 0, 1 and 2 to the ST, ML and TP variants, so only 0..2 are
        // valid here.
        const QString articulos[] = {
            "CREATE TABLE ARTICULOS (CODIGO TEXT(15), DESCRIPCION TEXT(50))",
            "CREATE TABLE ARTICULOS (CODIGO TEXT(15), DESCRIPCION MEMO)",
            "CREATE TABLE ARTICULOS (CODIGO TEXT(15), DESCRIPCION MEMO, ID_TIPOARTICULO LONG)",
        };
        // Two companies, 'DEM' and '01'. The v120 run picks "01", and deleting '01' alone is
        // enough to make the run stop with "No hay ninguna empresa creada.".
        Base("C:\\Programas\\Daphne\\BDD\\GENERAL.MDB",
             {"CREATE TABLE EMPRESAS (ID_EMPRESA TEXT(3))",
              "INSERT INTO EMPRESAS VALUES ('DEM')",
              "INSERT INTO EMPRESAS VALUES ('01')"});
        // The article database holds just the table of the requested model. It is the one place
        // the run can read the model from.
        Base("C:\\Programas\\Daphne\\BDD\\CMC0100.MDB", {articulos[modelo]});
    }
    // Public wrapper so the case lambdas in DaphneSeDetiene can build host paths through the
    // fixture reference.
    QString Host(const QString& relativa) const { return unidad->Host(relativa); }

    // Runs the statements on the database at the Windows path, made first when missing.
    void Base(const QString& ruta, const QStringList& sentencias) {
        // The database is created only when missing. A second call on the same path, as the stop
        // cases make, runs its statements on the existing database. A failed creation is a fatal
        // failure that returns from this helper only.
        if (!SQL_DatabaseExiste(ruta)) {
            ASSERT_TRUE(SQL_DatabaseCrea(ruta));
        }
        BaseDatos bd;
        SQL_DatabaseAbre(bd, ruta);
        // Statements run in the given order, so a CREATE must come before the INSERTs into its
        // table.
        for (const auto& s : sentencias) bd.dao->Execute(s);
        SQL_DatabaseCierra(bd);
    }
    // Runs the wizard expecting the installation to stop; returns the exit status.
    int EjecutaHastaElFin(const char* id) {
        // A stopping installation surfaces as a FinPrograma exception carrying the exit status.
        try {
            Ejecuta(id);
        } catch (const FinPrograma& fin) {
            return fin.Estado();
        }
        // -1 marks a run that reached its end without stopping, so comparing it with an expected
        // status fails.
        return -1;
    }
    void SinMensajes() const {
        // On failure, every box text is shown joined with " | ".
        EXPECT_TRUE(interfaz->mensajes.empty()) << interfaz->TextosMensajes().join(" | ").toStdString();
    }

    // Handed to SQL_CapaInicia at 38. It is declared before capaBases, so it is destroyed after
    // the layer that uses it.
    InterfazGuion interfazBases;
    std::unique_ptr<CapaDatos> capaBases; // the layer that lays the databases down
};

TEST_F(ProductoPrueba, AlderV118) {
    Instalado(" ALDER v118",
              "ALDER",
              "RUTABDDCOMERCIAL",
              "C:\\Programas\\Alder\\BDD",
              "Programas/Alder",
              {"Programas/Alder/ALDER.EXE"});
    // A system control with known content. The script installs TeeChart.ocx with replace off, and
    // 110 checks that this content survives.
    EscribeHost(unidad->Host(kSistema + "/TeeChart.ocx"), "control anterior");
    Ejecuta(" ALDER v118");
    // 20 is the ALDER v118 total in the table of CadaFilaDeProductoTieneSuGuionYSuTotal.
    EsperaFinConBarraLlena(20);
    SinMensajes();
    // The listing holds the two plain File programs, the replaced executable, and the folders made
    // by the script's subfolder steps.
    EXPECT_EQ(Contenido(unidad->Host("Programas/Alder")),
              (QStringList{"ALDER.EXE", "Configurar.EXE", "Idioma", "MTRBDD", "TEMP", "YARROW.EXE"}));
    // The executable step writes content extracted from ALDER.EX_, not the plain sample text. The
    // placeholder from Instalado is gone.
    EXPECT_EQ(LeeHost(unidad->Host("Programas/Alder/ALDER.EXE")),
              QByteArray("\x4D\x5A\x90 muestra de ejecutable ALDER.EX_\r\n"));
    // "\MTRBDD" and "\MtrBDD" are one folder.
    EXPECT_EQ(Contenido(unidad->Host("Programas/Alder/MTRBDD")),
              (QStringList{"MTR_AGENDA_v118.mdb",
                           "MTR_BDDAUX_v118.MDB",
                           "MTR_BDDSMS_v1101.mdb",
                           "MTR_CAJAxxx_v118.mdb",
                           "MTR_CONTABLE_v118.mdb",
                           "MTR_INVxxxaa_v118.mdb",
                           "MTR_LARCH_GENERAL_v118.MDB",
                           "MTR_LISTADOS_v118.MDB",
                           "MTR_xMCxxxaa_v118.MDB",
                           "MTR_xNTxxxaa_v118.MDB"}));
    // The script writes this master to "\MtrBDD" while the others go to "\MTRBDD". It still lands
    // in the same listed folder.
    EXPECT_EQ(LeeHost(unidad->Host("Programas/Alder/MTRBDD/MTR_BDDAUX_v118.MDB")), Muestra("MTR_BDDAUX_v118.MDB"));
    EXPECT_EQ(Contenido(unidad->Host("Programas/Alder/TEMP")), QStringList{"BDDAux.mdb"});
    // Standard controls: replace false keeps the one already there.
    EXPECT_EQ(Ficheros(kSistema), (QStringList{"TeeChart.ocx", "tdbg6.ocx", "tdbgpp.dll", "todg6.ocx", "todgub6.dll"}));
    EXPECT_EQ(LeeHost(unidad->Host(kSistema + "/TeeChart.ocx")), QByteArray("control anterior"));
    // The control steps run last, and todgub6.dll is the fifth of them.
    EXPECT_EQ(Captiones().last(), "Copiando fichero todgub6.dll");
    EXPECT_EQ(plataforma->PausaTotal(), 21 * 1000);
    // The run launches no program.
    EXPECT_TRUE(plataforma->lanzados.isEmpty());
}

TEST_F(ProductoPrueba, BirchV110CopiaDeAgendaYCopiasDeTerminal) {
    // Two cases for the copy-if-missing step: a customer Agenda.mdb already in BDD, or none.
    struct Caso {
        const char* nombre;
        bool agendaPresente;
        QStringList bdd;
    } casos[] = {
        {"Agenda.mdb present: nothing copied", true, {"Agenda.mdb"}},
        {"Agenda.mdb missing: made from the new master", false, {"AGENDA.MDB"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // A fresh drive for each case, so files written by the previous case cannot satisfy this
        // one.
        unidad = std::make_unique<UnidadEmulada>();
        Instalado(" BIRCH v110",
                  "BRAMBLE",
                  "RUTABDDEMPRESA",
                  "C:\\Programas\\Birch\\BDD",
                  "Programas/Birch/BDD",
                  {"Programas/Birch/BIRCH.exe", "Programas/Birch/BRAMBLE.exe", "Programas/Birch/WILLOW/WILLOW.exe"});
        // The customer's file under its lower-case name. The copy step writes AGENDA.MDB only when
        // Agenda.mdb is absent.
        if (caso.agendaPresente) EscribeHost(unidad->Host("Programas/Birch/BDD/Agenda.mdb"), "agenda del cliente");
        // Four old terminal copies. After the run only T1 and T7 hold BDDAux.mdb, while T100 and
        // T01 keep their old content.
        for (const char* copia : {"BDDAux_T1.mdb", "BDDAux_T7.mdb", "BDDAux_T100.mdb", "BDDAux_T01.mdb"})
            EscribeHost(unidad->Host(QString("Programas/Birch/Temp/") + copia), "copia vieja");

        Ejecuta(" BIRCH v110");
        EsperaFinConBarraLlena(27);
        SinMensajes();
        // With the agenda present, BDD still lists only the customer's Agenda.mdb. Without it, the
        // step creates AGENDA.MDB from the master MTR_AGENDA_v110.MDB.
        EXPECT_EQ(Contenido(unidad->Host("Programas/Birch/BDD")), caso.bdd);
        if (caso.agendaPresente)
            EXPECT_EQ(LeeHost(unidad->Host("Programas/Birch/BDD/Agenda.mdb")), QByteArray("agenda del cliente"));
        else
            EXPECT_EQ(LeeHost(unidad->Host("Programas/Birch/BDD/AGENDA.MDB")), Muestra("MTR_AGENDA_v110.MDB"));
        const QString temp = unidad->Host("Programas/Birch/Temp/");
        EXPECT_EQ(LeeHost(temp + "BDDAux_T1.mdb"), Muestra("BDDAux.mdb"));
        EXPECT_EQ(LeeHost(temp + "BDDAux_T7.mdb"), Muestra("BDDAux.mdb"));
        EXPECT_EQ(LeeHost(temp + "BDDAux_T100.mdb"), QByteArray("copia vieja"));
        EXPECT_EQ(LeeHost(temp + "BDDAux_T01.mdb"), QByteArray("copia vieja"));
        // "\TEMP" and "\Temp" are one folder: BDDAUX.MDB went there first, then BDDAux.mdb
        // replaced it; no terminal copy was created.
        EXPECT_EQ(Contenido(temp).size(), 5);
        // WILLOW.exe sits in a subfolder and is replaced there by extracted content, checked here
        // by its first three bytes.
        EXPECT_EQ(LeeHost(unidad->Host("Programas/Birch/WILLOW/WILLOW.exe")).left(3), QByteArray("\x4D\x5A\x90"));
        // One file per "\Ayuda" step of BIRCH v110, five in all.
        EXPECT_EQ(Contenido(unidad->Host("Programas/Birch/Ayuda")).size(), 5);
        EXPECT_EQ(Ficheros(kSistema).size(), 5);
    }
}

TEST_F(ProductoPrueba, QuinceV204EnSuPropiaCarpeta) {
    // The RUTAEXE setting points at the program folder itself, and no old programs are laid down.
    Instalado(" QUINCE v204", "VERVAIN", "RUTAEXE", "C:\\Programas\\Quince", "Programas/Quince");
    Ejecuta(" QUINCE v204");
    EsperaFinConBarraLlena(2);
    SinMensajes();
    // Values as the bar changes: the first step's 0 is where it starts.
    EXPECT_EQ(interfaz->valoresBarra, (std::vector<double>{50, 100}));
    EXPECT_EQ(Contenido(unidad->Host("Programas/Quince")), (QStringList{"MTR_BDDQUINCE_V204.MDB", "QUINCE.EXE"}));
    // A File step, not an executable one: installed as stored.
    EXPECT_EQ(LeeHost(unidad->Host("Programas/Quince/QUINCE.EXE")), Muestra("QUINCE.EXE"));
}

TEST_F(ProductoPrueba, OliveV235ConLosDosControlesDeMas) {
    Instalado(" OLIVE v235",
              "TANSY",
              "RUTABDDEMPRESA",
              "C:\\Programas\\Olive\\BDD",
              "Programas/Olive",
              {"Programas/Olive/ROWAN.exe"});
    // An existing copy of one of OLIVE's two extra controls. 196 shows it is not replaced.
    EscribeHost(unidad->Host(kSistema + "/shcmb70.ocx"), "control anterior");
    // An old terminal copy. 202 shows it is refreshed from Temp.mdb.
    EscribeHost(unidad->Host("Programas/Olive/Temp/Temp_T3.mdb"), "copia vieja");
    Ejecuta(" OLIVE v235");
    EsperaFinConBarraLlena(35);
    SinMensajes();
    // The last 9 captions of 35 steps (26 + 9 = 35): two Documentos files, the five standard
    // controls, then the two extra ones.
    EXPECT_EQ(Captiones().mid(26),
              (QStringList{"Copiando fichero Diccionario.mdb",
                           "Copiando fichero mod_Factura1.doc",
                           "Copiando fichero TeeChart.ocx",
                           "Copiando fichero tdbg6.ocx",
                           "Copiando fichero tdbgpp.dll",
                           "Copiando fichero todg6.ocx",
                           "Copiando fichero todgub6.dll",
                           "Copiando fichero filevw70.ocx",
                           "Copiando fichero shcmb70.ocx"}));
    // 7 = the five standard controls + filevw70.ocx + shcmb70.ocx.
    EXPECT_EQ(Ficheros(kSistema).size(), 7);
    EXPECT_EQ(LeeHost(unidad->Host(kSistema + "/filevw70.ocx")), Muestra("filevw70.ocx"));
    EXPECT_EQ(LeeHost(unidad->Host(kSistema + "/shcmb70.ocx")), QByteArray("control anterior"));
    const QStringList maestras = Contenido(unidad->Host("Programas/Olive/MtrBDD"));
    // 20 masters, 19 of them named with "_v235.". The one left is MTR_BDDSMS_v1101.MDB, checked
    // next.
    EXPECT_EQ(maestras.size(), 20);
    // Every master carries this version but the one that keeps its own.
    EXPECT_EQ(maestras.filter("_v235.").size(), 19);
    EXPECT_TRUE(maestras.contains("MTR_BDDSMS_v1101.MDB"));
    EXPECT_EQ(LeeHost(unidad->Host("Programas/Olive/Temp/Temp_T3.mdb")), Muestra("Temp.mdb"));
    // Besides Temp_T3.mdb, Temp holds Local.mdb and Temp.mdb.
    EXPECT_EQ(Contenido(unidad->Host("Programas/Olive/Temp")), (QStringList{"Local.mdb", "Temp.mdb", "Temp_T3.mdb"}));
}

// The steps read the folder box when they run: the text the user left there, used as it is.
TEST_F(ProductoPrueba, CarpetaDelCuadroTalCualEstaEscrita) {
    // Each case gives the text for the folder box and the host folder the files are expected in.
    struct Caso {
        const char* nombre;
        QString carpeta;
        QString host;
    } casos[] = {
        {"ending in a separator: doubled separators, same folders", "C:\\Programas\\Alder\\", "Programas/Alder"},
        {"another existing folder", "C:\\Otra\\Alder", "Otra/Alder"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // A fresh drive per case. The product is still installed under Programas/Alder, so only
        // the box text sends files elsewhere.
        unidad = std::make_unique<UnidadEmulada>();
        Instalado(" ALDER v116",
                  "ALDER",
                  "RUTABDDCOMERCIAL",
                  "C:\\Programas\\Alder\\BDD",
                  "Programas/Alder",
                  {"Programas/Alder/ALDER.EXE"});
        // The other folder is made to exist and given an old program of its own.
        EscribeHost(unidad->Host("Otra/Alder/ALDER.EXE"), "MZ programa anterior");
        // The second argument is the folder text the steps read when they run.
        Ejecuta(" ALDER v116", caso.carpeta);
        EsperaFinConBarraLlena(7);
        SinMensajes();
        // The same three entries appear wherever the box pointed. With a trailing separator they
        // land in Programas/Alder, not in a folder under it.
        EXPECT_EQ(Contenido(unidad->Host(caso.host)), (QStringList{"ALDER.EXE", "MTRBDD", "TEMP"}));
        EXPECT_EQ(Contenido(unidad->Host(caso.host + "/MTRBDD")).size(), 5);
        EXPECT_EQ(Contenido(unidad->Host(caso.host + "/TEMP")), QStringList{"BDDAux.mdb"});
    }
}

TEST_F(ProductoPrueba, DaphneV120TerminaEn93ConAgendaPresente) {
    // Model 1, so the ML variant is the one chosen.
    DaphneInstalado(" DAPHNE v120", 1);
    // The customer's Agenda.mdb and ENLACE_CONTA.DEF are laid down first. 251 and 252 check both
    // are left untouched.
    EscribeHost(unidad->Host("Programas/Daphne/BDD/Agenda.mdb"), "agenda del cliente");
    EscribeHost(unidad->Host("Programas/Daphne/Envios/ENLACE_CONTA.DEF"), "enlace del cliente");
    Ejecuta(" DAPHNE v120");
    SinMensajes();
    // No EsperaFinConBarraLlena here: this script's bar never reaches 100.
    EXPECT_EQ(f->PantallaActual, Pantalla::Fin);
    // 14 counted steps of a declared 15; the Agenda step counts with no caption, bar or pause.
    EXPECT_EQ(Captiones().size(), 13);
    EXPECT_FALSE(Captiones().contains("Copiando fichero Agenda.mdb"));
    // Values as the bar changes: the first step's 0 is where it starts.
    EXPECT_EQ(interfaz->valoresBarra, (std::vector<double>{6, 13, 20, 26, 33, 40, 46, 53, 66, 73, 80, 86, 93}));
    // One second per counted step: 14 × 1000.
    EXPECT_EQ(plataforma->PausaTotal(), 14 * 1000);
    // The caption names the variant copied. The file it writes carries the model-free name checked
    // next.
    EXPECT_EQ(Captiones()[3], "Copiando fichero MTR_ML_xMCxxxaa_v120.mdb");
    EXPECT_EQ(LeeHost(unidad->Host("Programas/Daphne/MtrBDD/MTR_xMCxxxaa_v120.mdb")),
              Muestra("MTR_ML_xMCxxxaa_v120.mdb"));
    EXPECT_EQ(LeeHost(unidad->Host("Programas/Daphne/BDD/Agenda.mdb")), QByteArray("agenda del cliente"));
    EXPECT_EQ(LeeHost(unidad->Host("Programas/Daphne/Envios/ENLACE_CONTA.DEF")), QByteArray("enlace del cliente"));
    EXPECT_EQ(LeeHost(unidad->Host("Programas/Daphne/Envios/ENLACE_CONTA_Mod1.DEF")), Muestra("ENLACE_CONTA_Mod1.DEF"));
    // 'DEM' is passed over, so the run settles on company "01".
    EXPECT_EQ(capa->EmpresaActual, "01");
    // DAPHNE v120 has no control steps, so nothing reaches the system folder.
    EXPECT_EQ(Ficheros(kSistema).size(), 0);
}

TEST_F(ProductoPrueba, DaphneV201SegunElModelo) {
    const char* infijos[] = {"ST", "ML", "TP"};
    // modelo indexes both infijos and the article-table shapes in DaphneInstalado.
    for (int modelo = 0; modelo < 3; ++modelo) {
        SCOPED_TRACE(infijos[modelo]);
        unidad = std::make_unique<UnidadEmulada>();
        DaphneInstalado(" DAPHNE v201", modelo);
        Ejecuta(" DAPHNE v201");
        EsperaFinConBarraLlena(20);
        SinMensajes();
        const QString variante = QString("MTR_%1_xMCxxxaa_v201.mdb").arg(infijos[modelo]);
        // The fourth caption names the variant matching this model, e.g. modelo 2 gives
        // "MTR_TP_xMCxxxaa_v201.mdb".
        EXPECT_EQ(Captiones()[3], "Copiando fichero " + variante);
        EXPECT_EQ(LeeHost(unidad->Host("Programas/Daphne/MtrBDD/MTR_xMCxxxaa_v201.mdb")), Muestra(variante));
        EXPECT_EQ(Contenido(unidad->Host("Programas/Daphne/MtrBDD")),
                  (QStringList{"MTR_AGENDA_v201.mdb",
                               "MTR_DAPHNE_GENERAL_v201.MDB",
                               "MTR_LARCH_GENERAL_v201.mdb",
                               "MTR_LISTADOS_v201.MDB",
                               "MTR_xMCxxxaa_v201.mdb",
                               "MTR_xNTxxxaa_v201.MDB"}));
        EXPECT_EQ(Contenido(unidad->Host("Programas/Daphne/bin/Imagenes")),
                  (QStringList{"LogoFondo_DAPHNE_v201_1024x768.jpg", "LogoFondo_DAPHNE_v201_800x600.jpg"}));
        // A top-level Imagenes folder is created alongside bin/Imagenes.
        EXPECT_TRUE(QFileInfo(unidad->Host("Programas/Daphne/Imagenes")).isDir());
        // ENLACE_CONTA.DEF was absent, so it is made from the Mod1 file.
        EXPECT_EQ(LeeHost(unidad->Host("Programas/Daphne/Envios/ENLACE_CONTA.DEF")), Muestra("ENLACE_CONTA_Mod1.DEF"));
        EXPECT_EQ(Ficheros(kSistema).size(), 5);
    }
}

TEST_F(ProductoPrueba, DaphneV202GuardaLasTresVariantes) {
    // Model 2, so the TP variant is the one copied to the model-free name.
    DaphneInstalado(" DAPHNE v202", 2);
    EscribeHost(unidad->Host("Programas/Daphne/Temp/BDDAux_T2.mdb"), "copia vieja");
    Ejecuta(" DAPHNE v202");
    EsperaFinConBarraLlena(25);
    SinMensajes();
    // Captions 4 to 6 install all three variants, whichever model the customer has.
    EXPECT_EQ(Captiones().mid(4, 3),
              (QStringList{"Copiando fichero MTR_ST_xMCxxxaa_v202.mdb",
                           "Copiando fichero MTR_ML_xMCxxxaa_v202.mdb",
                           "Copiando fichero MTR_TP_xMCxxxaa_v202.mdb"}));
    const QString mtr = unidad->Host("Programas/Daphne/MtrBDD/");
    EXPECT_EQ(LeeHost(mtr + "MTR_xMCxxxaa_v202.mdb"), Muestra("MTR_TP_xMCxxxaa_v202.mdb"));
    for (const char* v : {"MTR_ST_xMCxxxaa_v202.mdb", "MTR_ML_xMCxxxaa_v202.mdb", "MTR_TP_xMCxxxaa_v202.mdb"})
        EXPECT_EQ(LeeHost(mtr + v), Muestra(v)) << v;
    // 11 files in MtrBDD: the three variants, the model-free copy and the other masters.
    EXPECT_EQ(Contenido(mtr).size(), 11);
    // The existing terminal copy T2 is refreshed from BDDAux.mdb.
    EXPECT_EQ(LeeHost(unidad->Host("Programas/Daphne/Temp/BDDAux_T2.mdb")), Muestra("BDDAux.mdb"));
    // The image names keep "v201".
    EXPECT_EQ(Contenido(unidad->Host("Programas/Daphne/bin/Imagenes")).size(), 2);
}

// The log of a DAPHNE v202 run says what each step did: every kind of line is there.
TEST_F(ProductoPrueba, DaphneV202RegistraCadaClaseDePaso) {
    DaphneInstalado(" DAPHNE v202", 1);
    EscribeHost(unidad->Host("Programas/Daphne/Temp/BDDAux_T2.mdb"), "copia vieja");
    EscribeHost(unidad->Host(kSistema + "/TeeChart.ocx"), "control ya instalado");
    // The log file goes in the drive's temporary directory, so it disappears with the drive.
    const QString ruta = unidad->tmp.path() + "/instalacion.log";
    // A fixed clock keeps every timestamp the same on each run.
    Bitacora log(ruta, [] { return QDateTime(QDate(2027, 3, 5), QTime(1, 2, 3)); });
    // The run writes its log through registro while it executes.
    registro = &log;
    Ejecuta(" DAPHNE v202");
    ASSERT_EQ(f->PantallaActual, Pantalla::Fin);
    const QString todo = QString::fromUtf8(LeeHost(ruta));
    // Each pattern must match one whole line somewhere in the log. In the PROGRAMA line, eight
    // backslashes in the source become four in the string and match two in the log, so the path is
    // logged with doubled separators.
    const char* const esperadas[] = {
        "PASO Copiando fichero DAPHNE\\.ex_ .* \\| codigo=0 \\| extraido$",
        "PASO Copiando fichero TeeChart\\.ocx .* \\| conservado: ya existe$",
        "PROGRAMA C:\\\\\\\\Programas\\\\\\\\Daphne\\\\\\\\DAPHNE\\.exe \\| reemplazado desde DAPHNE\\.ex_$",
        "BORRADO .*DAPHNE\\.ex_$",
        "MODELO general=.*GENERAL\\.MDB \\| empresa=01 \\| base=.*CMC0100\\.MDB \\| modelo=1 \\| "
        "variante=MTR_ML_xMCxxxaa_v202\\.mdb$",
        "COPIA .*MTR_ML_xMCxxxaa_v202\\.mdb -> .*MTR_xMCxxxaa_v202\\.mdb \\| modelo elegido$",
        "COPIA .*BDDAux\\.mdb -> .*BDDAux_T2\\.mdb \\| copia de terminal$",
        "COPIA .*ENLACE_CONTA_Mod1\\.DEF -> .*ENLACE_CONTA\\.DEF \\| falta .*$",
        "CARPETA .*Idioma \\| creada$",
    };
    for (const char* esperada : esperadas) {
        // MultilineOption lets $ match each line end rather than only the end of the file.
        const QRegularExpression patron(QString::fromUtf8(esperada), QRegularExpression::MultilineOption);
        EXPECT_TRUE(patron.match(todo).hasMatch()) << esperada << "\n---\n" << todo.toStdString();
    }
}

// What stops a DAPHNE script: the installation-error box or the probe's own, status 3, the
// files before the stop kept, no finish screen.
TEST_F(ProductoPrueba, DaphneSeDetiene) {
    // Each case breaks one input after the normal DAPHNE v201 setup, and gives the start of the
    // last box expected.
    struct Caso {
        const char* nombre;
        std::function<void(ProductoPrueba&)> prepara;
        QString ultimoMensaje; // start of the last box
    } casos[] = {
        {"no company but DEM",
         [](ProductoPrueba& p) {
             // Only 'DEM' is left, which the run does not accept as a company.
             p.Base("C:\\Programas\\Daphne\\BDD\\GENERAL.MDB", {"DELETE FROM EMPRESAS WHERE ID_EMPRESA = '01'"});
         },
         "No hay ninguna empresa creada."},
        {"article table unreadable",
         [](ProductoPrueba& p) {
             // The article database is replaced by one without the ARTICULOS table, so the model
             // cannot be read.
             QFile::remove(p.Host("Programas/Daphne/BDD/CMC0100.MDB"));
             p.Base("C:\\Programas\\Daphne\\BDD\\CMC0100.MDB", {"CREATE TABLE OTRA (X LONG)"});
         },
         "Se ha producido un error durante la instalación."},
        {"the chosen variant is not in the archive",
         [](ProductoPrueba& p) {
             // The package archive is rebuilt with every needed member except the ML variant that
             // model 1 picks.
             std::vector<std::pair<QString, QByteArray>> miembros;
             for (const QString& m : MiembrosNecesarios(*BuscaPaquete(" DAPHNE v201")))
                 if (m != "MTR_ML_xMCxxxaa_v201.mdb") miembros.emplace_back(m, Muestra(m));
             EscribeZip(p.Host("Paquete/FIC_DAPHNE_V201.ZIP"), miembros);
         },
         "Se ha producido un error durante la instalación."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        unidad = std::make_unique<UnidadEmulada>();
        DaphneInstalado(" DAPHNE v201", 1);
        // The case's change is applied after the normal setup and before the run.
        caso.prepara(*this);
        // All three cases end with ErrorInstalacion as the exit status.
        EXPECT_EQ(EjecutaHastaElFin(" DAPHNE v201"), static_cast<int>(CodigoSalida::ErrorInstalacion));
        EXPECT_NE(f->PantallaActual, Pantalla::Fin);
        ASSERT_FALSE(interfaz->mensajes.empty());
        EXPECT_TRUE(interfaz->mensajes.back().texto.startsWith(caso.ultimoMensaje))
            << interfaz->mensajes.back().texto.toStdString();
        // The executable installed before the stop stays on the drive.
        EXPECT_TRUE(QFileInfo::exists(unidad->Host("Programas/Daphne/DAPHNE.exe")));
        // The model step stops the run, so neither the model-free copy nor the master that follows
        // it is written.
        EXPECT_FALSE(QFileInfo::exists(unidad->Host("Programas/Daphne/MtrBDD/MTR_xMCxxxaa_v201.mdb")));
        EXPECT_FALSE(QFileInfo::exists(unidad->Host("Programas/Daphne/MtrBDD/MTR_AGENDA_v201.mdb")));
    }
}

// --- The script table against the product list, copied by hand ---

// One line per step that installs or copies: kind, folder as the script writes it, name.
QStringList Describe(const Guion& g) {
    // Each step gives at most one line, so the expected lists below follow the script's order.
    QStringList lineas;
    for (const Paso& p : g.pasos) {
        const QString sub = QString::fromUtf8(p.subcarpeta);
        const QString nombre = QString::fromUtf8(p.nombre);
        // The destination is "sistema" for the system base, "." for an empty subfolder, or else
        // the subfolder exactly as the script writes it, such as "\MTRBDD".
        const QString destino = p.base == Base::Sistema ? QString("sistema") : sub.isEmpty() ? QString(".") : sub;
        switch (p.tipo) {
            // Replace is off for the standard controls, shown as " (no reemplaza)".
            case TipoPaso::Instala: lineas << destino + ": " + nombre + (p.reemplazar ? "" : " (no reemplaza)"); break;
            case TipoPaso::Ejecutable: lineas << "ejecutable " + destino + ": " + nombre; break;
            case TipoPaso::InstalaSiFalta: lineas << "si falta " + destino + ": " + nombre; break;
            case TipoPaso::CopiaSiFalta:
                // Example from BIRCH v110: "copia si falta \BDD\Agenda.mdb <-
                // \MTRBDD\MTR_AGENDA_v110.MDB -> \BDD\AGENDA.MDB".
                lineas << "copia si falta " + sub + "\\" + nombre + " <- " + QString::fromUtf8(p.origen) + " -> " +
                              QString::fromUtf8(p.destino);
                break;
            case TipoPaso::CarpetaSiFalta: lineas << "carpeta " + sub; break;
            case TipoPaso::CopiasTerminal: lineas << "terminales " + sub + "\\" + nombre; break;
            case TipoPaso::ModeloElegido: lineas << "modelo elegido " + sub + " v" + nombre; break;
            case TipoPaso::ModeloTres: lineas << "modelo tres " + sub + " v" + nombre; break;
            // Any other kind still takes a line, so an unexpected step breaks the list comparison.
            default: lineas << "otro";
        }
    }
    return lineas;
}

TEST(GuionesProducto, PasosComoLosDaLaLista) {
    // The five standard controls with replace off. They are appended to the scripts that end with
    // them.
    const QStringList controles = {"sistema: TeeChart.ocx (no reemplaza)",
                                   "sistema: tdbg6.ocx (no reemplaza)",
                                   "sistema: tdbgpp.dll (no reemplaza)",
                                   "sistema: todg6.ocx (no reemplaza)",
                                   "sistema: todgub6.dll (no reemplaza)"};
    struct Caso {
        const char* id;
        QStringList pasos;
    } casos[] = {
        {" HAZEL v104",
         {".: HAZEL.EXE",
          "\\BDD: MTR_HZLXXXAA_v104.MDB",
          "\\BDD: MTR_HAZEL_v104.MDB",
          "sistema: COMDLG32.OCX (no reemplaza)"}},
        {" ALDER v118",
         QStringList{"ejecutable .: ALDER.EXE",
                     ".: YARROW.EXE",
                     ".: Configurar.EXE",
                     "\\MTRBDD: MTR_xMCxxxaa_v118.MDB",
                     "\\MTRBDD: MTR_xNTxxxaa_v118.MDB",
                     "\\MTRBDD: MTR_LARCH_GENERAL_v118.MDB",
                     "\\MTRBDD: MTR_CONTABLE_v118.mdb",
                     "\\MTRBDD: MTR_LISTADOS_v118.MDB",
                     "\\MTRBDD: MTR_CAJAxxx_v118.mdb",
                     "\\MTRBDD: MTR_AGENDA_v118.mdb",
                     "\\MTRBDD: MTR_BDDSMS_v1101.mdb",
                     "\\MTRBDD: MTR_INVxxxaa_v118.mdb",
                     "\\MtrBDD: MTR_BDDAUX_v118.MDB",
                     "\\Idioma: DICCIONARIO.MDB",
                     "\\TEMP: BDDAux.mdb"} +
             controles},
        {" BIRCH v110",
         QStringList{"ejecutable .: BIRCH.exe",
                     "ejecutable .: BRAMBLE.exe",
                     "ejecutable \\WILLOW: WILLOW.exe",
                     ".: YARROW.EXE",
                     ".: Configurar.EXE",
                     "\\MTRBDD: MTR_xMCxxxaa_v110.MDB",
                     "\\MTRBDD: MTR_xNTxxxaa_v110.MDB",
                     "\\MTRBDD: MTR_CMC_GENERAL_v110.MDB",
                     "\\MTRBDD: MTR_LISTADOS_v110.MDB",
                     "\\MTRBDD: MTR_DATOSWILLOW_v110.MDB",
                     "\\MTRBDD: MTR_DICCIONARIO_v110.MDB",
                     "\\MTRBDD: MTR_BIRCH_CENTRAL_v110.MDB",
                     "\\MtrBDD: MTR_BDDAUX_v110.MDB",
                     "\\MtrBDD: MTR_AGENDA_v110.MDB",
                     "\\MtrBDD: MTR_BDDSMS_v1101.MDB",
                     "\\Idioma: DICCIONARIO.MDB",
                     "copia si falta \\BDD\\Agenda.mdb <- \\MTRBDD\\MTR_AGENDA_v110.MDB -> \\BDD\\AGENDA.MDB",
                     "\\Temp: BDDAux.mdb",
                     "terminales \\Temp\\BDDAux",
                     "\\Ayuda: Manual Usuario BIRCH - Servidor.pdf",
                     "\\Ayuda: Manual Usuario BIRCH - Punto de Venta.pdf",
                     "\\Ayuda: Manual Usuario BIRCH - WILLOW.pdf",
                     "\\Ayuda: ErroresSolucionados_BIRCH.pdf",
                     "\\Ayuda: Formatos Tickets.pdf"} +
             controles},
        {" DAPHNE v120",
         {"ejecutable .: DAPHNE.exe",
          ".: Configurar.EXE",
          "\\Ayuda: Manual Usuario - DAPHNE.pdf",
          "modelo elegido \\MtrBDD v120",
          "\\MtrBDD: MTR_AGENDA_v120.mdb",
          "\\MtrBDD: MTR_LARCH_GENERAL_v120.mdb",
          "\\MtrBDD: MTR_xNTxxxaa_v120.MDB",
          "\\MtrBDD: MTR_LISTADOS_v120.MDB",
          "\\MtrBDD: MTR_DAPHNE_GENERAL_v120.MDB",
          "si falta \\BDD: Agenda.mdb",
          "carpeta \\Idioma",
          "\\Idioma: DICCIONARIO.MDB",
          "\\Temp: BDDAux.mdb",
          "\\Envios: ENLACE_CONTA_Mod1.DEF",
          "copia si falta \\Envios\\ENLACE_CONTA.DEF <- \\Envios\\ENLACE_CONTA_Mod1.DEF -> \\Envios\\ENLACE_CONTA.DEF",
          "\\Envios: MTR_DATOSCONTA.mdb"}},
        {" DAPHNE v203",
         QStringList{"ejecutable .: DAPHNE.exe",
                     ".: Configurar.EXE",
                     ".: YARROW.exe",
                     "\\Ayuda: Manual Usuario - DAPHNE.pdf",
                     "modelo tres \\MtrBDD v203",
                     "\\MtrBDD: MTR_AGENDA_v203.mdb",
                     "\\MtrBDD: MTR_LARCH_GENERAL_v203.mdb",
                     "\\MtrBDD: MTR_xNTxxxaa_v203.MDB",
                     "\\MtrBDD: MTR_LISTADOS_v203.MDB",
                     "\\MtrBDD: MTR_DAPHNE_GENERAL_v203.MDB",
                     "\\MtrBDD: MTR_BDDSMS_v1101.MDB",
                     "\\MtrBDD: MTR_BDDAUX_v203.MDB",
                     "carpeta \\Idioma",
                     "\\Idioma: DICCIONARIO.MDB",
                     "\\Temp: BDDAux.mdb",
                     "terminales \\Temp\\BDDAux",
                     "carpeta \\bin",
                     "carpeta \\Imagenes",
                     "\\bin\\Imagenes: LogoFondo_DAPHNE_v201_800x600.jpg",
                     "\\bin\\Imagenes: LogoFondo_DAPHNE_v201_1024x768.jpg",
                     "\\Envios: ENLACE_CONTA_Mod1.DEF",
                     "copia si falta \\Envios\\ENLACE_CONTA.DEF <- \\Envios\\ENLACE_CONTA_Mod1.DEF -> "
                     "\\Envios\\ENLACE_CONTA.DEF",
                     "\\Envios: MTR_DATOSCONTA.mdb"} +
             controles},
        {" Maple v104_11-02-02", {".: Maple.EXE", "\\LISTADOS: Listados.mdb", "\\LISTADOS: FacPr006.rpt"}},
        {" FENNEL v124",
         QStringList{"ejecutable .: FENNEL.exe",
                     ".: Configurar.Exe",
                     ".: YARROW.exe",
                     "\\MtrBDD: MTR_xMCxxxaa_v124.MDB",
                     "\\MtrBDD: MTR_xNTxxxaa_v124.MDB",
                     "\\MtrBDD: MTR_LARCH_GENERAL_v124.MDB",
                     "\\MtrBDD: MTR_LISTADOS_v124.MDB",
                     "\\MtrBDD: MTR_AGENDA_v124.mdb",
                     "\\MtrBDD: MTR_BDDAUX_v124.MDB",
                     "\\MtrBDD: MTR_BDDSMS_v1101.MDB",
                     "\\Idioma: DICCIONARIO.MDB",
                     "\\Temp: BDDAux.mdb",
                     "terminales \\Temp\\BDDAux",
                     "\\Documentos: Datos.mdb",
                     "\\Documentos: Carta_1.doc",
                     "\\Documentos: Plantilla_Sobres.doc"} +
             controles},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.id);
        // Every script lookup in this file passes "100".
        const Guion* g = BuscaGuion(QString::fromUtf8(caso.id), "100");
        ASSERT_NE(g, nullptr);
        // Whole lists are compared, so an order change, an added step or a missing step all fail.
        EXPECT_EQ(Describe(*g), caso.pasos);
    }
}

TEST(GuionesProducto, CadaFilaDeProductoTieneSuGuionYSuTotal) {
    // The declared total of every product package. v202 and v203 both declare 25.
    const std::pair<const char*, int> totales[] = {
        {" IRIS v103", 4},           {" JUNIPER v101", 4}, {" KALMIA v105", 2},  {" HAZEL v104", 4},
        {" BIRCH v109", 26},         {" BIRCH v110", 27},  {" ALDER v116", 7},   {" CEDAR v116", 7},
        {" ALDER v117", 19},         {" CEDAR v117", 19},  {" ALDER v118", 20},  {" CEDAR v118", 20},
        {" GORSE v215", 19},         {" GORSE v216", 20},  {" DAPHNE v120", 15}, {" DAPHNE v201", 20},
        {" DAPHNE v202", 25},        {" DAPHNE v203", 25}, {" FENNEL v123", 20}, {" FENNEL v124", 20},
        {" PEONY v216", 2},          {" QUINCE v204", 2},  {" LARCH v115", 3},   {" LARCH v116", 14},
        {" Maple v104_11-02-02", 3}, {" Maple v106", 15},  {" OLIVE v234", 33},  {" OLIVE v235", 35},
    };
    int filasProducto = 0;
    for (const FilaCatalogo& fila : CatalogoPaquetes())
        if (!EsPaqueteRuntime(QString::fromUtf8(fila.CodigoPrograma))) ++filasProducto;
    EXPECT_EQ(filasProducto, static_cast<int>(std::size(totales)));
    for (const auto& [id, total] : totales) {
        SCOPED_TRACE(id);
        ASSERT_NE(BuscaPaquete(QString::fromUtf8(id)), nullptr);
        const Guion* g = BuscaGuion(QString::fromUtf8(id), "100");
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->total, total);
        // Only " DAPHNE v120" declares a step it does not count.
        EXPECT_EQ(g->totalSinPaso, QString(id) == " DAPHNE v120" ? 1 : 0);
    }
}

// Every package of the catalogue: the sample holds every member its scripts name, and the
// check finds nothing missing.
TEST(GuionesProducto, MuestraYComprobacionDeCadaPaquete) {
    // One folder per package keeps each sample archive apart.
    QTemporaryDir tmp;
    for (const FilaCatalogo& fila : CatalogoPaquetes()) {
        SCOPED_TRACE(fila.IdPaquete);
        // Package ids start with a space, so they are trimmed before use as a folder name.
        const QString carpeta = tmp.path() + "/" + QString::fromUtf8(fila.IdPaquete).trimmed();
        const QStringList miembros = ConstruyeMuestra(fila, carpeta, "100");
        EXPECT_FALSE(miembros.isEmpty());
        // Starting at -1 shows that the check really sets the code to 0.
        qint16 codigo = -1;
        EXPECT_TRUE(MiembrosAusentes(fila, carpeta + "/" + QString::fromUtf8(fila.FicheroZip), codigo).isEmpty());
        EXPECT_EQ(codigo, 0);
    }
    // A model copy needs all three variants whichever the customer's model.
    EXPECT_EQ(MiembrosNecesarios(*BuscaPaquete(" DAPHNE v201")).filter("_xMCxxxaa_v201"),
              (QStringList{"MTR_ST_xMCxxxaa_v201.mdb", "MTR_ML_xMCxxxaa_v201.mdb", "MTR_TP_xMCxxxaa_v201.mdb"}));
}

} // namespace
