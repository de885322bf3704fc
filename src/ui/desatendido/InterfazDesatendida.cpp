#include "ui/desatendido/InterfazDesatendida.h"

#include <ostream>

#include "platform/FinPrograma.h"
#include "wizard/frm_Instalacion.h"

namespace {

// Boxes use CR LF inside; a terminal wants plain line ends.
std::string ParaTerminal(const QString& texto) {
    QString t = texto;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t.toStdString();
}

}  // namespace

void InterfazDesatendida::PonTextoCopiando(const QString& texto) {
    if (!texto.isEmpty()) salida_ << ParaTerminal(texto) << std::endl;
}

Respuesta InterfazDesatendida::Mensaje(const QString& texto, Icono, Botones botones, IdMensaje id) {
    errores_ << ParaTerminal(texto) << "\n" << std::endl;
    if (botones == Botones::Aceptar) return Respuesta::Aceptar;
    return id == IdMensaje::CrearDirectorio ? Respuesta::Si : Respuesta::No;
}

int EjecutaDesatendido(frm_Instalacion& asistente, InterfazDesatendida& interfaz, const QString& carpeta) {
    asistente.Form_Load();
    asistente.Timer1_Timer();
    asistente.SSCommand1_Click(0);  // welcome -> folder
    if (!carpeta.isEmpty()) interfaz.PonTextoCarpeta(carpeta);
    asistente.SSCommand1_Click(0);  // folder -> progress -> finish
    if (asistente.PantallaActual != QLatin1String("5")) throw FinPrograma(CodigoSalida::CarpetaRechazada);
    return static_cast<int>(CodigoSalida::Terminada);
}
