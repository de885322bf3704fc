// Folder browser dialog: drive change with its "not ready" fallback to C:, accept of the
// highlighted entry, cancel.
#include "ui/qt/frm_BuscarCarpeta.h"

#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>

#include "engine/mod_Ficheros.h"
#include "engine/mod_Ventana.h"
#include "platform/ErrorPlataforma.h"
#include "platform/Plataforma.h"
#include "ui/Interfaz.h"
#include "ui/qt/Twips.h"

namespace {

constexpr int AnchoDialogo = 3690;
constexpr int AltoDialogo = 4200;
// Each tree entry keeps its full path under this role; the shown text is only the last name.
constexpr int RolRuta = Qt::UserRole;

// 'D' gives "D:\".
QString RaizUnidad(QChar unidad) { return QString(unidad) + QStringLiteral(":\\"); }

// "C:\" + "X" -> "C:\X"; "C:\X" + "Y" -> "C:\X\Y".
QString Une(const QString& carpeta, const QString& nombre) {
    return carpeta.endsWith(QLatin1Char('\\')) ? carpeta + nombre : carpeta + QLatin1Char('\\') + nombre;
}

} // namespace

frm_BuscarCarpeta::frm_BuscarCarpeta(Plataforma& plataforma, Interfaz& interfaz, QWidget* padre)
    : QDialog(padre), plataforma_(plataforma), interfaz_(interfaz) {
    setObjectName(QStringLiteral("frm_BuscarCarpeta"));
    setWindowTitle(QStringLiteral("Buscar Carpeta"));
    // Fixed tool-window frame, no minimise or maximise box, not in the taskbar.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // 3690x4200 twips gives 246x280 logical pixels.
    setFixedSize(TamanoTwips(AnchoDialogo, AltoDialogo));
    setModal(true);

    auto* fondo = new QFrame(this);
    fondo->setObjectName(QStringLiteral("SSPanel1"));
    fondo->setGeometry(RectTwips(0, 0, 3690, 4245));
    fondo->setFrameShape(QFrame::Panel);
    fondo->setFrameShadow(QFrame::Raised);

    lstDiscos = new QComboBox(fondo);
    lstDiscos->setObjectName(QStringLiteral("lstDiscos"));
    lstDiscos->setAccessibleName(QStringLiteral("Unidad"));
    lstDiscos->setGeometry(RectTwips(60, 30, 3570, 315));

    lstDirectorios = new QTreeWidget(fondo);
    lstDirectorios->setObjectName(QStringLiteral("lstDirectorios"));
    lstDirectorios->setAccessibleName(QStringLiteral("Carpetas"));
    lstDirectorios->setGeometry(RectTwips(45, 360, 3600, 3240));
    lstDirectorios->setHeaderHidden(true);
    lstDirectorios->setRootIsDecorated(false);
    // The user cannot expand or collapse entries; MuestraCarpeta expands the chain itself.
    lstDirectorios->setItemsExpandable(false);
    // 180 twips gives 12 px per level of the chain.
    lstDirectorios->setIndentation(Px(180));
    lstDirectorios->setExpandsOnDoubleClick(false);

    const QString titulos[] = {QStringLiteral("&Aceptar"), QStringLiteral("&Cancelar")};
    const int izquierda[] = {405, 1875};
    for (int i = 0; i < 2; ++i) {
        SSCommand1[i] = new QPushButton(titulos[i], fondo);
        SSCommand1[i]->setObjectName(QStringLiteral("SSCommand1(%1)").arg(i));
        SSCommand1[i]->setGeometry(RectTwips(izquierda[i], 3705, 1350, 405));
        connect(SSCommand1[i], &QPushButton::clicked, this, [this, i] { SSCommand1_Click(i); });
    }

    // Load: placed with CentraFormulario; the result starts empty.
    DirectorioSeleccionado.clear();
    // Centred on the parent's screen when there is one, otherwise on the primary screen.
    QScreen* pantalla = padre && padre->screen() ? padre->screen() : QGuiApplication::primaryScreen();
    if (pantalla) {
        const QPoint esquina =
            APixeles(CentraFormulario(ATwips(pantalla->geometry().size()), QSize(AnchoDialogo, AltoDialogo)));
        move(pantalla->geometry().topLeft() + esquina);
    }

    // The lists open on the process's current drive and folder: C:\ in this emulation.
    for (QChar unidad : plataforma_.Unidades())
        lstDiscos->addItem(QString(unidad) + QLatin1Char(':'), QVariant(unidad));
    // Starts on C: when it is listed. findData's -1 becomes 0, the first drive. With no drives at
    // all, the tree stays empty.
    const int indiceC = std::max(0, lstDiscos->findData(QVariant(QChar('C'))));
    lstDiscos->setCurrentIndex(indiceC);
    if (lstDiscos->count() > 0) MuestraCarpeta(RaizUnidad(UnidadElegida()));

    // Connected after the starting index is set, so that setting it does not count as a drive
    // change.
    connect(lstDiscos, &QComboBox::currentIndexChanged, this, [this] { lstDiscos_Change(); });
    connect(lstDirectorios, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* entrada) {
        // Activation, by double click or Enter, lists the entry's folder; the root entry holds
        // "X:\" and lists the drive root again.
        AbreCarpeta(entrada->data(0, RolRuta).toString());
    });
}

