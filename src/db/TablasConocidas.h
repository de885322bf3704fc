// The tables SQL_TablaCreaEstructura knows: their fields and keys as constant data, and the
// CREATE TABLE statements of the "G_" and "L_" families.
#pragma once

#include <QString>
#include <span>

#include "db/mod_SQL_DAO.h"

struct CampoConocido {
    const char* nombre;
    int tipo;
    long tamano = 0;           // text fields only
    bool autonumerico = false; // the table's field 0 numbers new records by itself
};

struct TablaConocida {
    const char* nombre;
    std::span<const CampoConocido> campos;
    std::span<const char* const> clave; // fields of the primary index "PrimaryKey", if any
};

// The five tables known by exact name, in the order they are matched.
std::span<const TablaConocida> TablasConocidas();
// The CREATE TABLE statement of a "G_" or "L_" name; empty for any other name.
QString SentenciaCreaTabla(const QString& tabla);
