// Extraction of one named member of the package archive.
#include "engine/mod_Zip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <QByteArray>
#include <QFileInfo>
#include <QHash>
#include <cerrno>
#include <condition_variable>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#ifdef INSTALADOR_CON_ISAL
#include <isa-l/igzip_lib.h>
#endif

#include "engine/InstalaFichero.h"
#include "engine/XZIPDEMO1.h"
#include "engine/mod_Ficheros.h"
#include "platform/ErrorPlataforma.h"
#include "platform/EscrituraAtomica.h"
#include "platform/FicheroRegular.h"
#include "platform/Plataforma.h"
#include "platform/Bitacora.h"
#include "ui/Interfaz.h"

namespace {

constexpr std::size_t kTamBloque = std::size_t{1} << 20; // one write
constexpr int kBloques = 16; // bounds memory whatever the size; absorbs the stalls of page-cache writes
constexpr std::size_t kTamEntrada = std::size_t{256} << 10;
// Buffers of a small member are cut to its size, but never below this: small enough for the
// heap to hand the same memory back every time, instead of fresh pages for each file.
constexpr std::size_t kTamMinimo = std::size_t{64} << 10;

// The buffer for `bytes` of data: the full size, or less when the data is known to be smaller.
std::size_t TamBuffer(std::size_t completo, bool conocido, zip_uint64_t bytes) {
    if (!conocido || bytes >= completo) return completo;
    return std::max(kTamMinimo, std::size_t(bytes));
}
constexpr zip_uint64_t kMiembroGrande = zip_uint64_t{8} << 20; // written on a second thread
// Most bytes a member may write per byte of compressed data. Deflate cannot pass 1032 (a run of
// zeros) and stored data is 1, so only a bomb in another method reaches this: it is stopped as a
// damaged archive (110) before it fills the disk.
constexpr zip_uint64_t kRazonMaxima = 1100;

// Writes blocks on a second thread when the member is large, so decoding and writing overlap;
// small members are written inline (a thread hand-off per block costs more than it saves).
// Memory is the fixed set of blocks; the first write error stops further writes and is reported
// by Termina().
class Escritor {
public:
    Escritor(EscrituraAtomica& destino, bool paralelo, std::size_t tamBloque)
        : destino_(destino), tamBloque_(tamBloque) {
        for (int i = 0; i < (paralelo ? kBloques : 1); ++i) {
            bloques_.emplace_back(new unsigned char[tamBloque]);
            libres_.push_back(bloques_.back().get());
        }
        if (paralelo) hilo_ = std::thread([this] { Bucle(); });
    }
    ~Escritor() { Termina(); }

    std::size_t TamBloque() const { return tamBloque_; }
    unsigned char* Bloque() {
        std::unique_lock bloqueo(mutex_);
        hayLibre_.wait(bloqueo, [this] { return !libres_.empty(); });
        unsigned char* b = libres_.front();
        libres_.pop_front();
        return b;
    }
    void Entrega(unsigned char* bloque, std::size_t n) {
        if (!hilo_.joinable()) {
            if (!error_) error_ = EscribeTodo(bloque, n);
            libres_.push_back(bloque);
            return;
        }
        {
            std::lock_guard bloqueo(mutex_);
            pendientes_.push_back({bloque, n});
        }
        hayPendiente_.notify_one();
    }
    // Returns a block that was not filled.
    void Devuelve(unsigned char* bloque) {
        {
            std::lock_guard bloqueo(mutex_);
            libres_.push_back(bloque);
        }
        hayLibre_.notify_one();
    }
    bool Fallo() {
        std::lock_guard bloqueo(mutex_);
        return error_ != 0;
    }
    // Waits for every pending write; false when one failed.
    bool Termina() {
        if (hilo_.joinable()) {
            {
                std::lock_guard bloqueo(mutex_);
                fin_ = true;
            }
            hayPendiente_.notify_one();
            hilo_.join();
        }
        return error_ == 0;
    }

private:
    struct Pendiente {
        unsigned char* bloque;
        std::size_t n;
    };

