// Decoding of the storage's own page format (documented by the storage itself): the header's
// page size, table leaf pages (type 13), their cells (payload size, row number, record),
// overflow chains and record headers of serial types.
#include "db/jet/PaginasSueltas.h"

#include <sqlite3.h>

#include <cstring>

namespace jet {

namespace {

// The page-type byte of a table b-tree leaf page; pages whose first byte is anything else are
// skipped.
constexpr int kHojaTabla = 13;

// A read-only view over a whole file's bytes. The constructor checks the 100-byte header and sets
// the page size and usable size only if the header passes, so for an invalid file Paginas reports
// zero and Pagina returns null.
class Fichero {
public:
    explicit Fichero(const QByteArray& bytes)
        : b_(reinterpret_cast<const unsigned char*>(bytes.constData())), n_(bytes.size()) {
        // Files shorter than the header, or without the 16-byte magic string, stay invalid.
        if (n_ < 100 || std::memcmp(b_, "SQLite format 3", 16) != 0) return;
        // The page size is a big-endian 16-bit value at offset 16; the value 1 stands for 65536,
        // which does not fit in 16 bits.
        tamano_ = (b_[16] << 8) | b_[17];
        if (tamano_ == 1) tamano_ = 65536;
        // Only powers of two from 512 up pass: 4096 & 4095 is 0, while 3000 & 2999 is not.
        if (tamano_ < 512 || (tamano_ & (tamano_ - 1)) != 0) return;
        // Offset 20 holds the bytes reserved at the end of every page, and the usable size leaves
        // them out; 4096 with 0 reserved gives 4096.
        util_ = tamano_ - b_[20];
        if (util_ < 480) return;
        // Any other encoding value leaves the file invalid.
        valido_ = Entero(56, 4) == 1 || Entero(56, 4) == 0; // UTF-8 (0 in a file that holds no schema yet)
    }
    bool Valido() const { return valido_; }
    // Only whole pages count; a trailing partial page is ignored.
    int Paginas() const { return valido_ ? static_cast<int>(n_ / tamano_) : 0; }
    qint64 Util() const { return util_; }
    // The bytes of page p (1 = the first); null past the end.
    const unsigned char* Pagina(qint64 p) const { return p >= 1 && p <= Paginas() ? b_ + (p - 1) * tamano_ : nullptr; }
    // Reads `bytes` bytes at offset desde as a big-endian unsigned number.
    quint32 Entero(qint64 desde, int bytes) const {
        quint32 v = 0;
        for (int i = 0; i < bytes; ++i) v = (v << 8) | b_[desde + i];
        return v;
    }

private:
    const unsigned char* b_;
    qint64 n_;
    qint64 tamano_ = 0, util_ = 0;
    bool valido_ = false;
};

// A varint of the format at p, within `fin`; false when it runs past it.
bool Varint(const unsigned char*& p, const unsigned char* fin, qint64& v) {
    quint64 r = 0;
    // In each of the first eight bytes the low seven bits count, and a set high bit means more
    // bytes follow; a ninth byte counts all eight bits. For 0x81 0x00 the result is (1 << 7) | 0 =
    // 128.
    for (int i = 0; i < 9; ++i) {
        // Running past fin fails with p already advanced; callers then drop the whole cell.
        if (p >= fin) return false;
        const unsigned char c = *p++;
        if (i == 8) {
            r = (r << 8) | c;
            v = static_cast<qint64>(r);
            return true;
        }
        r = (r << 7) | (c & 0x7F);
        if (!(c & 0x80)) break;
    }
    v = static_cast<qint64>(r);
    return true;
}

// Reads a big-endian two's-complement integer of 1 to 8 bytes. Starting from all ones when the top
// bit is set extends the sign, so 0xFF 0xFE read as 2 bytes gives -2.
qint64 Grande(const unsigned char* p, int bytes) {
    quint64 v = (p[0] & 0x80) ? ~quint64{0} : 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return static_cast<qint64>(v);
}

// The whole payload of a cell: its part on the page, then the overflow chain.
bool Carga(const Fichero& f, const unsigned char* p, const unsigned char* finPagina, qint64 total, QByteArray& carga) {
    const qint64 u = f.Util();
    const qint64 x = u - 35;
    qint64 local = total;
    // The format decides how much of the payload stays on the page. Up to X = usable - 35 bytes
    // stays whole; beyond that, M or K bytes stay local. With usable 4096, X is 4061 and M is 489,
    // so a payload of 5000 gives K = 489 + (4511 % 4092) = 908 local bytes, and 4092 bytes fill
    // one overflow page.
    if (total > x) {
        const qint64 m = ((u - 12) * 32 / 255) - 23;
        const qint64 k = m + ((total - m) % (u - 4));
        local = k <= x ? k : m;
    }
    // A payload larger than all the file's usable bytes, or a local part running past the page,
    // marks the cell as damaged.
    if (total > static_cast<qint64>(f.Paginas()) * u || p + local > finPagina) return false;
    carga = QByteArray(reinterpret_cast<const char*>(p), static_cast<qsizetype>(local));
    if (local == total) return true;
    // The 4-byte number of the first overflow page follows the local part.
    if (p + local + 4 > finPagina) return false;
    qint64 siguiente = (p[local] << 24) | (p[local + 1] << 16) | (p[local + 2] << 8) | p[local + 3];
    // Revisiting a page ends the read with failure, so a looping chain cannot run forever.
    std::set<qint64> vistas;
    while (carga.size() < total) {
        const unsigned char* q = f.Pagina(siguiente);
        if (!q || !vistas.insert(siguiente).second) return false;
        // Each overflow page starts with the next page's number and carries up to usable - 4
        // bytes; the last page gives only what remains.
        const qint64 trozo = std::min<qint64>(u - 4, total - carga.size());
        carga.append(reinterpret_cast<const char*>(q + 4), static_cast<qsizetype>(trozo));
        siguiente = (q[0] << 24) | (q[1] << 16) | (q[2] << 8) | q[3];
    }
    return true;
}

// The values of a record.
bool Registro(const QByteArray& carga, std::vector<ValorSuelto>& valores) {
    const auto* inicio = reinterpret_cast<const unsigned char*>(carga.constData());
    const auto* fin = inicio + carga.size();
    const unsigned char* p = inicio;
    qint64 cabecera = 0;
    // The header's length includes its own varint and must lie within the payload. The serial
    // types run up to that point, and the data starts right after.
    if (!Varint(p, fin, cabecera) || cabecera < 1 || cabecera > carga.size()) return false;
    const unsigned char* finCabecera = inicio + cabecera;
    const unsigned char* dato = finCabecera;
    while (p < finCabecera) {
        qint64 tipo = 0;
        // Serial types 10 and 11 are reserved, so a record that uses them is treated as damaged.
        if (!Varint(p, finCabecera, tipo) || tipo < 0 || tipo == 10 || tipo == 11) return false;
        ValorSuelto v;
        // The byte widths of integer serial types 1 to 6.
        static const int kBytesEntero[] = {0, 1, 2, 3, 4, 6, 8};
        qint64 largo = 0;
        if (tipo == 0) {
            v.tipo = SQLITE_NULL;
        } else if (tipo <= 6) {
            largo = kBytesEntero[tipo];
            v.tipo = SQLITE_INTEGER;
        } else if (tipo == 7) {
            largo = 8;
            v.tipo = SQLITE_FLOAT;
        } else if (tipo == 8 || tipo == 9) {
            // Types 8 and 9 are the constants 0 and 1 and have no data bytes.
            v.tipo = SQLITE_INTEGER;
            v.entero = tipo - 8;
        } else {
            // From 12 up, even codes are blobs and odd codes are texts of (code - 12) / 2 bytes,
            // since integer division drops the odd 1. So 13 is an empty text and 18 is a 3-byte
            // blob.
            largo = (tipo - 12) / 2;
            v.tipo = tipo % 2 ? SQLITE_TEXT : SQLITE_BLOB;
        }
        // Data running past the payload refuses the whole record.
        if (largo > fin - dato) return false;
        if (v.tipo == SQLITE_INTEGER && largo > 0) {
            v.entero = Grande(dato, static_cast<int>(largo));
        } else if (v.tipo == SQLITE_FLOAT) {
            // A float is a big-endian 64-bit IEEE pattern, copied bit for bit.
            const quint64 bits = static_cast<quint64>(Grande(dato, 8));
            std::memcpy(&v.real, &bits, sizeof v.real);
        } else if (v.tipo == SQLITE_TEXT || v.tipo == SQLITE_BLOB) {
            v.bytes = QByteArray(reinterpret_cast<const char*>(dato), static_cast<qsizetype>(largo));
        }
        dato += largo;
        valores.push_back(std::move(v));
    }
    return true;
}

} // namespace

// The free list starts at the trunk whose page number sits at header offset 32. Each trunk holds
// the next trunk's number, a leaf count, and that many leaf page numbers. Reading stops at page 0,
// at a page out of range, or at a trunk already seen.
std::set<int> PaginasLibres(const QByteArray& bytes) {
    const Fichero f(bytes);
    std::set<int> libres;
    if (!f.Valido()) return libres;
    qint64 tronco = f.Entero(32, 4);
    while (const unsigned char* p = f.Pagina(tronco)) {
        if (!libres.insert(static_cast<int>(tronco)).second) break;
        // The leaf count is capped at what fits on the page after the trunk's 8-byte header.
        const qint64 hojas = std::min<qint64>((p[4] << 24) | (p[5] << 16) | (p[6] << 8) | p[7], (f.Util() - 8) / 4);
        for (qint64 i = 0; i < hojas; ++i) {
            const unsigned char* q = p + 8 + 4 * i;
            libres.insert(static_cast<int>((q[0] << 24) | (q[1] << 16) | (q[2] << 8) | q[3]));
        }
        tronco = (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
    }
    return libres;
}

std::vector<PaginaSuelta> LeePaginasSueltas(const QByteArray& bytes, const std::set<int>& conocidas) {
    const Fichero f(bytes);
    std::vector<PaginaSuelta> sueltas;
    // Page 1 begins with the file header, so the search starts at page 2; for an invalid file
    // Paginas is 0 and nothing is read.
    for (int n = 2; n <= f.Paginas(); ++n) {
        if (conocidas.count(n)) continue;
        const unsigned char* pagina = f.Pagina(n);
        // Cell bounds leave out the reserved bytes at the page's end.
        const unsigned char* finPagina = pagina + f.Util();
        if (pagina[0] != kHojaTabla) continue;
        // A leaf header is 8 bytes, with the cell count at offset 3. The 2-byte cell offsets
        // follow from offset 8, and a count whose offsets would overrun the page skips that page.
        const int celdas = (pagina[3] << 8) | pagina[4];
        if (8 + 2 * celdas > f.Util()) continue;
        PaginaSuelta suelta;
        suelta.numero = n;
        for (int i = 0; i < celdas; ++i) {
            const int posicion = (pagina[8 + 2 * i] << 8) | pagina[9 + 2 * i];
            // Offsets that point into the page header or past the usable area are skipped.
            if (posicion < 8 || posicion >= f.Util()) continue;
            const unsigned char* p = pagina + posicion;
            qint64 total = 0;
            FilaSuelta fila;
            QByteArray carga;
            // A cell is the payload size and the rowid as varints, followed by the payload. Any
            // failure drops only this cell.
            if (!Varint(p, finPagina, total) || !Varint(p, finPagina, fila.numero) || total < 0 ||
                !Carga(f, p, finPagina, total, carga) || !Registro(carga, fila.valores))
                continue;
            suelta.filas.push_back(std::move(fila));
        }
        // Pages where no cell decodes are left out.
        if (!suelta.filas.empty()) sueltas.push_back(std::move(suelta));
    }
    return sueltas;
}

} // namespace jet
