#include "db/jet/mdb/LectorJet.h"

#include <glib.h>
// glib first: mdbtools' header uses its types without including it.
#include <mdbtools.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstring>
#include <set>

#include "platform/Textos.h"

namespace jet::mdb {

namespace {

constexpr int kMascaraPosicion = 0x1FFF;
constexpr int kFilaBorrada = 0x4000;
constexpr int kBytesMemo = 12; // length and location of a memo's text, before any inline text
constexpr unsigned kMaximoFilasPagina = 1000;
constexpr unsigned kMaximoIndices = 256; // far above Jet's own 32, so no file that Jet wrote is refused

MdbHandle* Mdb(void* p) { return static_cast<MdbHandle*>(p); }

// The library walks a table's pages through its usage map without looking at it: an empty map
// (a damaged definition) would be read through a null pointer.
bool SinMapaDePaginas(const MdbTableDef* t) { return !t->usage_map || t->map_sz < 1; }

// The catalogue is itself a table (page 2), which the library walks the same way when it reads
// the catalogue; its map is looked at first.
bool CatalogoSinMapa(MdbHandle* mdb) {
    MdbCatalogEntry entrada{};
    entrada.mdb = mdb;
    entrada.object_type = MDB_TABLE;
    entrada.table_pg = 2;
    std::strcpy(entrada.object_name, "MSysObjects");
    MdbTableDef* t = mdb_read_table(&entrada);
    if (!t) return false; // the library refuses it by itself
    const bool sinMapa = SinMapaDePaginas(t);
    mdb_free_tabledef(t);
    return sinMapa;
}

qint16 Int16(const unsigned char* p) { return static_cast<qint16>(p[0] | (p[1] << 8)); }
qint32 Int32(const unsigned char* p) {
    return static_cast<qint32>(static_cast<quint32>(p[0]) | (static_cast<quint32>(p[1]) << 8) |
                               (static_cast<quint32>(p[2]) << 16) | (static_cast<quint32>(p[3]) << 24));
}
qint64 Int64(const unsigned char* p) {
    quint64 v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return static_cast<qint64>(v);
}
double Double(const unsigned char* p) {
    double d;
    std::memcpy(&d, p, sizeof d);
    return d;
}

bool PropiedadSi(const MdbColumn* col, const char* nombre) {
    const char* v = mdb_col_get_prop(col, nombre);
    return v && (std::strcmp(v, "yes") == 0 || std::strcmp(v, "1") == 0);
}

// DAO type code and size of a column of the file; nothing for a type we do not read.
std::optional<std::pair<int, long>> TipoDao(const MdbColumn* col, bool jet3) {
    switch (col->col_type) {
        case MDB_BOOL: return std::pair<int, long>{Tipo::dbBoolean, 1};
        case MDB_BYTE: return std::pair<int, long>{Tipo::dbByte, 1};
        case MDB_INT: return std::pair<int, long>{Tipo::dbInteger, 2};
        case MDB_LONGINT: return std::pair<int, long>{Tipo::dbLong, 4};
        case MDB_MONEY: return std::pair<int, long>{Tipo::dbCurrency, 8};
        case MDB_FLOAT: return std::pair<int, long>{Tipo::dbSingle, 4};
        case MDB_DOUBLE: return std::pair<int, long>{Tipo::dbDouble, 8};
        case MDB_DATETIME: return std::pair<int, long>{Tipo::dbDate, 8};
        case MDB_BINARY: return std::pair<int, long>{Tipo::dbBinary, col->col_size};
        // Jet 4 keeps text sizes in bytes of UTF-16.
        case MDB_TEXT: return std::pair<int, long>{Tipo::dbText, jet3 ? col->col_size : col->col_size / 2};
        case MDB_OLE: return std::pair<int, long>{Tipo::dbLongBinary, 0};
        case MDB_MEMO: return std::pair<int, long>{Tipo::dbMemo, 0};
        case MDB_REPID: return std::pair<int, long>{Tipo::dbGUID, 16};
        // Decimal has no DAO code of the layer: read as a double.
        case MDB_NUMERIC: return std::pair<int, long>{Tipo::dbDouble, 8};
        default: return std::nullopt;
    }
}

// Jet's day number (days since 30 December 1899; the fraction is the time of day, counted
// away from zero for dates before 1899) as the storage's date text.
std::string TextoFecha(double dia) {
    if (!std::isfinite(dia) || dia < -657434.0 || dia > 2958465.99999) return {}; // years 100-9999
    double entero = std::trunc(dia);
    long long segundos = std::llround(std::fabs(dia - entero) * 86400.0);
    if (segundos >= 86400) {
        segundos = 0;
        entero += dia < 0 ? -1 : 1;
    }
    const QDate f = QDate(1899, 12, 30).addDays(static_cast<qint64>(entero));
    char texto[32];
    std::snprintf(texto,
                  sizeof texto,
                  "%04d-%02d-%02d %02lld:%02lld:%02lld",
                  f.year(),
                  f.month(),
                  f.day(),
                  segundos / 3600,
                  (segundos / 60) % 60,
                  segundos % 60);
    return texto;
}

void AnadeUtf8(std::string& s, char32_t c) {
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

// --- BaseJet ---

std::shared_ptr<BaseJet> BaseJet::Abre(const QString& host, const QString& nombre,
                                       const std::optional<QString>& clave) {
    QFile f(host);
    if (!f.open(QIODevice::ReadOnly)) throw ErrorMotor(NumeroError::ErrorDisco, nombre);
    const QByteArray inicio = f.read(kBytesCabecera);
    const qint64 tamano = f.size();
    f.close();
    std::shared_ptr<BaseJet> base(new BaseJet);
    base->nombre_ = nombre;
    base->cabecera_ = LeeCabecera(inicio);
    const CabeceraJet& c = base->cabecera_;
    if (c.formato == FormatoJet::NoEsJet) throw ErrorMotor(NumeroError::FormatoNoReconocido, nombre);
    if (c.formato == FormatoJet::Posterior)
        throw ErrorMotor(NumeroError::VersionNoLeida,
                         QStringLiteral("'%1': %2").arg(nombre, DescribeFormato(c.formato, c.version)));
    if (inicio.size() < kBytesCabecera) base->Danada(QStringLiteral("la cabecera está incompleta"));
    if (clave && !ClaveAdmitida(c, *clave)) throw ErrorMotor(NumeroError::ClaveNoValida);
    // A Jet file is made of whole pages, the catalogue among the first ones.
    if (tamano % c.tamanoPagina != 0 || tamano < 3LL * c.tamanoPagina)
        base->Danada(QStringLiteral("%1 bytes no son un número entero de páginas de %2 bytes (fichero truncado)")
                         .arg(tamano)
                         .arg(c.tamanoPagina));
    MdbHandle* mdb = mdb_open(QFile::encodeName(host).constData(), MDB_NOFLAGS);
    if (!mdb) base->Danada(QStringLiteral("no se puede leer la primera página"));
    base->mdb_ = mdb;
    mdb_stats_on(mdb);
    base->LeeTablas();
    return base;
}

BaseJet::~BaseJet() {
    for (auto& t : tablas_) mdb_free_tabledef(t.def);
    if (mdb_) mdb_close(Mdb(mdb_));
}

void BaseJet::Danada(const QString& detalle) const {
    throw ErrorMotor(NumeroError::Danada, QStringLiteral("'%1': %2").arg(nombre_, detalle));
}

long BaseJet::PaginasLeidas() const {
    const MdbHandle* mdb = Mdb(mdb_);
    return mdb && mdb->stats ? static_cast<long>(mdb->stats->pg_reads) : 0;
}

std::optional<std::vector<ErrorJet>> BaseJet::TomaPendiente() {
    auto p = std::move(pendiente_);
    pendiente_.reset();
    return p;
}

const TablaJet* BaseJet::Tabla(const QString& nombre) const {
    for (const auto& t : tablas_)
        if (t.nombre.compare(nombre, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

void BaseJet::LeeTablas() {
    MdbHandle* mdb = Mdb(mdb_);
    const bool jet3 = cabecera_.formato == FormatoJet::Jet3;
    PropiedadesDanadas();
    if (CatalogoSinMapa(mdb)) Danada(QStringLiteral("el catálogo no tiene mapa de páginas"));
    if (!mdb_read_catalog(mdb, MDB_TABLE) || !mdb->catalog) Danada(QStringLiteral("no se puede leer el catálogo"));
    if (PropiedadesDanadas()) Danada(QStringLiteral("propiedades de un objeto del catálogo dañadas"));
    for (unsigned i = 0; i < mdb->catalog->len; ++i) {
        auto* entrada = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (!entrada || entrada->object_type != MDB_TABLE || mdb_is_system_table(entrada)) continue;
        TablaJet t;
        t.nombre = QString::fromUtf8(
            entrada->object_name, static_cast<qsizetype>(strnlen(entrada->object_name, sizeof entrada->object_name)));
        // Names the storage keeps for itself, or that no Jet table can have, are left out.
        if (t.nombre.isEmpty() || t.nombre.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) ||
            t.nombre.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive))
            continue;
        t.def = mdb_read_table(entrada);
        if (!t.def) Danada(QStringLiteral("no se puede leer la definición de la tabla %1").arg(t.nombre));
        tablas_.push_back(t); // freed with the others from here on
        TablaJet& guardada = tablas_.back();
        if (SinMapaDePaginas(guardada.def))
            Danada(QStringLiteral("la tabla %1 no tiene mapa de páginas").arg(t.nombre));
        if (!mdb_read_columns(guardada.def) || !guardada.def->columns ||
            guardada.def->columns->len != guardada.def->num_cols || guardada.def->num_cols == 0)
            Danada(QStringLiteral("no se pueden leer los campos de la tabla %1").arg(t.nombre));
        for (unsigned k = 0; k < guardada.def->num_cols; ++k) {
            const auto* col = static_cast<const MdbColumn*>(g_ptr_array_index(guardada.def->columns, k));
            DefinicionCampo d;
            d.nombre = QString::fromUtf8(col->name, static_cast<qsizetype>(strnlen(col->name, sizeof col->name)));
            const auto tipo = TipoDao(col, jet3);
            if (!tipo)
                throw ErrorMotor(NumeroError::NoAdmitido,
                                 QStringLiteral("el campo %1 de la tabla %2 es de un tipo que no se lee (%3)")
                                     .arg(d.nombre, t.nombre)
                                     .arg(col->col_type));
            d.tipo = tipo->first;
            d.tamano = tipo->second;
            if (col->is_long_auto) d.atributos |= dbAutoIncrField;
            d.requerido = PropiedadSi(col, "Required") && !col->is_long_auto;
            if (const char* pred = mdb_col_get_prop(col, "DefaultValue")) d.predeterminado = QString::fromUtf8(pred);
            guardada.campos.push_back(d);
            guardada.tiposFichero.push_back(col->col_type);
        }
        // Jet keeps at most 32 indexes a table; the library allocates one structure per counted
        // index before reading any, so a damaged count would take all the memory there is.
        if (guardada.def->num_idxs > kMaximoIndices || guardada.def->num_real_idxs > kMaximoIndices)
            Danada(QStringLiteral("la tabla %1 dice tener %2 índices").arg(t.nombre).arg(guardada.def->num_idxs));
        // The definitions land in the table definition (the call's own result is always null).
        mdb_read_indices(guardada.def);
        GPtrArray* indices = guardada.def->indices;
        for (unsigned k = 0; indices && k < indices->len; ++k) {
            const auto* idx = static_cast<const MdbIndex*>(g_ptr_array_index(indices, k));
            if (idx->index_type == 2) continue; // the hidden side of a relationship
            DefinicionIndice d;
            d.nombre = QString::fromUtf8(idx->name, static_cast<qsizetype>(strnlen(idx->name, sizeof idx->name)));
            d.primario = idx->index_type == 1;
            d.unico = d.primario || (idx->flags & MDB_IDX_UNIQUE);
            if (idx->num_keys > MDB_MAX_IDX_COLS)
                Danada(QStringLiteral("el índice %1 de la tabla %2 está dañado").arg(d.nombre, t.nombre));
            for (unsigned j = 0; j < idx->num_keys; ++j) {
                const int n = idx->key_col_num[j];
                if (n < 1 || static_cast<unsigned>(n) > guardada.campos.size())
                    Danada(QStringLiteral("el índice %1 de la tabla %2 está dañado").arg(d.nombre, t.nombre));
                d.campos << guardada.campos[static_cast<size_t>(n - 1)].nombre;
            }
            guardada.indices.push_back(d);
        }
    }
}

// --- CursorJet ---

CursorJet::CursorJet(std::shared_ptr<BaseJet> base, int tabla)
    : base_(std::move(base)), tabla_(&base_->tablas_.at(static_cast<size_t>(tabla))) {
    const size_t n = tabla_->campos.size();
    campos_.resize(n);
    valores_.resize(n);
    decodificado_.assign(n, false);
}

void CursorJet::Inicia() {
    iniciado_ = false;
    pagina_ = 0;
    fila_ = 0;
    siguiente_ = 0;
}

void CursorJet::AseguraPagina() {
    MdbHandle* mdb = Mdb(base_->mdb_);
    if (mdb->cur_pg == pagina_) return;
    if (mdb_read_pg(mdb, pagina_) != mdb->fmt->pg_size)
        base_->Danada(QStringLiteral("no se puede leer la página %1").arg(pagina_));
}

bool CursorJet::Siguiente() {
    MdbHandle* mdb = Mdb(base_->mdb_);
    if (!iniciado_) {
        iniciado_ = true;
        pagina_ = SiguientePaginaDatos(0);
        if (pagina_ == 0) return false;
        siguiente_ = 0;
    } else if (pagina_ == 0) {
        return false;
    }
    for (;;) {
        AseguraPagina();
        const unsigned filas = static_cast<unsigned>(mdb_get_int16(mdb->pg_buf, mdb->fmt->row_count_offset));
        if (siguiente_ >= filas || siguiente_ >= kMaximoFilasPagina) {
            pagina_ = SiguientePaginaDatos(pagina_);
            if (pagina_ == 0) return false;
            siguiente_ = 0;
            continue;
        }
        const unsigned fila = siguiente_++;
        if (LeeFila(fila)) return true;
    }
}

unsigned long CursorJet::SiguientePaginaDatos(unsigned long desde) {
    MdbHandle* mdb = Mdb(base_->mdb_);
    MdbTableDef* t = tabla_->def;
    for (;;) {
        // The usage map names the table's pages in increasing order.
        const gint32 siguiente = mdb_map_find_next(mdb, t->usage_map, t->map_sz, static_cast<guint32>(desde));
        if (siguiente < 0)
            base_->Danada(QStringLiteral("el mapa de páginas de la tabla %1 no se puede leer").arg(tabla_->nombre));
        if (siguiente == 0 || static_cast<unsigned long>(siguiente) <= desde) return 0;
        // A page the map names and the file does not hold is damage (a cut file), never the
        // end of the table.
        if (mdb_read_pg(mdb, static_cast<unsigned long>(siguiente)) != mdb->fmt->pg_size)
            base_->Danada(QStringLiteral("no se puede leer la página %1 de la tabla %2 (el fichero está cortado)")
                              .arg(siguiente)
                              .arg(tabla_->nombre));
        desde = static_cast<unsigned long>(siguiente);
        // The map may name a page that is no longer the table's; it is passed over.
        if (mdb->pg_buf[0] == MDB_PAGE_DATA &&
            static_cast<unsigned long>(mdb_get_int32(mdb->pg_buf, 4)) == t->entry->table_pg)
            return desde;
    }
}

bool CursorJet::Posiciona(qint64 clave) {
    MdbHandle* mdb = Mdb(base_->mdb_);
    if (clave < 256) return false;
    const auto pagina = static_cast<unsigned long>(clave / 256);
    const auto fila = static_cast<unsigned>(clave % 256);
    // Only a data page of this very table can hold its rows.
    pagina_ = pagina;
    iniciado_ = true;
    siguiente_ = fila + 1;
    if (mdb->cur_pg != pagina && mdb_read_pg(mdb, pagina) != mdb->fmt->pg_size) {
        pagina_ = 0;
        return false;
    }
    if (mdb->pg_buf[0] != MDB_PAGE_DATA ||
        static_cast<unsigned long>(mdb_get_int32(mdb->pg_buf, 4)) != tabla_->def->entry->table_pg) {
        pagina_ = 0;
        return false;
    }
    const unsigned filas = static_cast<unsigned>(mdb_get_int16(mdb->pg_buf, mdb->fmt->row_count_offset));
    if (fila >= filas) return false;
    return LeeFila(fila);
}

bool CursorJet::LeeFila(unsigned fila) {
    MdbHandle* mdb = Mdb(base_->mdb_);
    MdbTableDef* t = tabla_->def;
    int inicio = 0;
    size_t largo = 0;
    if (mdb_find_row(mdb, static_cast<int>(fila), &inicio, &largo) == -1 || largo == 0) return false;
    if (inicio & kFilaBorrada) return false;
    inicio &= kMascaraPosicion;
    if (static_cast<size_t>(inicio) + largo > static_cast<size_t>(mdb->fmt->pg_size))
        base_->Danada(QStringLiteral("fila %1 de la página %2 fuera de la página").arg(fila).arg(pagina_));
    std::vector<MdbField> campos(t->num_cols);
    if (mdb_crack_row(t, inicio, largo, campos.data()) < 0)
        base_->Danada(QStringLiteral("fila %1 de la página %2 ilegible").arg(fila).arg(pagina_));
    for (size_t i = 0; i < campos_.size(); ++i) {
        const MdbField& c = campos[i];
        const size_t col = static_cast<size_t>(c.colnum);
        if (col >= campos_.size())
            base_->Danada(QStringLiteral("fila %1 de la página %2 ilegible").arg(fila).arg(pagina_));
        Campo& d = campos_[col];
        d.nulo = c.is_null;
        d.inicio = c.start;
        d.largo = c.siz;
        if (!d.nulo && (d.inicio < 0 || d.largo < 0 || d.inicio + d.largo > inicio + static_cast<int>(largo)))
            base_->Danada(
                QStringLiteral("fila %1 de la página %2 con un valor fuera de la fila").arg(fila).arg(pagina_));
    }
    fila_ = fila;
    std::fill(decodificado_.begin(), decodificado_.end(), false);
    ++base_->filasLeidas_;
    return true;
}

const ValorJet& CursorJet::Valor(int columna) {
    const auto i = static_cast<size_t>(columna);
    if (!decodificado_.at(i)) {
        AseguraPagina();
        Decodifica(columna, valores_[i]);
        decodificado_[i] = true;
    }
    return valores_[i];
}

std::string CursorJet::TextoJet(const unsigned char* datos, size_t largo) const {
    std::string s;
    if (base_->cabecera_.formato == FormatoJet::Jet3) {
        return DecodificaWindows1252(QByteArray(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(largo)))
            .toStdString();
    }
    s.reserve(largo * 3 / 2 + 4);
    size_t k = 0;
    if (largo >= 2 && datos[0] == 0xFF && datos[1] == 0xFE) {
        // Compressed: runs of one byte per character, switched by a zero byte to runs of two.
        k = 2;
        bool comprimido = true;
        while (k < largo) {
            if (datos[k] == 0) {
                comprimido = !comprimido;
                ++k;
            } else if (comprimido) {
                AnadeUtf8(s, datos[k++]);
            } else if (k + 1 < largo) {
                AnadeUtf8(s, static_cast<char32_t>(datos[k] | (datos[k + 1] << 8)));
                k += 2;
            } else {
                break;
            }
        }
        return s;
    }
    for (; k + 1 < largo; k += 2) {
        char32_t c = static_cast<char32_t>(datos[k] | (datos[k + 1] << 8));
        if (c >= 0xD800 && c < 0xDC00 && k + 3 < largo) {
            const char32_t bajo = static_cast<char32_t>(datos[k + 2] | (datos[k + 3] << 8));
            if (bajo >= 0xDC00 && bajo < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (bajo - 0xDC00);
                k += 2;
            }
        }
        if (c >= 0xD800 && c < 0xE000) c = 0xFFFD; // a lone half of a pair
        AnadeUtf8(s, c);
    }
    return s;
}

std::string CursorJet::BytesLargos(int inicio, int largo) {
    MdbHandle* mdb = Mdb(base_->mdb_);
    if (largo < kBytesMemo) return {};
    const unsigned char* p = mdb->pg_buf + inicio;
    const quint32 cabeza = static_cast<quint32>(Int32(p));
    const quint32 total = cabeza & 0x3FFFFFFF;
    if (cabeza & 0x80000000u) {
        // Kept in the row itself.
        return std::string(reinterpret_cast<const char*>(p + kBytesMemo),
                           std::min<size_t>(static_cast<size_t>(largo - kBytesMemo), total));
    }
    qint32 lugar = Int32(p + 4);
    std::string bytes;
    if (cabeza & 0x40000000u) {
        // One row of a long-value page.
        void* buf = nullptr;
        int desde = 0;
        size_t n = 0;
        if (mdb_find_pg_row(mdb, lugar, &buf, &desde, &n) != 0 ||
            static_cast<size_t>(desde) + n > static_cast<size_t>(mdb->fmt->pg_size))
            base_->Danada(QStringLiteral("valor largo ilegible en la página %1").arg(pagina_));
        return std::string(static_cast<const char*>(buf) + desde, std::min<size_t>(n, total));
    }
    if ((cabeza & 0xFF000000u) != 0)
        base_->Danada(QStringLiteral("valor largo con una marca desconocida en la página %1").arg(pagina_));
    // A chain of long-value rows, each starting with the place of the next one. In a damaged
    // file the chain may come back to a row it has read, or hold more than the value's declared
    // length: either is a damaged value, so a value never reads more than the file holds.
    std::set<qint32> vistos;
    while (lugar != 0 && bytes.size() < total) {
        if (!vistos.insert(lugar).second)
            base_->Danada(QStringLiteral("valor largo encadenado en bucle en la página %1").arg(pagina_));
        void* buf = nullptr;
        int desde = 0;
        size_t n = 0;
        if (mdb_find_pg_row(mdb, lugar, &buf, &desde, &n) != 0 || n < 4 ||
            static_cast<size_t>(desde) + n > static_cast<size_t>(mdb->fmt->pg_size))
            base_->Danada(QStringLiteral("valor largo ilegible en la página %1").arg(pagina_));
        const auto* b = static_cast<const unsigned char*>(buf) + desde;
        if (n - 4 > total - bytes.size())
            base_->Danada(QStringLiteral("valor largo más largo que su longitud en la página %1").arg(pagina_));
        bytes.append(reinterpret_cast<const char*>(b + 4), n - 4);
        lugar = Int32(b);
    }
    return bytes;
}

void CursorJet::Decodifica(int columna, ValorJet& v) {
    MdbHandle* mdb = Mdb(base_->mdb_);
    const Campo& c = campos_[static_cast<size_t>(columna)];
    const int tipo = tabla_->tiposFichero[static_cast<size_t>(columna)];
    v.bytes.clear();
    if (tipo == MDB_BOOL) {
        // A yes/no field keeps its value in the row's null mask and is never Null.
        v.clase = ValorJet::Clase::Entero;
        v.entero = c.nulo ? 0 : -1;
        return;
    }
    if (c.nulo) {
        v.clase = ValorJet::Clase::Nulo;
        return;
    }
    const unsigned char* p = mdb->pg_buf + c.inicio;
    auto exige = [&](int bytes) {
        if (c.largo < bytes) base_->Danada(QStringLiteral("valor corto en la página %1").arg(pagina_));
    };
    switch (tipo) {
        case MDB_BYTE:
            exige(1);
            v.clase = ValorJet::Clase::Entero;
            v.entero = p[0];
            return;
        case MDB_INT:
            exige(2);
            v.clase = ValorJet::Clase::Entero;
            v.entero = Int16(p);
            return;
        case MDB_LONGINT:
            exige(4);
            v.clase = ValorJet::Clase::Entero;
            v.entero = Int32(p);
            return;
        case MDB_MONEY:
            exige(8);
            v.clase = ValorJet::Clase::Real;
            v.real = static_cast<double>(Int64(p)) / 10000.0;
            return;
        case MDB_FLOAT: {
            exige(4);
            float f;
            std::memcpy(&f, p, sizeof f);
            v.clase = ValorJet::Clase::Real;
            v.real = f;
            return;
        }
        case MDB_DOUBLE:
            exige(8);
            v.clase = ValorJet::Clase::Real;
            v.real = Double(p);
            return;
        case MDB_DATETIME:
            exige(8);
            v.bytes = TextoFecha(Double(p));
            v.clase = v.bytes.empty() ? ValorJet::Clase::Nulo : ValorJet::Clase::Texto;
            return;
        case MDB_TEXT:
            v.clase = ValorJet::Clase::Texto;
            v.bytes = TextoJet(p, static_cast<size_t>(c.largo));
            return;
        case MDB_MEMO:
            v.clase = ValorJet::Clase::Texto;
            v.bytes = [&] {
                const std::string b = BytesLargos(c.inicio, c.largo);
                return TextoJet(reinterpret_cast<const unsigned char*>(b.data()), b.size());
            }();
            return;
        case MDB_BINARY:
            v.clase = ValorJet::Clase::Binario;
            v.bytes.assign(reinterpret_cast<const char*>(p), static_cast<size_t>(c.largo));
            return;
        case MDB_OLE:
            // Kept in the row, on one long-value row or on a chain of them: read whole.
            v.clase = ValorJet::Clase::Binario;
            v.bytes = BytesLargos(c.inicio, c.largo);
            return;
        case MDB_REPID: {
            exige(16);
            char* s = mdb_uuid_to_string(mdb->pg_buf, c.inicio);
            v.clase = ValorJet::Clase::Texto;
            v.bytes = s ? s : "";
            g_free(s);
            return;
        }
        case MDB_NUMERIC: {
            exige(17);
            const auto* col = static_cast<const MdbColumn*>(g_ptr_array_index(tabla_->def->columns, columna));
            char* s = mdb_numeric_to_string(mdb, c.inicio, col->col_scale, col->col_prec);
            v.clase = ValorJet::Clase::Real;
            v.real = s ? std::strtod(s, nullptr) : 0;
            g_free(s);
            return;
        }
        default: v.clase = ValorJet::Clase::Nulo; return;
    }
}

} // namespace jet::mdb
