// Window tests: GoogleTest inside a QApplication with Qt's Spanish standard-button texts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTranslator>

#include "AyudaVentana.h"
#include "ui/qt/EjecutaVentana.h"

int main(int argc, char** argv) {
    // Offscreen unless told otherwise (the screenshot script asks for the X server), so that
    // listing and running the tests never needs a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacion(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QTranslator traductor;
    if (!CargaTraduccionEspanola(traductor)) {
        std::fprintf(stderr, "falta qtbase_es (qt6-translations-l10n)\n");
        return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    Vigilante vigilante(10000);
    return RUN_ALL_TESTS();
}
