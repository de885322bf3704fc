// Shared fixture pieces of the engine and package tests: an emulated drive C in a temporary
// folder, a platform that records the batch files it is asked to start, and archive helpers.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <utility>
#include <vector>

#include "engine/InstalaFichero.h"
#include "packages/Muestras.h"
#include "platform/PlataformaPosix.h"
#include "ui/guion/InterfazGuion.h"

// Records each start instead of starting anything; a missing batch file still fails the way the
// real one does. The start also goes into the frontend's event list, so its place among the
// captions can be checked.
class PlataformaRegistro : public PlataformaPosix {
public:
    using PlataformaPosix::PlataformaPosix;
    QStringList lanzados;
    InterfazGuion* registro = nullptr;

    void LanzaProceso(const QString& ruta) override {
        const QFileInfo host(RutaHost(ruta));
        if (!host.isFile()) throw ErrorPlataforma::DeNumero(ErrorPlataforma::ArchivoNoEncontrado);
        lanzados << ruta;
        if (registro) registro->eventos << "LanzaProceso " + ruta;
    }
};

struct UnidadEmulada {
    QTemporaryDir tmp;
    QString c = tmp.path() + "/C";
    // Host folder of a Windows path below C:\ ("Paquete" -> <tmp>/C/Paquete).
    QString Host(const QString& relativa) const { return c + "/" + relativa; }

    ConfiguracionPosix Configuracion(const QString& carpetaPaquete = "Paquete", bool conArchivosComunes = true) {
        QDir().mkpath(c + "/WINDOWS/system32");
        QDir().mkpath(Host(carpetaPaquete));
        ConfiguracionPosix conf;
        conf.unidades[QChar(u'C')] = c;
        conf.directorioAplicacionHost = Host(carpetaPaquete);
        conf.ficheroBloqueo = tmp.path() + "/bloqueo";
        conf.carpetaAjustes = tmp.path() + "/ajustes";
        conf.carpetaEstado = tmp.path() + "/estado";
        std::map<QString, QString> entorno;
        if (conArchivosComunes)
            entorno[QStringLiteral("CommonProgramFiles")] =
                QStringLiteral("C:\\Archivos de programa\\Archivos comunes");
        conf.entorno = entorno;
        conf.pausasReales = false;
        return conf;
    }
};

// The environment of an installer program run on a throw-away machine below `carpeta`: its own
// lock and settings folders, the common files folder, batch files started by /bin/true.
inline QProcessEnvironment EntornoPrograma(const QString& carpeta) {
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert("XDG_RUNTIME_DIR", carpeta);
    entorno.insert("XDG_CONFIG_HOME", carpeta + "/config");
    entorno.insert("XDG_STATE_HOME", carpeta + "/estado");
    entorno.insert("CommonProgramFiles", "C:\\Archivos de programa\\Archivos comunes");
    entorno.insert("INSTALADOR_LANZADOR", "/bin/true");
    entorno.remove("INSTALADOR_REGISTRO");
    return entorno;
}

inline QByteArray LeeHost(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void EscribeHost(const QString& ruta, const QByteArray& datos) {
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(datos);
}

// Entries of a host folder, hidden ones included (a leftover temporary would show here).
inline QStringList Contenido(const QString& carpeta) {
    return QDir(carpeta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// An install context over a fresh emulated drive, archive C:\Paquete\FIC.ZIP, one-second pause.
struct EntornoInstalacion {
    UnidadEmulada unidad;
    PlataformaPosix plataforma{unidad.Configuracion()};
    InterfazGuion interfaz;
    EstadoVentana ventana;
    ContextoInstalacion c{plataforma, interfaz, ventana, "C:\\Paquete\\FIC.ZIP", 1000};
};
