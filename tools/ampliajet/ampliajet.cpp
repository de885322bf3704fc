// The maker's generator of large Jet 4 test files: a copy of a small file whose table holds
// many more rows, for benchmarks of full table reads.
#include <QCoreApplication>
#include <QStringList>
#include <iostream>

#include "AmpliaTablaJet.h"

namespace {

const char* const kAyuda =
    "Uso: ampliajet ORIGEN.MDB DESTINO.MDB TABLA FILAS\n"
    "  Copia ORIGEN (Jet 4) en DESTINO con FILAS filas más en TABLA, en páginas nuevas\n"
    "  registradas en el mapa de páginas de la tabla. Los valores salen del número de fila\n"
    "  (textos \"Fila N ...\" cortados a su tamaño, números a partir de N); los autonuméricos\n"
    "  siguen los de la tabla. Los índices no se rehacen: la copia sirve para leer tablas\n"
    "  enteras, no para buscar por índice.\n"
    "  Estado de salida: 0 hecho, 1 no se pudo, 64 uso.\n";

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    bool numero = false;
    const long filas = args.size() == 4 ? args[3].toLong(&numero) : 0;
    if (!numero || filas <= 0) {
        std::cerr << kAyuda;
        return 64;
    }
    try {
        jet::mdb::AmpliaTablaJet(args[0], args[1], args[2], {}, filas, jet::mdb::FilaGenerada);
    } catch (const jet::mdb::ErrorAmpliacion& e) {
        std::cerr << "ampliajet: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
