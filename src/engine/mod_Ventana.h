// Where the wizard's windows are placed.
#pragma once

#include <QPoint>
#include <QSize>

// Top-left corner, in twips, of a window centred horizontally and 500 twips above the
// vertical centre of the screen; not clamped to the screen.
QPoint CentraFormulario(QSize pantallaTwips, QSize ventanaTwips);
