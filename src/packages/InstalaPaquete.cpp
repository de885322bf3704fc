// The script runner of the progress screen.
#include "packages/InstalaPaquete.h"

#include "engine/InstalaFichero.h"
#include "engine/mod_Zip.h"
#include "packages/Guiones.h"
#include "platform/FinPrograma.h"
#include "platform/Plataforma.h"
#include "ui/Interfaz.h"

void InstalaPaquete(ContextoInstalacion& c) {
    c.ventana.valorBarra = 0;
    c.ventana.barraVisible = true;
    Refresca(c);
    qint16 contador = 0;
    qint16 total = 0;
    const Guion* guion = BuscaGuion(c.IdPaquete, c.VersionPaquete);
    if (!guion) {
        c.interfaz.Mensaje(QStringLiteral("No se ha encontrado información para la instalación."),
                           Icono::Informacion,
                           Botones::Aceptar);
        throw FinPrograma(CodigoSalida::ErrorInstalacion);
    }
    EjecutaGuion(c, *guion, contador, total);
    // Before the bar's last value and the finish screen: every installed file is on the disk.
    AsientaExtracciones(c);
    if (total > 0) {
        c.ventana.valorBarra = ValorProgreso(contador, total);
        Refresca(c);
    }
    c.plataforma.Espera(c.PausaMs);
    c.ventana.barraVisible = false;
    Refresca(c);
}
