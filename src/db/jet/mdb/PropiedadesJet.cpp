// mdbtools walks an object's property blob (the catalogue's LvProp) trusting every length in
// it: a chunk or a property of length 0 loops for ever, a length under its header reads far
// past the blob. Its catalogue reader calls the walk through the dynamic linker, so this
// definition stands in front of the library's: the blob is walked here first with every length
// checked, and only a sound one goes on to the library. A damaged one is reported, never read.
// The blob itself is gathered the same way, page after page along the chain its value points
// to: a chain that leads back to a page already read would be followed (and its copy grown)
// for ever, so the gathering stands here too, with the chain's links remembered.
#include <dlfcn.h>
#include <glib.h>
#include <mdbtools.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>

#include "db/jet/mdb/LectorJet.h"

namespace {

thread_local bool propiedadesDanadas = false;

std::uint32_t Entero16(const unsigned char* p) { return p[0] | (p[1] << 8); }
std::uint32_t Entero32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}

// The list of property names: 16-bit length, then the name.
bool NombresSanos(const unsigned char* p, std::size_t n) {
    for (std::size_t pos = 0; pos < n;) {
        if (pos + 2 > n) return false;
        const std::size_t largo = Entero16(p + pos);
        pos += 2;
        if (largo > n - pos) return false;
        pos += largo;
    }
    return true;
}

// One block of values: its header and name, then records of 8 header bytes and the value.
bool ValoresSanos(const unsigned char* p, std::size_t n) {
    if (n < 6) return false;
    std::size_t pos = 6 + Entero16(p + 4);
    if (pos > n) return false;
    while (pos < n) {
        if (pos + 8 > n) return false;
        const std::size_t largo = Entero16(p + pos);
        if (largo < 8 || largo > n - pos) return false;
        pos += largo;
    }
    return true;
}

bool BloqueSano(const unsigned char* p, std::size_t n) {
    if (n < 4 || (std::memcmp(p, "KKD", 4) != 0 && std::memcmp(p, "MR2", 4) != 0)) return false;
    bool hayNombres = false;
    for (std::size_t pos = 4; pos < n;) {
        if (pos + 6 > n) return false;
        const std::size_t largo = Entero32(p + pos);
        if (largo < 6 || largo > n - pos) return false;
        const unsigned tipo = Entero16(p + pos + 4);
        if (tipo == 0x80) {
            if (!NombresSanos(p + pos + 6, largo - 6)) return false;
            hayNombres = true;
        } else if (tipo <= 2 && hayNombres && !ValoresSanos(p + pos + 6, largo - 6)) {
            return false;
        }
        pos += largo;
    }
    return true;
}

} // namespace

extern "C" GPtrArray* mdb_kkd_to_props(MdbHandle* mdb, void* bloque, size_t largo) {
    using Original = GPtrArray* (*)(MdbHandle*, void*, size_t);
    static const auto original = reinterpret_cast<Original>(dlsym(RTLD_NEXT, "mdb_kkd_to_props"));
    if (!original || !bloque || !BloqueSano(static_cast<const unsigned char*>(bloque), largo)) {
        propiedadesDanadas = true;
        return nullptr;
    }
    return original(mdb, bloque, largo);
}

// The library's own gathering (mdb_ole_read, then mdb_ole_read_next while it gives anything),
// with the same chunk size, stopped as damaged at the first link seen twice.
extern "C" void* mdb_ole_read_full(MdbHandle* mdb, MdbColumn* col, size_t* size) {
    constexpr size_t kTrozo = MDB_BIND_SIZE * 64; // the library's own buffer for one chunk
    char enlace[MDB_MEMO_OVERHEAD];
    std::memcpy(enlace, col->bind_ptr, MDB_MEMO_OVERHEAD);
    size_t capacidad = kTrozo;
    auto* copia = static_cast<char*>(std::malloc(capacidad));
    if (!copia) return nullptr;
    size_t largo = mdb_ole_read(mdb, col, enlace, kTrozo);
    std::memcpy(copia, col->bind_ptr, largo);
    size_t pos = largo;
    std::set<guint32> vistos;
    while (true) {
        if (col->cur_blob_pg_row && !vistos.insert(col->cur_blob_pg_row).second) {
            propiedadesDanadas = true;
            std::free(copia);
            return nullptr;
        }
        largo = mdb_ole_read_next(mdb, col, enlace);
        if (!largo) break;
        if (pos + largo >= capacidad) {
            capacidad += kTrozo;
            auto* mayor = static_cast<char*>(std::realloc(copia, capacidad));
            if (!mayor) {
                std::free(copia);
                return nullptr;
            }
            copia = mayor;
        }
        std::memcpy(copia + pos, col->bind_ptr, largo);
        pos += largo;
    }
    if (size) *size = pos;
    return copia;
}

namespace jet::mdb {

bool PropiedadesDanadas(bool reinicia) {
    const bool habia = propiedadesDanadas;
    if (reinicia) propiedadesDanadas = false;
    return habia;
}

} // namespace jet::mdb
