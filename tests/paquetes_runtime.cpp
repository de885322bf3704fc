// The runtime packages end to end: sample archive and Setup.lst beside the installer, the
// wizard driven through the scripted frontend on an emulated drive C, every batch file start
// recorded.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include "packages/CatalogoPaquetes.h"
#include "packages/Guiones.h"
#include "packages/InstalaPaquete.h"
#include "platform/FinPrograma.h"
#include "PaquetePrueba.h"

namespace {

// Relative path under drive C where the CRW10 package puts its report-engine files; several tests
// count or read files there.
const QString kInformes = "Archivos de programa/Archivos comunes/Crystal Decisions/2.5/bin";

TEST_F(PaquetePrueba, Crw10EnMaquinaLimpia) {
    Prepara(" PREINSTALACION CRW10");
    Ejecuta(" PREINSTALACION CRW10");
    // 48 is the CRW10 script's step total, the same value Guiones.TotalesYBusqueda checks and the
    // sample's member count.
    EsperaFinConBarraLlena(48);
    EXPECT_TRUE(interfaz->mensajes.empty()) << interfaz->TextosMensajes().join(" | ").toStdString();
    EXPECT_EQ(Ficheros(kInformes).size(), 28);
    EXPECT_EQ(Ficheros(kSistema).size(), 17);
    // The package folder keeps the archive and Setup.lst, plus the three files the script extracts
    // there; no other file is left.
    EXPECT_EQ(Ficheros("Paquete"),
              (QStringList{"Ejecuta_REGISTRO_CRW10_CarpetaComunes.bat",
                           "FIC_PREINSTALACIONCRW10.ZIP",
                           "REGISTRO_CRW10.bat",
                           "REGISTRO_CRW10_CarpetaComunes.REG",
                           "Setup.lst"}));
    // The bytes are the sample's content for that member, which shows the file was really
    // extracted from the archive.
    EXPECT_EQ(LeeHost(unidad->Host(kInformes + "/crviewer.dll")), QByteArray("muestra: crviewer.dll\r\n"));
    // objectfactory.dll is installed by the package itself before its batch file: the test was
    // made before, so the file still starts.
    EXPECT_EQ(
        plataforma->lanzados,
        (QStringList{"C:\\Paquete\\Ejecuta_REGISTRO_CRW10_CarpetaComunes.bat", "C:\\Paquete\\REGISTRO_CRW10.bat"}));
    // The first batch file is started after the caption for its own copy step and before the
    // caption for the second batch file's step, so it runs within its own step.
    EXPECT_EQ(CaptionesAlrededor("LanzaProceso C:\\Paquete\\Ejecuta_REGISTRO_CRW10_CarpetaComunes.bat"),
              std::make_pair(QString("Copiando fichero Ejecuta_REGISTRO_CRW10_CarpetaComunes.bat"),
                             QString("Copiando fichero REGISTRO_CRW10.bat")));
    // The second batch file's start is the very next recorded event after the bar is set to 97, so
    // it runs inside that step before the bar reaches the end.
    EXPECT_EQ(interfaz->eventos.indexOf("LanzaProceso C:\\Paquete\\REGISTRO_CRW10.bat"),
              interfaz->eventos.indexOf("PonValorBarra 97") + 1);
    // 48 steps and the final pause, each of one second.
    EXPECT_EQ(plataforma->PausaTotal(), 49 * 1000);
}

// Files already on the machine keep their bytes, and the count stays at 28. With the viewer files
// present beforehand, only the second batch file is due.
TEST_F(PaquetePrueba, Crw10ConElVisorYaInstalado) {
    Prepara(" PREINSTALACION CRW10");
    EscribeHost(unidad->Host(kInformes + "/crviewer.dll"), "visor anterior");
    EscribeHost(unidad->Host(kInformes + "/crqe.dll"), "crqe anterior");
    // An existing batch file in the package folder is not overwritten by extraction; the old one
    // is what gets started.
    EscribeHost(unidad->Host("Paquete/REGISTRO_CRW10.bat"), "bat anterior");
    Ejecuta(" PREINSTALACION CRW10");
    EsperaFinConBarraLlena(48);
    EXPECT_EQ(LeeHost(unidad->Host(kInformes + "/crviewer.dll")), QByteArray("visor anterior"));
    EXPECT_EQ(LeeHost(unidad->Host(kInformes + "/crqe.dll")), QByteArray("crqe anterior"));
    EXPECT_EQ(Ficheros(kInformes).size(), 28);
    // The first batch file is extracted but not started; the old second one is kept and started.
    EXPECT_TRUE(QFileInfo::exists(unidad->Host("Paquete/Ejecuta_REGISTRO_CRW10_CarpetaComunes.bat")));
    EXPECT_EQ(LeeHost(unidad->Host("Paquete/REGISTRO_CRW10.bat")), QByteArray("bat anterior"));
    EXPECT_EQ(plataforma->lanzados, QStringList{"C:\\Paquete\\REGISTRO_CRW10.bat"});
}

// A second run on a machine the first run completed must copy nothing and start nothing.
// objectfactory.dll is changed by hand between the runs to prove it is not rewritten.
TEST_F(PaquetePrueba, Crw10SegundaEjecucion) {
    Prepara(" PREINSTALACION CRW10");
    Ejecuta(" PREINSTALACION CRW10");
    ASSERT_EQ(f->PantallaActual, Pantalla::Fin);
    EscribeHost(unidad->Host(kSistema + "/objectfactory.dll"), "tocado a mano");
    plataforma->lanzados.clear();
    // PausaTotal accumulates over every run on the same platform, so the second run's pause is
    // measured as a difference.
    const qint64 pausaPrimera = plataforma->PausaTotal();

    Ejecuta(" PREINSTALACION CRW10");
    EsperaFinConBarraLlena(48);
    EXPECT_TRUE(plataforma->lanzados.isEmpty());
    EXPECT_EQ(LeeHost(unidad->Host(kSistema + "/objectfactory.dll")), QByteArray("tocado a mano"));
    // Nothing was extracted: no hourglass once the steps began.
    const qsizetype primerPaso = interfaz->eventos.indexOf("PonTextoCopiando Copiando fichero craxdrt.dll");
    ASSERT_GE(primerPaso, 0);
    EXPECT_FALSE(interfaz->eventos.mid(primerPaso).contains("PonCursorEspera 1"));
    // Even with nothing copied, the run still pauses for every step and at the end: 48 + 1 = 49
    // seconds.
    EXPECT_EQ(plataforma->PausaTotal() - pausaPrimera, 49 * 1000);
}

// With the drive prepared without the common program files location (third argument false), the 28
// report-engine files land in Crystal Decisions/2.5/bin at the drive root.
TEST_F(PaquetePrueba, Crw10SinArchivosComunes) {
    Prepara(" PREINSTALACION CRW10", "100", false);
    Ejecuta(" PREINSTALACION CRW10");
    EsperaFinConBarraLlena(48);
    EXPECT_EQ(Ficheros("Crystal Decisions/2.5/bin").size(), 28);
}

// An archive lacking a batch file stops the whole installation with ErrorInstalacion. The finish
// screen is never reached, and exactly three message boxes appear in this order.
TEST_F(PaquetePrueba, Crw10SinFicheroPorLotesDetieneLaInstalacion) {
    Prepara(" PREINSTALACION CRW10");
    std::vector<std::pair<QString, QByteArray>> miembros;
    for (const QString& m : MiembrosNecesarios(*BuscaPaquete(" PREINSTALACION CRW10")))
        if (m != "REGISTRO_CRW10.bat") miembros.emplace_back(m, "x");
    EscribeZip(unidad->Host("Paquete/FIC_PREINSTALACIONCRW10.ZIP"), miembros);
    try {
        Ejecuta(" PREINSTALACION CRW10");
        FAIL() << "the installation should have stopped";
    } catch (const FinPrograma& fin) {
        EXPECT_EQ(fin.Codigo(), CodigoSalida::ErrorInstalacion);
    }
    EXPECT_NE(f->PantallaActual, Pantalla::Fin);
    const QStringList textos = interfaz->TextosMensajes();
    ASSERT_EQ(textos.size(), 3);
    EXPECT_EQ(textos[0], "An error occured while extracting the specified files.");
    EXPECT_EQ(textos[1], "Error al descomprimir el fichero: C:\\Paquete\\FIC_PREINSTALACIONCRW10.ZIP");
    EXPECT_TRUE(textos[2].startsWith("Se ha producido un error durante la instalación."));
    // The final message must carry the error number 53, as the real program's standard-error text
    // does.
    EXPECT_TRUE(textos[2].contains("53")) << textos[2].toStdString();
}

// An MSBIND.DLL already present is kept. The Ole DB file goes to its fixed folder under Archivos
// de programa even though the drive was prepared with the third argument false, and only the one
// registration batch file starts.
TEST_F(PaquetePrueba, AdoConMsbindPresenteYCarpetaOleDbFija) {
    Prepara(" PREINSTALACION ADO", "100", false);
    EscribeHost(unidad->Host(kSistema + "/MSBIND.DLL"), "presente");
    Ejecuta(" PREINSTALACION ADO");
    EsperaFinConBarraLlena(18);
    EXPECT_EQ(LeeHost(unidad->Host(kSistema + "/MSBIND.DLL")), QByteArray("presente"));
    EXPECT_EQ(Ficheros("Archivos de programa/Archivos comunes/System/Ole DB"), QStringList{"MSJTOR35.DLL"});
    EXPECT_EQ(Ficheros(kSistema).size(), 15);
    EXPECT_EQ(plataforma->lanzados, QStringList{"C:\\Paquete\\Registrar_MSJTOR35.bat"});
}

TEST_F(PaquetePrueba, Dll) {
    Prepara(" PREINSTALACION DLL");
    Ejecuta(" PREINSTALACION DLL");
    EsperaFinConBarraLlena(1);
    // The one step shows 0, where the bar starts; then the final value.
    EXPECT_EQ(interfaz->valoresBarra, (std::vector<double>{100}));
    EXPECT_EQ(Ficheros(kSistema), QStringList{"TeeChart.ocx"});
    EXPECT_TRUE(plataforma->lanzados.isEmpty());
}

// The version string picks the Zelkova branch by exact match: 4250 and 399 give 5 steps, and
// anything else gives 8. The files in system32 are the steps minus 2, so 5 steps leave 3 files and
// 8 steps leave 6. Both branches replace the old zelkova.dll and start both batch files in the
// same order.
TEST_F(PaquetePrueba, ZelkovaSegunLaVersion) {
    struct Caso {
        const char* nombre;
        const char* version;
        int pasos;
    } casos[] = {
        {"listed 4250", "4250", 5},
        {"listed 399", "399", 5},
        {"425 is not 4250", "425", 8},
        {"a trailing blank is not trimmed", "399 ", 8},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        unidad = std::make_unique<UnidadEmulada>(); // a fresh drive C per case
        Prepara(" DRIVER ZELKOVA", caso.version);
        EscribeHost(unidad->Host(kSistema + "/zelkova.dll"), "viejo");
        Ejecuta(" DRIVER ZELKOVA");
        EsperaFinConBarraLlena(caso.pasos);
        EXPECT_EQ(f->VersionPaquete, caso.version);
        EXPECT_EQ(Ficheros(kSistema).size(), caso.pasos - 2);
        EXPECT_EQ(LeeHost(unidad->Host(kSistema + "/zelkova.dll")), QByteArray("muestra: zelkova.dll\r\n"));
        EXPECT_EQ(plataforma->lanzados,
                  (QStringList{"C:\\Paquete\\DESREG_ZELKOVA.bat", "C:\\Paquete\\REG_ZELKOVA.bat"}));
    }
}

// Script lookup is exact, so a missing leading blank, a different case or a package without a
// script all end the program. It ends with ErrorInstalacion after one information box, and no copy
// caption is shown.
TEST_F(PaquetePrueba, IdentificadorSinGuionTerminaElPrograma) {
    for (const char* id : {" IRIS v104", "PREINSTALACION CRW10", " preinstalacion crw10"}) {
        SCOPED_TRACE(id);
        plataforma = std::make_unique<PlataformaRegistro>(unidad->Configuracion());
        InterfazGuion pantalla;
        frm_Instalacion asistente(*plataforma, pantalla, QString::fromUtf8(id));
        asistente.IdPaquete = QString::fromUtf8(id);
        // The wizard is not driven through its screens here, so the progress screen is set
        // directly before InstalaPaquete is called with the form's context.
        asistente.PantallaActual = Pantalla::Progreso;
        try {
            ContextoInstalacion c = asistente.Contexto();
            InstalaPaquete(c);
            ADD_FAILURE() << "the program should end";
        } catch (const FinPrograma& fin) {
            EXPECT_EQ(fin.Codigo(), CodigoSalida::ErrorInstalacion);
        }
        // The screen stays on Progreso: the program ends before the finish screen is reached.
        ASSERT_EQ(pantalla.mensajes.size(), 1u);
        EXPECT_EQ(pantalla.mensajes[0].texto, "No se ha encontrado información para la instalación.");
        EXPECT_EQ(pantalla.mensajes[0].icono, Icono::Informacion);
        EXPECT_TRUE(pantalla.textosCopiando.isEmpty());
        EXPECT_EQ(asistente.PantallaActual, Pantalla::Progreso);
    }
}

// The real start: the launcher gets the batch file's host path as one argument, blanks and all.
TEST(LanzadorReal, RutaConBlancosLlegaEnteraComoUnArgumento) {
    // This test uses a real PlataformaPosix whose package folder has blanks in two path
    // components. The launcher records its argument count and first argument, so a path split at a
    // blank would show a count above 1.
    UnidadEmulada unidad;
    ConfiguracionPosix conf = unidad.Configuracion("Mis Paquetes/CRW 10");
    const QString registro = unidad.tmp.path() + "/lanzados.txt";
    const QString lanzador = unidad.tmp.path() + "/lanzador.sh";
    EscribeHost(lanzador, ("#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" + registro + "'\n").toUtf8());
    QFile::setPermissions(lanzador, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::WriteOwner);
    conf.lanzador = lanzador;
    PlataformaPosix plataforma(conf);
    ConstruyeMuestra(*BuscaPaquete(" PREINSTALACION CRW10"), unidad.Host("Mis Paquetes/CRW 10"), "100");
    QDir().mkpath(unidad.Host("Programas"));
    InterfazGuion interfaz;
    frm_Instalacion f(plataforma, interfaz, " PREINSTALACION CRW10");
    // The form installs through the real InstalaPaquete. Load, one timer tick and two clicks of
    // button 0 take the wizard to the finish screen.
    f.InstalaPaquete = InstalaPaquete;
    f.Form_Load();
    f.Timer1_Timer();
    f.SSCommand1_Click(0);
    f.SSCommand1_Click(0);
    ASSERT_EQ(f.PantallaActual, Pantalla::Fin);

    // The launcher runs detached: wait for both lines.
    QElapsedTimer reloj;
    reloj.start();
    while (LeeHost(registro).count('\n') < 2 && reloj.elapsed() < 10000) QThread::msleep(20);
    const QString carpeta = unidad.Host("Mis Paquetes/CRW 10");
    QStringList lineas = QString::fromUtf8(LeeHost(registro)).split('\n', Qt::SkipEmptyParts);
    lineas.sort();
    EXPECT_EQ(lineas,
              (QStringList{"1|" + carpeta + "/Ejecuta_REGISTRO_CRW10_CarpetaComunes.bat",
                           "1|" + carpeta + "/REGISTRO_CRW10.bat"}));
}

// --- The maker's tool ---

TEST(Muestras, MiembrosNecesariosPorArchivo) {
    const QStringList dll = MiembrosNecesarios(*BuscaPaquete(" PREINSTALACION DLL"));
    // The driver package reads the DLL archive: both scripts, both version branches.
    EXPECT_EQ(MiembrosNecesarios(*BuscaPaquete(" DRIVER ZELKOVA")), dll);
    EXPECT_EQ(dll,
              (QStringList{"TeeChart.ocx",
                           "zelkova.dll",
                           "zelkova.oca",
                           "zelkova.ocx",
                           "DESREG_ZELKOVA.bat",
                           "REG_ZELKOVA.bat",
                           "zelkova.hlp",
                           "zelkova.lib",
                           "zelkova.tlb"}));
    // These counts equal the CRW10 and ADO script totals (48 and 18): one required member per
    // step.
    EXPECT_EQ(MiembrosNecesarios(*BuscaPaquete(" PREINSTALACION CRW10")).size(), 48);
    EXPECT_EQ(MiembrosNecesarios(*BuscaPaquete(" PREINSTALACION ADO")).size(), 18);
}

// A complete sample reports no absent members and code 0. Names stored under a folder or in
// another case still match.
TEST(Muestras, CompruebaListaLosQueFaltan) {
    QTemporaryDir tmp;
    const FilaCatalogo& fila = *BuscaPaquete(" DRIVER ZELKOVA");
    ConstruyeMuestra(fila, tmp.path(), "4250");
    qint16 codigo = -1;
    EXPECT_TRUE(MiembrosAusentes(fila, tmp.path() + "/FIC_PREINSTALACIONDLL.ZIP", codigo).isEmpty());
    EXPECT_EQ(codigo, 0);

    // Members stored under a folder and in another case still count; absent ones are listed.
    EscribeZip(tmp.path() + "/real.zip",
               {{"SYSTEM/TEECHART.OCX", "x"}, {"zelkova.dll", "x"}, {"bat/REG_ZELKOVA.bat", "x"}});
    EXPECT_EQ(
        MiembrosAusentes(fila, tmp.path() + "/real.zip", codigo),
        (QStringList{"zelkova.oca", "zelkova.ocx", "DESREG_ZELKOVA.bat", "zelkova.hlp", "zelkova.lib", "zelkova.tlb"}));
    // A missing archive also gives an empty list, but with code 100, so an empty list alone does
    // not prove the archive is complete.
    EXPECT_TRUE(MiembrosAusentes(fila, tmp.path() + "/no-existe.zip", codigo).isEmpty());
    EXPECT_EQ(codigo, 100);
    // A catalogue row with no script: building its sample throws std::runtime_error.
    const FilaCatalogo sinGuion{" IRIS v104", "IRIS", "FIC_IRIS_V104.ZIP"};
    EXPECT_THROW(ConstruyeMuestra(sinGuion, tmp.path(), "104"), std::runtime_error);
}

// BuscaGuion matches the identifier exactly, so a missing leading blank or an extra trailing blank
// finds nothing. For Zelkova, version 420 selects the 5-step branch and an empty version the
// 8-step one.
TEST(Guiones, TotalesYBusqueda) {
    struct Caso {
        const char* id;
        const char* version;
        int total; // -1: no script
    } casos[] = {
        {" PREINSTALACION ADO", "", 18},
        {" PREINSTALACION CRW10", "", 48},
        {" PREINSTALACION DLL", "", 1},
        {" DRIVER ZELKOVA", "420", 5},
        {" DRIVER ZELKOVA", "", 8},
        {"PREINSTALACION CRW10", "", -1},
        {" PREINSTALACION CRW10 ", "", -1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.id);
        const Guion* g = BuscaGuion(QString::fromUtf8(caso.id), QString::fromUtf8(caso.version));
        if (caso.total < 0) {
            EXPECT_EQ(g, nullptr);
        } else {
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->total, caso.total);
            // The script's member list has one entry per step, so its size equals the total.
            EXPECT_EQ(MiembrosGuion(*g).size(), caso.total);
        }
    }
}

} // namespace
