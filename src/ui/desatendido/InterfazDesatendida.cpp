/*
 * Drives the wizard with no user. Muestra mirrors the folder box whenever the wizard writes it and
 * prints each new file caption to the output stream. MuestraMensaje writes every box to the error
 * stream and answers it without input. EjecutaDesatendido presses the forward button twice, typing
 * the folder between the presses, so the typed text is what TextoCarpeta returns until the wizard
 * writes the box again.
 */
#include "ui/desatendido/InterfazDesatendida.h"

#include <ostream>

#include "platform/FinPrograma.h"
#include "platform/Textos.h"
#include "wizard/frm_Instalacion.h"

void InterfazDesatendida::Muestra(const EstadoVentana& estado) {
    // The write counter, not the text, is compared, so a typed folder survives every update in
    // which the wizard did not write the box.
    if (estado.escriturasCarpeta != mostrado_.escriturasCarpeta) carpeta_ = estado.carpeta;
    // A caption is printed only when it changes and is not empty; a cleared caption prints
    // nothing.
    if (estado.copiando != mostrado_.copiando && !estado.copiando.isEmpty())
        salida_ << ConLineasLocales(estado.copiando).toStdString() << std::endl;
    mostrado_ = estado;
}

Respuesta InterfazDesatendida::MuestraMensaje(const QString& texto, Icono, Botones botones, IdMensaje id) {
    errores_ << ConLineasLocales(texto).toStdString() << "\n" << std::endl;
    if (botones == Botones::Aceptar) return Respuesta::Aceptar;
    return id == IdMensaje::CrearDirectorio ? Respuesta::Si : Respuesta::No;
}

int EjecutaDesatendido(frm_Instalacion& asistente, InterfazDesatendida& interfaz, const QString& carpeta) {
    const auto fin = EjecutaEvento(interfaz, [&] {
        asistente.Form_Load();
        asistente.Timer1_Timer();
        asistente.SSCommand1_Click(0); // welcome -> folder
        if (!carpeta.isEmpty()) interfaz.TecleaCarpeta(carpeta);
        asistente.SSCommand1_Click(0); // folder -> progress -> finish
        // Still not on the finish screen after the second press means the folder step did not go
        // through, so the run ends with CarpetaRechazada.
        if (asistente.PantallaActual != Pantalla::Fin) throw FinPrograma(CodigoSalida::CarpetaRechazada);
    });
    return fin.value_or(static_cast<int>(asistente.EstadoFinal()));
}
