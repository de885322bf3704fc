/*
 * Adds generated rows to one table of a Jet 4 database and writes the result to a new file. The
 * whole source is read into memory, and mdbtools is used only to learn the table's layout:
 * definition page, columns and existing data pages. The bytes are then edited directly: optional
 * column type changes on the definition page, rows built by Fila from the caller's callback and
 * packed into new pages at the end of the file, and a usage map rewritten to point at new map
 * pages that cover old and new data pages. Last come the row count and the next autonumber, and
 * the destination is opened only after all of these steps have passed; each error is thrown as
 * ErrorAmpliacion.
 */
#include "AmpliaTablaJet.h"

#include <glib.h>
// glib first: mdbtools' header uses its types without including it.
#include <mdbtools.h>

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "db/jet/mdb/CabeceraJet.h"

namespace jet::mdb {

namespace {

// Jet 4 page layout.
constexpr int kPagina = 4096;
// The row offset table starts right after this header, two bytes per row.
constexpr int kCabeceraDatos = 14; // data page: type, free space, table page, 4 bytes, row count
// Keeps the low 13 bits of a row offset entry and drops the bits above them.
constexpr int kMascaraPosicion = 0x1FFF;
constexpr int kMaximoFilasPagina = 255; // a row's place is one byte of a page-and-row pointer
// Each map page covers (4096 − 4) × 8 = 32736 pages, one bit each, after its 4-byte header.
constexpr int kBitsPorPaginaMapa = (kPagina - 4) * 8;
constexpr unsigned char kPaginaDatos = 0x01;
constexpr unsigned char kPaginaMapa = 0x05;
// Table definition page.
constexpr int kFilasTabla = 16;
// Offsets within the definition page: the 32-bit fields here get the added rows and the final
// autonumber counter.
constexpr int kSiguienteAutonumero = 20;
// A 4-byte pointer: page number in the high 24 bits, row on that page in the low 8.
constexpr int kMapaUso = 55;
// Column entries come after one 12-byte entry per real index; type, number and size are at offsets
// 0, 5 and 23 of each 25-byte entry.
constexpr int kInicioColumnas = 63;
constexpr int kEntradaIndiceReal = 12;
constexpr int kEntradaColumna = 25;
constexpr int kTipoColumna = 0;
constexpr int kNumeroColumna = 5;
constexpr int kTamanoColumna = 23;
constexpr int kBytesMemo = 12;

struct Columna {
    ColumnaAmpliada c;
    int numero = 0;   // bit of the null mask
    int variable = 0; // place in the variable-length table
    // True when the value sits in the fixed part at desplazamiento; otherwise it goes in the
    // variable part at slot variable.
    bool fija = false;
    int desplazamiento = 0; // in the fixed part, after the column count
};

// What the generator needs to know of the table, read through mdbtools.
struct Disposicion {
    // Page number; its byte offset in the file is this times 4096.
    unsigned long paginaDefinicion = 0;
    int variables = 0;
    int indicesReales = 0;
    std::vector<Columna> columnas; // by column number
    // Existing data pages in the order mdbtools walks them, kept only while the numbers keep
    // rising.
    std::vector<unsigned long> paginasDatos;
};

// Declared noreturn so callers such as Descripcion and Numero may end on it without a return.
[[noreturn]] void Falla(const QString& texto) { throw ErrorAmpliacion(texto.toStdString()); }

// Little-endian: bytes 01 02 00 00 at p give 0x0201 = 513.
quint32 Lee32(const QByteArray& b, qsizetype p) {
    quint32 v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[p + i]);
    return v;
}
int Lee16(const QByteArray& b, qsizetype p) {
    return static_cast<unsigned char>(b[p]) | (static_cast<unsigned char>(b[p + 1]) << 8);
}
// Writes the low bytes of v, least significant first, and drops the higher ones; the caller must
// leave room.
void Pon(QByteArray& b, qsizetype p, quint64 v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[p + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Anade(QByteArray& b, quint64 v, int bytes) {
    const qsizetype p = b.size();
    b.resize(p + bytes);
    Pon(b, p, v, bytes);
}
// Copies the value's raw bytes into a 64-bit integer, so floats and doubles are written with no
// numeric conversion.
template <typename T>
quint64 Bits(T v) {
    static_assert(sizeof(T) <= 8);
    quint64 r = 0;
    std::memcpy(&r, &v, sizeof v);
    return r;
}

Disposicion LeeDisposicion(const QString& origen, const QString& tabla) {
    MdbHandle* mdb = mdb_open(QFile::encodeName(origen).constData(), MDB_NOFLAGS);
    if (!mdb) Falla(QStringLiteral("'%1' no es un fichero Jet legible").arg(origen));
    // Frees the table definition and closes the handle on every way out, including the errors
    // thrown below.
    struct Cierra {
        MdbHandle* mdb;
        MdbTableDef* def = nullptr;
        ~Cierra() {
            mdb_free_tabledef(def);
            mdb_close(mdb);
        }
    } cierra{mdb};
    if (!IS_JET4(mdb) || mdb->fmt->pg_size != kPagina) Falla(QStringLiteral("'%1' no es un fichero Jet 4").arg(origen));
    // Pages of an encoded database are not stored as they read.
    if (mdb->f->db_key != 0) Falla(QStringLiteral("'%1' está codificado").arg(origen));
    if (!mdb_read_catalog(mdb, MDB_TABLE) || !mdb->catalog) Falla(QStringLiteral("no se lee el catálogo"));
    MdbCatalogEntry* entrada = nullptr;
    // The loop stops at the first table whose name matches regardless of case.
    for (unsigned i = 0; i < mdb->catalog->len && !entrada; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (e->object_type == MDB_TABLE && QString::fromUtf8(e->object_name).compare(tabla, Qt::CaseInsensitive) == 0)
            entrada = e;
    }
    if (!entrada) Falla(QStringLiteral("no hay ninguna tabla %1").arg(tabla));
    cierra.def = mdb_read_table(entrada);
    MdbTableDef* def = cierra.def;
    if (!def || !mdb_read_columns(def)) Falla(QStringLiteral("no se lee la definición de %1").arg(tabla));
    Disposicion d;
    d.paginaDefinicion = entrada->table_pg;
    d.variables = def->num_var_cols;
    d.indicesReales = static_cast<int>(def->num_real_idxs);
    for (unsigned i = 0; i < def->num_cols; ++i) {
        const auto* col = static_cast<const MdbColumn*>(g_ptr_array_index(def->columns, i));
        Columna c;
        c.c.nombre = QString::fromUtf8(col->name);
        c.c.tipo = col->col_type;
        c.c.tamano = col->col_size;
        c.c.autonumerico = col->is_long_auto;
        c.numero = col->col_num;
        c.variable = col->var_col_num;
        c.fija = col->is_fixed;
        c.desplazamiento = col->fixed_offset;
        d.columnas.push_back(c);
    }
    // The walk stops at the first page number that does not rise above the last one kept.
    mdb_rewind_table(def);
    while (mdb_read_next_dpg(def)) {
        if (!d.paginasDatos.empty() && def->cur_phys_pg <= d.paginasDatos.back()) break;
        d.paginasDatos.push_back(def->cur_phys_pg);
    }
    return d;
}

// The byte place of a column's description on the table definition page.
qsizetype Descripcion(const QByteArray& fichero, const Disposicion& d, int numeroColumna) {
    const qsizetype base = static_cast<qsizetype>(d.paginaDefinicion) * kPagina;
    for (size_t k = 0; k < d.columnas.size(); ++k) {
        const qsizetype p =
            kInicioColumnas + d.indicesReales * kEntradaIndiceReal + static_cast<qsizetype>(k) * kEntradaColumna;
        if (p + kEntradaColumna > kPagina) break;
        if (static_cast<unsigned char>(fichero[base + p + kNumeroColumna]) == numeroColumna) return base + p;
    }
    Falla(
        QStringLiteral("la descripción de la columna %1 no está en la primera página de la tabla").arg(numeroColumna));
}

// Bytes in the fixed part; yes/no takes none, and −1 marks types this code cannot place there.
int TamanoFijo(int tipo) {
    switch (tipo) {
        case MDB_BOOL: return 0;
        case MDB_BYTE: return 1;
        case MDB_INT: return 2;
        case MDB_LONGINT:
        case MDB_FLOAT: return 4;
        case MDB_MONEY:
        case MDB_DOUBLE:
        case MDB_DATETIME: return 8;
        default: return -1;
    }
}

// Each change finds its column regardless of case and is allowed only for a fixed, non-yes/no
// column whose new size fits in the old one, such as an 8-byte double becoming a 4-byte long
// integer. The entry's type and size are rewritten, and d is updated so Fila lays out values with
// the new type; the offset stays, so the value uses the first bytes of the old slot.
void CambiaTipos(QByteArray& fichero, Disposicion& d, const std::vector<CambioTipo>& cambios) {
    for (const CambioTipo& cambio : cambios) {
        auto col = std::find_if(d.columnas.begin(), d.columnas.end(), [&](const Columna& c) {
            return c.c.nombre.compare(cambio.campo, Qt::CaseInsensitive) == 0;
        });
        if (col == d.columnas.end()) Falla(QStringLiteral("no hay ninguna columna %1").arg(cambio.campo));
        const int tamano = TamanoFijo(cambio.tipo);
        // Yes/no lives in the null mask, not in the fixed part: it cannot trade places.
        if (!col->fija || col->c.tipo == MDB_BOOL || tamano <= 0 || tamano > col->c.tamano)
            Falla(QStringLiteral("la columna %1 no puede pasar al tipo %2").arg(cambio.campo).arg(cambio.tipo));
        const qsizetype p = Descripcion(fichero, d, col->numero);
        fichero[p + kTipoColumna] = static_cast<char>(cambio.tipo);
        Pon(fichero, p + kTamanoColumna, static_cast<quint64>(tamano), 2);
        col->c.tipo = cambio.tipo;
        col->c.tamano = tamano;
    }
}

// One little-endian UTF-16 code unit per character with no compression: "ñ" becomes F1 00, so the
// byte length is twice the length in characters.
QByteArray Utf16(const std::string& texto) {
    const QString s = QString::fromStdString(texto);
    QByteArray b;
    b.reserve(s.size() * 2);
    for (QChar c : s) Anade(b, c.unicode(), 2);
    return b;
}

double Numero(const ValorJet& v, const Columna& c) {
    if (v.clase == ValorJet::Clase::Entero) return static_cast<double>(v.entero);
    if (v.clase == ValorJet::Clase::Real) return v.real;
    Falla(QStringLiteral("la columna %1 espera un número").arg(c.c.nombre));
}

// The value must be whole and within range, checked as a double: 2.5 fails anywhere, 256 fails for
// a byte.
qint64 Entero(const ValorJet& v, const Columna& c, qint64 minimo, qint64 maximo) {
    const double x = Numero(v, c);
    if (x != std::trunc(x) || x < static_cast<double>(minimo) || x > static_cast<double>(maximo))
        Falla(QStringLiteral("el valor %1 no cabe en la columna %2").arg(x).arg(c.c.nombre));
    return static_cast<qint64>(x);
}

// The bytes of a non-Null value of a column.
QByteArray Bytes(const Columna& c, const ValorJet& v) {
    QByteArray b;
    switch (c.c.tipo) {
        case MDB_BYTE: Anade(b, static_cast<quint64>(Entero(v, c, 0, 255)), 1); break;
        // A negative value becomes its two's-complement bytes, so −1 is written as FF FF.
        case MDB_INT: Anade(b, static_cast<quint64>(Entero(v, c, -32768, 32767)), 2); break;
        case MDB_LONGINT:
            Anade(b,
                  static_cast<quint64>(
                      Entero(v, c, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max())),
                  4);
            break;
        // Stored scaled by 10000 and rounded: 12.34 becomes 123400.
        case MDB_MONEY: Anade(b, static_cast<quint64>(std::llround(Numero(v, c) * 10000.0)), 8); break;
        case MDB_FLOAT: Anade(b, Bits(static_cast<float>(Numero(v, c))), 4); break;
        case MDB_DOUBLE:
        case MDB_DATETIME: Anade(b, Bits(Numero(v, c)), 8); break;
        case MDB_TEXT:
            if (v.clase != ValorJet::Clase::Texto)
                Falla(QStringLiteral("la columna %1 espera un texto").arg(c.c.nombre));
            b = Utf16(v.bytes);
            // Checked in bytes, so a 10-character text needs a column size of at least 20.
            if (b.size() > c.c.tamano) Falla(QStringLiteral("el texto no cabe en la columna %1").arg(c.c.nombre));
            break;
        case MDB_MEMO: {
            if (v.clase != ValorJet::Clase::Texto)
                Falla(QStringLiteral("la columna %1 espera un texto").arg(c.c.nombre));
            // Kept in the row itself: length with the in-row flag, then no long-value pointer.
            const QByteArray texto = Utf16(v.bytes);
            // A 5-character text is 10 bytes, giving a length field of 0x8000000A.
            Anade(b, static_cast<quint64>(texto.size()) | 0x80000000u, 4);
            Anade(b, 0, 8);
            b += texto;
            break;
        }
        default:
            Falla(QStringLiteral("la columna %1 es de un tipo que no se escribe (%2)").arg(c.c.nombre).arg(c.c.tipo));
    }
    return b;
}

// One row in Jet 4's layout: column count, fixed part, variable values, their offsets from
// the last to the first after the end offset, their count, and the null mask.
QByteArray Fila(const Disposicion& d, const FilaNueva& valores, qint64& autonumero) {
    if (valores.size() != d.columnas.size())
        Falla(QStringLiteral("una fila nueva trae %1 valores para %2 columnas")
                  .arg(valores.size())
                  .arg(d.columnas.size()));
    // The count written is the highest column number plus one, and the fixed part reaches the end
    // of the furthest fixed column.
    int columnasFila = 0;
    int parteFija = 0;
    for (const Columna& c : d.columnas) {
        columnasFila = std::max(columnasFila, c.numero + 1);
        if (c.fija) parteFija = std::max(parteFija, c.desplazamiento + c.c.tamano);
    }
    QByteArray fila;
    Anade(fila, static_cast<quint64>(columnasFila), 2);
    fila.append(parteFija, '\0');
    // One bit per column, rounded up: 10 columns need 2 bytes.
    QByteArray mascara((columnasFila + 7) / 8, '\0');
    std::vector<QByteArray> variables(static_cast<size_t>(d.variables));
    for (size_t i = 0; i < d.columnas.size(); ++i) {
        const Columna& c = d.columnas[i];
        ValorJet v = valores[i];
        // A Null autonumber takes the next counter value; a given one raises the counter when
        // larger, so later rows do not repeat it.
        if (c.c.autonumerico) {
            if (v.clase == ValorJet::Clase::Nulo) {
                v.clase = ValorJet::Clase::Entero;
                v.entero = ++autonumero;
            } else {
                autonumero = std::max(autonumero, Entero(v, c, 1, std::numeric_limits<qint32>::max()));
            }
        }
        bool presente = v.clase != ValorJet::Clase::Nulo;
        // Yes/no takes no bytes: a non-zero value only sets its mask bit.
        if (c.c.tipo == MDB_BOOL) {
            presente = presente && Numero(v, c) != 0;
        } else if (presente) {
            const QByteArray b = Bytes(c, v);
            if (c.fija) {
                // The 2 skips the column count at the start of the row.
                fila.replace(2 + c.desplazamiento, b.size(), b);
            } else {
                if (c.variable < 0 || c.variable >= d.variables)
                    Falla(QStringLiteral("la columna %1 está fuera de la tabla de longitudes").arg(c.c.nombre));
                variables[static_cast<size_t>(c.variable)] = b;
            }
        }
        // Column 10 sets bit 2 of mask byte 1.
        if (presente) mascara[c.numero / 8] = static_cast<char>(mascara[c.numero / 8] | (1 << (c.numero % 8)));
    }
    if (d.variables > 0) {
        std::vector<int> desplazamientos;
        for (const QByteArray& b : variables) {
            desplazamientos.push_back(static_cast<int>(fila.size()));
            fila += b;
        }
        Anade(fila, static_cast<quint64>(fila.size()), 2);
        for (auto p = desplazamientos.rbegin(); p != desplazamientos.rend(); ++p)
            Anade(fila, static_cast<quint64>(*p), 2);
        Anade(fila, static_cast<quint64>(d.variables), 2);
    }
    fila += mascara;
    return fila;
}

// Lays the rows on new data pages of the table at the end of the file; the numbers of the
// pages made.
std::vector<unsigned long> PaginasNuevas(QByteArray& fichero, const Disposicion& d,
                                         const std::vector<QByteArray>& filas) {
    std::vector<unsigned long> paginas;
    size_t siguiente = 0;
    while (siguiente < filas.size()) {
        QByteArray pagina(kPagina, '\0');
        int fin = kPagina;
        int n = 0;
        while (siguiente < filas.size() && n < kMaximoFilasPagina) {
            const auto largo = static_cast<int>(filas[siguiente].size());
            if (fin - largo < kCabeceraDatos + 2 * (n + 1)) break;
            fin -= largo;
            pagina.replace(fin, largo, filas[siguiente]);
            Pon(pagina, kCabeceraDatos + 2 * n, static_cast<quint64>(fin), 2);
            ++n;
            ++siguiente;
        }
        if (n == 0) Falla(QStringLiteral("una fila de %1 bytes no cabe en una página").arg(filas[siguiente].size()));
        pagina[0] = static_cast<char>(kPaginaDatos);
        pagina[1] = 0x01;
        // Free space is what lies between the offset table and the lowest row.
        Pon(pagina, 2, static_cast<quint64>(fin - kCabeceraDatos - 2 * n), 2);
        Pon(pagina, 4, d.paginaDefinicion, 4);
        Pon(pagina, 12, static_cast<quint64>(n), 2);
        // The new page's number is the file's page count before it is appended.
        paginas.push_back(static_cast<unsigned long>(fichero.size() / kPagina));
        fichero += pagina;
    }
    return paginas;
}

// Rewrites the table's usage map, in its own row, as a list of map pages (new ones, at the
// end of the file), each a bitmap of the pages it covers.
void RegistraPaginas(QByteArray& fichero, const Disposicion& d, std::vector<unsigned long> paginas) {
    const qsizetype definicion = static_cast<qsizetype>(d.paginaDefinicion) * kPagina;
    const quint32 lugar = Lee32(fichero, definicion + kMapaUso);
    const qsizetype pagina = static_cast<qsizetype>(lugar >> 8) * kPagina;
    const int fila = static_cast<int>(lugar & 0xFF);
    if (pagina + kPagina > fichero.size() || fila >= Lee16(fichero, pagina + 12))
        Falla(QStringLiteral("el mapa de páginas de la tabla no se encuentra"));
    const int inicio = Lee16(fichero, pagina + kCabeceraDatos + 2 * fila) & kMascaraPosicion;
    const int fin = fila == 0 ? kPagina : Lee16(fichero, pagina + kCabeceraDatos + 2 * (fila - 1)) & kMascaraPosicion;
    std::sort(paginas.begin(), paginas.end());
    // paginas must not be empty; AmpliaTablaJet guarantees this by rejecting a run with no rows.
    const unsigned long entradas = paginas.back() / kBitsPorPaginaMapa + 1;
    // The row needs one byte plus four per entry up to the highest page's.
    if (fin - inicio < 1 + 4 * static_cast<int>(entradas))
        Falla(QStringLiteral("el mapa de páginas de la tabla es demasiado corto"));
    std::map<unsigned long, QByteArray> mapas;
    for (unsigned long p : paginas) {
        QByteArray& m = mapas[p / kBitsPorPaginaMapa];
        if (m.isEmpty()) {
            m = QByteArray(kPagina, '\0');
            m[0] = static_cast<char>(kPaginaMapa);
            m[1] = 0x01;
        }
        const unsigned long bit = p % kBitsPorPaginaMapa;
        m[static_cast<qsizetype>(4 + bit / 8)] =
            static_cast<char>(m[static_cast<qsizetype>(4 + bit / 8)] | (1 << (bit % 8)));
    }
    fichero.replace(pagina + inicio, fin - inicio, QByteArray(fin - inicio, '\0'));
    fichero[pagina + inicio] = 0x01;
    for (const auto& [entrada, m] : mapas) {
        Pon(fichero,
            pagina + inicio + 1 + 4 * static_cast<qsizetype>(entrada),
            static_cast<quint64>(fichero.size() / kPagina),
            4);
        fichero += m;
    }
}

QByteArray LeeTodo(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) Falla(QStringLiteral("no se puede leer '%1'").arg(ruta));
    return f.readAll();
}

} // namespace

void AmpliaTablaJet(const QString& origen, const QString& destino, const QString& tabla,
                    const std::vector<CambioTipo>& cambios, long filas,
                    const std::function<FilaNueva(const std::vector<ColumnaAmpliada>&, long)>& fila) {
    // The file size must be a whole number of pages, so that file size / 4096 gives the number of
    // the next page appended.
    QByteArray fichero = LeeTodo(origen);
    if (LeeCabecera(fichero.left(kBytesCabecera)).formato != FormatoJet::Jet4 || fichero.size() % kPagina != 0)
        Falla(QStringLiteral("'%1' no es un fichero Jet 4").arg(origen));
    Disposicion d = LeeDisposicion(origen, tabla);
    // Types change before any row is built, so the rows and the callback both see the new types.
    CambiaTipos(fichero, d, cambios);
    std::vector<ColumnaAmpliada> columnas;
    for (const Columna& c : d.columnas) columnas.push_back(c.c);
    const qsizetype definicion = static_cast<qsizetype>(d.paginaDefinicion) * kPagina;
    // Fila advances this counter, and its final value is written back once all rows are built.
    qint64 autonumero = Lee32(fichero, definicion + kSiguienteAutonumero);
    std::vector<QByteArray> nuevas;
    for (long n = 0; n < filas; ++n) nuevas.push_back(Fila(d, fila(columnas, n), autonumero));
    // A count of zero or less stops here, before any page is laid out or any map rewritten.
    if (nuevas.empty()) Falla(QStringLiteral("no hay filas que añadir"));
    std::vector<unsigned long> paginas = PaginasNuevas(fichero, d, nuevas);
    // The old data pages join the new ones so the rewritten map still covers them.
    paginas.insert(paginas.end(), d.paginasDatos.begin(), d.paginasDatos.end());
    RegistraPaginas(fichero, d, paginas);
    // Adds the new rows to the table's stored row count.
    Pon(fichero, definicion + kFilasTabla, Lee32(fichero, definicion + kFilasTabla) + static_cast<quint64>(filas), 4);
    Pon(fichero, definicion + kSiguienteAutonumero, static_cast<quint64>(autonumero), 4);
    QFile f(destino);
    // The destination is truncated and must receive the whole buffer and flush without error.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(fichero) != fichero.size() || !f.flush())
        Falla(QStringLiteral("no se puede escribir '%1'").arg(destino));
}

// Builds row n from n alone. Autonumber columns stay Null so Fila numbers them, and types not
// listed stay Null. For n = 5: yes/no is true (5 % 3 ≠ 0), byte 5, money 0.05, float 1.25, double
// 0.625.
FilaNueva FilaGenerada(const std::vector<ColumnaAmpliada>& columnas, long n) {
    const QString texto = QStringLiteral("Fila %1 ñ, artículo generado para medir una lectura larga").arg(n);
    FilaNueva fila;
    for (const ColumnaAmpliada& c : columnas) {
        ValorJet v;
        auto entero = [&](qint64 x) {
            v.clase = ValorJet::Clase::Entero;
            v.entero = x;
        };
        auto real = [&](double x) {
            v.clase = ValorJet::Clase::Real;
            v.real = x;
        };
        if (c.autonumerico) {
            fila.push_back(v);
            continue;
        }
        switch (c.tipo) {
            case MDB_BOOL: entero(n % 3 != 0); break;
            case MDB_BYTE: entero(n % 256); break;
            case MDB_INT: entero(n % 32768); break;
            case MDB_LONGINT: entero(n); break;
            case MDB_MONEY: real(static_cast<double>(n % 100000) / 100.0); break;
            case MDB_FLOAT: real(static_cast<double>(n % 1000) / 4.0); break;
            case MDB_DOUBLE: real(static_cast<double>(n) / 8.0); break;
            // n % 4 / 4 adds 0, 0.25, 0.5 or 0.75.
            case MDB_DATETIME: real(36526.0 + static_cast<double>(n % 10000) + static_cast<double>(n % 4) / 4.0); break;
            case MDB_TEXT:
                v.clase = ValorJet::Clase::Texto;
                // Half the byte size in characters, so a 20-byte column gets 10 characters, 20
                // bytes of UTF-16, which passes the size check in Bytes.
                v.bytes = texto.left(c.tamano / 2).toStdString();
                break;
            case MDB_MEMO:
                v.clase = ValorJet::Clase::Texto;
                // The memo gets the whole text; the UTF-8 string is turned back into UTF-16 by
                // Utf16.
                v.bytes = texto.toStdString();
                break;
            default: break; // Null
        }
        fila.push_back(v);
    }
    return fila;
}

} // namespace jet::mdb
