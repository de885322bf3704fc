// The --version text of the installer and of the maker's tools: one text for the three programs,
// so a bug report names the same build whichever program it comes from.
#pragma once

#include <QString>

// "<programa> <versión>", the package identifier of this build and the commit it was built from.
QString TextoVersion(const QString& programa);

// The build on one line, for the installation log's first line: "<versión> commit <commit>".
QString CompilacionEnUnaLinea();
