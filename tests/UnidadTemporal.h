// A temporary folder that serves as drive C: of a PlataformaPosix, with helpers to lay files.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

#include "platform/PlataformaPosix.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& texto, std::ostream* salida) { *salida << '"' << texto.toStdString() << '"'; }

class UnidadTemporal {
public:
    UnidadTemporal() { QDir(temporal_.path()).mkpath(QStringLiteral("c")); }

    // Host path of a relative host path under drive C:.
    QString Host(const QString& relativa = QString()) const {
        return relativa.isEmpty() ? temporal_.path() + QStringLiteral("/c")
                                  : temporal_.path() + QStringLiteral("/c/") + relativa;
    }
    // Host path outside the drive, inside the temporary folder.
    QString Fuera(const QString& relativa) const { return temporal_.path() + u'/' + relativa; }

    void Carpeta(const QString& relativa) const { ASSERT_TRUE(QDir().mkpath(Host(relativa))); }
    void Fichero(const QString& relativa, const QByteArray& contenido = "x") const {
        const QString ruta = Host(relativa);
        QDir().mkpath(ruta.section(u'/', 0, -2));
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << ruta.toStdString();
        f.write(contenido);
    }
    QByteArray Lee(const QString& relativa) const {
        QFile f(Host(relativa));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no existe>");
    }
    bool Existe(const QString& relativa) const { return QFile::exists(Host(relativa)); }

    ConfiguracionPosix Configuracion() const {
        ConfiguracionPosix c;
        c.unidades[u'C'] = Host();
        c.directorioAplicacionHost = Host();
        c.carpetaAjustes = Fuera(QStringLiteral("ajustes"));
        c.ficheroBloqueo = Fuera(QStringLiteral("instalador.lock"));
        c.entorno = std::map<QString, QString>{};
        c.pausasReales = false;
        return c;
    }

private:
    QTemporaryDir temporal_;
};

// The error number an operation raises; 0 when it raises nothing.
template <typename F>
int NumeroError(F&& operacion) {
    try {
        operacion();
    } catch (const ErrorPlataforma& e) {
        return e.Numero();
    }
    return 0;
}
