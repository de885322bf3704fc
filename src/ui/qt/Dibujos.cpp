// Pictures of the wizard window, painted with QPainter.
#include "ui/qt/Dibujos.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <functional>

namespace {

const QColor AzulOscuro(0x0b, 0x25, 0x45);
const QColor AzulMedio(0x13, 0x31, 0x5c);
const QColor AzulClaro(0x3a, 0x6e, 0xa5);

// A box with an arrow going into it: the installer's emblem, at any size.
void PintaEmblema(QPainter& p, const QRectF& r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Every coordinate is in units of 1/16 of the width, so the emblem scales with r. Only the
    // width is read, so r is taken as square. For example, 32 px gives u=2 and a box at (4,16) of
    // 24x14.
    const qreal u = r.width() / 16.0;
    QRectF caja(r.left() + 2 * u, r.top() + 8 * u, 12 * u, 7 * u);
    QLinearGradient g(caja.topLeft(), caja.bottomLeft());
    g.setColorAt(0, QColor(0xf4, 0xa2, 0x61));
    g.setColorAt(1, QColor(0xc8, 0x6b, 0x2a));
    // The pen never goes below 1 px, so the outline still shows at 16 px, where u*0.6 is only 0.6.
    p.setPen(QPen(QColor(0x5a, 0x2e, 0x0e), qMax<qreal>(1, u * 0.6)));
    p.setBrush(g);
    p.drawRoundedRect(caja, u, u);
    // The shaft spans 6.5 to 9.5 units and the head widens to 4 to 12 at 6 units. The tip at 11
    // units lies below the box's top edge at 8, so the arrow runs into the box.
    QPainterPath flecha;
    flecha.moveTo(r.left() + 6.5 * u, r.top() + 1 * u);
    flecha.lineTo(r.left() + 9.5 * u, r.top() + 1 * u);
    flecha.lineTo(r.left() + 9.5 * u, r.top() + 6 * u);
    flecha.lineTo(r.left() + 12 * u, r.top() + 6 * u);
    flecha.lineTo(r.left() + 8 * u, r.top() + 11 * u);
    flecha.lineTo(r.left() + 4 * u, r.top() + 6 * u);
    flecha.lineTo(r.left() + 6.5 * u, r.top() + 6 * u);
    flecha.closeSubpath();
    p.setPen(QPen(AzulOscuro, qMax<qreal>(1, u * 0.5)));
    p.setBrush(Qt::white);
    p.drawPath(flecha);
    p.restore();
}

// A new QPixmap's contents are undefined, so icon canvases are cleared to transparent before
// painting.
QPixmap Lienzo(int lado) {
    QPixmap pixmap(lado, lado);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

QPixmap DibujaFondo(QSize tamano) {
    QPixmap pixmap(tamano);
    QPainter p(&pixmap);
    // The vertical gradient covers the whole pixmap, so no transparent fill is needed.
    QLinearGradient g(0, 0, 0, tamano.height());
    g.setColorAt(0, AzulOscuro);
    g.setColorAt(0.55, AzulMedio);
    g.setColorAt(1, QColor(0x1d, 0x45, 0x7a));
    p.fillRect(pixmap.rect(), g);
    // Faint diagonal bands on the left, under the decoration panel.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // There are six bands, each a parallelogram 40 px wide at its base, shifted 160 px right from
    // bottom to top. Their x runs -60, -32, ... 80 and their alpha 18, 22, ... 38.
    for (int i = 0; i < 6; ++i) {
        QColor c = AzulClaro;
        c.setAlpha(18 + i * 4);
        p.setBrush(c);
        const int x = -60 + i * 28;
        p.drawPolygon(QPolygon(
            {QPoint(x, tamano.height()), QPoint(x + 40, tamano.height()), QPoint(x + 200, 0), QPoint(x + 160, 0)}));
    }
    return pixmap;
}

QPixmap DibujaDecoracion(QSize tamano) {
    QPixmap pixmap(tamano);
    QPainter p(&pixmap);
    QLinearGradient g(0, 0, tamano.width(), 0);
    g.setColorAt(0, QColor(0x1d, 0x45, 0x7a));
    g.setColorAt(1, AzulOscuro);
    p.fillRect(pixmap.rect(), g);
    // The emblem is a square of height minus 8, with 4 px margins above and below. The lines start
    // 10 px past its right edge at 6+lado.
    const int lado = tamano.height() - 8;
    PintaEmblema(p, QRectF(6, 4, lado, lado));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xf4, 0xa2, 0x61), 2));
    for (int i = 0; i < 3; ++i) {
        const int y = tamano.height() / 2 - 8 + i * 8;
        p.drawLine(lado + 16, y, tamano.width() - 10 - i * 18, y);
    }
    return pixmap;
}

// An icon drawn at each size; `pinta` gets the painter and the size of a 1/16 unit.
static QIcon IconoDibujado(std::initializer_list<int> lados, const std::function<void(QPainter&, qreal)>& pinta) {
    QIcon icono;
    // One pixmap per listed size lets QIcon pick the closest one. Painting is ended before the
    // pixmap is added, so the icon gets the finished picture.
    for (int lado : lados) {
        QPixmap pixmap = Lienzo(lado);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // Here u = lado/16, so the 32 px pixmap is painted with u=2.
        pinta(p, lado / 16.0);
        p.end();
        icono.addPixmap(pixmap);
    }
    return icono;
}

QIcon IconoInstalador() {
    return IconoDibujado({16, 32, 48, 64}, [](QPainter& p, qreal u) { PintaEmblema(p, QRectF(0, 0, 16 * u, 16 * u)); });
}

QIcon IconoAdelante() {
    return IconoDibujado({16, 32}, [](QPainter& p, qreal u) {
        p.setPen(QPen(QColor(0x1b, 0x5e, 0x20), u));
        p.setBrush(QColor(0x43, 0xa0, 0x47));
        // The shaft is 2 to 8 units wide between 5 and 11, and the head reaches its tip at (14,8).
        p.drawPolygon(QPolygonF({QPointF(2 * u, 5 * u),
                                 QPointF(8 * u, 5 * u),
                                 QPointF(8 * u, 2 * u),
                                 QPointF(14 * u, 8 * u),
                                 QPointF(8 * u, 14 * u),
                                 QPointF(8 * u, 11 * u),
                                 QPointF(2 * u, 11 * u)}));
    });
}

QIcon IconoSalida() {
    return IconoDibujado({16, 32}, [](QPainter& p, qreal u) {
        // The gradient's centre sits up and to the left of the disc's centre at (8,8), so the
        // lighter stop falls off-centre.
        QRadialGradient g(QPointF(6 * u, 6 * u), 9 * u);
        g.setColorAt(0, QColor(0xef, 0x53, 0x50));
        g.setColorAt(1, QColor(0xb7, 0x1c, 0x1c));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(QRectF(1 * u, 1 * u, 14 * u, 14 * u));
        // The cross is 2 units thick with round caps, with its ends kept inside the disc's 1 to 15
        // unit bounds.
        p.setPen(QPen(Qt::white, 2 * u, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5 * u, 5 * u), QPointF(11 * u, 11 * u));
        p.drawLine(QPointF(11 * u, 5 * u), QPointF(5 * u, 11 * u));
    });
}
