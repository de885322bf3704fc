#include "platform/PlataformaTodoONada.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

#include "platform/EscrituraAtomica.h"
#include "platform/Bitacora.h"

namespace {

const QString kCabecera = QStringLiteral("TODO-O-NADA 1");
constexpr unsigned kTodosAtributos =
    Atributo::SoloLectura | Atributo::Oculto | Atributo::Sistema | Atributo::Directorio;

QByteArray Host(const QString& ruta) { return QFile::encodeName(ruta); }

bool Existe(const QString& host) { return QFileInfo(host).exists() || QFileInfo(host).isSymLink(); }

// The kept version of `final` must be a hidden name beside it: a damaged journal can never make
// the undo rename or remove anything else.
bool ConservadoValido(const QString& final, const QString& conservado) {
    const QFileInfo f(final), k(conservado);
    return f.isAbsolute() && k.isAbsolute() && f.path() == k.path() &&
           k.fileName().startsWith(u'.' + f.fileName() + QStringLiteral(".previo-"));
}

// Records of a journal; nullopt when it is not one this program writes. A last line without its
// line end was being written when the run stopped: the change it announced was not started.
std::optional<std::vector<QStringList>> LeeDiario(const QByteArray& datos) {
    QStringList lineas = QString::fromUtf8(datos).split(u'\n');
    lineas.removeLast(); // after the last line end: empty, or a line cut short
    if (lineas.isEmpty() || lineas.first() != kCabecera) return std::nullopt;
    std::vector<QStringList> registros;
    for (qsizetype i = 1; i < lineas.size(); ++i) {
        QStringList campos;
        for (const QString& crudo : lineas[i].split(u'\t')) {
            const auto campo = DeUnaLinea(crudo);
            if (!campo) return std::nullopt;
            campos << *campo;
        }
        const QString& tipo = campos.first();
        const bool valido =
            (tipo == u"P" && campos.size() == 3 && ConservadoValido(campos[1], campos[2])) ||
            ((tipo == u"N" || tipo == u"C") && campos.size() == 2 && QFileInfo(campos[1]).isAbsolute()) ||
            (tipo == u"A" && campos.size() == 3 && QFileInfo(campos[1]).isAbsolute()) ||
            (tipo == u"HECHO" && campos.size() == 1);
        if (!valido) return std::nullopt;
        registros.push_back(campos);
    }
    return registros;
}

// Removes the temporaries of half-made writes to `final` (a killed run leaves them).
void BorraTemporales(const QString& final) {
    const QFileInfo f(final);
    const QString prefijo = QString::fromUtf8(PrefijoTemporal(QFile::encodeName(f.fileName())));
    for (const QString& nombre : QDir(f.path()).entryList({prefijo + u'*'}, QDir::Files | QDir::Hidden | QDir::System))
        ::unlink(Host(f.path() + u'/' + nombre).constData());
}

// Undoes the records, newest first. False when a change could not be undone.
bool Deshaz(Plataforma& plataforma, const std::vector<QStringList>& registros) {
    bool bien = true;
    for (auto r = registros.rbegin(); r != registros.rend(); ++r) {
        const QString& tipo = (*r)[0];
        const QString& ruta = (*r)[1];
        if (tipo == u"P") {
            BorraTemporales(ruta);
            // No kept version: the run stopped before it was made, so the file was not touched.
            if (Existe((*r)[2])) {
                if (::rename(Host((*r)[2]).constData(), Host(ruta).constData()) != 0) bien = false;
                // A kept link to the very file still under its name: rename leaves both names.
                else if (::unlink(Host((*r)[2]).constData()) != 0 && errno != ENOENT)
                    bien = false;
            }
        } else if (tipo == u"N") {
            BorraTemporales(ruta);
            if (::unlink(Host(ruta).constData()) != 0 && errno != ENOENT) bien = false;
        } else if (tipo == u"C") {
            if (::rmdir(Host(ruta).constData()) != 0 && errno != ENOENT) bien = false;
        } else if (tipo == u"A") {
            try {
                if (Existe(ruta)) plataforma.PonAtributos(plataforma.RutaWindows(ruta), (*r)[2].toUInt());
            } catch (const ErrorPlataforma&) {
                bien = false;
            }
        }
    }
    ::sync(); // every rename and removal above on the disk before the journal goes
    return bien;
}

// After success: the kept versions go.
void Limpia(const std::vector<QStringList>& registros) {
    for (const QStringList& r : registros)
        if (r[0] == u"P") ::unlink(Host(r[2]).constData());
    ::sync();
}

} // namespace

PlataformaTodoONada::PlataformaTodoONada(Plataforma& real) : real_(real) {
    real_.EscribeEstado(kDiarioTodoONada, (kCabecera + u'\n').toUtf8());
}

PlataformaTodoONada::~PlataformaTodoONada() {
    if (cerrado_) return;
    try {
        Deshace();
    } catch (...) {
        // The journal stays for the next start.
    }
}

void PlataformaTodoONada::Anota(const QStringList& campos) {
    QStringList escritos;
    for (const QString& campo : campos) escritos << EnUnaLinea(campo);
    real_.AnadeEstado(kDiarioTodoONada, (escritos.join(u'\t') + u'\n').toUtf8());
}

