// File-system and environment utilities over the platform seam.
#include "engine/mod_Ficheros.h"

#include "platform/Plataforma.h"
#include "platform/Textos.h"
#include "ui/Interfaz.h"

bool ExisteFichero(Plataforma& plataforma, const QString& ruta) {
    // The path is listed with the Normal attribute, and any match at all counts as existing.
    return !plataforma.Lista(ruta, Atributo::Normal).empty();
}

bool ExisteDirectorio(Plataforma& plataforma, const QString& ruta) {
    return !plataforma.Lista(ruta, Atributo::Directorio).empty();
}

bool CreaDirectorio(Plataforma& plataforma, Interfaz& interfaz, const QString& ruta) {
    try {
        if (ExisteDirectorio(plataforma, ruta)) return true;
        QString construido;
        QString resto = ruta;
        // From the third character, so "C:\" and the "\\" of a network path are not split.
        qsizetype p = resto.indexOf(u'\\', 2);
        // Each pass takes the text up to the next separator and tests the path built so far. For
        // "C:\A\B" that is "C:" (tested as "C:\"), then "C:\A", then "C:\A\B"; for "\\srv\share"
        // the first level is "\\srv".
        while (!resto.isEmpty()) {
            QString componente;
            if (p >= 0) {
                componente = resto.left(p);
            } else {
                componente = resto;
                resto.clear();
            }
            const QString actual = construido + componente;
            construido = actual + u'\\';
            // The server part of a network path is tested as it is; every other level as a
            // folder's contents.
            const bool soloServidor = actual.startsWith(QLatin1String("\\\\")) && actual.indexOf(u'\\', 2) < 0;
            const bool existe =
                soloServidor ? ExisteDirectorio(plataforma, actual) : ExisteDirectorio(plataforma, actual + u'\\');
            // A missing level is created before the next one is built on it; a failure throws
            // ErrorPlataforma and leaves the loop.
            if (!existe) plataforma.CreaCarpeta(actual);
            if (p >= 0) {
                resto = resto.mid(p + 1);
                p = resto.indexOf(u'\\');
            }
        }
        return true;
    } catch (const ErrorPlataforma& error) {
        // Any ErrorPlataforma from a test or a creation lands here: the box shows its number and
        // description, and false goes back to the caller.
        interfaz.Mensaje(QStringLiteral("CreaDirectorio ") + ruta + CRLF + CRLF +
                             QStringLiteral("Se ha producido el siguiente error:") + CRLF + CRLF +
                             QStringLiteral("Error: ") + QString::number(error.Numero()) + QStringLiteral(" - ") +
                             error.Descripcion(),
                         Icono::Ninguno,
                         Botones::Aceptar);
        return false;
    }
}

bool BorraFichero(Plataforma& plataforma, Interfaz& interfaz, const QString& ruta) {
    try {
        // The attributes are set to Normal first, so a read-only flag does not stop the deletion.
        plataforma.PonAtributos(ruta, Atributo::Normal);
        plataforma.BorraArchivo(ruta);
        return true;
    } catch (const ErrorPlataforma&) {
        interfaz.Mensaje(
            QStringLiteral("No se ha podido borrar el fichero") + CRLF + CRLF + ruta, Icono::Ninguno, Botones::Aceptar);
        return false;
    }
}

void CopiaFichero(Plataforma& plataforma, const QString& origen, const QString& destino) {
    plataforma.CopiaArchivo(origen, destino);
}

// The length is given so the array holds exactly these three bytes.
QByteArray CabeceraEjecutable() { return QByteArray("\x4D\x5A\x90", 3); }

void RestauraCabeceraEjecutable(Plataforma& plataforma, const QString& ruta) {
    // The header goes at offset 0.
    plataforma.EscribeBytes(ruta, 0, CabeceraEjecutable());
}

QString DirectorioSistema(Plataforma& plataforma) { return plataforma.DirectorioSistema(); }

QString DirectorioArchivosComunes(Plataforma& plataforma) {
    // Taken straight from the environment, with no fallback folder.
    return plataforma.VariableEntorno(QStringLiteral("CommonProgramFiles"));
}

QString DirectorioAplicacion(Plataforma& plataforma) { return plataforma.DirectorioAplicacion(); }
