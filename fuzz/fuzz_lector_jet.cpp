// The Jet file reader over arbitrary file bytes: it opens and reads every value of every row
// of every table, or refuses with an engine error; it never crashes or hangs. Built from the
// reader's own sources only, so a short run fits in the test run (scripts/fuzz-breve.sh).
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "db/jet/ErrorMotor.h"
#include "db/jet/mdb/LectorJet.h"

namespace {

QString Temporal() {
    const char* dir = std::getenv("TMPDIR");
    return QStringLiteral("%1/fuzz_lector_jet_%2.mdb").arg(QString::fromUtf8(dir && *dir ? dir : "/tmp")).arg(getpid());
}

} // namespace

// mdbtools leaks a few bytes of a damaged catalogue's property names (mdb_kkd_to_props): not ours
// to free, so that one leak is left out. The full unwind lets the report see the library's frame.
extern "C" const char* __lsan_default_suppressions() { return "leak:mdb_kkd_to_props\n"; }
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    static const QString ruta = Temporal();
    {
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(datos), static_cast<qint64>(tamano));
    }
    try {
        auto base = jet::mdb::BaseJet::Abre(ruta, QStringLiteral("fuzz.mdb"), std::nullopt);
        for (size_t t = 0; t < base->Tablas().size(); ++t) {
            jet::mdb::CursorJet cursor(base, static_cast<int>(t));
            cursor.Inicia();
            std::vector<qint64> claves;
            while (cursor.Siguiente()) {
                claves.push_back(cursor.Clave());
                for (size_t c = 0; c < base->Tablas()[t].campos.size(); ++c) (void)cursor.Valor(static_cast<int>(c));
            }
            // Rows found again by their keys, and a key that names no row.
            for (qint64 k : claves)
                if (cursor.Posiciona(k)) (void)cursor.Valor(0);
            (void)cursor.Posiciona(tamano * 256 + 7);
        }
    } catch (const jet::ErrorMotor&) {}
    return 0;
}
