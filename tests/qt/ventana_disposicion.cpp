// The window's controls: names, designed places (twips / 15), frame, pointer, accessibility.
#include <QAccessible>
#include <QAccessibleValueInterface>

#include "VentanaPrueba.h"

namespace {

// One row of the placement table: the control is looked up by its object name, and its geometry is
// compared exactly, so a one-pixel shift in the designed layout fails that row alone.
struct CasoLugar {
    const char* nombre; // objectName as designed
    QRect esperado;     // logical pixels, relative to the parent
    friend void PrintTo(const CasoLugar& c, std::ostream* os) { *os << c.nombre; }
};

// Each row of the table below runs as its own test on a freshly started window, and the row is
// reported by its control name through PrintTo.
class Lugares : public VentanaPrueba, public testing::WithParamInterface<CasoLugar> {};

TEST_P(Lugares, EnSuSitioTrasColocarLasPantallas) {
    // The geometry is read only once the window is up, because the test name says the places hold
    // after the screens are laid out.
    Arranca();
    const auto& c = GetParam();
    // The lookup is recursive, so the controls nested in sspanTab and in the screens are found
    // too.
    auto* control = v().findChild<QWidget*>(QString::fromLatin1(c.nombre));
    ASSERT_NE(control, nullptr) << c.nombre;
    EXPECT_EQ(control->geometry(), c.esperado);
}

// Indexed control names such as "sspanPantallas(0)" keep their parentheses here, because they are
// the object names the window gives its array members.
INSTANTIATE_TEST_SUITE_P(
    Ventana, Lugares,
    testing::Values(
        CasoLugar{"LbTituloSuperior", QRect(0, 10, 568, 24)}, CasoLugar{"SSPanel2", QRect(1, 45, 157, 50)},
        CasoLugar{"sspanTab", QRect(161, 48, 407, 226)}, CasoLugar{"sspanPantallas(0)", QRect(0, 0, 407, 226)},
        CasoLugar{"sspanPantallas(3)", QRect(0, 0, 407, 226)}, CasoLugar{"Label1(0)", QRect(7, 7, 394, 226)},
        CasoLugar{"Label1(2)", QRect(7, 7, 394, 226)}, CasoLugar{"txtDirectorioUbi", QRect(7, 167, 253, 22)},
        CasoLugar{"cmdExaminar", QRect(267, 167, 100, 22)}, CasoLugar{"BarraProgreso", QRect(27, 167, 354, 22)},
        CasoLugar{"SSCommand1(0)", QRect(320, 287, 113, 27)}, CasoLugar{"SSCommand1(1)", QRect(446, 287, 113, 27)}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in parameter names, so
        // "Label1(2)" is reported as "Label1_2_".
        std::string nombre = info.param.nombre;
        for (char& ch : nombre)
            if (ch == '(' || ch == ')') ch = '_';
        return nombre;
    });

// The copying caption is as wide as its text, so a long file name is never cut.
TEST_F(VentanaPrueba, LaLineaDeCopiaTomaElAnchoDeSuTexto) {
    Arranca();
    QLabel* etiqueta = v().LbCopiando;
    for (const char* nombre : {"a.dll",
                               "Ejecuta_REGISTRO_CRW10_CarpetaComunes.bat",
                               "Un_nombre_de_fichero_mucho_mas_largo_que_la_linea_disenada.dll"}) {
        SCOPED_TRACE(nombre);
        // Three lengths are tried, from a short name to one longer than the designed caption, and
        // after each Refresca the label must fit its text.
        asistente->Ventana.copiando = QStringLiteral("Copiando fichero ") + QString::fromLatin1(nombre);
        asistente->Refresca();
        EXPECT_EQ(etiqueta->text(), asistente->Ventana.copiando);
        EXPECT_EQ(etiqueta->pos(), QPoint(7, 133));
        EXPECT_EQ(etiqueta->height(), 20);
        // The label is at least as wide as its rendered text, and it is exactly its size hint, so
        // it grows and shrinks with each new text instead of keeping a fixed designed width.
        EXPECT_GE(etiqueta->width(), etiqueta->fontMetrics().horizontalAdvance(etiqueta->text()));
        EXPECT_EQ(etiqueta->width(), etiqueta->sizeHint().width());
    }
}

TEST_F(VentanaPrueba, MarcoFijoTituloIconoYLugarEnPantalla) {
    Arranca();
    EXPECT_EQ(v().objectName(), "frm_Instalacion");
    EXPECT_EQ(v().windowTitle(), QString::fromUtf8("Instalación"));
    EXPECT_FALSE(v().windowIcon().isNull());
    // 571 x 320 pixels is 8565 x 4800 twips at 15 twips per pixel, and these are the constants in
    // the position checks below.
    EXPECT_EQ(v().size(), QSize(571, 320));
    // Equal minimum and maximum sizes mean the frame cannot be resized, which goes with the
    // missing minimise and maximise buttons.
    EXPECT_EQ(v().minimumSize(), v().maximumSize());
    const Qt::WindowFlags f = v().windowFlags();
    EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
    // Centred across, 500 twips above the middle.
    const QRect pantalla = QGuiApplication::primaryScreen()->geometry();
    // The arithmetic is kept in twips, with integer halving as written. On a 1920-wide screen it
    // gives (28800 - 8565) / 2 = 10117, and 10117 / 15 = 674.47, which rounds to x = 674.
    EXPECT_EQ(v().pos().x(), pantalla.x() + qRound((pantalla.width() * 15 - 8565) / 2 / 15.0));
    // On a 1080-high screen it gives (16200 - 4800) / 2 - 500 = 5200 twips, and 5200 / 15 =
    // 346.67, which rounds to y = 347, so the window sits about 33 pixels above true centre.
    EXPECT_EQ(v().pos().y(), pantalla.y() + qRound(((pantalla.height() * 15 - 4800) / 2 - 500) / 15.0));
    auto* version = v().findChild<QLabel*>("Label3");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), "v01/02/10");
    EXPECT_EQ(version->pos(), QPoint(8, 27));
    const QFont titulo = v().LbTituloSuperior->font();
    EXPECT_TRUE(titulo.bold());
    EXPECT_TRUE(titulo.italic());
    EXPECT_EQ(titulo.pointSize(), 12);
    EXPECT_EQ(v().LbTituloSuperior->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_EQ(v().cmdExaminar->text(), "E&xaminar...");
    // Only one screen at a time, all four stacked in the container.
    int visibles = 0;
    for (QFrame* panel : v().sspanPantallas) {
        EXPECT_EQ(panel->parentWidget(), v().sspanTab);
        // The bool adds 0 or 1, so visibles counts the screens that are shown. The first loop also
        // checks that every screen has sspanTab as its parent.
        visibles += panel->isVisible();
    }
    EXPECT_EQ(visibles, 1);
}

