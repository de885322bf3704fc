// The whole CRW10 road through the real window, frame close, and the end of the program.
#include <QRegularExpression>
#include <QTreeWidget>

#include "../EjecutorPrueba.h"
#include "../PlataformaSinBloqueo.h"
#include "VentanaPrueba.h"
#include "platform/FinPrograma.h"
#include "ui/qt/EjecutaVentana.h"
#include "ui/qt/frm_BuscarCarpeta.h"

namespace {

// The expected texts contain accented letters written in UTF-8 source, so they are built with
// fromUtf8.
QString ConSaltos(const char* texto) { return QString::fromUtf8(texto); }

TEST_F(VentanaPrueba, RecorridoCompletoDelPaqueteCrw10) {
    // C:\Datos must exist so that the folder dialog can find and select it later.
    QDir().mkpath(e.Host("C/Datos"));
    Carga();
    // Hidden at load; the start-up comes from Timer1, 500 ms later.
    EXPECT_FALSE(v().isVisible());
    EXPECT_TRUE(v().Timer1->isActive());
    EXPECT_EQ(v().Timer1->interval(), 500);
    ASSERT_TRUE(EsperaHasta([this] { return v().sspanPantallas[0]->isVisible(); }));

    // Welcome.
    EXPECT_EQ(v().LbTituloSuperior->text(), "INSTALACION CRW10 v1.0.0 (1) del 01/01/2026");
    EXPECT_EQ(v().Label1[0]->text(),
              ConSaltos("\nBienvenido\n\nBienvenido al asistente para la instalación de  PREINSTALACION CRW10, que "
                        "instalará los archivos necesarios en el sistema.\n\nPresione continuar para empezar"));
    EXPECT_EQ(v().SSCommand1[0]->text(), "&Continuar");
    EXPECT_EQ(v().SSCommand1[1]->text(), "S&alir");
    EXPECT_FALSE(v().BarraProgreso->isVisible());
    EXPECT_EQ(v().txtDirectorioUbi->text(), "C:\\Programas");
    Captura("1-bienvenida");

    // "S&alir", answered No in the real box: nothing changes.
    {
        CajaVista vista;
        AlAparecer<QMessageBox> respuesta([&](QMessageBox* caja) {
            vista = LeeCaja(caja);
            caja->button(QMessageBox::No)->click();
        });
        // Answering No to the cancel question must leave the status unset and the welcome screen
        // in place.
        Pulsa(v().SSCommand1[1]);
        EXPECT_EQ(vista.titulo, ConSaltos("Instalación"));
        EXPECT_EQ(vista.texto, ConSaltos("¿Desea cancelar la actualización del programa?"));
        EXPECT_EQ(vista.icono, QMessageBox::Question);
        EXPECT_EQ(vista.botones, QStringList({"&No", ConSaltos("&Sí")}));
    }
    EXPECT_FALSE(Estado());
    EXPECT_TRUE(v().sspanPantallas[0]->isVisible());
    EXPECT_TRUE(v().SSCommand1[0]->isEnabled());

    // Folder screen.
    Pulsa(v().SSCommand1[0]);
    ASSERT_TRUE(v().sspanPantallas[1]->isVisible());
    EXPECT_FALSE(v().sspanPantallas[0]->isVisible());
    EXPECT_EQ(v().SSCommand1[0]->text(), "&Siguiente");
    EXPECT_EQ(v().SSCommand1[1]->text(), "S&alir");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr); // the hourglass was for the step only
    Captura("2-carpeta");