    void Bucle() {
        for (;;) {
            Pendiente p;
            {
                std::unique_lock bloqueo(mutex_);
                hayPendiente_.wait(bloqueo, [this] { return fin_ || !pendientes_.empty(); });
                if (pendientes_.empty()) return;
                p = pendientes_.front();
                pendientes_.pop_front();
            }
            int error = 0;
            if (!Fallo()) error = EscribeTodo(p.bloque, p.n);
            {
                std::lock_guard bloqueo(mutex_);
                if (error && !error_) error_ = error;
                libres_.push_back(p.bloque);
            }
            hayLibre_.notify_one();
        }
    }

    // 0, or the host's errno (-1 when the platform gave none).
    int EscribeTodo(const unsigned char* datos, std::size_t n) {
        try {
            destino_.Escribe(datos, n);
            return 0;
        } catch (const ErrorPlataforma& e) {
            return e.ErrorHost() != 0 ? e.ErrorHost() : -1;
        }
    }

    EscrituraAtomica& destino_;
    const std::size_t tamBloque_;
    std::vector<std::unique_ptr<unsigned char[]>> bloques_;
    std::deque<unsigned char*> libres_;
    std::deque<Pendiente> pendientes_;
    std::mutex mutex_;
    std::condition_variable hayLibre_;
    std::condition_variable hayPendiente_;
    bool fin_ = false;
    int error_ = 0;
    std::thread hilo_;
};

// Damaged data of the archive itself; anything else (method, encryption, memory) is unlisted.
qint16 CodigoDeErrorZip(int ze) {
    switch (ze) {
        case ZIP_ER_NOENT: return CodigoZip::ArchivoNoEncontrado;
        case ZIP_ER_NOZIP:
        case ZIP_ER_INCONS:
        case ZIP_ER_CRC:
        case ZIP_ER_ZLIB:
        case ZIP_ER_READ:
        case ZIP_ER_SEEK:
        case ZIP_ER_EOF: return CodigoZip::ArchivoDanado;
        default: return CodigoZip::ErrorExtraccion;
    }
}

QString UltimoComponente(const QString& nombre) {
    const qsizetype corte = std::max(nombre.lastIndexOf(u'/'), nombre.lastIndexOf(u'\\'));
    return corte >= 0 ? nombre.mid(corte + 1) : nombre;
}

// Reads exactly `n` bytes at `desde`; false when the file is shorter or the read fails.
bool LeeEn(int fd, std::uint64_t desde, void* destino, std::size_t n) {
    auto* p = static_cast<unsigned char*>(destino);
    while (n > 0) {
        const ssize_t r = ::pread(fd, p, n, static_cast<off_t>(desde));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= std::size_t(r);
        desde += std::uint64_t(r);
    }
    return true;
}

std::uint64_t Le(const unsigned char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// The number of members the central directory of the archive on `fd` lists, when their byte
// ranges (local header, name, extra field and compressed data) do not overlap; nullopt when two
// do or the directory cannot be read. libzip's own
// check compares each entry with its local header only, so members whose data quote the next
// member's header, all sharing one block, pass it while writing far more than the archive
// holds; no archive written by a real tool has two members on the same bytes.
std::optional<std::uint64_t> MiembrosSinSolape(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    const auto tamano = std::uint64_t(st.st_size);
    constexpr std::uint64_t kFinMinimo = 22;
    if (tamano < kFinMinimo) return std::nullopt;
    const std::uint64_t cola = std::min<std::uint64_t>(tamano, kFinMinimo + 0xFFFF);
    std::vector<unsigned char> fin(cola);
    if (!LeeEn(fd, tamano - cola, fin.data(), fin.size())) return std::nullopt;
    // The last end-of-directory record whose comment reaches no further than the file.
    std::int64_t eocd = -1;
    for (std::int64_t i = std::int64_t(cola - kFinMinimo); i >= 0; --i) {
        const unsigned char* p = fin.data() + i;
        if (p[0] == 'P' && p[1] == 'K' && p[2] == 5 && p[3] == 6 &&
            std::uint64_t(i) + kFinMinimo + Le(p + 20, 2) <= cola) {
            eocd = i;
            break;
        }
    }
    if (eocd < 0) return std::nullopt;
    const unsigned char* e = fin.data() + eocd;
    std::uint64_t total = Le(e + 10, 2), tamDir = Le(e + 12, 4), inicioDir = Le(e + 16, 4);
    const std::uint64_t posEocd = tamano - cola + std::uint64_t(eocd);
    if (total == 0xFFFF || tamDir == 0xFFFFFFFF || inicioDir == 0xFFFFFFFF) {
        unsigned char localizador[20], fin64[56];
        if (posEocd < 20 || !LeeEn(fd, posEocd - 20, localizador, 20) || Le(localizador, 4) != 0x07064b50)
            return std::nullopt;
        if (!LeeEn(fd, Le(localizador + 8, 8), fin64, 56) || Le(fin64, 4) != 0x06064b50) return std::nullopt;
        total = Le(fin64 + 32, 8);
        tamDir = Le(fin64 + 40, 8);
        inicioDir = Le(fin64 + 48, 8);
    }
    if (inicioDir > tamano || tamDir > tamano - inicioDir) return std::nullopt;
    std::vector<unsigned char> dir(tamDir);
    if (!LeeEn(fd, inicioDir, dir.data(), dir.size())) return std::nullopt;

    std::vector<std::pair<std::uint64_t, std::uint64_t>> rangos; // [inicio, fin)
    rangos.reserve(total);
    std::size_t pos = 0;
    for (std::uint64_t n = 0; n < total; ++n) {
        if (dir.size() - pos < 46 || Le(&dir[pos], 4) != 0x02014b50) return std::nullopt;
        const unsigned char* c = &dir[pos];
        std::uint64_t comprimido = Le(c + 20, 4), descomprimido = Le(c + 24, 4), cabecera = Le(c + 42, 4);
        const std::size_t largoNombre = Le(c + 28, 2), largoExtra = Le(c + 30, 2), largoComentario = Le(c + 32, 2);
        if (dir.size() - pos - 46 < largoNombre + largoExtra + largoComentario) return std::nullopt;
        // The 64-bit values stand in the extra field, in this order, for the fields that are full.
        const unsigned char* x = c + 46 + largoNombre;
        for (std::size_t k = 0; k + 4 <= largoExtra;) {
            const std::size_t id = Le(x + k, 2), largo = Le(x + k + 2, 2);
            if (k + 4 + largo > largoExtra) break;
            if (id == 1) {
                std::size_t q = k + 4;
                for (std::uint64_t* campo : {&descomprimido, &comprimido, &cabecera}) {
                    if (*campo != 0xFFFFFFFF) continue;
                    if (q + 8 > k + 4 + largo) return std::nullopt;
                    *campo = Le(x + q, 8);
                    q += 8;
                }
            }
            k += 4 + largo;
        }
        unsigned char local[30];
        if (!LeeEn(fd, cabecera, local, 30) || Le(local, 4) != 0x04034b50) return std::nullopt;
        const std::uint64_t datos = cabecera + 30 + Le(local + 26, 2) + Le(local + 28, 2);
        if (comprimido > tamano || datos + comprimido > tamano) return std::nullopt;
        rangos.emplace_back(cabecera, datos + comprimido);
        pos += 46 + largoNombre + largoExtra + largoComentario;
    }
    std::sort(rangos.begin(), rangos.end());
    for (std::size_t i = 1; i < rangos.size(); ++i)
        if (rangos[i].first < rangos[i - 1].second) return std::nullopt;
    return total;
}

} // namespace

struct ArchivoZip::Estado {
    zip_t* zip = nullptr;
    // First member in archive order for each rank of the lookup rule, so a lookup costs the
    // same whatever the member count.
    QHash<QString, qint64> porNombre;
    QHash<QString, qint64> porUltimo;
    QHash<QString, qint64> porUltimoSinCaja;
    ~Estado() {
        if (zip) zip_discard(zip);
    }
};

ArchivoZip::ArchivoZip() : estado_(std::make_unique<Estado>()) {}
ArchivoZip::~ArchivoZip() = default;

bool HayInflaterRapido() {
#ifdef INSTALADOR_CON_ISAL
    return true;
#else
    return false;
#endif
}

qint16 ArchivoZip::Abre(const QString& rutaHost, const std::function<bool(int fd)>& comprueba) {
    int error = 0;
    // The consistency check compares every entry of the central directory with its local header;
    // members whose byte ranges overlap are refused on top of it (MiembrosSinSolape). Both are
    // damaged archives (110).
    int fd = -1;
    try {
        fd = AbreFicheroRegular(rutaHost);
    } catch (const ErrorPlataforma& e) {
        if (e.Numero() == ErrorPlataforma::ArchivoNoEncontrado) return CodigoZip::ArchivoNoEncontrado;
        // A folder is no archive file at all; a FIFO or a device is no archive either.
        return QFileInfo(rutaHost).isDir() ? CodigoZip::ErrorExtraccion : CodigoZip::ArchivoDanado;
    }
    if (comprueba && !comprueba(fd)) {
        ::close(fd);
        return CodigoZip::ErrorExtraccion;
    }
    // Read before libzip takes the descriptor (it keeps a copy and closes this one).
    const std::optional<std::uint64_t> sinSolape = MiembrosSinSolape(fd);
    // The archive keeps this one descriptor: every member comes from the file opened here.
    estado_->zip = zip_fdopen(fd, ZIP_CHECKCONS, &error);
    if (!estado_->zip) {
        ::close(fd); // closed by libzip only on success
        return CodigoDeErrorZip(error);
    }
    const qint64 total = NumeroMiembros();
    if (!sinSolape || *sinSolape != std::uint64_t(total)) return CodigoZip::ArchivoDanado;
    for (qint64 i = 0; i < total; ++i) {
        const QString guardado = NombreMiembro(i);
        if (guardado.isEmpty() || guardado.endsWith(u'/') || guardado.endsWith(u'\\')) continue;
        const QString base = UltimoComponente(guardado);
        if (!estado_->porNombre.contains(guardado)) estado_->porNombre.insert(guardado, i);
        if (!estado_->porUltimo.contains(base)) estado_->porUltimo.insert(base, i);
        const QString plegado = base.toCaseFolded();
        if (!estado_->porUltimoSinCaja.contains(plegado)) estado_->porUltimoSinCaja.insert(plegado, i);
    }
    return CodigoZip::Correcto;
}

qint64 ArchivoZip::NumeroMiembros() const { return estado_->zip ? zip_get_num_entries(estado_->zip, 0) : 0; }

QString ArchivoZip::NombreMiembro(qint64 indice) const {
    const char* nombre = zip_get_name(estado_->zip, static_cast<zip_uint64_t>(indice), 0);
    return nombre ? QString::fromUtf8(nombre) : QString();
}

qint64 ArchivoZip::BuscaMiembro(const QString& nombre) const {
    if (nombre.isEmpty()) return -1;
    if (const auto i = estado_->porNombre.constFind(nombre); i != estado_->porNombre.cend()) return *i;
    if (const auto i = estado_->porUltimo.constFind(nombre); i != estado_->porUltimo.cend()) return *i;
    const auto i = estado_->porUltimoSinCaja.constFind(nombre.toCaseFolded());
    return i != estado_->porUltimoSinCaja.cend() ? *i : -1;
}

qint16 ArchivoZip::Extrae(qint64 indice, const QString& destinoHost, ViaExtraccion via) const {
    std::unique_ptr<EscrituraAtomica> destino;
    try {
        destino = std::make_unique<EscrituraAtomicaPosix>(destinoHost);
    } catch (const ErrorPlataforma&) {
        return CodigoZip::ErrorExtraccion;
    }
    return Extrae(indice, *destino, via);
}

qint16 ArchivoZip::Extrae(qint64 indice, EscrituraAtomica& destino, ViaExtraccion via) const {
    zip_t* za = estado_->zip;
    if (!za || indice < 0) return CodigoZip::MiembroAusente;
    const auto idx = static_cast<zip_uint64_t>(indice);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, idx, 0, &st) != 0) return CodigoDeErrorZip(zip_error_code_zip(zip_get_error(za)));

    bool rapido = false;
