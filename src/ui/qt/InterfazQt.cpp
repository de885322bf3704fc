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

#include "engine/mod_Varios.h"
#include "platform/FinPrograma.h"
#include "platform/Plataforma.h"
#include "ui/qt/Twips.h"
#include "ui/qt/VentanaInstalacion.h"
#include "ui/qt/frm_BuscarCarpeta.h"
#include "wizard/frm_Instalacion.h"

namespace {

constexpr int AnchoVentanaTwips = 8565;
constexpr int AltoVentanaTwips = 4800;

// Labels show plain text; a lone CR would not be a line break there.
QString TextoVisible(const QString& texto)
{
    QString visible = texto;
    visible.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return visible;
}

bool IndiceValido(int indice, int cuantos) { return indice >= 0 && indice < cuantos; }

}  // namespace

QString TituloAplicacion() { return QStringLiteral("Instalación"); }

InterfazQt::InterfazQt(Plataforma& plataforma, QObject* padre)
    : QObject(padre), plataforma_(plataforma), ventana_(std::make_unique<VentanaInstalacion>())
{
    AlTerminar = [](int estado) { QCoreApplication::exit(estado); };
}

InterfazQt::~InterfazQt()
{
    if (cursorEspera_)
        QGuiApplication::restoreOverrideCursor();
}

void InterfazQt::Conecta(frm_Instalacion& logica)
{
    logica_ = &logica;
    VentanaInstalacion& v = *ventana_;
    connect(v.Timer1, &QTimer::timeout, this, [this] { Ejecuta([this] { logica_->Timer1_Timer(); }); });
    for (int i = 0; i < 2; ++i)
        connect(v.SSCommand1[i], &QPushButton::clicked, this,
                [this, i] { Ejecuta([this, i] { logica_->SSCommand1_Click(i); }); });
    connect(v.cmdExaminar, &QPushButton::clicked, this,
            [this] { Ejecuta([this] { logica_->cmdExaminar_Click(); }); });
    connect(&v, &VentanaInstalacion::CierrePedido, this, &InterfazQt::CierreVentana);
}

bool InterfazQt::Inicia()
{
    Ejecuta([this] { logica_->Form_Load(); });
    return !terminado_;
}

void InterfazQt::Ejecuta(const std::function<void()>& evento)
{
    if (terminado_ || !logica_)
        return;
    try {
        evento();
    } catch (const FinPrograma& fin) {
        Termina(fin.Estado());
    } catch (const std::exception& error) {
        // Whatever the wizard leaves unhandled stops the installation visibly, never silently.
        Mensaje(QString::fromUtf8(error.what()), Icono::Critico, Botones::Aceptar);
        Termina(static_cast<int>(CodigoSalida::ErrorInstalacion));
    }
}

void InterfazQt::Termina(int estado)
{
    terminado_ = true;
    estado_ = estado;
    ventana_->Timer1->stop();
    if (cursorEspera_) {
        QGuiApplication::restoreOverrideCursor();
        cursorEspera_ = false;
    }
    if (AlTerminar)
        AlTerminar(estado);
}

void InterfazQt::CierreVentana()
{
    QPushButton* salida = ventana_->SSCommand1[1];
    if (!salida->isEnabled() || !salida->isVisible())
        return;
    Ejecuta([this] { logica_->SSCommand1_Click(1); });
}

void InterfazQt::OcultaVentana() { ventana_->hide(); }

void InterfazQt::ActivaTemporizador(int milisegundos)
{
    ventana_->Timer1->start(milisegundos);
}

void InterfazQt::MuestraVentana()
{
    QScreen* pantalla = QGuiApplication::primaryScreen();
    if (pantalla) {
        const QRect area = pantalla->geometry();
        const QPoint esquina = APixeles(CentraFormulario(
            ATwips(area.size()), QSize(AnchoVentanaTwips, AltoVentanaTwips)));
        ventana_->move(area.topLeft() + esquina);
    }
    ventana_->show();
}

void InterfazQt::ColocaPantallas() { ventana_->ColocaPantallas(); }

void InterfazQt::PonTitulo(const QString& texto) { ventana_->LbTituloSuperior->setText(texto); }

