// A throw-away machine for tests: an emulated drive C, the installer's folder, a settings store
// and a lock file, all in one temporary folder, behind the real POSIX platform (pauses off).
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "platform/PlataformaPosix.h"
#include "ui/guion/InterfazGuion.h"

class EntornoPrueba {
public:
    EntornoPrueba() {
        QDir raiz(temporal.path());
        raiz.mkpath("C");
        raiz.mkpath("paquete");
        raiz.mkpath("ajustes");
        configuracion.unidades[QChar(u'C')] = raiz.filePath("C");
        configuracion.directorioAplicacionHost = raiz.filePath("paquete");
        configuracion.carpetaAjustes = raiz.filePath("ajustes");
        configuracion.ficheroBloqueo = raiz.filePath("instalador.lock");
        configuracion.entorno = std::map<QString, QString>{};
        configuracion.pausasReales = false;
    }

    // Built on first use, so a test can change `configuracion` before.
    PlataformaPosix& Plataforma() {
        if (!plataforma_) plataforma_ = std::make_unique<PlataformaPosix>(configuracion);
        return *plataforma_;
    }

    // Host path inside the temporary folder ("C/Programas", "paquete/Setup.lst").
    QString Host(const QString& relativa) const { return QDir(temporal.path()).filePath(relativa); }

    void EscribeFichero(const QString& relativa, const QByteArray& contenido) const {
        const QString ruta = Host(relativa);
        QDir().mkpath(QFileInfo(ruta).path());
        QFile f(ruta);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(contenido);
    }

    bool Existe(const QString& relativa) const { return QFileInfo::exists(Host(relativa)); }

    // Appends "Clave=Valor" under [Seccion] of the application's settings file.
    void PonAjuste(const QString& aplicacion, const QString& seccion, const QString& clave, const QString& valor) {
        QFile f(Host("ajustes/" + aplicacion + ".ini"));
        f.open(QIODevice::Append);
        f.write(("[" + seccion + "]\r\n" + clave + "=" + valor + "\r\n").toUtf8());
    }

    QTemporaryDir temporal;
    ConfiguracionPosix configuracion;
    InterfazGuion interfaz;

private:
    std::unique_ptr<PlataformaPosix> plataforma_;
};
