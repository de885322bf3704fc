// The install step and the executable step.
#include "engine/InstalaFichero.h"

#include <cmath>

#include "engine/mod_Varios.h"
#include "engine/mod_Zip.h"
#include "platform/Plataforma.h"
#include "ui/Interfaz.h"

double ValorProgreso(qint16 contador, qint16 total) {
    const double cociente = static_cast<double>(contador) / static_cast<double>(total);
    return std::trunc(cociente * 100.0);
}

QString NombreAlmacenado(const QString& fichero) {
    return (fichero.left(fichero.size() - 1) + u'_').trimmed();
}

void InstalaFichero(ContextoInstalacion& c, qint16& contador, qint16 total, const QString& fichero,
                    const QString& carpeta, bool reemplazar) {
    c.interfaz.PonTextoCopiando(QStringLiteral("Copiando fichero ") + fichero);
    c.interfaz.Cede();
    DescomprimeFichero(c.plataforma, c.interfaz, carpeta, *c.archivo, fichero, reemplazar);
    // A total of 0 or a count beyond it cannot be shown; the bar keeps its last value then.
    if (total > 0 && contador >= 0 && contador <= total)
        c.interfaz.PonValorBarra(ValorProgreso(contador, total));
    c.interfaz.Cede();
    ++contador;
    c.plataforma.Espera(c.PausaMs);
}

void InstalaEjecutable(ContextoInstalacion& c, qint16& contador, qint16 total,
                       const QString& carpeta, const QString& fichero) {
    const QString almacenado = NombreAlmacenado(fichero);
    const QString instalado = carpeta + u'\\' + fichero;
    const QString copia = carpeta + u'\\' + almacenado;
    BorraFichero(c.plataforma, c.interfaz, instalado);
    InstalaFichero(c, contador, total, almacenado, carpeta, true);
    CopiaFichero(c.plataforma, copia, instalado);
    RestauraCabeceraEjecutable(c.plataforma, instalado);
    BorraFichero(c.plataforma, c.interfaz, copia);
}
