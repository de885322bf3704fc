// Windows paths, attributes, settings and processes emulated on a POSIX host.
#include "platform/PlataformaPosix.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/EscrituraAtomica.h"
#include "platform/FicheroRegular.h"
#include "platform/Textos.h"

namespace {

const char* const kAtributoExtendido = "user.atributos";

// A Windows path taken apart: drive, components with "." and ".." resolved, trailing separator.
struct RutaAnalizada {
    QChar unidad;
    QStringList componentes;
    bool barraFinal = false;
};

[[noreturn]] void Lanza(int numero) { throw ErrorPlataforma::DeNumero(numero); }

bool EsComodin(QChar c) { return c == u'*' || c == u'?'; }

bool NombreMalFormado(const QString& componente, bool permiteComodin) {
    for (const QChar c : componente) {
        if (c.unicode() < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|') return true;
        if (!permiteComodin && EsComodin(c)) return true;
    }
    return false;
}

// Raises 52 for malformed text, 76 for a network path. Wildcards are allowed only in the last
// component, and only when the caller lists.
RutaAnalizada Analiza(const QString& ruta, bool permiteComodin) {
    if (ruta.isEmpty()) Lanza(ErrorPlataforma::NombreIncorrecto);
    QString texto = ruta;
    texto.replace(u'/', u'\\');
    if (texto.startsWith(QLatin1String("\\\\"))) Lanza(ErrorPlataforma::RutaNoEncontrada);

    RutaAnalizada r;
    r.unidad = u'C';
    if (texto.size() >= 2 && texto[1] == u':') {
        const QChar letra = texto[0];
        if (letra.unicode() >= 0x80 || !letra.isLetter()) Lanza(ErrorPlataforma::NombreIncorrecto);
        r.unidad = letra.toUpper();
        texto = texto.mid(2); // "C:x" is relative to the drive's current folder, its root
    }
    r.barraFinal = texto.endsWith(u'\\');

    const QStringList partes = texto.split(u'\\', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < partes.size(); ++i) {
        const bool ultima = i == partes.size() - 1 && !r.barraFinal;
        if (NombreMalFormado(partes[i], permiteComodin && ultima)) Lanza(ErrorPlataforma::NombreIncorrecto);
    }
    for (const QString& parte : partes) {
        if (parte == QLatin1String(".")) continue;
        if (parte == QLatin1String("..")) {
            if (!r.componentes.isEmpty()) r.componentes.removeLast();
            continue;
        }
        r.componentes.append(parte);
    }
    return r;
}

// The path with a configured redirection applied: a path at or under a redirected folder
// continues under the folder it goes to.
RutaAnalizada Analiza(const ConfiguracionPosix& configuracion, const QString& ruta, bool permiteComodin) {
    RutaAnalizada r = Analiza(ruta, permiteComodin);
    for (const auto& [origen, destino] : configuracion.redirecciones) {
        const RutaAnalizada o = Analiza(origen, false);
        if (o.unidad != r.unidad || o.componentes.size() > r.componentes.size()) continue;
        bool coincide = true;
        for (qsizetype i = 0; coincide && i < o.componentes.size(); ++i)
            coincide = QString::compare(o.componentes[i], r.componentes[i], Qt::CaseInsensitive) == 0;
        if (!coincide) continue;
        const RutaAnalizada d = Analiza(destino, false);
        r.unidad = d.unidad;
        r.componentes = d.componentes + r.componentes.mid(o.componentes.size());
        break;
    }
    return r;
}

QByteArray Codifica(const QString& rutaHost) { return QFile::encodeName(rutaHost); }

bool ExisteHost(const QString& rutaHost) {
    struct stat st {};
    return ::lstat(Codifica(rutaHost).constData(), &st) == 0;
}

bool EsCarpetaHost(const QString& rutaHost) {
    struct stat st {};
    return ::stat(Codifica(rutaHost).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QString Une(const QString& carpeta, const QString& nombre) {
    return carpeta.endsWith(u'/') ? carpeta + nombre : carpeta + u'/' + nombre;
}

QStringList NombresDe(const QString& carpetaHost) {
    return QDir(carpetaHost)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The stored name of an entry of the folder, found without regard to case: the exact name
// first, else the matching name that sorts first. Read straight from the folder: every step
// looks up names it is about to create, and a listing object per lookup cost more than the rest
// of the lookup.
std::optional<QString> BuscaNombre(const QString& carpetaHost, const QString& nombre) {
    if (ExisteHost(Une(carpetaHost, nombre))) return nombre;
    DIR* carpeta = ::opendir(Codifica(carpetaHost).constData());
    if (!carpeta) return std::nullopt;
    std::optional<QString> hallado;
    while (const dirent* e = ::readdir(carpeta)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        const QString candidato = QFile::decodeName(e->d_name);
        if (QString::compare(candidato, nombre, Qt::CaseInsensitive) == 0 && (!hallado || candidato < *hallado))
            hallado = candidato;
    }
    ::closedir(carpeta);
    return hallado;
}

// Windows file-name matching: * any run, ? one character, a trailing ".*" may match nothing
// ("*.*" matches every name) and a trailing "." matches names without an extension.
bool CoincideSimple(const QString& patron, const QString& nombre) {
    qsizetype p = 0, n = 0, estrella = -1, marca = 0;
    while (n < nombre.size()) {
        if (p < patron.size() && patron[p] == u'*') {
            estrella = p++;
            marca = n;
        } else if (p < patron.size() && (patron[p] == u'?' || patron[p].toCaseFolded() == nombre[n].toCaseFolded())) {
            ++p;
            ++n;
        } else if (estrella >= 0) {
            p = estrella + 1;
            n = ++marca;
        } else {
            return false;
        }
    }
    while (p < patron.size() && patron[p] == u'*') ++p;
    return p == patron.size();
}

bool Coincide(const QString& patron, const QString& nombre) {
    if (CoincideSimple(patron, nombre)) return true;
    if (patron.endsWith(QLatin1String(".*")) && CoincideSimple(patron.chopped(2), nombre)) return true;
    if (patron.endsWith(u'.') && !nombre.contains(u'.') && CoincideSimple(patron.chopped(1), nombre)) return true;
    return false;
}

// "H" and/or "S" from the extended attribute; empty where the file system has none.
QString LeeAtributoExtendido(const QString& rutaHost) {
    char valor[16] = {};
    const ssize_t n = ::getxattr(Codifica(rutaHost).constData(), kAtributoExtendido, valor, sizeof valor - 1);
    if (n <= 0) return {};
    return QString::fromLatin1(valor, n).toUpper();
}

// Attributes of a host entry; std::nullopt when it is not there. A name starting with "."
// is hidden, except the folder's own "." entry, whose name the caller passes empty.
std::optional<unsigned> AtributosHost(const QString& rutaHost, const QString& nombre) {
    struct stat st {};
    const QByteArray ruta = Codifica(rutaHost);
    if (::stat(ruta.constData(), &st) != 0 && ::lstat(ruta.constData(), &st) != 0) return std::nullopt;
    unsigned a = S_ISDIR(st.st_mode) ? Atributo::Directorio : Atributo::Archivo;
    if ((st.st_mode & S_IWUSR) == 0) a |= Atributo::SoloLectura;
    if (nombre.startsWith(u'.')) a |= Atributo::Oculto;
    const QString extendido = LeeAtributoExtendido(rutaHost);
    if (extendido.contains(u'H')) a |= Atributo::Oculto;
    if (extendido.contains(u'S')) a |= Atributo::Sistema;
    return a;
}

// Hidden, system and folder entries appear only when their bit is asked for.
bool PasaFiltro(unsigned atributosEntrada, unsigned pedidos) {
    constexpr unsigned kFiltrados = Atributo::Oculto | Atributo::Sistema | Atributo::Directorio;
    return (atributosEntrada & kFiltrados & ~pedidos) == 0;
}

// A link is never read-only itself: the test must not look through it at a file elsewhere.
bool EsSoloLectura(const QString& rutaHost) {
    struct stat st {};
    return ::lstat(Codifica(rutaHost).constData(), &st) == 0 && !S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

[[noreturn]] void LanzaErrno(int error) { throw ErrorPlataforma::DeErrno(error); }

// Writes all bytes at a position; false with errno set on failure.
bool EscribeTodo(int fd, const char* datos, qint64 cuantos, qint64 posicion) {
    while (cuantos > 0) {
        const ssize_t n =
            posicion >= 0 ? ::pwrite(fd, datos, size_t(cuantos), off_t(posicion)) : ::write(fd, datos, size_t(cuantos));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        datos += n;
        cuantos -= n;
        if (posicion >= 0) posicion += n;
    }
    return true;
}

// Windows variable names ignore case: the exact name wins, else the case-blind match whose name
// sorts first. True when `candidata` beats `elegida` (the name chosen so far, if any).
bool PrefiereVariable(const QString& nombre, const QString& candidata, const std::optional<QString>& elegida) {
    if (elegida && *elegida == nombre) return false;
    if (candidata == nombre) return true;
    return QString::compare(candidata, nombre, Qt::CaseInsensitive) == 0 && (!elegida || candidata < *elegida);
}

// A variable of this process's environment; empty when none. Read in place: the scripts ask for
// variables at every step.
QString BuscaEnEntornoProceso(const QString& nombre) {
    // No variable's name holds "=" or NUL; getenv would take them for the end of the name.
    if (nombre.contains(u'=') || nombre.contains(QChar(0))) return {};
    if (const char* exacto = ::getenv(nombre.toLocal8Bit().constData())) return QString::fromLocal8Bit(exacto);
    std::optional<QString> elegida;
    QString valor;
    for (char** v = environ; *v; ++v) {
        const char* igual = std::strchr(*v, '=');
        if (!igual) continue;
        const QString candidata = QString::fromLocal8Bit(*v, igual - *v);
        if (!PrefiereVariable(nombre, candidata, elegida)) continue;
        elegida = candidata;
        valor = QString::fromLocal8Bit(igual + 1);
    }
    return valor;
}

QString CarpetaConfiguracionUsuario() {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty()) return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

// Host folder of a drive; raises 68 when the letter is not mapped or its folder is missing.
QString CarpetaUnidad(const ConfiguracionPosix& configuracion, QChar unidad) {
    const auto it = configuracion.unidades.find(unidad);
    if (it == configuracion.unidades.end() || it->second.isEmpty() || !EsCarpetaHost(it->second))
        Lanza(ErrorPlataforma::DispositivoNoDisponible);
    return it->second;
}

// Host path of the first `cuantos` components; existing levels keep their stored case.
struct Resolucion {
    QString host;
    bool existe = true; // every level was found
};

Resolucion Resuelve(const QString& raiz, const QStringList& componentes, qsizetype cuantos) {
    Resolucion r{raiz, true};
    for (qsizetype i = 0; i < cuantos; ++i) {
        std::optional<QString> nombre;
        if (r.existe) nombre = BuscaNombre(r.host, componentes[i]);
        if (!nombre) r.existe = false;
        r.host = Une(r.host, nombre.value_or(componentes[i]));
    }
    return r;
}

// The refusal of a value past kLargoMaximoAjuste.
ErrorPlataforma AjusteDemasiadoLargo(const QString& fichero, const QString& seccion, const QString& clave) {
    return ErrorPlataforma(ErrorPlataforma::ErrorAcceso,
                           QStringLiteral("El valor de %1 en la sección [%2] de %3 supera el límite de %4 bytes.")
                               .arg(clave, seccion, fichero)
                               .arg(PlataformaPosix::kLargoMaximoAjuste));
}

// The value of `clave` in `seccion` of a settings file, by the rules of LeeAjuste, read line by
// line: a line longer than one piece is kept only when its first piece shows it is the asked key
// of the asked section, and then only up to the limit of a value, so a huge value costs no
// memory. Raises ErrorPlataforma when the asked value passes the limit.
QString BuscaAjuste(QIODevice& fichero, const QString& nombre, const QString& seccion, const QString& clave) {
    constexpr qint64 kTrozo = 4096;
    char trozo[kTrozo];
    bool enSeccion = false;
    const auto sinFinDeLinea = [](QByteArray b) {
        if (b.endsWith('\n')) b.chop(1);
        if (b.endsWith('\r')) b.chop(1);
        return b;
    };
    const auto esComentario = [](QStringView limpia) { return limpia.startsWith(u';') || limpia.startsWith(u'#'); };
    const auto esLaClave = [&](QStringView linea) {
        const qsizetype igual = linea.indexOf(u'=');
        return igual >= 0 && linea.first(igual).trimmed().compare(clave, Qt::CaseInsensitive) == 0;
    };
    // One whole line: a header changes the section; the asked key gives its value.
    const auto procesa = [&](const QByteArray& bytes) -> std::optional<QString> {
        const QString linea = DecodificaUtf8OWindows1252(bytes);
        const QStringView limpia = QStringView(linea).trimmed();
        if (limpia.startsWith(u'[') && limpia.endsWith(u']')) {
            enSeccion = limpia.sliced(1, limpia.size() - 2).trimmed().compare(seccion, Qt::CaseInsensitive) == 0;
            return std::nullopt;
        }
        if (!enSeccion || esComentario(limpia) || !esLaClave(linea)) return std::nullopt;
        // "=" is one byte in both encodings, so the value's size in the file is known here.
        if (bytes.size() - bytes.indexOf('=') - 1 > PlataformaPosix::kLargoMaximoAjuste)
            throw AjusteDemasiadoLargo(nombre, seccion, clave);
        return linea.sliced(linea.indexOf(u'=') + 1);
    };
    for (;;) {
        const qint64 n = fichero.readLine(trozo, kTrozo);
        if (n <= 0) return {};
        QByteArray linea(trozo, n);
        bool completa = linea.endsWith('\n') || fichero.atEnd();
        if (completa) {
            if (auto valor = procesa(sinFinDeLinea(linea))) return *valor;
            continue;
        }
        const QString inicio = DecodificaUtf8OWindows1252(linea);
        const bool guarda = enSeccion && !esComentario(QStringView(inicio).trimmed()) && esLaClave(inicio);
        QByteArray cola;
        while (!completa) {
            const qint64 m = fichero.readLine(trozo, kTrozo);
            if (m <= 0) break;
            const QByteArray parte(trozo, m);
            completa = parte.endsWith('\n');
            if (guarda) {
                linea += parte;
                // The "=" lies in the first piece: past this the value is surely too long.
                if (linea.size() > kTrozo + PlataformaPosix::kLargoMaximoAjuste + 2)
                    throw AjusteDemasiadoLargo(nombre, seccion, clave);
            } else {
                cola = (cola + parte).right(16);
            }
        }
        if (guarda) {
            if (auto valor = procesa(sinFinDeLinea(linea))) return *valor;
            continue;
        }
        // A header too long to keep names no section that is asked for.
        if (QStringView(inicio).trimmed().startsWith(u'[') &&
            DecodificaUtf8OWindows1252(sinFinDeLinea(cola)).trimmed().endsWith(u']'))
            enSeccion = false;
    }
}

} // namespace

PlataformaPosix::PlataformaPosix(ConfiguracionPosix configuracion) : configuracion_(std::move(configuracion)) {
    std::map<QChar, QString> unidades;
    for (const auto& [letra, carpeta] : configuracion_.unidades)
        unidades[letra.toUpper()] = carpeta.isEmpty() ? QString() : QDir::cleanPath(QDir(carpeta).absolutePath());
    unidades.emplace(u'Z', QStringLiteral("/"));
    configuracion_.unidades = std::move(unidades);
    if (configuracion_.confirmacionesEnSegundoPlano)
        confirmaciones_ = std::make_unique<ColaConfirmaciones>(configuracion_.volcado);
}

PlataformaPosix::~PlataformaPosix() {
    confirmaciones_.reset(); // every commit handed over gets its name and reaches the disk
    RecogeLanzados();
    if (bloqueo_ >= 0) ::close(bloqueo_);
}

bool PlataformaPosix::EsperaConfirmaciones(const QString& rutaHost, bool contenido) {
    if (!confirmaciones_) return false;
    if (!(contenido ? confirmaciones_->Contiene(rutaHost) : confirmaciones_->Toca(rutaHost))) return false;
    confirmaciones_->Espera();
    return true;
}

std::unique_ptr<EscrituraAtomica> PlataformaPosix::CreaEscritura(const QString& ruta) {
    return std::make_unique<EscrituraAtomicaPosix>(RutaHost(ruta), 0666, confirmaciones_.get(), configuracion_.volcado);
}

std::vector<EscrituraFallida> PlataformaPosix::AsientaEscrituras() {
    if (!confirmaciones_) return {};
    confirmaciones_->Asienta();
    return confirmaciones_->TomaFallos();
}

std::vector<EntradaListado> PlataformaPosix::Lista(const QString& ruta, unsigned atributos) {
    if (ruta.isEmpty()) return {};
    const RutaAnalizada r = Analiza(configuracion_, ruta, true);
    const QString raiz = CarpetaUnidad(configuracion_, r.unidad);

    // A path ending in "\" (or a bare drive) lists the folder's contents, as "*.*" would.
    const bool contenido = r.barraFinal || r.componentes.isEmpty();
    const qsizetype niveles = contenido ? r.componentes.size() : r.componentes.size() - 1;
    const QString patron = contenido ? QStringLiteral("*") : r.componentes.last();

    const bool conComodines = std::any_of(patron.begin(), patron.end(), EsComodin);
    Resolucion carpeta = Resuelve(raiz, r.componentes, niveles);
    // A listing sees the folder's files; a lookup by name only that entry.
    if (contenido || conComodines ? EsperaConfirmaciones(carpeta.host, true)
                                  : EsperaConfirmaciones(Une(carpeta.host, patron)))
        carpeta = Resuelve(raiz, r.componentes, niveles);
    if (!carpeta.existe || !EsCarpetaHost(carpeta.host)) return {};

    std::vector<EntradaListado> entradas;
    auto anade = [&](const QString& nombre, const QString& rutaHost, const QString& nombreAtributos) {
        const auto a = AtributosHost(rutaHost, nombreAtributos);
        if (a && PasaFiltro(*a, atributos)) entradas.push_back({nombre, *a});
    };

    if (!conComodines) {
        if (const auto nombre = BuscaNombre(carpeta.host, patron)) anade(*nombre, Une(carpeta.host, *nombre), *nombre);
        return entradas;
    }
    // The folder's own "." entry: also at a drive's root, so an empty drive is seen to exist.
    if (Coincide(patron, QStringLiteral("."))) anade(QStringLiteral("."), carpeta.host, QString());
    if (niveles > 0 && Coincide(patron, QStringLiteral("..")))
        anade(QStringLiteral(".."), QFileInfo(carpeta.host).path(), QString());
    for (const QString& nombre : NombresDe(carpeta.host))
        if (Coincide(patron, nombre)) anade(nombre, Une(carpeta.host, nombre), nombre);
    return entradas;
}

void PlataformaPosix::CreaCarpeta(const QString& ruta) {
    const RutaAnalizada r = Analiza(configuracion_, ruta, false);
    const QString raiz = CarpetaUnidad(configuracion_, r.unidad);
    if (r.componentes.isEmpty()) Lanza(ErrorPlataforma::ErrorAcceso); // a drive's root
    Resolucion padre = Resuelve(raiz, r.componentes, r.componentes.size() - 1);
    if (EsperaConfirmaciones(Une(padre.host, r.componentes.last())))
        padre = Resuelve(raiz, r.componentes, r.componentes.size() - 1);
    if (!padre.existe || !EsCarpetaHost(padre.host)) Lanza(ErrorPlataforma::RutaNoEncontrada);
    if (BuscaNombre(padre.host, r.componentes.last())) Lanza(ErrorPlataforma::ArchivoYaExiste);
    if (::mkdir(Codifica(Une(padre.host, r.componentes.last())).constData(), 0777) != 0) LanzaErrno(errno);
    // The new folder lasts once its parent's entries are on the disk.
    if (confirmaciones_) confirmaciones_->AnotaCarpeta(Codifica(padre.host));
}

void PlataformaPosix::BorraCarpeta(const QString& ruta) {
    const RutaAnalizada r = Analiza(configuracion_, ruta, false);
    const QString raiz = CarpetaUnidad(configuracion_, r.unidad);
    if (r.componentes.isEmpty()) Lanza(ErrorPlataforma::ErrorAcceso);
    Resolucion carpeta = Resuelve(raiz, r.componentes, r.componentes.size());
    if (EsperaConfirmaciones(carpeta.host) || EsperaConfirmaciones(carpeta.host, true))
        carpeta = Resuelve(raiz, r.componentes, r.componentes.size());
    if (!carpeta.existe || !EsCarpetaHost(carpeta.host)) Lanza(ErrorPlataforma::RutaNoEncontrada);
    if (::rmdir(Codifica(carpeta.host).constData()) != 0) LanzaErrno(errno);
}

void PlataformaPosix::PonAtributos(const QString& ruta, unsigned atributos) {
    const RutaAnalizada r = Analiza(configuracion_, ruta, false);
    const QString raiz = CarpetaUnidad(configuracion_, r.unidad);
    Resolucion destino = Resuelve(raiz, r.componentes, r.componentes.size());
    if (EsperaConfirmaciones(destino.host)) destino = Resuelve(raiz, r.componentes, r.componentes.size());
    if (!destino.existe) {
        const bool faltaPadre = !Resuelve(raiz, r.componentes, r.componentes.size() - 1).existe;
        Lanza(faltaPadre ? ErrorPlataforma::RutaNoEncontrada : ErrorPlataforma::ArchivoNoEncontrado);
    }
    const QByteArray host = Codifica(destino.host);
    struct stat st {};
    if (::lstat(host.constData(), &st) != 0) LanzaErrno(errno);
    // A link keeps no attributes of its own, and changing them through it would touch a file
    // that may lie anywhere: the link is left as it is (deleting it removes only the link).
    if (S_ISLNK(st.st_mode)) return;
    mode_t modo = st.st_mode & 07777;
    modo = (atributos & Atributo::SoloLectura) ? (modo & ~mode_t(S_IWUSR)) : (modo | S_IWUSR);
    if (modo != (st.st_mode & 07777) && ::chmod(host.constData(), modo) != 0) LanzaErrno(errno);

    QByteArray valor;
    if (atributos & Atributo::Oculto) valor += 'H';
    if (atributos & Atributo::Sistema) valor += 'S';
    const int resultado =
        valor.isEmpty() ? ::removexattr(host.constData(), kAtributoExtendido)
                        : ::setxattr(host.constData(), kAtributoExtendido, valor.constData(), size_t(valor.size()), 0);
    // File systems without extended attributes keep only read-only and the dot-name rule.
    if (resultado != 0 && errno != ENODATA && errno != ENOTSUP && errno != EOPNOTSUPP) LanzaErrno(errno);
}

void PlataformaPosix::BorraArchivo(const QString& ruta) {
    const RutaAnalizada r = Analiza(configuracion_, ruta, false);
    const QString raiz = CarpetaUnidad(configuracion_, r.unidad);
    if (r.componentes.isEmpty()) Lanza(ErrorPlataforma::ArchivoNoEncontrado);
    Resolucion padre = Resuelve(raiz, r.componentes, r.componentes.size() - 1);
    if (EsperaConfirmaciones(Une(padre.host, r.componentes.last())))
        padre = Resuelve(raiz, r.componentes, r.componentes.size() - 1);
    if (!padre.existe || !EsCarpetaHost(padre.host)) Lanza(ErrorPlataforma::RutaNoEncontrada);
    const auto nombre = BuscaNombre(padre.host, r.componentes.last());
    const QString host = Une(padre.host, nombre.value_or(QString()));
    if (!nombre || EsCarpetaHost(host)) Lanza(ErrorPlataforma::ArchivoNoEncontrado);
    // A read-only file cannot be deleted on Windows; the host's rules (root) would allow it.
    if (EsSoloLectura(host)) Lanza(ErrorPlataforma::ErrorAcceso);
    if (::unlink(Codifica(host).constData()) != 0) LanzaErrno(errno);
}

void PlataformaPosix::CopiaArchivo(const QString& origen, const QString& destino) { Copia(origen, destino, {}); }

void PlataformaPosix::CopiaArchivoConCabecera(const QString& origen, const QString& destino,
                                              const QByteArray& cabecera) {
    Copia(origen, destino, cabecera);
}

void PlataformaPosix::Copia(const QString& origen, const QString& destino, const QByteArray& cabecera) {
    const QString hostOrigen = RutaHost(origen);
    if (!ExisteHost(hostOrigen) || EsCarpetaHost(hostOrigen)) {
        const bool faltaPadre = !EsCarpetaHost(QFileInfo(hostOrigen).path());
        Lanza(faltaPadre ? ErrorPlataforma::RutaNoEncontrada : ErrorPlataforma::ArchivoNoEncontrado);
    }
    // A destination ending in "\" names the folder that receives the file under its own name.
    QString rutaDestino = destino;
    if (rutaDestino.endsWith(u'\\') || rutaDestino.endsWith(u'/')) rutaDestino += QFileInfo(hostOrigen).fileName();
    const QString hostDestino = RutaHost(rutaDestino);
    const QString carpetaDestino = QFileInfo(hostDestino).path();
    if (!EsCarpetaHost(carpetaDestino)) Lanza(ErrorPlataforma::RutaNoEncontrada);
    if (EsCarpetaHost(hostDestino) || EsSoloLectura(hostDestino)) Lanza(ErrorPlataforma::PermisoDenegado);

    const int entrada = ::open(Codifica(hostOrigen).constData(), O_RDONLY | O_CLOEXEC);
    if (entrada < 0) LanzaErrno(errno);
    struct Cierre {
        int fd;
        ~Cierre() { ::close(fd); }
    } cierre{entrada};
    struct stat st {};
    if (::fstat(entrada, &st) != 0) LanzaErrno(errno);
    // Bytes written over a read-only file fail on Windows; its copy keeps that mode.
    if (!cabecera.isEmpty() && (st.st_mode & S_IWUSR) == 0) Lanza(ErrorPlataforma::PermisoDenegado);

    // A failed copy never leaves a half-written file where the caller expects the whole one.
    EscrituraAtomicaPosix salida(hostDestino, 0666, nullptr, configuracion_.volcado);
    char bloque[64 * 1024];
    qint64 copiados = 0;
    for (;;) {
        const ssize_t n = ::read(entrada, bloque, sizeof bloque);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) LanzaErrno(errno);
        if (n == 0) break;
        // The header replaces the first bytes before they are written: no later write in place.
        for (qint64 i = copiados; i < cabecera.size() && i < copiados + n; ++i) bloque[i - copiados] = cabecera[i];
        salida.Escribe(bloque, std::size_t(n));
        copiados += n;
    }
    if (copiados < cabecera.size())
        salida.Escribe(cabecera.constData() + copiados, std::size_t(cabecera.size() - copiados));
    // The copy keeps read-only, hidden and system.
    if (::fchmod(salida.Descriptor(), st.st_mode & 07777) != 0) LanzaErrno(errno);
    const QString extendido = LeeAtributoExtendido(hostOrigen);
    if (!extendido.isEmpty())
        ::fsetxattr(
            salida.Descriptor(), kAtributoExtendido, extendido.toLatin1().constData(), size_t(extendido.size()), 0);
    salida.Confirma();
}

void PlataformaPosix::EscribeBytes(const QString& ruta, qint64 posicion, const QByteArray& bytes) {
    if (posicion < 0) Lanza(ErrorPlataforma::NombreIncorrecto);
    const QString host = RutaHost(ruta);
    if (!EsCarpetaHost(QFileInfo(host).path())) Lanza(ErrorPlataforma::RutaNoEncontrada);
    if (EsCarpetaHost(host) || EsSoloLectura(host)) Lanza(ErrorPlataforma::PermisoDenegado);
    const int fd = ::open(Codifica(host).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) LanzaErrno(errno);
    const bool bien = EscribeTodo(fd, bytes.constData(), bytes.size(), posicion);
    const int error = errno;
    if (::close(fd) != 0 && bien) LanzaErrno(errno);
    if (!bien) LanzaErrno(error);
}

QString PlataformaPosix::RutaHost(const QString& ruta) {
    const RutaAnalizada r = Analiza(configuracion_, ruta, false);
    const QString raiz = CarpetaUnidad(configuracion_, r.unidad);
    // The caller is about to open or change that file: its commit must be done.
    const QString host = Resuelve(raiz, r.componentes, r.componentes.size()).host;
    return EsperaConfirmaciones(host) ? Resuelve(raiz, r.componentes, r.componentes.size()).host : host;
}

QString PlataformaPosix::RutaWindows(const QString& rutaHost) {
    const QString limpia = QDir::cleanPath(QDir::current().absoluteFilePath(rutaHost));
    // The drive whose folder is the longest prefix; `canonica` compares with links resolved.
    auto busca = [&](const QString& ruta, bool canonica) -> std::optional<QString> {
        std::optional<QString> mejor;
        qsizetype largoMejor = -1;
        for (const auto& [letra, carpetaDada] : configuracion_.unidades) {
            const QString carpeta = canonica ? QFileInfo(carpetaDada).canonicalFilePath() : carpetaDada;
            if (carpeta.isEmpty()) continue;
            const bool raiz = carpeta == QLatin1String("/");
            if (!raiz && ruta != carpeta && !ruta.startsWith(carpeta + u'/')) continue;
            if (carpeta.size() <= largoMejor) continue;
            largoMejor = carpeta.size();
            QString resto = raiz ? ruta : ruta.mid(carpeta.size());
            while (resto.startsWith(u'/')) resto.remove(0, 1);
            mejor = QString(letra) + QStringLiteral(":\\") + resto.replace(u'/', u'\\');
        }
        return mejor;
    };
    std::optional<QString> ruta = busca(limpia, false);
    // A drive folder given through a link still claims the paths the host reports resolved.
    if ((!ruta || ruta->startsWith(u'Z')) && !limpia.contains(QChar(0))) {
        const QString canonica = QFileInfo(limpia).canonicalFilePath();
        if (!canonica.isEmpty())
            if (auto otra = busca(canonica, true); otra && !otra->startsWith(u'Z')) ruta = otra;
    }
    if (!ruta) ruta = QStringLiteral("Z:") + QString(limpia).replace(u'/', u'\\');
    return *ruta;
}

std::vector<QChar> PlataformaPosix::Unidades() {
    std::vector<QChar> letras;
    for (const auto& par : configuracion_.unidades) letras.push_back(par.first);
    return letras;
}

QString PlataformaPosix::DirectorioSistema() { return configuracion_.directorioSistema; }

QString PlataformaPosix::VariableEntorno(const QString& nombre) {
    if (nombre.isEmpty()) return {};
    auto busca = [&](const std::map<QString, QString>& pares) {
        std::optional<QString> elegida;
        QString valor;
        for (const auto& [clave, v] : pares) {
            if (!PrefiereVariable(nombre, clave, elegida)) continue;
            elegida = clave;
            valor = v;
        }
        return valor;
    };
    const QString valor = configuracion_.entorno ? busca(*configuracion_.entorno) : BuscaEnEntornoProceso(nombre);
    return valor.isEmpty() ? busca(configuracion_.entornoPrefijo) : valor;
}

QString PlataformaPosix::DirectorioAplicacion() {
    QString host = configuracion_.directorioAplicacionHost;
    if (host.isEmpty() && QCoreApplication::instance()) host = QCoreApplication::applicationDirPath();
    if (host.isEmpty()) host = QDir::currentPath();
    QString ruta = RutaWindows(host);
    if (ruta.size() > 3 && ruta.endsWith(u'\\')) ruta.chop(1);
    return ruta;
}

QString PlataformaPosix::LeeAjuste(const QString& aplicacion, const QString& seccion, const QString& clave) {
    if (configuracion_.leeAjuste) {
        QString valor = configuracion_.leeAjuste(aplicacion, seccion, clave);
        if (valor.toUtf8().size() > kLargoMaximoAjuste) throw AjusteDemasiadoLargo(aplicacion, seccion, clave);
        return valor;
    }
    if (aplicacion.isEmpty() || seccion.isEmpty() || clave.isEmpty()) return {};
    const QString carpeta = configuracion_.carpetaAjustes.isEmpty()
                                ? CarpetaConfiguracionUsuario() + QStringLiteral("/ajustes-programas")
                                : configuracion_.carpetaAjustes;
    // The file is found by comparing names in the folder, never by building a path from the
    // application text, so that text cannot reach outside the folder.
    const QString buscado = aplicacion + QStringLiteral(".ini");
    QString fichero;
    for (const QString& nombre : QDir(carpeta).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (nombre == buscado) {
            fichero = nombre;
            break;
        }
        if (fichero.isEmpty() && QString::compare(nombre, buscado, Qt::CaseInsensitive) == 0) fichero = nombre;
    }
    if (fichero.isEmpty()) return {};
    int fd = -1;
    try {
        fd = AbreFicheroRegular(Une(carpeta, fichero));
    } catch (const ErrorPlataforma&) {
        return {}; // also a FIFO or a device under that name: nothing waits on it
    }
    QFile archivo;
    if (!archivo.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    return BuscaAjuste(archivo, fichero, seccion, clave);
}

QString BuscaProgramaWine(const QStringList& carpetas, const QStringList& alternativas) {
    const QString enRuta = QStandardPaths::findExecutable(QStringLiteral("wine"), carpetas);
    if (!enRuta.isEmpty()) return enRuta;
    for (const QString& alternativa : alternativas) {
        const QFileInfo info(alternativa);
        if (info.isFile() && info.isExecutable()) return alternativa;
    }
    return {};
}

void PlataformaPosix::LanzaProceso(const QString& ruta) {
    // A batch file may use anything installed so far, and what it registers outlives this run:
    // every commit is done and on the disk first. Failures stay for AsientaEscrituras().
    if (confirmaciones_) confirmaciones_->Asienta();
    const QString host = RutaHost(ruta);
    if (!ExisteHost(host) || EsCarpetaHost(host)) Lanza(ErrorPlataforma::ArchivoNoEncontrado);

    QString programa = configuracion_.lanzador;
    QStringList argumentos{host};
    if (programa.isEmpty()) programa = qEnvironmentVariable("INSTALADOR_LANZADOR");
    if (programa.isEmpty() && !(programa = BuscaProgramaWine({}, configuracion_.alternativasWine)).isEmpty()) {
        argumentos = {
            QStringLiteral("cmd"), QStringLiteral("/c"), QStringLiteral("Z:") + QString(host).replace(u'/', u'\\')};
    }
    if (programa.isEmpty())
        throw ErrorPlataforma(ErrorPlataforma::ArchivoNoEncontrado,
                              QStringLiteral("No hay ningún programa para ejecutar ficheros por "
                                             "lotes (INSTALADOR_LANZADOR)"));
    // No shell: the path travels as one argument whatever blanks or symbols it holds.
    std::vector<QByteArray> textos{Codifica(programa)};
    for (const QString& argumento : argumentos) textos.push_back(Codifica(argumento));
    std::vector<char*> argv;
    for (QByteArray& texto : textos) argv.push_back(texto.data());
    argv.push_back(nullptr);

    // Under a Wine prefix the launcher's WINEPREFIX is the prefix, whatever this process has.
    const bool conPrefijo = !configuracion_.prefijoWine.isEmpty();
    std::vector<QByteArray> variables;
    for (char** v = environ; *v; ++v)
        if (!conPrefijo || !QByteArray(*v).startsWith("WINEPREFIX=")) variables.emplace_back(*v);
    if (conPrefijo) variables.push_back("WINEPREFIX=" + Codifica(configuracion_.prefijoWine));
    std::vector<char*> entorno;
    for (QByteArray& variable : variables) entorno.push_back(variable.data());
    entorno.push_back(nullptr);

    RecogeLanzados();
    // Spawned without copying this process; in a session of its own, with default signal
    // handling and nothing blocked, as a program started from the desktop would be.
    posix_spawnattr_t atributos;
    posix_spawnattr_init(&atributos);
    sigset_t ninguna, todas;
    sigemptyset(&ninguna);
    sigfillset(&todas);
    posix_spawnattr_setsigmask(&atributos, &ninguna);
    posix_spawnattr_setsigdefault(&atributos, &todas);
    posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, argv[0], nullptr, &atributos, argv.data(), entorno.data());
    posix_spawnattr_destroy(&atributos);
    if (error != 0)
        throw ErrorPlataforma(ErrorPlataforma::ArchivoNoEncontrado,
                              QStringLiteral("No se ha podido iniciar ") + programa);
    lanzados_.push_back(pid);
}

void PlataformaPosix::RecogeLanzados() {
    // Never waits: a launcher still running is left alone and looked at again later.
    std::erase_if(lanzados_, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

bool PlataformaPosix::OtraInstanciaEnMarcha() {
    if (otraInstancia_) return *otraInstancia_;
    const QString& ruta = configuracion_.ficheroBloqueo;
    otraInstancia_ = false;
    int fd = -1;
    if (ruta.isEmpty()) {
        // The machine is its drive C: runs that share it share its folders, whatever their
        // environment says, so the lock is on that folder itself (followed through its links).
        const auto c = configuracion_.unidades.find(QChar(u'C'));
        if (c == configuracion_.unidades.end() || c->second.isEmpty()) return false;
        fd = ::open(Codifica(c->second).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false; // cannot be taken at all: this copy runs
    } else {
        // Never through a link: in a shared folder it could point at anybody's file. A lock needs
        // no flush: it lives as long as this process, not on the disk.
        fd = ::open(Codifica(ruta).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return false;
        }
    }
    int resultado;
    do resultado = ::flock(fd, LOCK_EX | LOCK_NB);
    while (resultado != 0 && errno == EINTR);
    if (resultado != 0) {
        otraInstancia_ = errno == EWOULDBLOCK;
        ::close(fd);
        return *otraInstancia_;
    }
    bloqueo_ = fd;
    if (ruta.isEmpty()) return false;
    // The owner, for whoever looks at the file.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    const QByteArray dueno = QByteArray::number(qint64(::getpid())) + "\ninstalador\n" + host + '\n';
    if (::ftruncate(fd, 0) == 0) EscribeTodo(fd, dueno.constData(), dueno.size(), 0);
    return false;
}

void PlataformaPosix::Espera(int milisegundos) {
    if (milisegundos <= 0) return;
    pausaTotal_ += milisegundos;
    if (configuracion_.pausasReales) QThread::msleep(static_cast<unsigned long>(milisegundos));
}

QDateTime PlataformaPosix::Ahora() {
    return configuracion_.reloj ? configuracion_.reloj() : QDateTime::currentDateTime();
}

QString PlataformaPosix::CarpetaEstado() {
    if (!configuracion_.carpetaEstado.isEmpty()) return configuracion_.carpetaEstado;
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/instalador");
}

std::optional<std::pair<QChar, QString>> AnalizaOpcionUnidad(const QString& valor, QString& error) {
    const qsizetype igual = valor.indexOf(u'=');
    const QString letra = valor.left(igual).remove(u':');
    if (igual < 0 || letra.size() != 1 || !letra[0].isLetter() || letra[0].unicode() > 0x7F ||
        valor.mid(igual + 1).isEmpty()) {
        error = QStringLiteral("La opción --unidad espera LETRA=CARPETA, por ejemplo C=/srv/pruebas/c.");
        return std::nullopt;
    }
    // Z: is the host root, so every host folder keeps a Windows path.
    if (letra[0].toUpper() == u'Z') {
        error = QStringLiteral("La unidad Z: es siempre la raíz del sistema (/) y no se puede asociar a otra carpeta.");
        return std::nullopt;
    }
    return std::make_pair(letra[0].toUpper(), valor.mid(igual + 1));
}
