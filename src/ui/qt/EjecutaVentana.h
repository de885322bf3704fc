// Entry of the desktop frontend, called by main.
#pragma once

#include <QString>
#include <functional>

class Plataforma;
class frm_Instalacion;
class QTranslator;

// Runs the wizard in its window and returns the exit status. Creates the QApplication unless
// one exists (it must be a QApplication, not a bare QCoreApplication). `cablea` wires the
// wizard's seams (runner, network) before it loads.
int EjecutaVentana(int& argc, char** argv, Plataforma& plataforma, const QString& idPaquete,
                   const std::function<void(frm_Instalacion&)>& cablea);

// Installs Qt's Spanish texts for the standard buttons ("Sí", "No", "Aceptar"); false when
// the translation file is not installed.
bool CargaTraduccionEspanola(QTranslator& traductor);
