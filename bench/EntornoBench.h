// What the database benchmarks stand on: a work folder (the first argument, or a temporary
// one) whose "c" subfolder is drive C:, a platform without real pauses, and the data layer
// installed on it for the benchmark's run.
#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>

#include "db/mod_SQL_COMUN.h"
#include "platform/PlataformaPosix.h"
#include "ui/desatendido/InterfazDesatendida.h"

class EntornoBench {
public:
    EntornoBench(int argc, char** argv, std::map<QString, QString> entorno = {})
        : carpeta(argc > 1 ? CarpetaPedida(argv[0], argv[1]) : temporal_.path()),
          plataforma(Configuracion(carpeta, std::move(entorno))),
          interfaz(std::cout, std::cerr),
          capa(SQL_CapaInicia(plataforma, interfaz)) {}

    // The host path of a file of the work folder.
    QString Host(const QString& nombre) const { return carpeta + u'/' + nombre; }

private:
    QTemporaryDir temporal_; // first: the folder lives as long as what uses it

    // The work folder named on the command line: it must be empty (the benchmark makes its files
    // there); an option is not a folder.
    static QString CarpetaPedida(const char* programa, const char* argumento) {
        const QString arg = QString::fromLocal8Bit(argumento);
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            std::cout << "Uso: " << programa << " [CARPETA]\n"
                      << "  CARPETA: carpeta de trabajo vacía donde se crean los ficheros de la medida;\n"
                      << "  sin ella, una carpeta temporal que se borra al terminar.\n";
            std::exit(0);
        }
        const QDir dir(arg);
        if (arg.startsWith(u'-') || (dir.exists() && !dir.isEmpty())) {
            std::cerr << programa << ": " << argumento
                      << (arg.startsWith(u'-') ? ": opción desconocida" : ": la carpeta de trabajo no está vacía")
                      << " (--help)\n";
            std::exit(64);
        }
        return dir.absolutePath();
    }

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
