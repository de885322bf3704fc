// The window's pictures, drawn at run time so that nothing is taken from elsewhere: the
// background, the left decoration, the icon and the two button pictures.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

QPixmap DibujaFondo(QSize tamano);
QPixmap DibujaDecoracion(QSize tamano);
QIcon IconoInstalador();
// Forward arrow and exit cross of the wizard's buttons.
QIcon IconoAdelante();
QIcon IconoSalida();
