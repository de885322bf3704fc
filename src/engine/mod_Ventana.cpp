/*
 * Works out a window's top-left corner, in twips, from the screen and window sizes.
 */
#include "engine/mod_Ventana.h"

QPoint CentraFormulario(QSize pantallaTwips, QSize ventanaTwips) {
    const int arriba = (pantallaTwips.height() - ventanaTwips.height()) / 2 - 500;
    const int izquierda = (pantallaTwips.width() - ventanaTwips.width()) / 2;
    return {izquierda, arriba};
}
