// Entry point: command line, wiring of platform, frontend and wizard, exit status.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <optional>
#include <unistd.h>

#include "app/LineaComandos.h"
#include "app/VersionPrograma.h"
#include "db/mod_SQL_DAO.h"
#include "engine/ResultadoInstalacion.h"
#include "engine/FirmaPaquete.h"
#include "packages/InstalaPaquete.h"
#include "platform/EscrituraAtomica.h"
#include "platform/FinPrograma.h"
#include "platform/PlataformaPosix.h"
#include "platform/PlataformaTodoONada.h"
#include "platform/Bitacora.h"
#include "platform/PrefijoWine.h"
#include "red/ClienteRed.h"
#include "ui/consola/EjecutaConsola.h"
#include "ui/desatendido/InterfazDesatendida.h"
#ifdef INSTALADOR_CON_VENTANA
#include "ui/qt/EjecutaVentana.h"
#endif
#include "wizard/Informe.h"
#include "wizard/frm_Instalacion.h"

namespace {

// The window is either linked into this program or a program of its own beside it.
#if defined(INSTALADOR_CON_VENTANA) || defined(INSTALADOR_PROGRAMA_VENTANA)
constexpr bool kConVentana = true;
#else
constexpr bool kConVentana = false;
#endif

// The emulated drive C when no --unidad C=... is given.
QString UnidadCPorDefecto() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty()) base = QDir::homePath() + "/.local/share";
    return base + "/instalador/C";
}

QString CarpetaEjecutable() { return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath(); }

// Raises ErrorPrefijoWine when --prefijo-wine names a folder that cannot be used.
ConfiguracionPosix Configura(const Opciones& opciones) {
    ConfiguracionPosix conf;
    // The prefix's drives first: --unidad still changes a letter.
    if (!opciones.prefijoWine.isEmpty())
        for (const QString& aviso : ConfiguraPrefijoWine(opciones.prefijoWine, conf))
            std::cerr << "instalador: " << aviso.toStdString() << "\n";
    for (const auto& [letra, carpeta] : opciones.unidades) conf.unidades[letra] = QDir(carpeta).absolutePath();
    // Drive C is ours to emulate: its folder is created when missing, given or not.
    if (!conf.unidades.count(QChar(u'C'))) conf.unidades[QChar(u'C')] = UnidadCPorDefecto();
    QDir().mkpath(conf.unidades[QChar(u'C')]);
    // Installed files are flushed side by side while the script goes on (see PlataformaPosix.h).
    conf.confirmacionesEnSegundoPlano = true;
    conf.directorioAplicacionHost =
        opciones.paquete.isEmpty() ? CarpetaEjecutable() : QDir(opciones.paquete).absolutePath();
    return conf;
}

#ifdef INSTALADOR_PROGRAMA_VENTANA
// The widget toolkit lives in a program of its own, so the unattended and console runs never
// load it: this program hands the same arguments over to it in the same process. Returns only
// when that program cannot be started.
void PasaAVentana(char** argv) {
    QByteArray ruta = QFile::encodeName(CarpetaEjecutable() + QStringLiteral("/" INSTALADOR_PROGRAMA_VENTANA));
    char* const propio = argv[0];
    argv[0] = ruta.data();
    ::execv(ruta.constData(), argv);
    // Still here: the console runs with the arguments as they came, not with `ruta`, which dies here.
    argv[0] = propio;
    std::cerr << "instalador: no se puede abrir la ventana (" << ruta.constData() << ": " << std::strerror(errno)
              << "); se usa la consola.\n";
}
#endif

