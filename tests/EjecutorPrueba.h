// Stand-in for the package runner, for frontend tests: installs nothing, but moves the window
// as the real runner does (caption, a yield, the bar and a yield per file) and ends the same
// way: bar full, pause, bar hidden; the wizard then moves on to the finish screen.
#pragma once

#include <QStringList>
#include <functional>

#include "engine/InstalaFichero.h"
#include "platform/Plataforma.h"
#include "ui/Interfaz.h"

inline std::function<void(ContextoInstalacion&)> EjecutorPrueba(const QStringList& ficheros,
                                                                std::function<void(int)> trasFichero = {}) {
    return [ficheros, trasFichero](ContextoInstalacion& c) {
        c.ventana.barraVisible = true;
        Refresca(c);
        for (int i = 0; i < ficheros.size(); ++i) {
            c.ventana.copiando = QStringLiteral("Copiando fichero ") + ficheros[i];
            Refresca(c);
            c.interfaz.Cede();
            c.ventana.valorBarra = 100.0 * i / ficheros.size();
            Refresca(c);
            c.interfaz.Cede();
            c.plataforma.Espera(c.PausaMs);
            if (trasFichero) trasFichero(i);
        }
        c.ventana.valorBarra = 100;
        Refresca(c);
        c.plataforma.Espera(c.PausaMs);
        c.ventana.barraVisible = false;
        Refresca(c);
    };
}
