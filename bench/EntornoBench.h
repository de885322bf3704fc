// What the database benchmarks stand on: a work folder (the first argument, or a temporary
// one) whose "c" subfolder is drive C:, a platform without real pauses, and the data layer
// installed on it for the benchmark's run.
#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <iostream>
#include <map>
#include <memory>

#include "db/mod_SQL_COMUN.h"
#include "platform/PlataformaPosix.h"
#include "ui/desatendido/InterfazDesatendida.h"

class EntornoBench {
public:
    EntornoBench(int argc, char** argv, std::map<QString, QString> entorno = {})
        : carpeta(argc > 1 ? QDir(QString::fromLocal8Bit(argv[1])).absolutePath() : temporal_.path()),
          plataforma(Configuracion(carpeta, std::move(entorno))),
          interfaz(std::cout, std::cerr),
          capa(SQL_CapaInicia(plataforma, interfaz)) {}

    // The host path of a file of the work folder.
    QString Host(const QString& nombre) const { return carpeta + u'/' + nombre; }

private:
    QTemporaryDir temporal_; // first: the folder lives as long as what uses it

    static ConfiguracionPosix Configuracion(const QString& carpeta, std::map<QString, QString> entorno) {
        QDir().mkpath(carpeta + QStringLiteral("/c"));
        ConfiguracionPosix conf;
        conf.unidades[QChar(u'C')] = carpeta + QStringLiteral("/c");
        conf.directorioAplicacionHost = carpeta;
        conf.entorno = std::move(entorno);
        conf.pausasReales = false;
        return conf;
    }

public:
    const QString carpeta;
    PlataformaPosix plataforma;
    InterfazDesatendida interfaz;
    std::unique_ptr<CapaDatos> capa;
};
