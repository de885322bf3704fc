// What the wizard's window shows, as one value the wizard owns. Frontends only show it: the
// window binds it to its widgets, the console writes what changed, the unattended and scripted
// frontends record it.
#pragma once

#include <QString>
#include <QtGlobal>
#include <array>

// The screen on view, by its number: there is no screen 2, and the welcome screen's forward
// step jumps from 1 to 3.
enum class Pantalla : quint8 {
    Ninguna = 0,
    Bienvenida = 1,
    Carpeta = 3,
    Progreso = 4,
    Fin = 5,
};

// The screen after `p` (one added to its number); Bienvenida moves by two.
constexpr Pantalla PantallaSiguiente(Pantalla p) {
    switch (p) {
        case Pantalla::Bienvenida: return Pantalla::Carpeta;
        case Pantalla::Carpeta: return Pantalla::Progreso;
        case Pantalla::Progreso: return Pantalla::Fin;
        case Pantalla::Ninguna:
        case Pantalla::Fin: break;
    }
    return Pantalla::Ninguna;
}

// Index of the screen's panel sspanPantallas(i) and label Label1(i); -1 for Ninguna (or a
// number that is no screen).
constexpr int IndicePanel(Pantalla p) {
    switch (p) {
        case Pantalla::Bienvenida: return 0;
        case Pantalla::Carpeta: return 1;
        case Pantalla::Progreso: return 2;
        case Pantalla::Fin: return 3;
        case Pantalla::Ninguna: break;
    }
    return -1;
}

// One of the buttons SSCommand1(i): 0 forward, 1 exit.
struct EstadoBoton {
    QString titulo;
    bool visible = true;
    bool activo = true;
    bool operator==(const EstadoBoton&) const = default;
};

struct EstadoVentana {
    bool visible = false;                                          // the window is on screen
    QString titulo = QStringLiteral("ACTUALIZACION DEL PROGRAMA"); // LbTituloSuperior
    Pantalla pantalla = Pantalla::Ninguna;                         // the one panel on view
    std::array<QString, 4> textos;                                 // Label1(i), CR LF line breaks
    std::array<EstadoBoton, 2> botones{{{QStringLiteral("&Continuar")}, {QStringLiteral("S&alir")}}};
    // Text the wizard put into the folder box, and how many times it wrote it; what the user
    // typed since is read with Interfaz::TextoCarpeta. A frontend replaces the box's text only
    // when the wizard wrote it again, even with the same text.
    QString carpeta;
    quint32 escriturasCarpeta = 0;
    bool barraVisible = true; // BarraProgreso, 0..100
    double valorBarra = 0;
    QString copiando;          // LbCopiando
    bool cursorEspera = false; // hourglass pointer
    // Timer1: its interval while it is enabled, 0 while it is off. Its tick runs the start-up.
    int temporizadorMs = 0;
    // How many times the wizard put the keyboard focus into the folder box: a frontend moves
    // the focus there each time the count changes, even if the user moved it away meanwhile.
    quint32 focosCarpeta = 0;

    void EscribeCarpeta(const QString& texto) {
        carpeta = texto;
        ++escriturasCarpeta;
    }
    void PonFocoCarpeta() { ++focosCarpeta; }

    bool operator==(const EstadoVentana&) const = default;
};
