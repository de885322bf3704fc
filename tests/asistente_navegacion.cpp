/*
 * Drives the wizard past its welcome screen: the folder screen's checks, the progress screen that
 * runs the install script, the finish screen, the exit button's question and the unattended run,
 * which goes through the same wizard. EnCarpeta leaves a wizard on the folder screen with
 * C:\Programas present and no boxes recorded, so each of its tests starts there. Results are read
 * from the test interface's recorded events, state and boxes, and from ejecucionesScript, the
 * count of script runs.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "AsistentePrueba.h"
#include "db/jet/ErrorMotor.h"
#include "ui/desatendido/InterfazDesatendida.h"

namespace {

// What Pulsa returns while the wizard keeps running; any other value is the exit code.
constexpr int kSigue = -1;

// Box shown for a folder that is not a full path on an assigned drive with an existing parent; it
// is compared exactly, CRLF pairs included.
const QString kMensajeRuta = QString::fromUtf8(
    "La ruta de instalación deber ser completa e incluir la especificación de unidad \r\n\r\n"
    "y la ruta de acceso al directorio a partir del directorio raíz.\r\n\r\n"
    "Ejemplo: C:\\PROGRAMAS\\MIPROGRAMA");

// A wizard on its folder screen.
class EnCarpeta : public testing::Test {
protected:
    void SetUp() override {
        // Relative to the test's host folder, where C holds drive C:; the empty file only makes
        // its folder exist.
        p.EscribeFichero("C/Programas/.guardar", ""); // C:\Programas exists
        p.PreparaPaquete("FIC_PREINSTALACIONCRW10.ZIP");
        ASSERT_EQ(p.Arranca(), kSigue);
        ASSERT_EQ(p.Pulsa(0), kSigue);
        ASSERT_EQ(p.Asistente().PantallaActual, Pantalla::Carpeta);
        // Drops the start-up's boxes so each test sees only its own.
        p.interfaz.mensajes.clear();
    }
    AsistentePrueba p;
};

TEST_F(EnCarpeta, PantallaDeCarpeta) {
    EXPECT_EQ(p.interfaz.PanelVisible(), 1);
    EXPECT_EQ(p.interfaz.estado.textos[1],
              QString::fromUtf8("\r\nSeleccione la carpeta de la aplicación\r\n\r\nUtilice el campo siguiente para "
                                "especificar la carpeta donde desea copiar los archivos de la aplicación.\r\n\r\nPara "
                                "especificar una carpeta distinta, escriba un nuevo nombre o utilice el botón Examinar "
                                "para seleccionar una carpeta existente."));
    EXPECT_EQ(p.interfaz.estado.botones[0].titulo, "&Siguiente");
    EXPECT_EQ(p.interfaz.estado.botones[1].titulo, "S&alir");
    EXPECT_TRUE(p.interfaz.estado.botones[0].activo);
    EXPECT_TRUE(p.interfaz.estado.botones[1].activo);
    // The hourglass was on during the step only.
    const auto& ev = p.interfaz.eventos;
    // The hourglass goes on before panel 1 is shown and its last switch-off comes after, so it
    // covers the whole step.
    EXPECT_LT(ev.indexOf("PonCursorEspera 1"), ev.indexOf("MuestraPanel 1"));
    EXPECT_GT(ev.lastIndexOf("PonCursorEspera 0"), ev.indexOf("MuestraPanel 1"));
    EXPECT_FALSE(p.interfaz.estado.cursorEspera);
    EXPECT_EQ(p.ejecucionesScript, 0);
}

// One folder entry: the typed text, what is laid first, the answer to the create question, whether
// the wizard reaches Fin and runs the script, which box is expected, and host paths that must or
// must not exist afterwards.
struct CasoCarpeta {
    const char* nombre;
    friend void PrintTo(const CasoCarpeta& c, std::ostream* os) { *os << c.nombre; }
    const char* texto;
    const char* crearAntes; // host folder or file made first (relative), or null
    bool esFichero;
    std::optional<Respuesta> respuesta; // answer to "¿Desea crearlo?" (null: not asked)
    bool pasa;
    const char* mensaje;     // "ruta", "ubicacion" or null
    const char* hostCreado;  // must exist afterwards (or null)
    const char* hostAusente; // must not exist afterwards (or null)
};

class CompruebaCarpeta : public EnCarpeta, public testing::WithParamInterface<CasoCarpeta> {};

TEST_P(CompruebaCarpeta, Resultado) {
    const auto& c = GetParam();
    if (c.crearAntes) {
        if (c.esFichero) {
            p.EscribeFichero(c.crearAntes, "x");
        } else {
            QDir().mkpath(p.Host(c.crearAntes));
        }
    }
    if (c.respuesta) p.interfaz.Responde(IdMensaje::CrearDirectorio, *c.respuesta);
    p.interfaz.textoCarpeta = QString::fromUtf8(c.texto);
    // focoCarpeta counts moves of the focus to the folder field; only the missing-location box
    // moves it, once.
    const int focoAntes = p.interfaz.focoCarpeta;

    ASSERT_EQ(p.Pulsa(0), kSigue);

    EXPECT_EQ(p.Asistente().PantallaActual, c.pasa ? Pantalla::Fin : Pantalla::Carpeta);
    EXPECT_EQ(p.ejecucionesScript, c.pasa ? 1 : 0);
    // Expected boxes in the order they come: location needed, then the create question, then the
    // path box; with No to the question that box alone shows and the wizard stays on Carpeta.
    QStringList esperados;
    if (c.mensaje && std::string(c.mensaje) == "ubicacion")
        esperados << QString::fromUtf8("Es necesaria la ubicación del programa.");
    if (c.respuesta) esperados << QString::fromUtf8("El directorio especificado no existe. ¿Desea crearlo?");
    if (c.mensaje && std::string(c.mensaje) == "ruta") esperados << kMensajeRuta;
    EXPECT_EQ(p.interfaz.TextosMensajes(), esperados);
    for (const auto& m : p.interfaz.mensajes) {
        if (m.texto == kMensajeRuta) {
            EXPECT_EQ(m.icono, Icono::Critico);
        }
        if (m.id == IdMensaje::CrearDirectorio) {
            EXPECT_EQ(m.icono, Icono::Pregunta);
        }
        if (m.texto.startsWith("Es necesaria")) {
            EXPECT_EQ(m.icono, Icono::Ninguno);
        }
    }
    EXPECT_EQ(p.interfaz.focoCarpeta - focoAntes, c.mensaje && std::string(c.mensaje) == "ubicacion" ? 1 : 0);
    if (c.hostCreado) {
        EXPECT_TRUE(QFileInfo(p.Host(c.hostCreado)).isDir()) << c.hostCreado;
    }
    if (c.hostAusente) {
        EXPECT_FALSE(p.Existe(c.hostAusente)) << c.hostAusente;
    }
    // Both buttons are enabled again when the click ends.
    EXPECT_TRUE(p.interfaz.estado.botones[1].activo);
}

// An existing file counts as a folder and letter case is ignored; a missing last folder is asked
// about, while a missing parent, surrounding blanks, an unassigned drive, < or an inner colon get
// the path box.
INSTANTIATE_TEST_SUITE_P(
    Carpetas, CompruebaCarpeta,
    testing::Values(
        CasoCarpeta{"Vacia", "", nullptr, false, {}, false, "ubicacion", nullptr, nullptr},
        CasoCarpeta{"SoloBlancos", "   ", nullptr, false, {}, false, "ubicacion", nullptr, nullptr},
        CasoCarpeta{"Relativa", "Programas\\Nuevo", nullptr, false, {}, false, "ruta", nullptr, nullptr},
        CasoCarpeta{"Existente", "C:\\Programas", nullptr, false, {}, true, nullptr, nullptr, nullptr},
        CasoCarpeta{"ExistenteOtraCaja", "c:\\PROGRAMAS", nullptr, false, {}, true, nullptr, nullptr, nullptr},
        CasoCarpeta{"FicheroCuentaComoCarpeta",
                    "C:\\Programas\\nota.txt",
                    "C/Programas/nota.txt",
                    true,
                    {},
                    true,
                    nullptr,
                    nullptr,
                    nullptr},
        CasoCarpeta{"FaltaYSeCrea",
                    "C:\\Programas\\Nueva",
                    nullptr,
                    false,
                    Respuesta::Si,
                    true,
                    nullptr,
                    "C/Programas/Nueva",
                    nullptr},
        CasoCarpeta{"FaltaYNoSeCrea",
                    "C:\\Programas\\Nueva",
                    nullptr,
                    false,
                    Respuesta::No,
                    false,
                    nullptr,
                    nullptr,
                    "C/Programas/Nueva"},
        CasoCarpeta{"FaltaElPadre", "C:\\NoHay\\Nueva", nullptr, false, {}, false, "ruta", nullptr, "C/NoHay"},
        CasoCarpeta{"BlancosAlrededorNoSeQuitan",
                    " C:\\Programas\\Con Blanco ",
                    nullptr,
                    false,
                    {},
                    false,
                    "ruta",
                    nullptr,
                    nullptr},
        CasoCarpeta{"UnidadSinAsignar", "Q:\\Algo", nullptr, false, {}, false, "ruta", nullptr, nullptr},
        CasoCarpeta{"CaracteresProhibidos", "C:\\Programas\\a<b", nullptr, false, {}, false, "ruta", nullptr, nullptr},
        CasoCarpeta{"DosPuntosEnMedio", "C:\\Programas\\x:y", nullptr, false, {}, false, "ruta", nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.nombre); });

// eventosAlEjecutar holds the events recorded up to the script's run, so it shows the progress
// screen's set-up; LbIPPublica starts non-empty to show the address request resets it.
TEST_F(EnCarpeta, LaPantallaDeProgresoPideLaDireccionYLuegoEjecutaElScript) {
    p.Asistente().LbIPPublica = "antes";
    ASSERT_EQ(p.Pulsa(0), kSigue);
    ASSERT_EQ(p.ejecucionesScript, 1);
    // Screen 4 was set up before the script ran, and the address request had run.
    const auto& ev = p.eventosAlEjecutar;
    EXPECT_TRUE(ev.contains("MuestraPanel 2"));
    EXPECT_TRUE(ev.contains("PonTextoPantalla 2"));
    EXPECT_TRUE(ev.contains("PonBotonVisible 0 0"));
    EXPECT_TRUE(ev.contains("PonTituloBoton 1 &Cancelar"));
    // Both buttons stay disabled while the script runs.
    EXPECT_GT(ev.lastIndexOf("PonBotonActivo 0 0"), ev.lastIndexOf("PonBotonActivo 0 1"));
    EXPECT_GT(ev.lastIndexOf("PonBotonActivo 1 0"), ev.lastIndexOf("PonBotonActivo 1 1"));
    // The Cancel title is the last step before the script starts.
    EXPECT_EQ(ev.last(), "PonTituloBoton 1 &Cancelar");
    EXPECT_EQ(p.Asistente().LbIPPublica, "");
    EXPECT_EQ(p.interfaz.estado.textos[2],
              QString::fromUtf8("\r\nRealizando la actualización...\r\n\r\nEspere unos momentos mientras el programa "
                                "actualiza los ficheros necesarios.\r\n\r\n"));

    // Finish screen.
    EXPECT_EQ(p.interfaz.PanelVisible(), 3);
    EXPECT_EQ(p.interfaz.estado.textos[3],
              QString::fromUtf8("\r\nInstalación realizada satisfactoriamente\r\n\r\nLa instalación ha terminado y se "
                                "ha instalado correctamente la aplicación.\r\n\r\nElija Cerrar para salir de la "
                                "instalación."));
    EXPECT_FALSE(p.interfaz.estado.botones[0].visible);
    EXPECT_TRUE(p.interfaz.estado.botones[1].visible);
    EXPECT_TRUE(p.interfaz.estado.botones[1].activo);
    EXPECT_EQ(p.interfaz.estado.botones[1].titulo, "&Cerrar");

    // "&Cerrar" ends the program without a question.
    EXPECT_EQ(p.Pulsa(1), static_cast<int>(CodigoSalida::Terminada));
    EXPECT_TRUE(p.interfaz.mensajes.empty());
}

// A platform error 53 from the script gives one critical box with its number and text, ends with
// ErrorInstalacion, and the finish panel never shows.
TEST_F(EnCarpeta, UnErrorDelScriptSeInformaYTerminaConError) {
    p.alEjecutarScript = [] { throw ErrorPlataforma::DeNumero(ErrorPlataforma::ArchivoNoEncontrado); };
    EXPECT_EQ(p.Pulsa(0), static_cast<int>(CodigoSalida::ErrorInstalacion));
    ASSERT_EQ(p.interfaz.mensajes.size(), 1u);
    EXPECT_EQ(p.interfaz.mensajes[0].texto,
              QString::fromUtf8("Se ha producido un error durante la instalación.\r\n\r\nError: 53 - No se encontró el "
                                "archivo\r\n\r\nLa instalación no se ha completado."));
    EXPECT_EQ(p.interfaz.mensajes[0].icono, Icono::Critico);
    EXPECT_NE(p.interfaz.PanelVisible(), 3);
}

// An error from the data engine carries its own number, 3376, and the engine's text for the table
// named.
TEST_F(EnCarpeta, UnErrorDelMotorDeDatosLlevaSuNumero) {
    p.alEjecutarScript = [] { throw jet::ErrorMotor(jet::NumeroError::TablaNoExiste, "ARTICULOS"); };
    EXPECT_EQ(p.Pulsa(0), static_cast<int>(CodigoSalida::ErrorInstalacion));
    ASSERT_EQ(p.interfaz.mensajes.size(), 1u);
    EXPECT_TRUE(p.interfaz.mensajes[0].texto.contains(
        "\r\n\r\nError: 3376 - " + jet::TextoError(jet::NumeroError::TablaNoExiste, "ARTICULOS") + "\r\n\r\n"))
        << p.interfaz.mensajes[0].texto.toStdString();
}

// A FinPrograma thrown by the script ends the program with its own code and no box.
TEST_F(EnCarpeta, UnFinDelProgramaDentroDelScriptSePropagaTalCual) {
    p.alEjecutarScript = [] { throw FinPrograma(CodigoSalida::ErrorInstalacion); };
    EXPECT_EQ(p.Pulsa(0), static_cast<int>(CodigoSalida::ErrorInstalacion));
    EXPECT_TRUE(p.interfaz.mensajes.empty());
}

struct CasoSalida {
    const char* nombre;
    friend void PrintTo(const CasoSalida& c, std::ostream* os) { *os << c.nombre; }
    // pulsacionesAntes is 0 to press exit on welcome, 1 to press it on the folder screen.
    int pulsacionesAntes; // forward clicks before the exit button: 0 welcome, 1 folder
    Respuesta respuesta;
    int estado;
};

class BotonSalir : public testing::TestWithParam<CasoSalida> {};

// The exit button always asks first; No keeps the wizard on the same screen with both buttons
// enabled again, Yes ends it with CanceladaUsuario.
TEST_P(BotonSalir, PreguntaAntesDeCancelar) {
    const auto& c = GetParam();
    AsistentePrueba p;
    p.EscribeFichero("C/Programas/.guardar", "");
    p.PreparaPaquete("FIC_PREINSTALACIONCRW10.ZIP");
    ASSERT_EQ(p.Arranca(), kSigue);
    for (int i = 0; i < c.pulsacionesAntes; ++i) ASSERT_EQ(p.Pulsa(0), kSigue);
    const Pantalla pantalla = p.Asistente().PantallaActual;
    p.interfaz.Responde(IdMensaje::CancelarActualizacion, c.respuesta);

    EXPECT_EQ(p.Pulsa(1), c.estado);
    ASSERT_EQ(p.interfaz.mensajes.size(), 1u);
    EXPECT_EQ(p.interfaz.mensajes[0].texto, QString::fromUtf8("¿Desea cancelar la actualización del programa?"));
    EXPECT_EQ(p.interfaz.mensajes[0].botones, Botones::SiNo);
    EXPECT_EQ(p.Asistente().PantallaActual, pantalla);
    if (c.estado == kSigue) {
        EXPECT_TRUE(p.interfaz.estado.botones[0].activo);
        EXPECT_TRUE(p.interfaz.estado.botones[1].activo);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Salir, BotonSalir,
    testing::Values(CasoSalida{"BienvenidaNo", 0, Respuesta::No, kSigue},
                    CasoSalida{"BienvenidaSi", 0, Respuesta::Si, static_cast<int>(CodigoSalida::CanceladaUsuario)},
                    CasoSalida{"CarpetaNo", 1, Respuesta::No, kSigue},
                    CasoSalida{"CarpetaSi", 1, Respuesta::Si, static_cast<int>(CodigoSalida::CanceladaUsuario)}),
    [](const auto& info) { return std::string(info.param.nombre); });

// None of 0, 2, 6 or 255 names a screen, so MuestraPantalla only hides all panels; showing Carpeta
// first leaves a visible panel to hide.
TEST(Pantallas, NumeroSinPantallaLasOcultaTodas) {
    AsistentePrueba p;
    for (quint8 n : {0, 2, 6, 255}) {
        p.Asistente().MuestraPantalla(Pantalla::Carpeta);
        p.interfaz.eventos.clear();
        p.Asistente().MuestraPantalla(static_cast<Pantalla>(n));
        EXPECT_EQ(p.interfaz.PanelVisible(), -1) << int(n);
        EXPECT_EQ(p.interfaz.eventos, QStringList{"OcultaPantallas"}) << int(n);
    }
}

TEST_F(EnCarpeta, ExaminarCopiaLaSeleccionSoloSiLaHay) {
    // One selection is queued, so the second click sees a cancelled dialog and leaves the text as
    // it was.
    p.interfaz.PreparaBuscaCarpeta("C:\\Programas\\Elegida");
    p.Asistente().cmdExaminar_Click();
    EXPECT_EQ(p.interfaz.textoCarpeta, "C:\\Programas\\Elegida");
    p.Asistente().cmdExaminar_Click(); // cancelled this time
    EXPECT_EQ(p.interfaz.textoCarpeta, "C:\\Programas\\Elegida");
}

TEST_F(EnCarpeta, ElBotonDeAvanceNoHaceNadaFueraDeLasPantallas1y3) {
    // On Fin the forward button neither changes the screen nor runs the script again.
    ASSERT_EQ(p.Pulsa(0), kSigue);
    ASSERT_EQ(p.Asistente().PantallaActual, Pantalla::Fin);
    ASSERT_EQ(p.Pulsa(0), kSigue);
    EXPECT_EQ(p.Asistente().PantallaActual, Pantalla::Fin);
    EXPECT_EQ(p.ejecucionesScript, 1);
}

// The unattended mode is the same wizard driven forward by itself.
TEST(Desatendido, LlegaAlFinalYCreaLaCarpeta) {
    // Uses the unattended interface in place of the test one, with InstalaPaquete replaced by a
    // counter; the create question is answered by itself and its text goes to the error stream.
    AsistentePrueba p;
    p.EscribeFichero("C/Programas/.guardar", "");
    p.PreparaPaquete("FIC_PREINSTALACIONCRW10.ZIP");
    std::ostringstream salida, errores;
    InterfazDesatendida interfaz(salida, errores);
    frm_Instalacion f(p.Plataforma(), interfaz, " PREINSTALACION CRW10");
    int ejecuciones = 0;
    f.InstalaPaquete = [&](ContextoInstalacion&) { ++ejecuciones; };
    EXPECT_EQ(EjecutaDesatendido(f, interfaz, "C:\\Programas\\Nueva"), 0);
    EXPECT_EQ(ejecuciones, 1);
    EXPECT_TRUE(QFileInfo(p.Host("C/Programas/Nueva")).isDir());
    EXPECT_EQ(errores.str(), "El directorio especificado no existe. ¿Desea crearlo?\n\n");
}

// A path without a drive is rejected with CarpetaRechazada before any script runs, and the path
// box text goes to the error stream.
TEST(Desatendido, CarpetaRechazadaTerminaConSuEstado) {
    AsistentePrueba p;
    p.PreparaPaquete("FIC_PREINSTALACIONCRW10.ZIP");
    std::ostringstream salida, errores;
    InterfazDesatendida interfaz(salida, errores);
    frm_Instalacion f(p.Plataforma(), interfaz, " PREINSTALACION CRW10");
    f.InstalaPaquete = [](ContextoInstalacion&) { FAIL() << "the script must not run"; };
    EXPECT_EQ(EjecutaDesatendido(f, interfaz, "Sin\\Unidad"), static_cast<int>(CodigoSalida::CarpetaRechazada));
    EXPECT_NE(errores.str().find("La ruta de instalación deber ser completa"), std::string::npos);
}

} // namespace
