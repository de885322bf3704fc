// Entry of the text console frontend, called by main.
#pragma once

#include <QString>
#include <functional>
#include <iosfwd>

class Plataforma;
class frm_Instalacion;

// Runs the wizard as text on the streams and returns the exit status. `cablea` wires the
// wizard's seams (runner, network) before it loads.
int EjecutaConsola(Plataforma& plataforma, const QString& idPaquete,
                   const std::function<void(frm_Instalacion&)>& cablea, std::istream& entrada, std::ostream& salida);
