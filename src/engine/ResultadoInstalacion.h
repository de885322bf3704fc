// The outcome of one run of a package script: every step that failed, so neither the finish
// screen nor the exit status can call a failed run a success.
#pragma once

#include <QString>
#include <QStringList>

struct ResultadoInstalacion {
    // One description per failed step, in the order they failed (what, where, the code).
    QStringList fallidos;
    // Of those, the install steps whose file did not end up installed.
    int ficherosNoInstalados = 0;
    // All-or-nothing mode: the run's changes were undone, nothing stayed changed.
    bool deshecha = false;

    bool Correcto() const { return fallidos.isEmpty() && !deshecha; }
    void AnotaFallo(const QString& descripcion, bool fichero) {
        fallidos << descripcion;
        if (fichero) ++ficherosNoInstalados;
    }
};