    // "E&xaminar...": highlight C:\Datos and accept.
    {
        // The tree is searched recursively for exactly one "Datos" item, which is selected and
        // then accepted with the first dialog button.
        AlAparecer<frm_BuscarCarpeta> dialogo([&](frm_BuscarCarpeta* d) {
            EXPECT_EQ(d->lstDirectorios->topLevelItem(0)->text(0), "C:\\");
            const auto datos = d->lstDirectorios->findItems("Datos", Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_EQ(datos.size(), 1);
            d->lstDirectorios->setCurrentItem(datos.first());
            Captura("3-examinar");
            QTest::mouseClick(d->SSCommand1[0], Qt::LeftButton);
        });
        Pulsa(v().cmdExaminar);
    }
    EXPECT_EQ(v().txtDirectorioUbi->text(), "C:\\Datos");

    // A missing last level: the create question, answered Yes; the installation runs.
    v().txtDirectorioUbi->setFocus();
    // The cursor goes to the end without selecting, so the typed text is appended instead of
    // replacing the folder.
    v().txtDirectorioUbi->end(false);
    QTest::keyClicks(v().txtDirectorioUbi, "\\Nueva");
    EXPECT_EQ(v().txtDirectorioUbi->text(), "C:\\Datos\\Nueva");

    // What the window shows at each yield of the installation; midway, a frame close.
    QStringList captiones;
    bool botonesActivos = false, barraRetrocede = false, cierreAceptado = false;
    int ultimoValor = -1;
    QTimer observador;
    observador.setInterval(0);
    QObject::connect(&observador, &QTimer::timeout, [&] {
        if (!v().sspanPantallas[2]->isVisible()) return;
        // Every sample during copying checks that the forward button is hidden and that the exit
        // button now reads "&Cancelar".
        EXPECT_FALSE(v().SSCommand1[0]->isVisible());
        EXPECT_EQ(v().SSCommand1[1]->text(), "&Cancelar");
        botonesActivos = botonesActivos || v().SSCommand1[0]->isEnabled() || v().SSCommand1[1]->isEnabled();
        // ultimoValor starts at -1, so the first sample never counts as going backwards.
        barraRetrocede = barraRetrocede || v().BarraProgreso->value() < ultimoValor;
        ultimoValor = v().BarraProgreso->value();
        const QString texto = v().LbCopiando->text();
        if (texto.isEmpty() || (!captiones.isEmpty() && captiones.last() == texto)) return;
        captiones << texto;
        // At the tenth distinct caption, a close from the frame is tried. close() returns false
        // when the window refuses it, and the test expects that refusal.
        if (captiones.size() == 10) cierreAceptado = v().close();
        // The screenshot is taken at the twentieth caption, midway through the 48.
        if (captiones.size() == 20) Captura("5-progreso");
    });
    observador.start();
    {
        CajaVista vista;
        // The only box expected during this click is the question about creating the missing last
        // folder level.
        AlAparecer<QMessageBox> respuesta([&](QMessageBox* caja) {
            vista = LeeCaja(caja);
            Captura("4-mensaje");
            caja->button(QMessageBox::Yes)->click();
        });
        Pulsa(v().SSCommand1[0]);
        EXPECT_EQ(vista.texto, ConSaltos("El directorio especificado no existe. ¿Desea crearlo?"));
        EXPECT_EQ(vista.icono, QMessageBox::Question);
    }
    observador.stop();
    EXPECT_TRUE(QFileInfo(e.Host("C/Datos/Nueva")).isDir());
    // One caption per installed file: 28 report-engine files, 17 system files, 3 of the installer.
    EXPECT_EQ(captiones.size(), 48) << captiones.join('\n').toStdString();
    EXPECT_EQ(captiones.filter(QRegularExpression("^Copiando fichero ")).size(), captiones.size());
    EXPECT_EQ(QDir(e.Host("C/WINDOWS/system32")).entryList(QDir::Files).size(), 17);
    EXPECT_FALSE(botonesActivos);
    EXPECT_FALSE(barraRetrocede);
    EXPECT_FALSE(cierreAceptado);
    EXPECT_FALSE(Estado()) << "the frame close during the installation must be ignored";

    // Finish screen.
    ASSERT_TRUE(v().sspanPantallas[3]->isVisible());
    EXPECT_FALSE(v().sspanPantallas[2]->isVisible());
    EXPECT_EQ(v().Label1[3]->text(),
              ConSaltos("\nInstalación realizada satisfactoriamente\n\nLa instalación ha terminado y se ha instalado "
                        "correctamente la aplicación.\n\nElija Cerrar para salir de la instalación."));
    EXPECT_FALSE(v().SSCommand1[0]->isVisible());
    EXPECT_FALSE(v().BarraProgreso->isVisible());
    EXPECT_EQ(v().SSCommand1[1]->text(), "&Cerrar");
    EXPECT_TRUE(v().SSCommand1[1]->isEnabled());
    Captura("6-fin");

    // "&Cerrar" ends the program with status 0, without a question.
    Pulsa(v().SSCommand1[1]);
    EXPECT_EQ(Estado(), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(VentanaPrueba, ExaminarCanceladoOCerradoNoCambiaLaCarpeta) {
    Arranca();
    Pulsa(v().SSCommand1[0]);
    ASSERT_TRUE(v().sspanPantallas[1]->isVisible());
    v().txtDirectorioUbi->setText("C:\\Escrita");
    // Three ways to leave the dialog: its cancel button, the frame close, and Escape. Each must
    // keep the typed folder.
    for (const char* como : {"cancelar", "marco", "escape"}) {
        SCOPED_TRACE(como);
        AlAparecer<frm_BuscarCarpeta> dialogo([&](frm_BuscarCarpeta* d) {
            // An item is selected first, so the folder would change if the dialog were ever taken
            // as accepted.
            d->lstDirectorios->setCurrentItem(d->lstDirectorios->topLevelItem(0));
            if (std::string(como) == "cancelar")
                QTest::mouseClick(d->SSCommand1[1], Qt::LeftButton);
            else if (std::string(como) == "marco")
                d->close();
            else
                QTest::keyClick(d, Qt::Key_Escape);
        });
        Pulsa(v().cmdExaminar);
        EXPECT_EQ(v().txtDirectorioUbi->text(), "C:\\Escrita");
    }
}

// An empty folder is refused with its box, and the keyboard focus goes back to the folder box
// even when the user had moved it to a button.
TEST_F(VentanaPrueba, CarpetaVaciaDevuelveElFocoALaCaja) {
    Arranca();
    Pulsa(v().SSCommand1[0]);
    ASSERT_TRUE(v().sspanPantallas[1]->isVisible());
    // Spaces alone count as an empty folder.
    v().txtDirectorioUbi->setText("   ");
    // The refusal runs twice, and each time the focus starts on a button, so the return of focus
    // is checked again and again.
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        v().SSCommand1[1]->setFocus(Qt::OtherFocusReason);
        CajaVista vista;
        AlAparecer<QMessageBox> caja([&](QMessageBox* c) {
            vista = LeeCaja(c);
            c->button(QMessageBox::Ok)->click();
        });
        Pulsa(v().SSCommand1[0]);
        EXPECT_EQ(vista.texto, ConSaltos("Es necesaria la ubicación del programa."));
        EXPECT_TRUE(v().sspanPantallas[1]->isVisible());
        // The test waits for the focus instead of checking it at once, so a focus change that
        // arrives after the click is still accepted.
        EXPECT_TRUE(EsperaHasta([this] { return v().txtDirectorioUbi->hasFocus(); }));
    }
}

struct CasoCierre {
    const char* nombre;
    // Two forward clicks pass through the installation, so they end on the finish screen.
    int avances;                                          // forward clicks first: 0 welcome, 1 folder, 2 finish
    // When empty, no handler is installed, because the window must close without asking.
    std::optional<QMessageBox::StandardButton> respuesta; // answer to the cancel question, if asked
    std::optional<int> estado;
    friend void PrintTo(const CasoCierre& c, std::ostream* os) { *os << c.nombre; }
};

class CierreMarco : public VentanaPrueba, public testing::WithParamInterface<CasoCierre> {};

// Closing by the frame does what the exit button does.
TEST_P(CierreMarco, HaceLoQueElBotonDeSalida) {
    const auto& c = GetParam();
    // The folder exists beforehand, so the second forward click installs without asking to create
    // it.
    QDir().mkpath(e.Host("C/Programas"));
    Arranca();
    for (int i = 0; i < c.avances; ++i) Pulsa(v().SSCommand1[0]);
    // The screens run 0 welcome, 1 folder, 2 copying, 3 finish. Two clicks end on screen 3, which
    // skips index 2.
    const int panel = c.avances == 2 ? 3 : c.avances;
    ASSERT_TRUE(v().sspanPantallas[panel]->isVisible());

    // The handler exists only for cases with a question, so an unexpected box is not answered.
    std::unique_ptr<AlAparecer<QMessageBox>> respuesta;
    QString texto;
    if (c.respuesta) {
        respuesta = std::make_unique<AlAparecer<QMessageBox>>([&](QMessageBox* caja) {
            texto = caja->text();
            caja->button(*c.respuesta)->click();
        });
    }
    v().close();
    EXPECT_EQ(Estado(), c.estado);
    if (c.respuesta) {
        EXPECT_EQ(texto, QString::fromUtf8("¿Desea cancelar la actualización del programa?"));
    }
    // With no status, the program has not ended, so the window, its screen and its exit button
    // must all still be usable.
    if (!c.estado) {
        EXPECT_TRUE(v().isVisible());
        EXPECT_TRUE(v().sspanPantallas[panel]->isVisible());
        EXPECT_TRUE(v().SSCommand1[1]->isEnabled());
    }
}

// A Yes answer ends with status 2, a No answer keeps the window, and closing from the finish
// screen ends with 0 and asks nothing.
INSTANTIATE_TEST_SUITE_P(Ventana, CierreMarco,
                         testing::Values(CasoCierre{"BienvenidaSi", 0, QMessageBox::Yes, 2},
                                         CasoCierre{"BienvenidaNo", 0, QMessageBox::No, std::nullopt},
                                         CasoCierre{"CarpetaSi", 1, QMessageBox::Yes, 2},
                                         CasoCierre{"FinSinPregunta", 2, std::nullopt, 0}),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(VentanaPrueba, LasTeclasDeAccesoMuevenElAsistente) {
    // C:\Programas is created in advance, so the final Alt+S starts the installation without
    // asking to create the folder.
    QDir().mkpath(e.Host("C/Programas"));
    Arranca();
    v().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v()));
    // A mnemonic presses its button a moment later (the button is seen going down).
    QTest::keyClick(&v(), Qt::Key_C, Qt::AltModifier); // &Continuar
    ASSERT_TRUE(EsperaHasta([this] { return v().sspanPantallas[1]->isVisible(); }));
    {
        AlAparecer<frm_BuscarCarpeta> dialogo([](frm_BuscarCarpeta* d) { d->reject(); });
        QTest::keyClick(&v(), Qt::Key_X, Qt::AltModifier); // E&xaminar...
        // Because the mnemonic acts later, the test waits until the handler has run before going
        // on.
        ASSERT_TRUE(EsperaHasta([&] { return dialogo.Hecho(); }));
    }
    // Offscreen there is no window manager to give the activation back after a dialog.
    v().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v()));
    {
        // Alt+A starts the cancel question, and the No answer lets the wizard continue.
        AlAparecer<QMessageBox> respuesta([](QMessageBox* caja) { caja->button(QMessageBox::No)->click(); });
        QTest::keyClick(&v(), Qt::Key_A, Qt::AltModifier); // S&alir
        ASSERT_TRUE(EsperaHasta([&] { return respuesta.Hecho(); }));
    }
    // The test waits until the forward button is enabled again before pressing Alt+S.
    ASSERT_TRUE(EsperaHasta([this] { return v().SSCommand1[0]->isEnabled(); }));
    v().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v()));
    QTest::keyClick(&v(), Qt::Key_S, Qt::AltModifier); // &Siguiente
    // Alt+S runs the whole installation, and the finish screen shows with no status set.
    EXPECT_TRUE(EsperaHasta([this] { return v().sspanPantallas[3]->isVisible(); }));
    EXPECT_FALSE(Estado());
}

