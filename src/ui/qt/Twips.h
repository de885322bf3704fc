// Designed places and sizes are in twips; widgets take logical pixels (96 dpi: 15 twips each).
// Qt scales logical pixels by the screen's device pixel ratio, so a 200 % screen doubles them.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtMath>

constexpr int TwipsPorPixel = 15;

inline int Px(int twips) { return qRound(twips / double(TwipsPorPixel)); }
inline QRect RectTwips(int izquierda, int arriba, int ancho, int alto) {
    return QRect(Px(izquierda), Px(arriba), Px(ancho), Px(alto));
}
inline QSize TamanoTwips(int ancho, int alto) { return QSize(Px(ancho), Px(alto)); }
inline QSize ATwips(QSize pixeles) { return QSize(pixeles.width() * TwipsPorPixel, pixeles.height() * TwipsPorPixel); }
inline QPoint APixeles(QPoint twips) { return QPoint(Px(twips.x()), Px(twips.y())); }
