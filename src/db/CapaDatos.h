// The database layer's state, with one owner: the platform, the window seam, the company and
// terminal settings, the last update error and the engine. SQL_CapaInicia makes one and it is
// the current layer (SQL_Capa) for as long as it lives; every SQL_ operation works on it.
#pragma once

#include <QString>
#include <memory>

#include "db/jet/Ambito.h"
#include "db/jet/Dao.h"

class Plataforma;
class Interfaz;

class CapaDatos {
public:
    // The engine maps database paths through the platform.
    CapaDatos(Plataforma& plataforma, Interfaz& interfaz);
    CapaDatos(const CapaDatos&) = delete;
    CapaDatos& operator=(const CapaDatos&) = delete;

    // File tests, folder creation, clock, environment, host paths of database files.
    Plataforma& plataforma;
    // Message boxes and yielding.
    Interfaz& interfaz;

    // --- Company and terminal ---
    bool MultiEmpresa = false; // company and terminal filters apply
    QString EmpresaActual;     // company being worked on (IDEMPRESA)
    qint16 TerminalActual = 0; // this workstation (IDTERMINAL)
    QString RutaDatos;         // the SQL error log lies in RutaDatos + "\SQLLOG"
    QString RutaBaseDatos;     // main database, for SQL_ReferenciaPrincipal

    // --- Last failed SQL_RecordsetActualizaEstado ---
    qint32 ErrorNumero = 0;
    QString ErrorDescripcion;

    // The engine; its Errors() is the collection of the last failed engine call.
    jet::MotorJet motor;

private:
    jet::Ambito<CapaDatos> ambito_{*this}; // last member: installed once whole
};

// Starts the layer for the life of the returned object; when it ends, the layer that was current
// before it (if any) is current again. Called by whoever starts the layer (main, the bdd tool,
// tests) before any other SQL_ operation.
[[nodiscard]] std::unique_ptr<CapaDatos> SQL_CapaInicia(Plataforma& plataforma, Interfaz& interfaz);
// The current layer; a logic error when none is alive.
CapaDatos& SQL_Capa();
Plataforma& SQL_CapaPlataforma();
Interfaz& SQL_CapaInterfaz();
