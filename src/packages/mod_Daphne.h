// The database model probe of the DAPHNE packages: which of the three master variants fits the
// installation being updated, read from its company database through the database layer.
#pragma once

#include <QString>
#include <QtGlobal>

class Plataforma;
class Interfaz;

// Finds the company database through the DAPHNE settings and answers its model: 2 when
// ARTICULOS has ID_TIPOARTICULO, 1 when its DESCRIPCION is a memo, 0 otherwise. Sets the
// layer's EmpresaActual. A missing file, no company or a refused company id shows its box and ends the
// program (FinPrograma); an unopenable database ends it with the layer's message; an engine
// error reading a table reaches the caller. Opens everything read-only in effect: nothing is
// written. The database layer must have been started. `eleccion`, when given, receives what the
// answer was read from: the general database, the company, its database and the model.
qint16 DimeModeloBDD(Plataforma& plataforma, Interfaz& interfaz, QString* eleccion = nullptr);
