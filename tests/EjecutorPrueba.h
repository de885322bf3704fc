// Stand-in for the package runner, for frontend tests: installs nothing, but moves the window
// as the real runner does (bar and "Copiando fichero " caption per file, a yield after each)
// and ends the same way: bar full, pause, bar hidden, one added to PantallaActual, screen 5.
#pragma once

#include <QStringList>
#include <functional>

#include "platform/Plataforma.h"
#include "ui/Interfaz.h"
#include "wizard/frm_Instalacion.h"

inline std::function<void()> EjecutorPrueba(frm_Instalacion& asistente, const QStringList& ficheros,
                                            std::function<void(int)> trasFichero = {}) {
    return [&asistente, ficheros, trasFichero] {
        Interfaz& interfaz = asistente.interfaz;
        interfaz.PonBarraVisible(true);
        for (int i = 0; i < ficheros.size(); ++i) {
            interfaz.PonTextoCopiando(QStringLiteral("Copiando fichero ") + ficheros[i]);
            interfaz.PonValorBarra(100.0 * i / ficheros.size());
            interfaz.Cede();
            asistente.plataforma.Espera(asistente.PausaMs);
            if (trasFichero) trasFichero(i);
        }
        interfaz.PonValorBarra(100);
        asistente.plataforma.Espera(asistente.PausaMs);
        interfaz.PonBarraVisible(false);
        asistente.PantallaActual = QString::number(asistente.PantallaActual.toInt() + 1);
        asistente.MuestraPantalla(static_cast<quint8>(asistente.PantallaActual.toUInt()));
    };
}
