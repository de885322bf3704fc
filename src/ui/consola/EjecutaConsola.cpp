// Console frontend entry.
#include "ui/consola/EjecutaConsola.h"

#include "ui/consola/InterfazConsola.h"
#include "wizard/frm_Instalacion.h"

// The wizard is built on the console interface, and cablea, when given, wires it before Ejecuta
// runs its load event. A null cablea is skipped.
int EjecutaConsola(Plataforma& plataforma, const QString& idPaquete,
                   const std::function<void(frm_Instalacion&)>& cablea, std::istream& entrada, std::ostream& salida) {
    InterfazConsola interfaz(plataforma, entrada, salida);
    frm_Instalacion logica(plataforma, interfaz, idPaquete);
    if (cablea) cablea(logica);
    return interfaz.Ejecuta(logica);
}
