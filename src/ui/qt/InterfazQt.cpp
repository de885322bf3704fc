// The Qt frontend: window operations, modal boxes and the guard that turns the wizard's
// "end the program" into the end of the event loop.
#include "ui/qt/InterfazQt.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "engine/mod_Ventana.h"
#include "platform/FinPrograma.h"
#include "platform/Plataforma.h"
#include "platform/Textos.h"
#include "ui/qt/Twips.h"
#include "ui/qt/VentanaInstalacion.h"
#include "ui/qt/frm_BuscarCarpeta.h"
#include "wizard/frm_Instalacion.h"

namespace {

// Designed window size in twips, used only to centre the window: 8565 / 15 gives 571 logical
// pixels wide, 4800 / 15 gives 320 high.
constexpr int AnchoVentanaTwips = 8565;
constexpr int AltoVentanaTwips = 4800;

} // namespace

QString TituloAplicacion() { return QStringLiteral("Instalación"); }

InterfazQt::InterfazQt(Plataforma& plataforma, QObject* padre)
    : QObject(padre), plataforma_(plataforma), ventana_(std::make_unique<VentanaInstalacion>()) {
    // The default end leaves the event loop with the wizard's status. AlTerminar is public, so a
    // caller can replace it before any event ends the program.
    AlTerminar = [](int estado) { QCoreApplication::exit(estado); };
}

InterfazQt::~InterfazQt() {
    if (cursorEspera_) QGuiApplication::restoreOverrideCursor();
}

// Routes every window signal through Ejecuta, so the program's end is caught in one place. Must
// run before Inicia, because Ejecuta drops events while logica_ is null.
void InterfazQt::Conecta(frm_Instalacion& logica) {
    logica_ = &logica;
    VentanaInstalacion& v = *ventana_;
    // Timer1 is single-shot, so each timeout runs Timer1_Timer once; only Muestra's temporizadorMs
    // starts it again.
    connect(v.Timer1, &QTimer::timeout, this, [this] { Ejecuta([this] { logica_->Timer1_Timer(); }); });
    // i is captured by value, so each button passes its own index to SSCommand1_Click: 0 for
    // Continuar, 1 for Salir.
    for (int i = 0; i < 2; ++i)
        connect(v.SSCommand1[i], &QPushButton::clicked, this, [this, i] {
            Ejecuta([this, i] { logica_->SSCommand1_Click(i); });
        });
    connect(v.cmdExaminar, &QPushButton::clicked, this, [this] { Ejecuta([this] { logica_->cmdExaminar_Click(); }); });
    connect(&v, &VentanaInstalacion::CierrePedido, this, &InterfazQt::CierreVentana);
}

bool InterfazQt::Inicia() {
    // The load event goes through Ejecuta like any other event. If it ends the program, terminado_
    // is already set when it returns.
    Ejecuta([this] { logica_->Form_Load(); });
    return !terminado_;
}

void InterfazQt::Ejecuta(const std::function<void()>& evento) {
    // Once Termina has run, nothing more reaches the wizard, such as a queued timeout or a second
    // click.
    if (terminado_ || !logica_) return;
    // EjecutaEvento yields a status only when the event ended the program; only then is the window
    // wound down.
    if (const auto fin = EjecutaEvento(*this, evento)) Termina(*fin);
}

void InterfazQt::Termina(int estado) {
    terminado_ = true;
    estado_ = estado;
    // Stopping the timer prevents a further tick. The override cursor is popped because Qt stacks
    // override cursors, and a wait cursor left on would outlive the wizard.
    ventana_->Timer1->stop();
    if (cursorEspera_) {
        QGuiApplication::restoreOverrideCursor();
        cursorEspera_ = false;
    }
    // With an empty AlTerminar the status is only kept, for EstadoSalida.
    if (AlTerminar) AlTerminar(estado);
}

void InterfazQt::CierreVentana() {
    QPushButton* salida = ventana_->SSCommand1[1];
    // A hidden or disabled exit button drops the close request, just as the user could not click
    // that button.
    if (!salida->isEnabled() || !salida->isVisible()) return;
    Ejecuta([this] { logica_->SSCommand1_Click(1); });
}