void InterfazQt::OcultaPantallas()
{
    for (QFrame* panel : ventana_->sspanPantallas)
        panel->hide();
}

void InterfazQt::MuestraPanel(int indice)
{
    if (IndiceValido(indice, 4))
        ventana_->sspanPantallas[indice]->show();
}

void InterfazQt::PonTextoPantalla(int indice, const QString& texto)
{
    if (!IndiceValido(indice, 4))
        return;
    QLabel* etiqueta = ventana_->Label1[indice];
    etiqueta->setText(TextoVisible(texto));
    etiqueta->setAccessibleName(TextoVisible(texto).trimmed());
}

void InterfazQt::PonTituloBoton(int indice, const QString& titulo)
{
    if (IndiceValido(indice, 2))
        ventana_->SSCommand1[indice]->setText(titulo);
}

void InterfazQt::PonBotonVisible(int indice, bool visible)
{
    if (IndiceValido(indice, 2))
        ventana_->SSCommand1[indice]->setVisible(visible);
}

void InterfazQt::PonBotonActivo(int indice, bool activo)
{
    if (IndiceValido(indice, 2))
        ventana_->SSCommand1[indice]->setEnabled(activo);
}

QString InterfazQt::TextoCarpeta() { return ventana_->txtDirectorioUbi->text(); }

void InterfazQt::PonTextoCarpeta(const QString& texto) { ventana_->txtDirectorioUbi->setText(texto); }

void InterfazQt::FocoCarpeta()
{
    ventana_->activateWindow();
    ventana_->txtDirectorioUbi->setFocus(Qt::OtherFocusReason);
}

QString InterfazQt::BuscaCarpeta()
{
    frm_BuscarCarpeta dialogo(plataforma_, *this, ventana_.get());
    dialogo.exec();
    return dialogo.DirectorioSeleccionado;
}

void InterfazQt::PonBarraVisible(bool visible) { ventana_->BarraProgreso->setVisible(visible); }

void InterfazQt::PonValorBarra(double valor)
{
    ventana_->BarraProgreso->setValue(qRound(qBound(0.0, valor, 100.0) * 10));
}

void InterfazQt::PonTextoCopiando(const QString& texto)
{
    ventana_->LbCopiando->setText(TextoVisible(texto));
}

void InterfazQt::PonCursorEspera(bool espera)
{
    if (espera == cursorEspera_)
        return;
    if (espera)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
    cursorEspera_ = espera;
}

void InterfazQt::Cede() { QCoreApplication::processEvents(); }

Respuesta InterfazQt::Mensaje(const QString& texto, Icono icono, Botones botones, IdMensaje id)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (icono) {
    case Icono::Ninguno: icon = QMessageBox::NoIcon; break;
    case Icono::Critico: icon = QMessageBox::Critical; break;
    case Icono::Pregunta: icon = QMessageBox::Question; break;
    case Icono::Exclamacion: icon = QMessageBox::Warning; break;
    case Icono::Informacion: icon = QMessageBox::Information; break;
    }
    const QMessageBox::StandardButtons estandar =
        botones == Botones::SiNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
    // Before the window is on screen (start-up checks) the box stands on its own.
    QWidget* padre = ventana_->isVisible() ? ventana_.get() : nullptr;
    QMessageBox caja(icon, TituloAplicacion(), TextoVisible(texto), estandar, padre);
    caja.setObjectName(QStringLiteral("Mensaje"));
    caja.setProperty("idMensaje", static_cast<int>(id));
    caja.setTextFormat(Qt::PlainText);
    caja.setWindowIcon(ventana_->windowIcon());
    if (botones == Botones::SiNo) {
        caja.setDefaultButton(QMessageBox::Yes);
        caja.setEscapeButton(QMessageBox::No);
    }
    // The box may come up while the hourglass is on; it needs the ordinary pointer.
    const bool conEspera = cursorEspera_;
    if (conEspera)
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    const int pulsado = caja.exec();
    if (conEspera)
        QGuiApplication::restoreOverrideCursor();
    if (botones == Botones::Aceptar)
        return Respuesta::Aceptar;
    return pulsado == QMessageBox::Yes ? Respuesta::Si : Respuesta::No;
}
