// Arbitrary path text through the Windows path mapping: it must never crash, and a path on
// drive C: must never map outside the drive's folder.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/mod_Ficheros.h"
#include "platform/PlataformaPosix.h"

namespace {

// Built once and shared by every input (see the static below): a temporary folder stands in for
// drive C:, with nested folders, a hidden file and non-ASCII names. D: points at a folder that is
// never created.
struct Entorno {
    QTemporaryDir temporal;
    QString raiz;
    std::unique_ptr<PlataformaPosix> plataforma;

    Entorno() {
        raiz = temporal.path() + QStringLiteral("/c");
        QDir().mkpath(raiz + QStringLiteral("/Programas/Alder/BDD"));
        QDir().mkpath(raiz + QStringLiteral("/Año/Ñandú"));
        for (const char* nombre : {"/Setup.lst", "/Programas/a.txt", "/Programas/.oculto", "/Año/leeme"}) {
            QFile f(raiz + QString::fromUtf8(nombre));
            f.open(QIODevice::WriteOnly);
        }
        ConfiguracionPosix c;
        c.unidades[u'C'] = raiz;
        c.unidades[u'D'] = temporal.path() + QStringLiteral("/no-existe");
        c.directorioAplicacionHost = raiz;
        c.carpetaAjustes = temporal.path();
        c.entorno = std::map<QString, QString>{};
        c.pausasReales = false;
        plataforma = std::make_unique<PlataformaPosix>(c);
    }
};

QString Texto(const uint8_t* datos, size_t tamano) {
    if (tamano == 0) return {};
    const auto* resto = reinterpret_cast<const char*>(datos + 1);
    const auto n = static_cast<qsizetype>(tamano - 1);
    switch (datos[0] % 3) {
        case 0: return QString::fromUtf8(resto, n);
        case 1: { // any UTF-16, lone surrogates too
            // Each pair of bytes becomes one UTF-16 code unit. With tamano 6, n is 5, so two units
            // are copied and the last byte is dropped.
            QString texto(n / 2, Qt::Uninitialized);
            std::memcpy(texto.data(), resto, size_t(n / 2) * 2);
            return texto;
        }
        default: return QString::fromLatin1(resto, n);
    }
}

// Ends the run on a failed check, which the fuzzer reports as a crash.
void Comprueba(bool condicion) {
    if (!condicion) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    static Entorno entorno;
    Plataforma& p = *entorno.plataforma;
    const QString ruta = Texto(datos, tamano);
    // Only the low six bits of the second byte are used, giving masks 0 to 63. That same byte also
    // begins the path text.
    const unsigned atributos = tamano > 1 ? (datos[1] & 0x3F) : 0;

    try {
        for (const EntradaListado& e : p.Lista(ruta, atributos))
            Comprueba(!e.nombre.isEmpty() && !e.nombre.contains(u'/'));
    } catch (const ErrorPlataforma& e) {
        Comprueba(e.Numero() > 0);
    }
    try {
        // The results are not checked: these calls only have to return or throw the platform
        // error.
        ExisteDirectorio(p, ruta);
        ExisteFichero(p, ruta);
    } catch (const ErrorPlataforma&) {}
    try {
        const QString host = p.RutaHost(ruta);
        const QString limpia = QDir::cleanPath(host);
        // Only Z: (the host root) may reach outside the drive folders.
        const bool enC = limpia == entorno.raiz || limpia.startsWith(entorno.raiz + u'/');
        // Forward slashes are turned into backslashes first, so that both "z:/x" and "Z:\x" count
        // as asking for drive Z:.
        const QString sinBarras = QString(ruta).replace(u'/', u'\\');
        const bool pideZ = sinBarras.size() >= 2 && sinBarras[1] == u':' && sinBarras[0].toUpper() == u'Z';
        Comprueba(enC || pideZ);
        // A path on Z: must map to an absolute host path.
        Comprueba(!pideZ || limpia.startsWith(u'/'));
        // The inverse mapping turns it back into a path on a drive.
        const QString windows = p.RutaWindows(host);
        // Whatever the host path, the reverse mapping must give the drive form X:\….
        Comprueba(windows.size() >= 3 && windows[1] == u':' && windows[2] == u'\\');
    } catch (const ErrorPlataforma& e) {
        Comprueba(e.Numero() > 0);
    }
    // The raw input also goes through RutaWindows, outside any try, and its result is not used.
    p.RutaWindows(ruta);
    return 0;
}