void PlataformaTodoONada::GuardaPrevio(const QString& destinoHost, bool copia) {
    const QFileInfo destino(destinoHost);
    if (!Existe(destinoHost)) {
        Anota({QStringLiteral("N"), destinoHost});
        return;
    }
    QString conservado;
    do {
        conservado = destino.path() + QStringLiteral("/.") + destino.fileName() +
                     QStringLiteral(".previo-%1-%2").arg(::getpid()).arg(++numero_);
    } while (Existe(conservado));
    Anota({QStringLiteral("P"), destinoHost, conservado});
    if (copia) {
        // A change in place would reach a hard link too: the previous bytes are copied.
        if (!QFile::copy(destinoHost, conservado)) throw ErrorPlataforma::DeErrno(EIO);
    } else if (::link(Host(destinoHost).constData(), Host(conservado).constData()) != 0) {
        throw ErrorPlataforma::DeErrno(errno);
    }
}

void PlataformaTodoONada::CreaCarpeta(const QString& ruta) {
    const QString host = real_.RutaHost(ruta);
    if (!Existe(host)) Anota({QStringLiteral("C"), host});
    real_.CreaCarpeta(ruta);
}

void PlataformaTodoONada::BorraCarpeta(const QString& ruta) { real_.BorraCarpeta(ruta); }

void PlataformaTodoONada::PonAtributos(const QString& ruta, unsigned atributos) {
    const auto entradas = real_.Lista(ruta, kTodosAtributos);
    if (!entradas.empty())
        Anota({QStringLiteral("A"),
               real_.RutaHost(ruta),
               QString::number(entradas.front().atributos & ~Atributo::Archivo)});
    real_.PonAtributos(ruta, atributos);
}

void PlataformaTodoONada::BorraArchivo(const QString& ruta) {
    GuardaPrevio(real_.RutaHost(ruta));
    real_.BorraArchivo(ruta);
}

void PlataformaTodoONada::CopiaArchivo(const QString& origen, const QString& destino) {
    GuardaPrevio(real_.RutaHost(destino));
    real_.CopiaArchivo(origen, destino);
}

void PlataformaTodoONada::CopiaArchivoConCabecera(const QString& origen, const QString& destino,
                                                  const QByteArray& cabecera) {
    GuardaPrevio(real_.RutaHost(destino));
    real_.CopiaArchivoConCabecera(origen, destino, cabecera);
}

void PlataformaTodoONada::EscribeBytes(const QString& ruta, qint64 posicion, const QByteArray& bytes) {
    GuardaPrevio(real_.RutaHost(ruta), true);
    real_.EscribeBytes(ruta, posicion, bytes);
}

std::unique_ptr<EscrituraAtomica> PlataformaTodoONada::CreaEscritura(const QString& ruta) {
    GuardaPrevio(real_.RutaHost(ruta));
    return real_.CreaEscritura(ruta);
}

void PlataformaTodoONada::LanzaProceso(const QString& ruta) {
    if (real_.Lista(ruta, Atributo::Normal).empty())
        throw ErrorPlataforma::DeNumero(ErrorPlataforma::ArchivoNoEncontrado);
    aplazados_ << ruta;
}

void PlataformaTodoONada::Confirma() {
    real_.AsientaEscrituras();
    Anota({QStringLiteral("HECHO")});
    cerrado_ = true;
    const auto datos = real_.LeeEstado(kDiarioTodoONada);
    if (const auto registros = datos ? LeeDiario(*datos) : std::nullopt) Limpia(*registros);
    real_.BorraEstado(kDiarioTodoONada);
}

bool PlataformaTodoONada::Deshace() {
    cerrado_ = true;
    real_.AsientaEscrituras(); // background commits finished before anything is put back
    const auto datos = real_.LeeEstado(kDiarioTodoONada);
    const auto registros = datos ? LeeDiario(*datos) : std::nullopt;
    if (!registros || !Deshaz(real_, *registros)) return false;
    real_.BorraEstado(kDiarioTodoONada);
    return true;
}

EstadoRecuperacion RecuperaTodoONada(Plataforma& plataforma) {
    std::optional<QByteArray> datos;
    try {
        datos = plataforma.LeeEstado(kDiarioTodoONada);
    } catch (const ErrorPlataforma&) {
        return EstadoRecuperacion::Ilegible;
    }
    if (!datos) return EstadoRecuperacion::SinDiario;
    const auto registros = LeeDiario(*datos);
    if (!registros) return EstadoRecuperacion::Ilegible;
    try {
        if (!registros->empty() && registros->back()[0] == u"HECHO") {
            Limpia(*registros);
            plataforma.BorraEstado(kDiarioTodoONada);
            return EstadoRecuperacion::Completada;
        }
        if (!Deshaz(plataforma, *registros)) return EstadoRecuperacion::Incompleta;
        plataforma.BorraEstado(kDiarioTodoONada);
    } catch (const ErrorPlataforma&) {
        return EstadoRecuperacion::Incompleta;
    }
    return EstadoRecuperacion::Deshecha;
}