void InterfazQt::Muestra(const EstadoVentana& estado) {
    VentanaInstalacion& v = *ventana_;
    // Null on the first call, so every widget is set once from scratch.
    const EstadoVentana* antes = mostrado_ ? &*mostrado_ : nullptr;
    // The widgets change only where the state did, so nothing the user typed is overwritten and
    // nothing flickers.
    if (!antes || estado.titulo != antes->titulo) v.LbTituloSuperior->setText(estado.titulo);
    for (int i = 0; i < 4; ++i) {
        if (antes && estado.textos[i] == antes->textos[i]) continue;
        const QString texto = ConLineasLocales(estado.textos[i]);
        v.Label1[i]->setText(texto);
        v.Label1[i]->setAccessibleName(texto.trimmed());
    }
    for (int i = 0; i < 2; ++i) {
        const EstadoBoton& b = estado.botones[i];
        if (!antes || b.titulo != antes->botones[i].titulo) v.SSCommand1[i]->setText(b.titulo);
        if (!antes || b.visible != antes->botones[i].visible) v.SSCommand1[i]->setVisible(b.visible);
        if (!antes || b.activo != antes->botones[i].activo) v.SSCommand1[i]->setEnabled(b.activo);
    }
    // Rewritten only when escriturasCarpeta changes, not carpeta, so a later state carrying
    // another carpeta leaves the user's typing alone.
    if (!antes || estado.escriturasCarpeta != antes->escriturasCarpeta) v.txtDirectorioUbi->setText(estado.carpeta);
    if (!antes || estado.barraVisible != antes->barraVisible) v.BarraProgreso->setVisible(estado.barraVisible);
    // Percent maps onto the 0..1000 bar range after clamping: 37.46 gives 374.6, which rounds to
    // 375; -5 gives 0 and 120 gives 1000.
    if (!antes || estado.valorBarra != antes->valorBarra)
        v.BarraProgreso->setValue(qRound(qBound(0.0, estado.valorBarra, 100.0) * 10));
    if (!antes || estado.copiando != antes->copiando) {
        v.LbCopiando->setText(ConLineasLocales(estado.copiando));
        // As wide as its text, so a long file name is never cut; the designed height stays.
        v.LbCopiando->resize(v.LbCopiando->sizeHint().width(), v.LbCopiando->height());
    }
    if (!antes || estado.pantalla != antes->pantalla) {
        // Only the current screen's panel stays visible; an index outside 0..3 hides all four.
        const int panel = IndicePanel(estado.pantalla);
        for (int i = 0; i < 4; ++i) v.sspanPantallas[i]->setVisible(i == panel);
    }
    // Called on every state; PonCursorEspera acts only on a change, so the override stack gets one
    // push or pop per change.
    PonCursorEspera(estado.cursorEspera);
    // A positive interval starts the single-shot timer and a zero or negative one stops it. The
    // timer is rearmed only when the value differs from the last state.
    if (!antes || estado.temporizadorMs != antes->temporizadorMs) {
        if (estado.temporizadorMs > 0)
            v.Timer1->start(estado.temporizadorMs);
        else
            v.Timer1->stop();
    }
    // Placement happens only on the hidden-to-visible change, so later states never pull the
    // window back to the centre.
    const bool aparece = estado.visible && (!antes || !antes->visible);
    // Focus moves to the folder box when focosCarpeta changes; the first state has nothing to
    // compare, so it never asks for focus.
    const bool foco = antes && estado.focosCarpeta != antes->focosCarpeta;
    mostrado_ = estado;
    if (aparece)
        MuestraVentana();
    else if (!estado.visible)
        v.hide();
    if (foco) {
        v.activateWindow();
        v.txtDirectorioUbi->setFocus(Qt::OtherFocusReason);
    }
}

void InterfazQt::MuestraVentana() {
    // The panels are laid out once; ColocaPantallas gives them fixed geometries.
    if (!pantallasColocadas_) {
        ventana_->ColocaPantallas();
        pantallasColocadas_ = true;
    }
    QScreen* pantalla = QGuiApplication::primaryScreen();
    if (pantalla) {
        const QRect area = pantalla->geometry();
        // The screen size goes to twips (1920x1080 becomes 28800x16200), is centred against the
        // designed size, and comes back to pixels, offset by the screen's origin.
        const QPoint esquina =
            APixeles(CentraFormulario(ATwips(area.size()), QSize(AnchoVentanaTwips, AltoVentanaTwips)));
        ventana_->move(area.topLeft() + esquina);
    }
    ventana_->show();
}

QString InterfazQt::TextoCarpeta() { return ventana_->txtDirectorioUbi->text(); }

QString InterfazQt::BuscaCarpeta() {
    // Modal, parented to the window; an empty result means it was cancelled or closed.
    frm_BuscarCarpeta dialogo(plataforma_, *this, ventana_.get());
    dialogo.exec();
    return dialogo.DirectorioSeleccionado;
}

void InterfazQt::PonCursorEspera(bool espera) {
    // This guard keeps pushes and pops of the override cursor balanced.
    if (espera == cursorEspera_) return;
    if (espera)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
    cursorEspera_ = espera;
}

// Runs pending events so the window repaints and stays responsive during long work in the wizard.
void InterfazQt::Cede() { QCoreApplication::processEvents(); }

Respuesta InterfazQt::MuestraMensaje(const QString& texto, Icono icono, Botones botones, IdMensaje id) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (icono) {
        case Icono::Ninguno: icon = QMessageBox::NoIcon; break;
        case Icono::Critico: icon = QMessageBox::Critical; break;
        case Icono::Pregunta: icon = QMessageBox::Question; break;
        case Icono::Exclamacion: icon = QMessageBox::Warning; break;
        case Icono::Informacion: icon = QMessageBox::Information; break;
    }
    // Only two button sets exist: SiNo gives Yes and No, anything else gives OK.
    const QMessageBox::StandardButtons estandar =
        botones == Botones::SiNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
    // Before the window is on screen (start-up checks) the box stands on its own.
    QWidget* padre = ventana_->isVisible() ? ventana_.get() : nullptr;
    QMessageBox caja(icon, TituloAplicacion(), ConLineasLocales(texto), estandar, padre);
    caja.setObjectName(QStringLiteral("Mensaje"));
    caja.setProperty("idMensaje", static_cast<int>(id));
    // Plain text, so characters in paths or file names are never read as markup.
    caja.setTextFormat(Qt::PlainText);
    caja.setWindowIcon(ventana_->windowIcon());
    if (botones == Botones::SiNo) {
        // Enter answers Yes; Escape or the frame's close answers No.
        caja.setDefaultButton(QMessageBox::Yes);
        caja.setEscapeButton(QMessageBox::No);
    }
    // The box may come up while the hourglass is on; it needs the ordinary pointer.
    const bool conEspera = cursorEspera_;
    // An arrow cursor is pushed over the wait cursor and popped after exec, which brings the wait
    // cursor back.
    if (conEspera) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    const int pulsado = caja.exec();
    if (conEspera) QGuiApplication::restoreOverrideCursor();
    // With OK only, any way of closing counts as Aceptar. With Yes and No, anything but Yes, such
    // as Escape, is No.
    if (botones == Botones::Aceptar) return Respuesta::Aceptar;
    return pulsado == QMessageBox::Yes ? Respuesta::Si : Respuesta::No;
}