TEST_F(VentanaPrueba, LosLectoresDePantallaLeenTextosBotonesYProgreso) {
    Arranca();
    QAccessibleInterface* texto = QAccessible::queryAccessibleInterface(v().Label1[0]);
    ASSERT_NE(texto, nullptr);
    // A screen reader gets the caption text as the accessible name, including its line breaks.
    EXPECT_TRUE(texto->text(QAccessible::Name).startsWith("Bienvenido\n\nBienvenido al asistente"));
    QAccessibleInterface* boton = QAccessible::queryAccessibleInterface(v().SSCommand1[0]);
    ASSERT_NE(boton, nullptr);
    EXPECT_EQ(boton->text(QAccessible::Name), "Continuar");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(v().txtDirectorioUbi)->text(QAccessible::Name),
              "Carpeta de destino");
    // valorBarra is a percentage, and the bar works in tenths of a percent, so 42.5 has to reach
    // screen readers as 425 out of 1000.
    asistente->Ventana.valorBarra = 42.5;
    asistente->Refresca();
    QAccessibleInterface* barra = QAccessible::queryAccessibleInterface(v().BarraProgreso);
    ASSERT_NE(barra, nullptr);
    EXPECT_EQ(barra->text(QAccessible::Name), QString::fromUtf8("Progreso de la instalación"));
    ASSERT_NE(barra->valueInterface(), nullptr);
    EXPECT_EQ(barra->valueInterface()->currentValue().toInt(), 425);
    EXPECT_EQ(barra->valueInterface()->maximumValue().toInt(), 1000);
}