QChar frm_BuscarCarpeta::UnidadElegida() const { return lstDiscos->currentData().toChar(); }

void frm_BuscarCarpeta::lstDiscos_Change() {
    const QChar unidad = UnidadElegida();
    if (MuestraCarpeta(RaizUnidad(unidad))) return;
    interfaz_.Mensaje(QStringLiteral("El dispositivo no está listo,"), Icono::Critico, Botones::Aceptar);
    // Back to C:, which lists drive C in turn; when C: itself fails there is nowhere to go.
    const int indiceC = lstDiscos->findData(QVariant(QChar('C')));
    // Setting C: emits currentIndexChanged, so this method runs again for C:. If C: fails as well,
    // the message shows again and the previous tree stays.
    if (unidad != QLatin1Char('C') && indiceC >= 0) lstDiscos->setCurrentIndex(indiceC);
}

void frm_BuscarCarpeta::AbreCarpeta(const QString& carpeta) {
    // Entries without a stored path are ignored.
    if (!carpeta.isEmpty()) MuestraCarpeta(carpeta);
}

bool frm_BuscarCarpeta::MuestraCarpeta(const QString& carpeta) {
    std::vector<QString> subcarpetas;
    try {
        for (const EntradaListado& entrada :
             plataforma_.Lista(Une(carpeta, QStringLiteral("*")), Atributo::Directorio)) {
            if ((entrada.atributos & Atributo::Directorio) && entrada.nombre != QLatin1String(".") &&
                entrada.nombre != QLatin1String(".."))
                subcarpetas.push_back(entrada.nombre);
        }
    } catch (const ErrorPlataforma&) {
        // On an unreadable drive the tree and carpetaActual_ stay as they were.
        return false;
    }
    std::sort(subcarpetas.begin(), subcarpetas.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });

    carpetaActual_ = carpeta;
    lstDirectorios->clear();
    const QIcon abierta = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon cerrada = style()->standardIcon(QStyle::SP_DirClosedIcon);

    // The chain from the drive's root down to the current folder, one level per entry.
    const QString raiz = carpeta.left(3);
    QStringList niveles = carpeta.mid(3).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    auto* entrada = new QTreeWidgetItem(lstDirectorios, {raiz});
    entrada->setData(0, RolRuta, raiz);
    entrada->setIcon(0, abierta);
    QString ruta = raiz;
    for (const QString& nivel : niveles) {
        ruta = Une(ruta, nivel);
        auto* hija = new QTreeWidgetItem(entrada, {nivel});
        hija->setData(0, RolRuta, ruta);
        hija->setIcon(0, abierta);
        entrada->setExpanded(true);
        entrada = hija;
    }
    // The subfolders hang under the deepest entry, with closed-folder icons.
    for (const QString& nombre : subcarpetas) {
        auto* hija = new QTreeWidgetItem(entrada, {nombre});
        hija->setData(0, RolRuta, Une(carpeta, nombre));
        hija->setIcon(0, cerrada);
    }
    entrada->setExpanded(true);
    // Nothing is highlighted: accepting then takes the current folder.
    lstDirectorios->setCurrentItem(nullptr);
    lstDirectorios->clearSelection();
    return true;
}

void frm_BuscarCarpeta::SSCommand1_Click(int indice) {
    // Cancel leaves DirectorioSeleccionado empty.
    if (indice == 1) {
        reject();
        return;
    }
    const QList<QTreeWidgetItem*> elegidas = lstDirectorios->selectedItems();
    // Takes the highlighted entry's path, otherwise the current folder, e.g. "C:\Programas".
    const QString ruta = elegidas.isEmpty() ? carpetaActual_ : elegidas.first()->data(0, RolRuta).toString();
    // An empty path or a folder that no longer exists keeps the dialog open, with nothing set.
    if (ruta.isEmpty() || !ExisteDirectorio(plataforma_, ruta)) return;
    DirectorioSeleccionado = ruta;
    accept();
}
