// The script runner of the progress screen.
#include "packages/InstalaPaquete.h"

#include <optional>

#include "engine/InstalaFichero.h"
#include "engine/mod_Zip.h"
#include "packages/Guiones.h"
#include "platform/FinPrograma.h"
#include "platform/Plataforma.h"
#include "platform/PlataformaTodoONada.h"
#include "platform/Bitacora.h"
#include "platform/Textos.h"
#include "ui/Interfaz.h"

namespace {

// Turns any exception into the text used in boxes and the log: a platform error gives its number
// and description, any other exception its what() text read as UTF-8.
QString Detalle(const std::exception& error) {
    if (const auto* e = dynamic_cast<const ErrorPlataforma*>(&error))
        return QStringLiteral("Error: %1 - %2").arg(e->Numero()).arg(e->Descripcion());
    return QStringLiteral("Error: ") + QString::fromUtf8(error.what());
}

// All-or-nothing: the script runs over the journalling platform; any failed step, error or end
// of the program undoes every change, and only a run without failures keeps them and starts the
// deferred batch files.
void EjecutaTodoONada(ContextoInstalacion& c, const Guion& guion, qint16& contador, qint16& total) {
    // The journal sits in an optional so that a failure in its constructor can be caught here,
    // before any step has run, and end the program with a box saying nothing was changed.
    std::optional<PlataformaTodoONada> diario;
    try {
        diario.emplace(c.plataforma);
    } catch (const ErrorPlataforma& error) {
        c.interfaz.Mensaje(QStringLiteral("No se puede escribir el diario de la instalación; no se ha cambiado nada.") +
                               CRLF + CRLF + Detalle(error),
                           Icono::Critico,
                           Botones::Aceptar);
        throw FinPrograma(CodigoSalida::ErrorInstalacion);
    }
    Anota(c.registro, QStringLiteral("TODO-O-NADA"), QStringLiteral("diario en ") + c.plataforma.CarpetaEstado());
    // A second context runs the script over the journal instead of the real platform. The open
    // archive is moved into it and moved back once the script ends, however it ended, so the
    // caller never keeps a moved-from archive.
    ContextoInstalacion sub(*diario, c.interfaz, c.ventana, c.RutaFicheroZip, c.PausaMs);
    sub.archivo = std::move(c.archivo);
    sub.IdPaquete = c.IdPaquete;
    sub.VersionPaquete = c.VersionPaquete;
    sub.registro = c.registro;
    sub.todoONada = true;
    QString motivo;
    // A FinPrograma from a step and any other exception are caught alike, so the journal can still
    // be undone; only the reason shown in the box differs.
    try {
        EjecutaGuion(sub, guion, contador, total);
        AsientaExtracciones(sub);
    } catch (const FinPrograma&) {
        motivo = QStringLiteral("la instalación se ha detenido");
    } catch (const std::exception& error) {
        motivo = Detalle(error);
    }
    c.archivo = std::move(sub.archivo);
    c.resultado = sub.resultado;
    // Changes are confirmed only when nothing was raised and the result records no failed step.
    // Deferred batch files are started through the outer context, after the confirm.
    if (motivo.isEmpty() && sub.resultado.Correcto()) {
        diario->Confirma();
        Anota(c.registro, QStringLiteral("TODO-O-NADA"), QStringLiteral("confirmado: se conservan todos los cambios"));
        for (const QString& lote : diario->LotesAplazados()) LanzaLote(c, lote);
        return;
    }
    // An empty reason here means every step ran but some failed: with two failed steps the box
    // reads "han fallado 2 pasos".
    if (motivo.isEmpty()) motivo = QStringLiteral("han fallado %1 pasos").arg(sub.resultado.fallidos.size());
    c.ventana.cursorEspera = false;
    Refresca(c);
    // When Deshace reports that everything was undone, the program ends with DeshechaTodoONada.
    // Otherwise it ends with ErrorInstalacion, and the box says the rest will be undone at the
    // next start.
    if (diario->Deshace()) {
        c.resultado.deshecha = true;
        Anota(c.registro, QStringLiteral("TODO-O-NADA"), QStringLiteral("deshecho: ") + motivo);
        c.interfaz.Mensaje(QStringLiteral("La instalación no se ha podido completar (") + motivo +
                               QStringLiteral(").") + CRLF + CRLF +
                               QStringLiteral("Se han deshecho todos sus cambios: no se ha cambiado nada."),
                           Icono::Critico,
                           Botones::Aceptar);
        throw FinPrograma(CodigoSalida::DeshechaTodoONada);
    }
    Anota(c.registro, QStringLiteral("TODO-O-NADA"), QStringLiteral("sin deshacer del todo: ") + motivo);
    c.interfaz.Mensaje(QStringLiteral("La instalación no se ha podido completar (") + motivo + QStringLiteral(").") +
                           CRLF + CRLF +
                           QStringLiteral("No se han podido deshacer todos sus cambios; se terminarán de deshacer "
                                          "la próxima vez que se inicie el instalador."),
                       Icono::Critico,
                       Botones::Aceptar);
    throw FinPrograma(CodigoSalida::ErrorInstalacion);
}

} // namespace

void InstalaPaquete(ContextoInstalacion& c) {
    c.ventana.valorBarra = 0;
    c.ventana.barraVisible = true;
    Refresca(c);
    qint16 contador = 0;
    qint16 total = 0;
    // The script is looked up before any step runs, so an unknown identifier or version changes
    // nothing on disk.
    const Guion* guion = BuscaGuion(c.IdPaquete, c.VersionPaquete);
    if (!guion) {
        c.interfaz.Mensaje(QStringLiteral("No se ha encontrado información para la instalación."),
                           Icono::Informacion,
                           Botones::Aceptar);
        throw FinPrograma(CodigoSalida::ErrorInstalacion);
    }
    if (c.todoONada) {
        EjecutaTodoONada(c, *guion, contador, total);
    } else {
        EjecutaGuion(c, *guion, contador, total);
        // Before the bar's last value and the finish screen: every installed file is on the disk.
        AsientaExtracciones(c);
    }
    // The total is set by the runner from the script. With a total of zero the bar keeps the value
    // it had.
    if (total > 0) {
        c.ventana.valorBarra = ValorProgreso(contador, total);
        Refresca(c);
    }
    // The pause lets the bar's final value be seen before the bar is hidden.
    c.plataforma.Espera(c.PausaMs);
    c.ventana.barraVisible = false;
    Refresca(c);
}