#ifdef INSTALADOR_CON_ISAL
    rapido = via == ViaExtraccion::Automatica && (st.valid & ZIP_STAT_COMP_METHOD) &&
             st.comp_method == ZIP_CM_DEFLATE && (st.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
             st.encryption_method == ZIP_EM_NONE && (st.valid & ZIP_STAT_CRC) && (st.valid & ZIP_STAT_SIZE);
#else
    (void)via;
#endif

    zip_file_t* zf = zip_fopen_index(za, idx, rapido ? ZIP_FL_COMPRESSED : 0);
    if (!zf) return CodigoDeErrorZip(zip_error_code_zip(zip_get_error(za)));
    struct Cierre {
        zip_file_t*& f;
        ~Cierre() {
            if (f) zip_fclose(f);
        }
    } cierre{zf};

    qint16 codigo = CodigoZip::Correcto;
    zip_uint64_t total = 0;
    // Output beyond this, or beyond the declared size, is damage: stop before writing it.
    zip_uint64_t limite = std::max<zip_uint64_t>((st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0, 1) * kRazonMaxima;
    if (st.valid & ZIP_STAT_SIZE) limite = std::min(limite, st.size);
    {
        const bool grande = !(st.valid & ZIP_STAT_SIZE) || st.size > kMiembroGrande;
        const bool conTamano = st.valid & ZIP_STAT_SIZE;
        Escritor escritor(destino, grande, TamBuffer(kTamBloque, conTamano, st.size));
        const std::size_t tamBloque = escritor.TamBloque();
        if (!rapido) {
            for (;;) {
                unsigned char* bloque = escritor.Bloque();
                const zip_int64_t n = zip_fread(zf, bloque, tamBloque);
                if (n <= 0) {
                    escritor.Devuelve(bloque);
                    if (n < 0) codigo = CodigoDeErrorZip(zip_error_code_zip(zip_file_get_error(zf)));
                    break;
                }
                total += static_cast<zip_uint64_t>(n);
                if (total > limite) {
                    escritor.Devuelve(bloque);
                    codigo = CodigoZip::ArchivoDanado;
                    break;
                }
                escritor.Entrega(bloque, static_cast<std::size_t>(n));
                if (escritor.Fallo()) break;
            }
        }
#ifdef INSTALADOR_CON_ISAL
        else {
            // libzip hands over the raw deflate stream; the inflater decodes it and keeps the
            // CRC-32 of the output, which is checked against the archive's below.
            auto estado = std::make_unique<inflate_state>();
            isal_inflate_init(estado.get());
            estado->crc_flag = ISAL_GZIP_NO_HDR;
            const std::size_t tamEntrada = TamBuffer(kTamEntrada, st.valid & ZIP_STAT_COMP_SIZE, st.comp_size);
            const std::unique_ptr<unsigned char[]> entrada(new unsigned char[tamEntrada]);
            bool finEntrada = false;
            unsigned char* bloque = escritor.Bloque();
            estado->next_out = bloque;
            estado->avail_out = static_cast<uint32_t>(tamBloque);
            while (codigo == CodigoZip::Correcto && estado->block_state != ISAL_BLOCK_FINISH) {
                if (estado->avail_in == 0 && !finEntrada) {
                    const zip_int64_t n = zip_fread(zf, entrada.get(), tamEntrada);
                    if (n < 0) {
                        codigo = CodigoDeErrorZip(zip_error_code_zip(zip_file_get_error(zf)));
                        break;
                    }
                    finEntrada = n == 0;
                    estado->next_in = entrada.get();
                    estado->avail_in = static_cast<uint32_t>(n);
                }
                const uint32_t libreAntes = estado->avail_out;
                const uint32_t entradaAntes = estado->avail_in;
                if (isal_inflate(estado.get()) != ISAL_DECOMP_OK) {
                    codigo = CodigoZip::ArchivoDanado;
                    break;
                }
                const std::size_t lleno = tamBloque - estado->avail_out;
                if (estado->avail_out == 0 || (estado->block_state == ISAL_BLOCK_FINISH && lleno > 0)) {
                    total += lleno;
                    if (total > limite) {
                        codigo = CodigoZip::ArchivoDanado;
                        break;
                    }
                    escritor.Entrega(bloque, lleno);
                    if (escritor.Fallo()) {
                        bloque = nullptr;
                        break;
                    }
                    bloque = escritor.Bloque();
                    estado->next_out = bloque;
                    estado->avail_out = static_cast<uint32_t>(tamBloque);
                } else if (finEntrada && libreAntes == estado->avail_out && entradaAntes == estado->avail_in) {
                    // No input left and no progress: the stream ends before its last block.
                    codigo = CodigoZip::ArchivoDanado;
                }
            }
            if (bloque) escritor.Devuelve(bloque);
            if (codigo == CodigoZip::Correcto && estado->block_state == ISAL_BLOCK_FINISH && estado->crc != st.crc)
                codigo = CodigoZip::ArchivoDanado;
        }
#endif
        const bool escrito = escritor.Termina();
        if (codigo == CodigoZip::Correcto && !escrito) codigo = CodigoZip::ErrorExtraccion;
    }
    const int cierreZip = zip_fclose(zf);
    zf = nullptr;
    if (codigo != CodigoZip::Correcto) return codigo;
    if (cierreZip != 0) return CodigoDeErrorZip(cierreZip);
    if ((st.valid & ZIP_STAT_SIZE) && total != st.size) return CodigoZip::ArchivoDanado;
    try {
        destino.Confirma();
    } catch (const ErrorPlataforma&) {
        return CodigoZip::ErrorExtraccion;
    }
    return CodigoZip::Correcto;
}

bool EsNombreSimple(const QString& nombre) {
    if (nombre.isEmpty() || nombre == u"." || nombre == u"..") return false;
    for (const QChar c : nombre)
        if (c == u'\\' || c == u'/' || c == u':' || c.unicode() < 0x20) return false;
    return true;
}

namespace {

// Creates the missing levels of a folder quietly (the archive component did so itself);
// raises ErrorPlataforma when a level cannot be made.
void CreaCarpetaDestino(Plataforma& plataforma, const QString& carpeta) {
    if (ExisteDirectorio(plataforma, carpeta)) return;
    const QStringList partes = carpeta.split(u'\\');
    QString ruta;
    for (qsizetype i = 0; i < partes.size(); ++i) {
        ruta = i == 0 ? partes[0] : ruta + u'\\' + partes[i];
        if (partes[i].isEmpty() || (i == 0 && partes[0].endsWith(u':'))) continue;
        if (!ExisteDirectorio(plataforma, ruta)) plataforma.CreaCarpeta(ruta);
    }
}

} // namespace

ArchivoPaquete::ArchivoPaquete(QString ruta) : ruta_(std::move(ruta)) {}
ArchivoPaquete::~ArchivoPaquete() = default;

qint16 ArchivoPaquete::Abre(Plataforma& plataforma, const std::function<bool(int fd)>& comprueba) {
    if (codigo_) return *codigo_;
    try {
        const QString host = plataforma.RutaHost(ruta_);
        zip_ = std::make_unique<ArchivoZip>();
        codigo_ = zip_->Abre(host, comprueba);
    } catch (const ErrorPlataforma&) {
        codigo_ = CodigoZip::ArchivoNoEncontrado;
    }
    if (*codigo_ == CodigoZip::Correcto && zip_->NumeroMiembros() == 0) codigo_ = CodigoZip::ArchivoVacio;
    if (*codigo_ != CodigoZip::Correcto) zip_.reset();
    return *codigo_;
}

qint16 ExtraeFichero(Plataforma& plataforma, const QString& carpeta, ArchivoPaquete& archivo, const QString& fichero,
                     ViaExtraccion via) {
    if (const qint16 codigo = archivo.Abre(plataforma); codigo != CodigoZip::Correcto) return codigo;
    const ArchivoZip& zip = *archivo.Zip();
    if (!EsNombreSimple(fichero)) return CodigoZip::ErrorExtraccion;
    const qint64 indice = zip.BuscaMiembro(fichero);
    if (indice < 0) return CodigoZip::MiembroAusente;

    const QString destino = carpeta + u'\\' + fichero;
    try {
        CreaCarpetaDestino(plataforma, carpeta);
        plataforma.RutaHost(destino);
    } catch (const ErrorPlataforma&) {
        return CodigoZip::CarpetaDestino;
    }
    std::unique_ptr<EscrituraAtomica> escritura;
    try {
        escritura = plataforma.CreaEscritura(destino);
    } catch (const ErrorPlataforma&) {
        return CodigoZip::ErrorExtraccion;
    }
    return zip.Extrae(indice, *escritura, via);
}

qint16 ExtraeFichero(Plataforma& plataforma, const QString& carpeta, const QString& archivo, const QString& fichero,
                     ViaExtraccion via) {
    ArchivoPaquete paquete(archivo);
    return ExtraeFichero(plataforma, carpeta, paquete, fichero, via);
}

namespace {

void MuestraFalloExtraccion(ContextoInstalacion& c, qint16 codigo) {
    MuestraResultadoZip(c.interfaz, codigo, QStringLiteral("extracting"));
    c.interfaz.Mensaje(
        QStringLiteral("Error al descomprimir el fichero: ") + c.archivo->Ruta(), Icono::Critico, Botones::Aceptar);
}

} // namespace

qint16 DescomprimeFichero(ContextoInstalacion& c, const QString& carpeta, const QString& fichero, bool reemplazar,
                          bool* conservado) {
    const QString destino = carpeta + u'\\' + fichero;
    if (ExisteFichero(c.plataforma, destino)) {
        if (!reemplazar) {
            if (conservado) *conservado = true;
            return CodigoZip::Correcto;
        }
        if (!BorraFichero(c.plataforma, c.interfaz, destino))
            AnotaFallo(c, QStringLiteral("no borrado: ") + destino, false);
    }
    c.ventana.cursorEspera = true;
    Refresca(c);
    const qint16 codigo = ExtraeFichero(c.plataforma, carpeta, *c.archivo, fichero);
    if (codigo != CodigoZip::Correcto) MuestraFalloExtraccion(c, codigo);
    c.ventana.cursorEspera = false;
    Refresca(c);
    return codigo;
}

void AsientaExtracciones(ContextoInstalacion& c) {
    for (const EscrituraFallida& fallo : c.plataforma.AsientaEscrituras()) {
        Anota(c.registro,
              QStringLiteral("PASO"),
              QStringLiteral("sin terminar | destino=%1 | codigo=%2 | error=%3")
                  .arg(c.plataforma.RutaWindows(fallo.destinoHost))
                  .arg(CodigoZip::ErrorExtraccion)
                  .arg(QString::fromLocal8Bit(std::strerror(fallo.error))));
        MuestraFalloExtraccion(c, CodigoZip::ErrorExtraccion);
        AnotaFallo(c,
                   QStringLiteral("fichero no instalado: %1 | codigo=%2")
                       .arg(c.plataforma.RutaWindows(fallo.destinoHost))
                       .arg(CodigoZip::ErrorExtraccion),
                   true);
    }
}
