// Window tests: GoogleTest inside a QApplication with Qt's Spanish standard-button texts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTranslator>

#include "ui/qt/EjecutaVentana.h"

int main(int argc, char** argv) {
    QApplication aplicacion(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QTranslator traductor;
    if (!CargaTraduccionEspanola(traductor)) {
        std::fprintf(stderr, "falta qtbase_es (qt6-translations-l10n)\n");
        return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