TEST_F(VentanaPrueba, UnFalloDelArranqueMuestraLaCajaYTerminaConUno) {
    // With the package ZIP gone, the start-up must fail.
    QFile::remove(e.Host("paquete/FIC_PREINSTALACIONCRW10.ZIP"));
    CajaVista vista;
    AlAparecer<QMessageBox> respuesta([&](QMessageBox* caja) {
        vista = LeeCaja(caja);
        caja->button(QMessageBox::Ok)->click();
    });
    Carga();
    ASSERT_TRUE(EsperaHasta([this] { return Estado().has_value(); }));
    EXPECT_EQ(Estado(), static_cast<int>(CodigoSalida::FalloArranque));
    EXPECT_EQ(vista.icono, QMessageBox::Critical);
    // Only the start of the message is fixed, because the rest names a path that depends on the
    // test folder.
    EXPECT_TRUE(vista.texto.startsWith("No se ha encontrado el fichero \n\n")) << vista.texto.toStdString();
    EXPECT_EQ(vista.botones, QStringList({"Aceptar"}));
    // The window is never shown when the start-up fails.
    EXPECT_FALSE(v().isVisible());
}

TEST_F(VentanaPrueba, UnaExcepcionDelScriptNoCruzaElBucleDeEventos) {
    QDir().mkpath(e.Host("C/Programas"));
    Arranca();
    // The first press moves to the folder screen. The second press runs this throwing script, and
    // the exception must turn into an error box and ErrorInstalacion.
    asistente->InstalaPaquete = [](ContextoInstalacion&) { throw std::runtime_error("fallo"); };
    Pulsa(v().SSCommand1[0]);
    // The handler is set after the first press, so it answers only the error box.
    AlAparecer<QMessageBox> respuesta([](QMessageBox* caja) { caja->button(QMessageBox::Ok)->click(); });
    Pulsa(v().SSCommand1[0]);
    EXPECT_EQ(Estado(), static_cast<int>(CodigoSalida::ErrorInstalacion));
    // After the end, the window's events no longer reach the wizard.
    v().close();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A failure the wizard does not handle itself still ends the program visibly, with status 3.
TEST(VentanaSinManejar, UnaExcepcionQueEscapaAlAsistenteSeMuestraYTerminaConTres) {
    EntornoPrueba e;
    // No package files are written, and with this platform the run must end with ErrorInstalacion
    // and a critical box that reads "sin bloqueo".
    PlataformaSinBloqueo plataforma(e.configuracion);
    InterfazQt interfaz(plataforma);
    std::optional<int> estado;
    interfaz.AlTerminar = [&](int s) { estado = s; };
    frm_Instalacion f(plataforma, interfaz, QStringLiteral(" PREINSTALACION CRW10"));
    interfaz.Conecta(f);
    CajaVista vista;
    AlAparecer<QMessageBox> respuesta([&](QMessageBox* caja) {
        vista = LeeCaja(caja);
        caja->button(QMessageBox::Ok)->click();
    });
    ASSERT_TRUE(interfaz.Inicia());
    ASSERT_TRUE(EsperaHasta([&] { return estado.has_value(); }));
    EXPECT_EQ(estado, static_cast<int>(CodigoSalida::ErrorInstalacion));
    EXPECT_EQ(vista.texto, "sin bloqueo");
    EXPECT_EQ(vista.icono, QMessageBox::Critical);
    // Ended: a later tick of the timer no longer reaches the wizard.
    interfaz.Ventana().Timer1->start(0);
    QTest::qWait(20);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The entry function main calls: its own event loop, the status of the wizard's end.
TEST(EjecutaVentana, DevuelveElEstadoDelFinDelPrograma) {
    EntornoPrueba e;
    // The files written here are the minimum for start-up: a ZIP that holds only its "PK" header,
    // and a Setup.lst that lists one program.
    e.EscribeFichero("paquete/FIC_PREINSTALACIONCRW10.ZIP", "PK");
    e.EscribeFichero("paquete/Setup.lst", "[PROGRAMA]\r\nCRYSTAL\r\n");
    QDir().mkpath(e.Host("C/Programas"));
    int cableado = 0;
    // Welcome: "&Continuar"; folder: "&Siguiente"; finish: "&Cerrar".
    QTimer pulsador;
    // Every 20 ms the timer clicks the forward button while it is shown, or else the exit button.
    // Disabled buttons are skipped, so nothing is clicked during copying.
    pulsador.setInterval(20);
    QObject::connect(&pulsador, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* ventana = qobject_cast<VentanaInstalacion*>(w);
            if (!ventana || !ventana->isVisible()) continue;
            // The forward button is hidden on the finish screen, so there the exit button
            // ("&Cerrar") is the one clicked.
            QPushButton* boton = ventana->SSCommand1[0]->isVisible() ? ventana->SSCommand1[0] : ventana->SSCommand1[1];
            if (boton->isEnabled()) boton->click();
        }
    });
    pulsador.start();
    int argc = 1;
    char nombre[] = "pruebas_qt";
    char* argv[] = {nombre, nullptr};
    // EjecutaVentana runs its own event loop and returns only when the wizard ends, with the
    // status of that end.
    const int estado =
        EjecutaVentana(argc, argv, e.Plataforma(), QStringLiteral(" PREINSTALACION CRW10"), [&](frm_Instalacion& f) {
            // The wiring callback must run exactly once, and it puts a test runner that installs
            // a.dll in place of the real script.
            ++cableado;
            f.InstalaPaquete = EjecutorPrueba({QStringLiteral("a.dll")});
        });
    EXPECT_EQ(estado, 0);
    EXPECT_EQ(cableado, 1);
}

} // namespace
