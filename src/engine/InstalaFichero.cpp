// The install step and the executable step.
#include "engine/InstalaFichero.h"

#include <cmath>

#include "engine/mod_Ficheros.h"
#include "engine/mod_Zip.h"
#include "platform/Plataforma.h"
#include "platform/Bitacora.h"
#include "ui/Interfaz.h"

void Refresca(ContextoInstalacion& c) { c.interfaz.Muestra(c.ventana); }

double ValorProgreso(qint16 contador, qint16 total) {
    const double cociente = static_cast<double>(contador) / static_cast<double>(total);
    return std::trunc(cociente * 100.0);
}

QString NombreAlmacenado(const QString& fichero) { return (fichero.left(fichero.size() - 1) + u'_').trimmed(); }

void AnotaFallo(ContextoInstalacion& c, const QString& descripcion, bool fichero) {
    c.resultado.AnotaFallo(descripcion, fichero);
    Anota(c.registro, QStringLiteral("FALLO"), descripcion);
}

qint16 InstalaFichero(ContextoInstalacion& c, qint16& contador, qint16 total, const QString& fichero,
                      const QString& carpeta, bool reemplazar) {
    c.ventana.copiando = QStringLiteral("Copiando fichero ") + fichero;
    Refresca(c);
    c.interfaz.Cede();
    bool conservado = false;
    const qint16 codigo = DescomprimeFichero(c, carpeta, fichero, reemplazar, &conservado);
    const QString hecho = codigo != 0  ? QStringLiteral("no instalado")
                          : conservado ? QStringLiteral("conservado: ya existe")
                                       : QStringLiteral("extraido");
    Anota(c.registro,
          QStringLiteral("PASO"),
          QStringLiteral("%1 | miembro=%2 | destino=%3 | codigo=%4 | %5")
              .arg(c.ventana.copiando, fichero, carpeta)
              .arg(codigo)
              .arg(hecho));
    if (codigo != 0)
        AnotaFallo(
            c, QStringLiteral("fichero no instalado: %1\\%2 | codigo=%3").arg(carpeta, fichero).arg(codigo), true);
    // A total of 0 or a count beyond it cannot be shown; the bar keeps its last value then.
    if (total > 0 && contador >= 0 && contador <= total) c.ventana.valorBarra = ValorProgreso(contador, total);
    Refresca(c);
    c.interfaz.Cede();
    ++contador;
    c.plataforma.Espera(c.PausaMs);
    return codigo;
}

void InstalaEjecutable(ContextoInstalacion& c, qint16& contador, qint16 total, const QString& carpeta,
                       const QString& fichero) {
    const QString almacenado = NombreAlmacenado(fichero);
    const QString instalado = carpeta + u'\\' + fichero;
    const QString copia = carpeta + u'\\' + almacenado;
    // The installed program stays until its successor is extracted whole: the copy below
    // replaces it by one rename, and a damaged archive or a missing member leaves it untouched.
    if (InstalaFichero(c, contador, total, almacenado, carpeta, true) != 0) {
        Anota(c.registro, QStringLiteral("PROGRAMA"), instalado + QStringLiteral(" | conservado: sin sucesor"));
        return;
    }
    // The copy and its header in one write: a copy given its final name before its header was
    // written could stay without it after a power cut.
    c.plataforma.CopiaArchivoConCabecera(copia, instalado, CabeceraEjecutable());
    Anota(c.registro, QStringLiteral("PROGRAMA"), instalado + QStringLiteral(" | reemplazado desde ") + almacenado);
    if (BorraFichero(c.plataforma, c.interfaz, copia))
        Anota(c.registro, QStringLiteral("BORRADO"), copia);
    else
        AnotaFallo(c, QStringLiteral("no borrado: ") + copia, false);
}
