// Extraction over arbitrary archive bytes: every member that opens is extracted by both decoding
// paths, which must agree; a failure must leave nothing in the destination folder.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "engine/mod_Zip.h"

namespace {

QByteArray Lee(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    static QTemporaryDir tmp;
    const QString archivo = tmp.path() + "/a.zip";
    {
        QFile f(archivo);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) __builtin_trap();
        f.write(reinterpret_cast<const char*>(datos), static_cast<qint64>(tamano));
    }
    ArchivoZip zip;
    if (zip.Abre(archivo) != 0) return 0;
    const QString destino = tmp.path() + "/d";
    QDir().mkpath(destino);
    const qint64 n = std::min<qint64>(zip.NumeroMiembros(), 8);
    for (qint64 i = 0; i < n; ++i) {
        const QString nombre = zip.NombreMiembro(i);
        (void)zip.BuscaMiembro(nombre);
        const qint16 rapido = zip.Extrae(i, destino + "/r", ViaExtraccion::Automatica);
        const qint16 referencia = zip.Extrae(i, destino + "/l", ViaExtraccion::Libzip);
        const QStringList quedan = QDir(destino).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // Nothing partial: only the final names of successful extractions.
        for (const QString& q : quedan)
            if (!((q == "r" && rapido == 0) || (q == "l" && referencia == 0))) __builtin_trap();
        if (rapido == 0 && referencia == 0 && Lee(destino + "/r") != Lee(destino + "/l")) __builtin_trap();
        QFile::remove(destino + "/r");
        QFile::remove(destino + "/l");
    }
    return 0;
}
