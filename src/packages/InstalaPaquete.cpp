// The script runner of the progress screen.
#include "packages/InstalaPaquete.h"

#include "engine/InstalaFichero.h"
#include "packages/Guiones.h"
#include "platform/FinPrograma.h"
#include "platform/Plataforma.h"
#include "ui/Interfaz.h"
#include "wizard/frm_Instalacion.h"

void InstalaPaquete(frm_Instalacion& f) {
    f.interfaz.PonValorBarra(0);
    f.interfaz.PonBarraVisible(true);
    qint16 contador = 0;
    qint16 total = 0;
    const Guion* guion = BuscaGuion(f.IdPaquete, f.VersionPaquete);
    if (!guion) {
        f.interfaz.Mensaje(QStringLiteral("No se ha encontrado información para la instalación."),
                           Icono::Informacion, Botones::Aceptar);
        throw FinPrograma(CodigoSalida::ErrorInstalacion);
    }
    ContextoInstalacion c{f.plataforma, f.interfaz, f.RutaFicheroZip, f.PausaMs};
    EjecutaGuion(c, *guion, contador, total);
    if (total > 0) f.interfaz.PonValorBarra(ValorProgreso(contador, total));
    f.plataforma.Espera(f.PausaMs);
    f.interfaz.PonBarraVisible(false);
    const int siguiente = f.PantallaActual.toInt() + 1;
    f.PantallaActual = QString::number(siguiente);
    f.MuestraPantalla(static_cast<quint8>(siguiente));
}
