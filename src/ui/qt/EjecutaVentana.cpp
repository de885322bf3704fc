// Desktop frontend entry: application, Spanish standard buttons, window and wizard.
#include "ui/qt/EjecutaVentana.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <memory>

#include "platform/FinPrograma.h"
#include "ui/qt/InterfazQt.h"
#include "wizard/frm_Instalacion.h"

// Loads qtbase_es from Qt's translations path. It returns false when the file is not found or
// installation fails. The translator must outlive its use, which is why the caller owns it.
bool CargaTraduccionEspanola(QTranslator& traductor) {
    if (!traductor.load(QLocale(QLocale::Spanish, QLocale::Spain),
                        QStringLiteral("qtbase"),
                        QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&traductor);
}

int EjecutaVentana(int& argc, char** argv, Plataforma& plataforma, const QString& idPaquete,
                   const std::function<void(frm_Instalacion&)>& cablea) {
    // A QApplication is created only when no application exists, and it is destroyed on return. An
    // existing application that is not a QApplication cannot host the window, so the function
    // returns ErrorInstalacion.
    std::unique_ptr<QApplication> propia;
    if (!QCoreApplication::instance())
        propia = std::make_unique<QApplication>(argc, argv);
    else if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fputs("instalador: la ventana necesita una QApplication\n", stderr);
        return static_cast<int>(CodigoSalida::ErrorInstalacion);
    }
    // Only the wizard ends the program; closing a window never does.
    QApplication::setQuitOnLastWindowClosed(false);
    QTranslator traductor;
    if (!CargaTraduccionEspanola(traductor))
        std::fputs(
            "instalador: no se encuentra la traducción qtbase_es; los botones "
            "estándar saldrán en inglés\n",
            stderr);

    InterfazQt interfaz(plataforma);
    frm_Instalacion logica(plataforma, interfaz, idPaquete);
    if (cablea) cablea(logica);
    interfaz.Conecta(logica);
    // When Inicia fails, no event loop runs and the interface's own status is returned.
    if (!interfaz.Inicia()) return interfaz.EstadoSalida();
    const int estado = QApplication::exec();
    // Once the interface has recorded an end, its status takes precedence over the value exec
    // returns.
    return interfaz.Terminado() ? interfaz.EstadoSalida() : estado;
}