// The log's last line: the exit status and, for a run whose script ended, its outcome with
// the steps that failed.
QString LineaFin(int estado, const ResultadoInstalacion& resultado) {
    QString linea = QStringLiteral("estado=%1").arg(estado);
    switch (static_cast<CodigoSalida>(estado)) {
        case CodigoSalida::Terminada: linea += QStringLiteral(" | resultado=correcto"); break;
        case CodigoSalida::TerminadaConErrores: linea += QStringLiteral(" | resultado=con errores"); break;
        case CodigoSalida::DeshechaTodoONada: linea += QStringLiteral(" | resultado=deshecha, nada cambiado"); break;
        default: break;
    }
    if (!resultado.fallidos.isEmpty())
        linea += QStringLiteral(" | pasos fallidos=%1: %2")
                     .arg(resultado.fallidos.size())
                     .arg(resultado.fallidos.join(QStringLiteral("; ")));
    return linea;
}

} // namespace

int main(int argc, char** argv) {
    QStringList argumentos;
    for (int i = 1; i < argc; ++i) argumentos << QString::fromLocal8Bit(argv[i]);
    QString error;
    const auto opciones = AnalizaLineaComandos(argumentos, error);
    if (!opciones) {
        std::cerr << "instalador: " << error.toStdString() << "\nPruebe «instalador --help».\n";
        return static_cast<int>(CodigoSalida::ErrorUso);
    }
    if (opciones->ayuda) {
        std::cout << TextoAyuda().toStdString();
        return 0;
    }
    if (opciones->version) {
        std::cout << TextoVersion(QStringLiteral("instalador")).toStdString();
        return 0;
    }

    Frontal frontal = EligeFrontal(*opciones, HayPantalla(), kConVentana);
#ifdef INSTALADOR_PROGRAMA_VENTANA
    if (frontal == Frontal::Ventana) {
        PasaAVentana(argv);
        frontal = Frontal::Consola;
    }
#endif

    std::optional<ConfiguracionPosix> configuracion;
    try {
        configuracion = Configura(*opciones);
    } catch (const ErrorPrefijoWine& e) {
        std::cerr << "instalador: " << e.Mensaje().toStdString() << "\n";
        return static_cast<int>(CodigoSalida::FalloArranque);
    }
    // The build's public keys; the configuration checked their form, so a failure here is a
    // damaged build and must not run unchecked.
    QString errorClaves;
    const auto claves = LeeClavesPublicas(QStringLiteral(CLAVES_PUBLICAS_COMPILADAS), errorClaves);
    if (!claves) {
        std::cerr << "instalador: clave pública de la compilación no válida: " << errorClaves.toStdString() << "\n";
        return static_cast<int>(CodigoSalida::FirmaRechazada);
    }
    PlataformaPosix plataforma(std::move(*configuracion));
    // A run ended by TERM or INT leaves no temporary of a half-extracted member behind.
    InstalaLimpiezaTemporales();
    const QString idPaquete = QStringLiteral(ID_PAQUETE_COMPILADO);

    // The installation log: the option, else the environment; appended to, never truncated.
    const QString rutaRegistro =
        opciones->registro.isEmpty() ? qEnvironmentVariable("INSTALADOR_REGISTRO") : opciones->registro;
    std::unique_ptr<Bitacora> registro;
    if (!rutaRegistro.isEmpty()) {
        registro = std::make_unique<Bitacora>(
            rutaRegistro,
            [&plataforma] { return plataforma.Ahora(); },
            [](const QString& aviso) { std::cerr << "instalador: " << aviso.toStdString() << "\n"; });
        if (!registro->Abierto()) {
            std::cerr << "instalador: no se puede escribir el registro " << rutaRegistro.toStdString() << ": "
                      << registro->Error().toStdString() << "\n";
            return static_cast<int>(CodigoSalida::ErrorUso);
        }
    }

    // A run in all-or-nothing mode that was killed left its journal: it is finished before
    // anything else, unless another copy is running (the journal may be its own).
    const bool todoONada = opciones->todoONada || qEnvironmentVariable("INSTALADOR_TODO_O_NADA") == u"1";
    if (!plataforma.OtraInstanciaEnMarcha()) {
        const QString diario = plataforma.CarpetaEstado() + u'/' + kDiarioTodoONada;
        QString aviso;
        bool sigue = true;
        switch (RecuperaTodoONada(plataforma)) {
            case EstadoRecuperacion::SinDiario: break;
            case EstadoRecuperacion::Deshecha:
                aviso = QStringLiteral(
                    "se ha encontrado una instalación interrumpida y se han deshecho todos sus "
                    "cambios: el producto queda como estaba antes de ella.");
                break;
            case EstadoRecuperacion::Completada:
                aviso = QStringLiteral(
                    "se ha terminado de limpiar una instalación interrumpida que ya se había "
                    "completado.");
                break;
            case EstadoRecuperacion::Ilegible:
                aviso = QStringLiteral("el diario de una instalación interrumpida no se puede leer (") + diario +
                        QStringLiteral("); se deja en su sitio y no se aplica nada. Revíselo antes de instalar.");
                sigue = false;
                break;
            case EstadoRecuperacion::Incompleta:
                aviso = QStringLiteral(
                            "no se han podido deshacer todos los cambios de una instalación "
                            "interrumpida; el diario se conserva (") +
                        diario + QStringLiteral(").");
                sigue = false;
                break;
        }
        if (!aviso.isEmpty()) {
            std::cerr << "instalador: " << aviso.toStdString() << "\n";
            Anota(registro.get(), QStringLiteral("RECUPERACION"), aviso);
        }
        if (!sigue) {
            Anota(registro.get(), QStringLiteral("FIN"), LineaFin(1, {}));
            return static_cast<int>(CodigoSalida::FalloArranque);
        }
    }

    // Seams of the wizard: the same in every frontend. The network client and the database
    // layer outlive the wizard.
    std::unique_ptr<ClienteRed> red;
    std::unique_ptr<CapaDatos> capa;
    ResultadoInstalacion resultado;
    const std::function<void(frm_Instalacion&)> cablea = [&](frm_Instalacion& asistente) {
        red = ConfiguraInforme(asistente, plataforma);
        // The database layer shows its boxes in the same window as the wizard.
        capa = SQL_CapaInicia(plataforma, asistente.interfaz);
        if (opciones->pausa) asistente.PausaMs = *opciones->pausa;
        asistente.InstalaPaquete = InstalaPaquete;
        asistente.registro = registro.get();
        asistente.resultadoFinal = &resultado;
        asistente.TodoONada = todoONada;
        asistente.OpcionesRegistro = argumentos.join(u' ');
        asistente.Compilacion = CompilacionEnUnaLinea();
        asistente.ClavesPaquete = *claves;
        asistente.interfaz.PonRegistro(registro.get());
    };

    const int estado = [&] {
        try {
#ifdef INSTALADOR_CON_VENTANA
            if (frontal == Frontal::Ventana) {
                // The window keeps the wizard's own pause; --pausa is for the text modes.
                return EjecutaVentana(argc, argv, plataforma, idPaquete, [&](frm_Instalacion& asistente) {
                    const int pausa = asistente.PausaMs;
                    cablea(asistente);
                    asistente.PausaMs = pausa;
                });
            }
#endif
            if (frontal == Frontal::Consola) {
                QCoreApplication aplicacion(argc, argv);
                return EjecutaConsola(plataforma, idPaquete, cablea, std::cin, std::cout);
            }
            QCoreApplication aplicacion(argc, argv);
            InterfazDesatendida interfaz(std::cout, std::cerr);
            frm_Instalacion asistente(plataforma, interfaz, idPaquete);
            cablea(asistente);
            return EjecutaDesatendido(asistente, interfaz, opciones->carpeta.value_or(QString()));
        } catch (const FinPrograma& fin) {
            return fin.Estado();
        } catch (const std::exception& e) {
            std::cerr << "instalador: " << e.what() << "\n";
            return static_cast<int>(CodigoSalida::ErrorInstalacion);
        }
    }();
    Anota(registro.get(), QStringLiteral("FIN"), LineaFin(estado, resultado));
    return estado;
}
