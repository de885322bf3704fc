// Drive map, settings store and folders of a Wine prefix, for PlataformaPosix.
#include "platform/PrefijoWine.h"

#include <QDir>
#include <QFileInfo>
#include <memory>
#include <unistd.h>

#include "platform/PlataformaPosix.h"

namespace {

const QString kClaveVersionWindows = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion");
// The 32-bit view of the same key on a 64-bit prefix: the family's programs are 32-bit.
const QString kClaveVersionWindows32 = QStringLiteral("Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion");

bool EsLetraAscii(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Target of a symbolic link as written, made absolute against the link's folder and cleaned
// by text; the entry's own path when it is not a link.
QString DestinoEnlace(const QString& rutaEnlace) {
    const QByteArray ruta = QFile::encodeName(rutaEnlace);
    QByteArray destino(4096, '\0');
    const ssize_t n = ::readlink(ruta.constData(), destino.data(), size_t(destino.size()));
    if (n < 0 || n >= destino.size()) return QDir::cleanPath(rutaEnlace);
    destino.truncate(n);
    return QDir::cleanPath(QFileInfo(rutaEnlace).dir().absoluteFilePath(QFile::decodeName(destino)));
}

bool Dentro(const QString& ruta, const QString& carpeta) { return ruta == carpeta || ruta.startsWith(carpeta + u'/'); }

// CommonFilesDir as a 32-bit program of the prefix sees it.
QString ArchivosComunes(const RegistroWine& sistema, bool win64) {
    if (win64) {
        QString valor = sistema.Valor(kClaveVersionWindows32, QStringLiteral("CommonFilesDir"));
        if (valor.isEmpty()) valor = sistema.Valor(kClaveVersionWindows, QStringLiteral("CommonFilesDir (x86)"));
        if (!valor.isEmpty()) return valor;
    }
    return sistema.Valor(kClaveVersionWindows, QStringLiteral("CommonFilesDir"));
}

} // namespace

std::map<QChar, QString> UnidadesPrefijoWine(const QString& carpetaHost, QStringList& avisos) {
    const QString prefijo = QDir::cleanPath(QDir(carpetaHost).absolutePath());
    std::map<QChar, QString> unidades;
    const QDir dispositivos(prefijo + QStringLiteral("/dosdevices"));
    // QDir::System lists links that lead nowhere too.
    const QStringList nombres =
        dispositivos.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& nombre : nombres) {
        if (nombre.size() != 2 || nombre[1] != u':' || !EsLetraAscii(nombre[0])) continue;
        const QChar letra = nombre[0].toUpper();
        const QString destino = DestinoEnlace(dispositivos.filePath(nombre));
        const bool esCarpeta = QFileInfo(destino).isDir();
        if (letra == u'C') {
            if (!esCarpeta)
                throw ErrorPrefijoWine(
                    QStringLiteral("La unidad C: del prefijo de Wine (%1) no lleva a ninguna carpeta: %2")
                        .arg(dispositivos.filePath(nombre), destino));
            // The whole chain of links is followed: a link that leads to another link out of the
            // prefix must not pass on the text of the first one.
            const QString real = QFileInfo(destino).canonicalFilePath();
            const QString prefijoReal = QFileInfo(prefijo).canonicalFilePath();
            if (real.isEmpty() || prefijoReal.isEmpty() || !Dentro(real, prefijoReal))
                throw ErrorPrefijoWine(
                    QStringLiteral("La unidad C: del prefijo de Wine (%1) lleva fuera del prefijo: %2")
                        .arg(dispositivos.filePath(nombre), QFileInfo(destino).canonicalFilePath()));
        } else if (!esCarpeta) {
            avisos << QStringLiteral(
                          "La unidad %1: del prefijo de Wine (%2) no lleva a ninguna carpeta (%3); queda sin asignar.")
                          .arg(letra)
                          .arg(dispositivos.filePath(nombre), destino);
            continue;
        }
        unidades[letra] = destino;
    }
    if (!unidades.count(QChar(u'C'))) unidades[QChar(u'C')] = prefijo + QStringLiteral("/drive_c");
    return unidades;
}

QStringList ConfiguraPrefijoWine(const QString& carpetaHost, ConfiguracionPosix& configuracion) {
    const QString prefijo = QDir::cleanPath(QDir(carpetaHost).absolutePath());
    const QFileInfo info(prefijo);
    if (!info.exists())
        throw ErrorPrefijoWine(QStringLiteral("La carpeta del prefijo de Wine no existe: %1").arg(prefijo));
    if (!info.isDir() || !QFileInfo(prefijo + QStringLiteral("/drive_c")).isDir())
        throw ErrorPrefijoWine(
            QStringLiteral("%1 no es un prefijo de Wine: no tiene la carpeta drive_c.").arg(prefijo));

    QStringList avisos;
    configuracion.unidades = UnidadesPrefijoWine(prefijo, avisos);

    // Both files are read here, once: a damaged one stops the program before anything is done.
    auto usuario = std::make_shared<const RegistroWine>(
        RegistroWine::LeeFichero(prefijo + QStringLiteral("/user.reg"), {kClaveAjustesProgramas}));
    const RegistroWine sistema = RegistroWine::LeeFichero(prefijo + QStringLiteral("/system.reg"),
                                                          {kClaveVersionWindows, kClaveVersionWindows32});
    configuracion.leeAjuste = [usuario](const QString& aplicacion, const QString& seccion, const QString& clave) {
        // Each name is one key level: a "\" would reach another key.
        if (aplicacion.isEmpty() || seccion.isEmpty() || aplicacion.contains(u'\\') || seccion.contains(u'\\'))
            return QString();
        return usuario->Valor(kClaveAjustesProgramas + u'\\' + aplicacion + u'\\' + seccion, clave);
    };

    configuracion.directorioSistema = QStringLiteral("C:\\windows\\system32");
    const bool win64 = QFileInfo(configuracion.unidades[QChar(u'C')] + QStringLiteral("/windows/syswow64")).isDir();
    configuracion.redirecciones.clear();
    if (win64)
        configuracion.redirecciones.emplace_back(QStringLiteral("C:\\windows\\system32"),
                                                 QStringLiteral("C:\\windows\\syswow64"));
    const QString comunes = ArchivosComunes(sistema, win64);
    if (!comunes.isEmpty()) configuracion.entornoPrefijo[QStringLiteral("CommonProgramFiles")] = comunes;
    configuracion.prefijoWine = prefijo;
    return avisos;
}

bool EsRutaConUnidad(const QString& ruta) {
    return ruta.size() >= 3 && EsLetraAscii(ruta[0]) && ruta[1] == u':' && (ruta[2] == u'\\' || ruta[2] == u'/');
}
