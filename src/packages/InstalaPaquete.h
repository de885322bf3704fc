// The script runner of the progress screen.
#pragma once

struct ContextoInstalacion;

// Runs the script of c.IdPaquete (and c.VersionPaquete): shows the bar, runs every step, sets
// the bar to its final value, pauses and hides the bar, then returns; the wizard moves on to
// the finish screen. An identifier without a script shows its box and ends the program;
// errors raised by a step (ErrorPlataforma) leave the script at that step and reach the
// caller.
void InstalaPaquete(ContextoInstalacion& c);
