// The script runner of the progress screen.
#pragma once

class frm_Instalacion;

// Runs the script of f.IdPaquete (and f.VersionPaquete) and moves to the finish screen. An
// identifier without a script shows its box and ends the program; errors raised by a step
// (ErrorPlataforma) leave the script at that step and reach the caller.
void InstalaPaquete(frm_Instalacion& f);
