// Messages for the archive result codes.
#include "engine/XZIPDEMO1.h"

#include <algorithm>
#include <iterator>

namespace {

// Short names for the two icons that the rows with text carry.
constexpr Icono Aviso = Icono::Exclamacion;
constexpr Icono Error = Icono::Critico;

// How our extraction reaches these codes (see mod_Zip): a missing archive gives 100; a file that
// is not an archive, a truncated or damaged one, bad compressed data or a CRC mismatch give 110;
// an archive without members gives 50; a destination folder that cannot be created gives 510;
// a member that is not in the archive and every other failure give an unlisted code.
constexpr FilaResultadoZip kTabla[] = {
    {10, nullptr, Icono::Ninguno},
    {30, nullptr, Icono::Ninguno},
    {40, "Some files were skipped while %1.", Aviso},
    {50, "The Zip file is empty.", Aviso},
    {100, "Could not find the archive file.", Error},
    {110, "The archive file is corrupted. Try using the Fix option on it.", Error},
    {120, "Ran out of memory while %1.", Error},
    {130, "Invalid property settings. Check your code.", Error},
    {140, nullptr, Icono::Ninguno},
    {150, nullptr, Icono::Ninguno},
    {160, "The archive file is corrupted. Try using the Fix option on it.", Error},
    {180,
     "Another application is currently performing a similar task. Wait until the other "
     "application has completed its operation.",
     Error},
    {190, "The %1 operation was aborted.", Aviso},
    {200, "Test failed - errors in the archive.", Error},
    {210, "No files ended up being tested in the archive.", Error},
    {280, "Problem with the temporary file.", Error},
    {290, "Problem reading from file while %1.", Error},
    {300, "Problem writing to file while %1.", Error},
    {310, "Problem creating file while %1.", Error},
    {350, "Attempt to remove parent directory.", Error},
    {370, "Names repeated in archive after discarding pathnames.", Error},
    {380, "Could not update the Zip archive date. Archive only contains directories or is empty.", Error},
    {400, "Read/Write error with the Zip file or one of the files to process.", Error},
    {410, "Cannot work on multiple-disk archives when not in Multidisk mode.", Error},
    {420, "Wrong disk was inserted too many times.", Error},
    {430, "Operation not supported for Multidisk Zip archives.", Error},
    {440, "Could not open the self-extractor binary.", Error},
    {450, "Could not open the self-extractor configuration file", Error},
    {460, "Invalid command parameter passed to an Xceed Zip event.", Error},
    {470, "Not enough space on first disk to write self-extractor.", Error},
    {490, "Invalid self-extractor binary version.", Error},
    {510, "Problem creating destination directory while %1.", Error},
};

// Row for every code the table lacks, such as CodigoZip::MiembroAusente (1000) and ErrorExtraccion
// (1001): TextoResultadoZip(1000, "extracting") gives "An error occured while extracting the
// specified files." with the critical icon. Its code -1 is never looked up.
constexpr FilaResultadoZip kDesconocido = {-1, "An error occured while %1 the specified files.", Error};

// BuscaFila binary-searches kTabla, so the rows must stay in ascending code order; a row inserted
// out of place stops the build instead of making lookups miss.
static_assert(std::is_sorted(std::begin(kTabla), std::end(kTabla),
                             [](const FilaResultadoZip& a, const FilaResultadoZip& b) { return a.codigo < b.codigo; }));

const FilaResultadoZip& BuscaFila(qint16 codigo) {
    // lower_bound gives the first row whose code is not below the one sought, and only an exact
    // match counts: for 115 it stops at 120, which differs, and for 600 it reaches the end, so
    // both read kDesconocido.
    const auto fila = std::lower_bound(
        std::begin(kTabla), std::end(kTabla), codigo, [](const FilaResultadoZip& f, qint16 c) { return f.codigo < c; });
    return (fila != std::end(kTabla) && fila->codigo == codigo) ? *fila : kDesconocido;
}

} // namespace

const FilaResultadoZip* TablaResultadoZip(std::size_t& filas) {
    // The count goes out through `filas`; the pointer is to the namespace-scope array, which lives
    // for the whole program.
    filas = std::size(kTabla);
    return kTabla;
}

const FilaResultadoZip& FilaResultadoZipDesconocido() { return kDesconocido; }

QString TextoResultadoZip(qint16 codigo, const QString& palabra, Icono* icono) {
    // The icon is reset first, so every empty result leaves it at Ninguno.
    if (icono) *icono = Icono::Ninguno;
    // 0 and negative codes are not looked up at all.
    if (codigo <= 0) return {};
    const FilaResultadoZip& fila = BuscaFila(codigo);
    // Rows 10, 30, 140 and 150 carry no text: they give an empty string and keep Ninguno.
    if (!fila.texto) return {};
    if (icono) *icono = fila.icono;
    // Every "%1" is replaced by the operation word, so 290 with "extracting" reads "Problem
    // reading from file while extracting."
    return QString::fromUtf8(fila.texto).replace(QStringLiteral("%1"), palabra);
}

void MuestraResultadoZip(Interfaz& interfaz, qint16 codigo, const QString& palabra) {
    Icono icono;
    // `icono` is always set here, because a non-null pointer is passed; an empty text (code 0, a
    // negative code or a row without text) shows no box.
    const QString texto = TextoResultadoZip(codigo, palabra, &icono);
    if (!texto.isEmpty()) interfaz.Mensaje(texto, icono, Botones::Aceptar);
}
