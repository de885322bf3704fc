// Controls of the wizard window at their designed places (twips / 15 = logical pixels).
#include "ui/qt/VentanaInstalacion.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "ui/qt/Dibujos.h"
#include "ui/qt/Twips.h"

namespace {

// The designed size 8565x4800 is used as the client area: the frame belongs to the window
// manager, and the buttons (top 4305, height 405) would not fit below a caption otherwise.
constexpr int AnchoVentana = 8565;
// In twips; TamanoTwips turns 8565x4800 into 571x320 logical pixels.
constexpr int AltoVentana = 4800;

// Set on the window, so it reaches every button, line edit and progress bar created below. Labels
// and panels take no rule from it.
const char* const HojaEstilo = R"(
QPushButton {
    color: black;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfdfd, stop:1 #d4d4d4);
    border: 1px solid #4a4a4a; border-radius: 2px; padding: 1px 6px;
}
QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e6e6e6); }
QPushButton:pressed { background: #c4c4c4; }
QPushButton:disabled { color: #7a7a7a; border-color: #9a9a9a; background: #dadada; }
QPushButton:focus { border: 2px solid #f4a261; }
QLineEdit { border: 1px solid #4a4a4a; background: white; color: black; padding: 0 2px; }
QLineEdit:focus { border: 2px solid #f4a261; }
QProgressBar { border: 1px solid #0b2545; background: #e8eef5; color: black; text-align: center; }
QProgressBar::chunk { background: #3a6ea5; }
)";

// Panel painted in the dark colour that the white screen texts need.
class PanelOscuro : public QFrame {
public:
    explicit PanelOscuro(QWidget* padre) : QFrame(padre) {}

protected:
    // A vertical gradient fill, then a one-pixel bevel: dark top and left edges, light bottom and
    // right edges, so the panel looks sunken.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0x1d, 0x35, 0x57));
        g.setColorAt(1, QColor(0x14, 0x28, 0x44));
        p.fillRect(rect(), g);
        p.setPen(QColor(0x08, 0x16, 0x2b));
        p.drawLine(0, 0, width() - 1, 0);
        p.drawLine(0, 0, 0, height() - 1);
        p.setPen(QColor(0x5a, 0x7d, 0xa8));
        p.drawLine(0, height() - 1, width() - 1, height() - 1);
        p.drawLine(width() - 1, 0, width() - 1, height() - 1);
    }
};

class PanelDecoracion : public QFrame {
public:
    explicit PanelDecoracion(QWidget* padre) : QFrame(padre) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // A pixmap at the panel's current size is requested on every paint.
        p.drawPixmap(0, 0, DibujaDecoracion(size()));
    }
};

// White text for the dark panels. Plain text, so no label text is ever read as rich text.
QLabel* EtiquetaBlanca(QWidget* padre, const QString& nombre) {
    auto* etiqueta = new QLabel(padre);
    etiqueta->setObjectName(nombre);
    etiqueta->setTextFormat(Qt::PlainText);
    QPalette paleta = etiqueta->palette();
    paleta.setColor(QPalette::WindowText, Qt::white);
    etiqueta->setPalette(paleta);
    return etiqueta;
}

} // namespace

VentanaInstalacion::VentanaInstalacion(QWidget* padre) : QWidget(padre) {
    setObjectName(QStringLiteral("frm_Instalacion"));
    setWindowTitle(QStringLiteral("Instalación"));
    setWindowIcon(IconoInstalador());
    // Fixed frame with a close box, no minimise or maximise box; an ordinary top-level window
    // so that it keeps its taskbar entry.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The size is fixed, so the background painted once below keeps matching the window.
    setFixedSize(TamanoTwips(AnchoVentana, AltoVentana));
    setStyleSheet(QString::fromLatin1(HojaEstilo));
    QFont letra = font();
    letra.setPointSize(8);
    setFont(letra);
    // Painted once and reused by every paintEvent.
    fondo_ = DibujaFondo(size());

    LbTituloSuperior = EtiquetaBlanca(this, QStringLiteral("LbTituloSuperior"));
    // Through RectTwips: left 0, top 150 becomes 10 px, width 8520 becomes 568 px, height 360
    // becomes 24 px.
    LbTituloSuperior->setGeometry(RectTwips(0, 150, 8520, 360));
    LbTituloSuperior->setAlignment(Qt::AlignCenter);
    QFont letraTitulo(QStringLiteral("Arial"), 12);
    letraTitulo.setBold(true);
    letraTitulo.setItalic(true);
    LbTituloSuperior->setFont(letraTitulo);
    LbTituloSuperior->setText(QStringLiteral("ACTUALIZACION DEL PROGRAMA"));

    Label3 = EtiquetaBlanca(this, QStringLiteral("Label3"));
    Label3->setText(QStringLiteral("v01/02/10"));
    // Px takes twips here: 120 becomes 8 px and 405 becomes 27 px. adjustSize then sizes the label
    // to its text.
    Label3->move(Px(120), Px(405));
    Label3->adjustSize();

    SSPanel2 = new PanelDecoracion(this);
    SSPanel2->setObjectName(QStringLiteral("SSPanel2"));
    SSPanel2->setGeometry(RectTwips(15, 675, 2355, 750));

    sspanTab = new PanelOscuro(this);
    sspanTab->setObjectName(QStringLiteral("sspanTab"));
    // Holds the four screen panels; ColocaPantallas later sizes them to this frame.
    sspanTab->setGeometry(RectTwips(2415, 720, 6105, 3390));

    static const char* const nombresPantalla[] = {"Bienvenida", "Carpeta de destino", "Progreso", "Fin"};
    // Each screen panel gets one wrapping text label. All panels start hidden and framed;
    // ColocaPantallas and Muestra arrange them later.
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QFrame(sspanTab);
        panel->setObjectName(QStringLiteral("sspanPantallas(%1)").arg(i));
        panel->setAccessibleName(QString::fromUtf8(nombresPantalla[i]));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->hide();
        sspanPantallas[i] = panel;

        Label1[i] = EtiquetaBlanca(panel, QStringLiteral("Label1(%1)").arg(i));
        Label1[i]->setFrameShape(QFrame::Box);
        Label1[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        Label1[i]->setWordWrap(true);
    }

    // The folder box and browse button sit on panel 1, the copying label and bar on panel 2. Only
    // sizes are set here; positions come from ColocaPantallas.
    txtDirectorioUbi = new QLineEdit(sspanPantallas[1]);
    txtDirectorioUbi->setObjectName(QStringLiteral("txtDirectorioUbi"));
    txtDirectorioUbi->setAccessibleName(QStringLiteral("Carpeta de destino"));
    txtDirectorioUbi->resize(TamanoTwips(3800, 330));

    cmdExaminar = new QPushButton(QStringLiteral("E&xaminar..."), sspanPantallas[1]);
    cmdExaminar->setObjectName(QStringLiteral("cmdExaminar"));
    cmdExaminar->setAutoDefault(false);
    cmdExaminar->resize(TamanoTwips(1500, 330));

    LbCopiando = EtiquetaBlanca(sspanPantallas[2], QStringLiteral("LbCopiando"));
    LbCopiando->resize(TamanoTwips(5905, 300));

    BarraProgreso = new QProgressBar(sspanPantallas[2]);
    BarraProgreso->setObjectName(QStringLiteral("BarraProgreso"));
    BarraProgreso->setAccessibleName(QStringLiteral("Progreso de la instalación"));
    // Tenths of a percent, so that a package of many files still moves the bar smoothly.
    BarraProgreso->setRange(0, 1000);
    BarraProgreso->setValue(0);
    BarraProgreso->resize(TamanoTwips(5305, 330));

    // Left edges in twips: 4800 becomes 320 px and 6690 becomes 446 px, both at top 4305, which
    // becomes 287 px.
    const int izquierdaBoton[] = {4800, 6690};
    const QIcon iconos[] = {IconoAdelante(), IconoSalida()};
    for (int i = 0; i < 2; ++i) {
        SSCommand1[i] = new QPushButton(this);
        SSCommand1[i]->setObjectName(QStringLiteral("SSCommand1(%1)").arg(i));
        SSCommand1[i]->setGeometry(RectTwips(izquierdaBoton[i], 4305, 1695, 405));
        SSCommand1[i]->setIcon(iconos[i]);
        SSCommand1[i]->setAutoDefault(false);
    }
    SSCommand1[0]->setText(QStringLiteral("&Continuar"));
    SSCommand1[1]->setText(QStringLiteral("S&alir"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Single-shot with a default of 500 ms; InterfazQt starts it with the interval of each state.
    Timer1->setSingleShot(true);
    Timer1->setInterval(500);
}

void VentanaInstalacion::ColocaPantallas() {
    const QSize tamanoTab = sspanTab->size();
    // Every panel fills sspanTab and loses its design-time frame.
    for (QFrame* panel : sspanPantallas) {
        panel->setGeometry(QRect(QPoint(0, 0), tamanoTab));
        panel->setFrameShape(QFrame::NoFrame);
    }
    const QSize tamanoPanel = sspanPantallas[0]->size();
    for (QLabel* etiqueta : Label1) {
        // Inset 100 twips (7 px) on the left and 200 twips (13 px) narrower than the panel, at
        // full panel height, so wrapped text can run to the bottom.
        etiqueta->setGeometry(Px(100), Px(100), tamanoPanel.width() - Px(200), tamanoPanel.height());
        etiqueta->setFrameShape(QFrame::NoFrame);
    }
    // Positions are in twips relative to each panel. The folder box, browse button and bar share
    // the 2500 line (167 px), and LbCopiando sits above at 2000 (133 px).
    txtDirectorioUbi->move(Px(100), Px(2500));
    cmdExaminar->move(Px(4000), Px(2500));
    LbCopiando->move(Px(100), Px(2000));
    BarraProgreso->move(Px(400), Px(2500));
}

void VentanaInstalacion::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, fondo_);
    // Line1(1) and Line1(0): the separator above the buttons.
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawLine(Px(2445), Px(4125), Px(8460), Px(4125));
    p.setPen(QColor(0xe0, 0xe0, 0xe0));
    p.drawLine(Px(2445), Px(4140), Px(8430), Px(4140));
}

void VentanaInstalacion::closeEvent(QCloseEvent* evento) {
    // Only the wizard ends the program; the frame asks it through the exit button's road.
    evento->ignore();
    emit CierrePedido();
}