TEST_F(VentanaPrueba, ElRelojDeArenaSePoneYSeQuitaUnaSolaVez) {
    Arranca();
    // Two Refresca calls with the wait flag set, then one with it cleared, must leave no override
    // cursor. Qt stacks override cursors, so pushing one on every refresh would leave a cursor
    // behind after a single restore.
    asistente->Ventana.cursorEspera = true;
    asistente->Refresca();
    asistente->Refresca();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    asistente->Ventana.cursorEspera = false;
    asistente->Refresca();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(VentanaPrueba, LaBarraVaDeCeroACienYNoSeSale) {
    Arranca();
    // Each value is multiplied by ten and clamped to 0..1000. For example, 33.33 becomes 333, -5
    // becomes 0 and 250 becomes 1000.
    for (auto [valor, esperado] : {std::pair{0.0, 0}, {33.33, 333}, {100.0, 1000}, {-5.0, 0}, {250.0, 1000}}) {
        asistente->Ventana.valorBarra = valor;
        asistente->Refresca();
        EXPECT_EQ(v().BarraProgreso->value(), esperado) << valor;
    }
}

// One message-box case: the wizard-side icon and buttons that go in, the button pressed (or
// Escape), and the Qt icon, button texts and answer that must come out.
struct CasoCaja {
    const char* nombre;
    Icono icono;
    Botones botones;
    QMessageBox::StandardButton pulsar; // NoButton: the Escape key
    QMessageBox::Icon iconoQt;
    QStringList textosBotones;
    Respuesta respuesta;
    friend void PrintTo(const CasoCaja& c, std::ostream* os) { *os << c.nombre; }
};

class Cajas : public VentanaPrueba, public testing::WithParamInterface<CasoCaja> {};

TEST_P(Cajas, SonModalesConElTituloDeLaAplicacion) {
    const auto& c = GetParam();
    Arranca();
    CajaVista vista;
    bool modal = false;
    // The handler runs when the box appears. It records the box and its modality before answering,
    // because the box closes as soon as the click or the Escape key is handled.
    AlAparecer<QMessageBox> respuesta([&](QMessageBox* caja) {
        vista = LeeCaja(caja);
        modal = caja->isModal();
        if (c.pulsar == QMessageBox::NoButton)
            QTest::keyClick(caja, Qt::Key_Escape);
        else
            caja->button(c.pulsar)->click();
    });
    // The CRLF line breaks in the message must reach the box as plain "\n", as the expected text
    // checks.
    const Respuesta r = interfaz->Mensaje("Primera\r\n\r\nSegunda", c.icono, c.botones);
    EXPECT_EQ(r, c.respuesta);
    EXPECT_TRUE(modal);
    EXPECT_EQ(vista.titulo, QString::fromUtf8("Instalación"));
    EXPECT_EQ(vista.texto, "Primera\n\nSegunda");
    EXPECT_EQ(vista.icono, c.iconoQt);
    EXPECT_EQ(vista.botones, c.textosBotones);
}

// The Yes/No button texts in the order the box reports them, which three cases share. The "&"
// marks each mnemonic.
const QStringList kSiNo{"&No", QString::fromUtf8("&Sí")};

// With Yes/No buttons, Escape gives the No answer, which the last case checks.
INSTANTIATE_TEST_SUITE_P(
    Ventana, Cajas,
    testing::Values(
        CasoCaja{"Error",
                 Icono::Critico,
                 Botones::Aceptar,
                 QMessageBox::Ok,
                 QMessageBox::Critical,
                 {"Aceptar"},
                 Respuesta::Aceptar},
        CasoCaja{"Simple",
                 Icono::Ninguno,
                 Botones::Aceptar,
                 QMessageBox::Ok,
                 QMessageBox::NoIcon,
                 {"Aceptar"},
                 Respuesta::Aceptar},
        CasoCaja{"Aviso",
                 Icono::Exclamacion,
                 Botones::Aceptar,
                 QMessageBox::Ok,
                 QMessageBox::Warning,
                 {"Aceptar"},
                 Respuesta::Aceptar},
        CasoCaja{"Informacion",
                 Icono::Informacion,
                 Botones::Aceptar,
                 QMessageBox::Ok,
                 QMessageBox::Information,
                 {"Aceptar"},
                 Respuesta::Aceptar},
        CasoCaja{"PreguntaSi",
                 Icono::Pregunta,
                 Botones::SiNo,
                 QMessageBox::Yes,
                 QMessageBox::Question,
                 kSiNo,
                 Respuesta::Si},
        CasoCaja{
            "PreguntaNo", Icono::Pregunta, Botones::SiNo, QMessageBox::No, QMessageBox::Question, kSiNo, Respuesta::No},
        CasoCaja{"PreguntaEscapeEsNo",
                 Icono::Pregunta,
                 Botones::SiNo,
                 QMessageBox::NoButton,
                 QMessageBox::Question,
                 kSiNo,
                 Respuesta::No}),
    [](const auto& info) { return std::string(info.param.nombre); });

} // namespace
