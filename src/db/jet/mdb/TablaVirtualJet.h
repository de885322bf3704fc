// The hook between the engine and real Jet files: recognising one when a database is opened,
// and the definitions the engine asks its storage for.
#pragma once

#include <QString>
#include <vector>

#include "db/jet/TraductorSQL.h"

namespace jet {

namespace mdb {
class BaseJet;
}

// True when the file starts like a Jet or later Access database (then it is served, or
// refused with a clear error, by the Jet reader and never by the storage engine).
bool EsFicheroJet(const QString& host);

// Fields and indexes of a table of a Jet file, as the file defines them; empty when the file
// has no such table.
std::vector<DefinicionCampo> CamposJet(const mdb::BaseJet& base, const QString& tabla);
std::vector<DefinicionIndice> IndicesJet(const mdb::BaseJet& base, const QString& tabla);

} // namespace jet
