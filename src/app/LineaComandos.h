// Command line of the installer.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>

struct Opciones {
    bool ayuda = false;
    bool desatendido = false;
    bool consola = false;
    QString carpeta;                     // --carpeta: folder box text when leaving the folder screen
    std::map<QChar, QString> unidades;   // --unidad C=/host/folder
    QString paquete;                     // --paquete: host folder standing for the installer's folder
    std::optional<int> pausa;            // --pausa MS
};

// Parses the arguments (without the program name). On an error returns nullopt and puts a
// Spanish explanation into `error`.
std::optional<Opciones> AnalizaLineaComandos(const QStringList& argumentos, QString& error);

// The text of --help.
QString TextoAyuda();
