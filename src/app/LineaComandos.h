// Command line of the installer.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>

struct Opciones {
    bool ayuda = false;
    bool version = false;
    bool desatendido = false;
    bool consola = false;
    bool todoONada = false;            // --todo-o-nada: every change undone when a step fails
    std::optional<QString> carpeta;    // --carpeta (unattended only): folder box text when leaving the folder screen
    std::map<QChar, QString> unidades; // --unidad C=/host/folder
    QString paquete;                   // --paquete: host folder standing for the installer's folder
    std::optional<int> pausa;          // --pausa MS
    QString registro;                  // --registro FICHERO: installation log (host path)
    QString prefijoWine;               // --prefijo-wine: host folder of a Wine prefix
};

// Parses the arguments (without the program name). On an error returns nullopt and puts a
// Spanish explanation into `error`.
std::optional<Opciones> AnalizaLineaComandos(const QStringList& argumentos, QString& error);

// The text of --help.
QString TextoAyuda();

// The frontend that runs.
enum class Frontal { Ventana, Consola, Desatendido };

// --desatendido and --consola force theirs; otherwise the window when the build has one and a
// display is there, the text console when not.
Frontal EligeFrontal(const Opciones& opciones, bool hayPantalla, bool conVentana);

// True when DISPLAY or WAYLAND_DISPLAY is set and not empty.
bool HayPantalla();
