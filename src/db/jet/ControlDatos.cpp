/*
 * Rebuilds the control's database and recordset on each Refresh, opening through workspace 0 of
 * the current engine.
 */
#include "db/jet/ControlDatos.h"

#include "db/jet/Dao.h"

namespace jet {

Data::~Data() = default;

void Data::Refresh() {
    recordset_.reset();
    auto bd = DBEngine().Workspaces(0).OpenDatabase(baseDatos_, false, false, conexion_);
    recordset_ = origen_.isEmpty() ? nullptr : bd->OpenRecordset(origen_, dbOpenDynaset);
    database_ = std::move(bd);
}

} // namespace jet
