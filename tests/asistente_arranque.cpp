/*
 * Drives the wizard's start-up through AsistentePrueba: a good package reaches the welcome screen
 * with its title, folder and version fields filled, and each failing check ends with one critical
 * box and the start-up failure code. Arranca and Pulsa return kSigue while the wizard keeps
 * running and an exit code once it ends. The lock shared between instances, a drive-root package
 * folder and an unreadable Setup.lst, through a platform that overrides reading, are covered too.
 */
#include <gtest/gtest.h>

#include <QLockFile>

#include "AsistentePrueba.h"

namespace {

// What Arranca and Pulsa return while the program keeps running; any other value is the exit code
// it ended with.
constexpr int kSigue = -1;
const int kFalloArranque = static_cast<int>(CodigoSalida::FalloArranque);

TEST(Arranque, PaqueteRuntimeLlegaALaBienvenida) {
    AsistentePrueba p;
    p.PreparaPaquete("FIC_PREINSTALACIONCRW10.ZIP");
    // A setting under the runtime code must play no part.
    p.PonAjuste("CRW10", "BDD", "RUTABDDEMPRESA", "D:\\Otra\\BDD");
    ASSERT_EQ(p.Arranca(), kSigue) << p.interfaz.TextosMensajes().join("|").toStdString();

    auto& f = p.Asistente();
    // The identifier keeps its leading blank, and the program code is what follows
    // "PREINSTALACION".
    EXPECT_EQ(f.IdPaquete, " PREINSTALACION CRW10");
    EXPECT_EQ(f.PantallaActual, Pantalla::Bienvenida);
    EXPECT_EQ(f.CodigoPrograma, "CRW10");
    EXPECT_EQ(f.RutaFicheroZip, p.Plataforma().DirectorioAplicacion() + "\\FIC_PREINSTALACIONCRW10.ZIP");
    EXPECT_EQ(f.DirectorioUbi, "C:\\Programas");
    EXPECT_EQ(p.interfaz.textoCarpeta, "C:\\Programas");
    // With no version stored for the code, the label keeps only its fixed parts around empty
    // fields.
    EXPECT_EQ(f.LbVersionActual, "v () del ");
    // The title comes from Setup.lst, not from the identifier: the code is CRW10 but the title
    // names ALDER with version 116 laid out as v1.1.6.
    EXPECT_EQ(f.TituloActualizacion, "INSTALACION ALDER v1.1.6 (2) del 01/02/2010");
    EXPECT_EQ(p.interfaz.estado.titulo, f.TituloActualizacion);
    EXPECT_TRUE(p.interfaz.mensajes.empty());

    // Loaded hidden with the 500 ms timer, which its tick turns off before the start-up, then
    // shown with the provisional title first.
    EXPECT_EQ(p.interfaz.eventos.indexOf("ActivaTemporizador 500"), 0);
    EXPECT_EQ(p.interfaz.eventos.indexOf("DesactivaTemporizador"), 1);
    EXPECT_GT(p.interfaz.eventos.indexOf("MuestraVentana"), 1);
    EXPECT_EQ(p.interfaz.temporizadorMs, 0);
    // The provisional title is "INSTALACION VERSION" followed by the identifier with its leading
    // blank, hence the double space.
    EXPECT_TRUE(p.interfaz.eventos.contains("PonTitulo INSTALACION VERSION  PREINSTALACION CRW10"));
    EXPECT_FALSE(p.interfaz.estado.barraVisible);
    EXPECT_EQ(p.interfaz.estado.copiando, "");

    EXPECT_EQ(p.interfaz.PanelVisible(), 0);
    // Panel 0 is the welcome screen; paragraphs are separated by CRLF pairs and the package name
    // keeps its leading blank after "de".
    EXPECT_EQ(p.interfaz.estado.textos[0],
              QString::fromUtf8("\r\nBienvenido\r\n\r\nBienvenido al asistente para la instalación de  PREINSTALACION "
                                "CRW10, que instalará los archivos necesarios en el sistema.\r\n\r\nPresione "
                                "continuar para empezar"));
    EXPECT_EQ(p.interfaz.estado.botones[0].titulo, "&Continuar");
    EXPECT_EQ(p.interfaz.estado.botones[1].titulo, "S&alir");
    EXPECT_TRUE(p.interfaz.estado.botones[0].visible);
    EXPECT_TRUE(p.interfaz.estado.botones[1].visible);

    // The timer fires once only.
    f.Timer1_Timer();
    EXPECT_EQ(p.interfaz.eventos.count("MuestraVentana"), 1);
}

// For " OLIVE v235" the settings are read under TANSY: the folder is RUTABDDEMPRESA without its
// last part, C:\Programas\Olive\BDD giving C:\Programas\Olive, and the OLIVE version 999 is
// ignored.
TEST(Arranque, PaqueteDeProductoUsaLaCarpetaInstaladaYLaVersion) {
    AsistentePrueba p(" OLIVE v235");
    p.PreparaPaquete("FIC_OLIVE_V235.ZIP");
    p.PonAjuste("TANSY", "BDD", "RUTABDDEMPRESA", "C:\\Programas\\Olive\\BDD");
    p.PonAjuste("TANSY", "VERSION", "VERSION", "234");
    p.PonAjuste("TANSY", "VERSION", "NUM_REVISION", "5");
    p.PonAjuste("TANSY", "VERSION", "FECHA_VERSION", "03/03/2011");
    p.PonAjuste("OLIVE", "VERSION", "VERSION", "999");
    ASSERT_EQ(p.Arranca(), kSigue);
    EXPECT_EQ(p.Asistente().DirectorioUbi, "C:\\Programas\\Olive");
    EXPECT_EQ(p.interfaz.textoCarpeta, "C:\\Programas\\Olive");
    // Copied as stored: no dots inserted.
    EXPECT_EQ(p.Asistente().LbVersionActual, "v234 (5) del 03/03/2011");
}

TEST(Arranque, ZelkovaTituloSinRevision) {
    AsistentePrueba p(" DRIVER ZELKOVA");
    p.PreparaPaquete(
        "FIC_PREINSTALACIONDLL.ZIP",
        "[PROGRAMA]\r\nZELKOVA\r\n[VERSION]\r\n4250\r\n[REVISION]\r\n9\r\n[FECHA VERSION]\r\n1/1/2010\r\n");
    ASSERT_EQ(p.Arranca(), kSigue);
    EXPECT_EQ(p.Asistente().TituloActualizacion, "INSTALACION ZELKOVA v4.2.5.0 del 1/1/2010");
}

// Drive D: maps to the package folder itself, so the application directory is the root "D:\" and
// appending "\FIC_..." gives two backslashes.
TEST(Arranque, InstaladorEnLaRaizDeUnaUnidadDuplicaElSeparador) {
    AsistentePrueba p;
    p.configuracion.unidades[QChar(u'D')] = p.Host("paquete");
    p.PreparaPaquete("FIC_PREINSTALACIONCRW10.ZIP");
    ASSERT_EQ(p.Arranca(), kSigue) << p.interfaz.TextosMensajes().join("|").toStdString();
    EXPECT_EQ(p.Asistente().RutaFicheroZip, "D:\\\\FIC_PREINSTALACIONCRW10.ZIP");
}

// One start-up failure: the identifier, whether the zip and Setup.lst are laid in the package
// folder, whether another holder has the lock, and the expected box text.
struct CasoFallo {
    const char* nombre;
    friend void PrintTo(const CasoFallo& c, std::ostream* os) { *os << c.nombre; }
    const char* idPaquete;
    bool conArchivo;
    bool conSetup;
    bool otraInstancia;
    const char* texto; // %1: the installer's folder
};

class ArranqueFalla : public testing::TestWithParam<CasoFallo> {};

TEST_P(ArranqueFalla, CajaDeErrorYFinDelPrograma) {
    const auto& caso = GetParam();
    AsistentePrueba p(caso.idPaquete);
    if (caso.conArchivo) p.EscribeFichero("paquete/FIC_PREINSTALACIONCRW10.ZIP", "PK");
    if (caso.conSetup) p.EscribeFichero("paquete/Setup.lst", kSetupLstAlder);
    // The lock object exists in every case but is taken only when asked, so the installer then
    // finds the lock held by someone else.
    QLockFile otra(p.configuracion.ficheroBloqueo);
    if (caso.otraInstancia) {
        ASSERT_TRUE(otra.tryLock());
    }

    EXPECT_EQ(p.Arranca(), kFalloArranque);
    ASSERT_EQ(p.interfaz.mensajes.size(), 1u);
    const auto& m = p.interfaz.mensajes[0];
    // %1 is replaced by the application directory, since the missing-file texts name the full
    // expected path.
    EXPECT_EQ(m.texto, QString::fromUtf8(caso.texto).arg(p.Plataforma().DirectorioAplicacion()));
    EXPECT_EQ(m.icono, Icono::Critico);
    EXPECT_EQ(m.botones, Botones::Aceptar);
    // Nothing reached the welcome screen.
    EXPECT_NE(p.interfaz.PanelVisible(), 0);
}

// The ALDER case has no zip yet reports the missing earlier version, so the product check comes
// before the file check; without the leading blank the identifier yields an empty program name in
// the text.
INSTANTIATE_TEST_SUITE_P(
    Comprobaciones, ArranqueFalla,
    testing::Values(
        CasoFallo{"OtraInstancia", " PREINSTALACION CRW10", true, true, true, "Ya existe una versión ejecutándose."},
        CasoFallo{"ProductoNoInstaladoAntesQueElArchivo",
                  " ALDER v116",
                  false,
                  true,
                  false,
                  "No se ha encontrado ninguna versión anterior del programa ALDER\r\n\r\nEste fichero es una "
                  "actualización.\r\n\r\nEjecute el programa completo de Instalación."},
        CasoFallo{"IdentificadorDesconocido",
                  "PREINSTALACION CRW10",
                  true,
                  true,
                  false,
                  "No se ha encontrado ninguna versión anterior del programa \r\n\r\nEste fichero es una "
                  "actualización.\r\n\r\nEjecute el programa completo de Instalación."},
        CasoFallo{"FaltaElArchivo",
                  " PREINSTALACION CRW10",
                  false,
                  true,
                  false,
                  "No se ha encontrado el fichero \r\n\r\n%1\\FIC_PREINSTALACIONCRW10.ZIP\r\n\r\nnecesario para la "
                  "Instalación."},
        CasoFallo{"FaltaSetupLst",
                  " PREINSTALACION CRW10",
                  true,
                  false,
                  false,
                  "No se ha encontrado el fichero: \r\n\r\n%1\\Setup.lst\r\n\r\nLa instalación no puede continuar."}),
    [](const auto& info) { return std::string(info.param.nombre); });

// The first instance keeps its lock: a second platform on the same lock file sees an instance
// running, the first does not count itself, and it still moves on to the folder screen.
TEST(Arranque, LaPrimeraInstanciaSigueSinMolestias) {
    AsistentePrueba primera;
    primera.PreparaPaquete("FIC_PREINSTALACIONCRW10.ZIP");
    ASSERT_EQ(primera.Arranca(), kSigue);

    // A second installer sharing the same lock.
    EntornoPrueba otraMaquina;
    otraMaquina.configuracion.ficheroBloqueo = primera.configuracion.ficheroBloqueo;
    EXPECT_TRUE(otraMaquina.Plataforma().OtraInstanciaEnMarcha());
    EXPECT_FALSE(primera.Plataforma().OtraInstanciaEnMarcha());
    EXPECT_EQ(primera.Pulsa(0), kSigue);
    EXPECT_EQ(primera.Asistente().PantallaActual, Pantalla::Carpeta);
}

// Setup.lst is there but cannot be read (permissions, an I/O error).
class PlataformaSinLectura : public PlataformaPosix {
public:
    using PlataformaPosix::PlataformaPosix;
    // Every read fails with PermisoDenegado, so Setup.lst cannot be opened even though it is
    // there.
    std::unique_ptr<QIODevice> AbreLectura(const QString&) override {
        throw ErrorPlataforma::DeNumero(ErrorPlataforma::PermisoDenegado);
    }
};

TEST(Arranque, SetupLstIlegibleDaUnaCajaClara) {
    AsistentePrueba p;
    p.PreparaPaquete("FIC_PREINSTALACIONCRW10.ZIP");
    PlataformaSinLectura plataforma(p.configuracion);
    // Built directly instead of through Arranca so the failing platform is used; Captura runs the
    // start-up and returns the exit code it ends with.
    frm_Instalacion f(plataforma, p.interfaz, " PREINSTALACION CRW10");
    EXPECT_EQ(AsistentePrueba::Captura([&] { f.IniciaInstalacion(); }), kFalloArranque);
    ASSERT_EQ(p.interfaz.mensajes.size(), 1u);
    EXPECT_EQ(p.interfaz.mensajes[0].texto,
              "No se ha podido leer el fichero: \r\n\r\n" + plataforma.DirectorioAplicacion() +
                  "\\Setup.lst\r\n\r\nLa instalación no puede continuar.");
}

} // namespace
