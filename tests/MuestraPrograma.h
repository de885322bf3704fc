// The sample CRW10 package in a temporary folder, with a drive C: beside it, for tests that run
// the installer program itself: its environment (no display, no network service, a launcher
// that does nothing) and its unattended arguments.
#pragma once

#include <QDir>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include "packages/CatalogoPaquetes.h"
#include "packages/Muestras.h"

struct MuestraPrograma {
    QTemporaryDir tmp;
    QString paquete = tmp.path() + "/paquete";
    QString unidad = tmp.path() + "/C";

    MuestraPrograma() {
        ConstruyeMuestra(*BuscaPaquete(" PREINSTALACION CRW10"), paquete, "100");
        QDir().mkpath(unidad);
    }
    QString Archivo() const {
        return paquete + "/" + QString::fromUtf8(BuscaPaquete(" PREINSTALACION CRW10")->FicheroZip);
    }
    QProcessEnvironment Entorno() const {
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert("XDG_RUNTIME_DIR", tmp.path());
        entorno.insert("XDG_CONFIG_HOME", tmp.path() + "/config");
        entorno.insert("XDG_STATE_HOME", tmp.path() + "/estado");
        entorno.insert("INSTALADOR_LANZADOR", "/bin/true");
        entorno.insert("CommonProgramFiles", "C:\\Archivos de programa\\Archivos comunes");
        for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "INSTALADOR_SERVICIO_IP", "INSTALADOR_SMTP"})
            entorno.remove(v);
        return entorno;
    }
    // `extra`, then pause 0 over this package and drive.
    QStringList Argumentos(QStringList extra = {"--desatendido"}) const {
        return extra << "--pausa"
                     << "0"
                     << "--paquete" << paquete << "--unidad"
                     << "C=" + unidad;
    }
};
