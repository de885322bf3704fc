#include "app/VersionPrograma.h"

// The three values come from the build (CMakeLists.txt): the project's version, the package
// identifier and the commit read when the build was configured.
QString TextoVersion(const QString& programa) {
    return QStringLiteral("%1 %2\nPaquete: \"%3\"\nCommit: %4\n")
        .arg(programa,
             QStringLiteral(VERSION_PROGRAMA),
             QStringLiteral(ID_PAQUETE_VERSION),
             QStringLiteral(COMMIT_COMPILACION));
}

QString CompilacionEnUnaLinea() {
    return QStringLiteral("%1 commit %2").arg(QStringLiteral(VERSION_PROGRAMA), QStringLiteral(COMMIT_COMPILACION));
}
