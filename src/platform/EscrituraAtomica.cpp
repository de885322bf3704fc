// The write-whole-or-nothing piece and the removal of temporaries when a signal ends the run.
#include "platform/EscrituraAtomica.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/ErrorPlataforma.h"

namespace {

// Paths of the temporaries alive now, read by the signal handler: a fixed table of pointers,
// since a handler may neither allocate nor lock. A temporary that finds no free entry is still
// removed by the next run's sweep.
constexpr int kRanuras = 64;
std::array<std::atomic<const char*>, kRanuras> gTemporalesVivos{};

int Registra(const char* ruta) {
    for (int i = 0; i < kRanuras; ++i) {
        const char* libre = nullptr;
        if (gTemporalesVivos[i].compare_exchange_strong(libre, ruta)) return i;
    }
    return -1;
}

void Libera(int ranura) {
    if (ranura >= 0) gTemporalesVivos[ranura].store(nullptr);
}

extern "C" void AlTerminarPorSenal(int senal) {
    for (auto& ranura : gTemporalesVivos)
        if (const char* ruta = ranura.exchange(nullptr)) ::unlink(ruta);
    ::signal(senal, SIG_DFL);
    ::raise(senal);
}

// Removes the temporaries of `nombre` in `carpeta` (both host bytes) left by an earlier run. A
// temporary being written holds an exclusive flock(2) until it has its final name, so one that
// another live run (another user, another drive C) is writing is left alone; the kernel drops
// the lock of a run that died, whatever killed it.
void BorraTemporalesAbandonados(const QByteArray& carpeta, const QByteArray& nombre) {
    const QByteArray prefijo = PrefijoTemporal(nombre);
    DIR* dir = ::opendir(carpeta.isEmpty() ? "." : carpeta.constData());
    if (!dir) return;
    while (const dirent* e = ::readdir(dir)) {
        if (std::strncmp(e->d_name, prefijo.constData(), size_t(prefijo.size())) != 0) continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode)) continue;
        if (!S_ISREG(st.st_mode)) {
            ::unlinkat(::dirfd(dir), e->d_name, 0); // a link or a FIFO is nobody's temporary
            continue;
        }
        const int fd = ::openat(::dirfd(dir), e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue; // cannot tell whether it is alive: kept
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlinkat(::dirfd(dir), e->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

QByteArray CarpetaDe(const QByteArray& ruta) {
    const int barra = ruta.lastIndexOf('/');
    return barra > 0 ? ruta.left(barra) : QByteArray(barra == 0 ? "/" : ".");
}

int AbreCarpeta(const QByteArray& carpeta) { return ::open(carpeta.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

// A file system that cannot flush a folder (EINVAL) keeps its entries by its own rules.
int ErrorVolcadoCarpeta(int error) { return error == EINVAL ? 0 : error; }

// Flushes the folder that holds `ruta` (host bytes); 0 or the errno.
int VuelcaCarpeta(const QByteArray& ruta) {
    const int fd = AbreCarpeta(CarpetaDe(ruta));
    if (fd < 0) return errno;
    const int error = ErrorVolcadoCarpeta(::fsync(fd) == 0 ? 0 : errno);
    ::close(fd);
    return error;
}

int Sincroniza(int fd) { return ::fsync(fd) == 0 ? 0 : errno; }

// The commit of a written temporary: its bytes (and the mode and attributes the caller set) reach
// the disk before the name does, so after a power cut a file under its final name is whole, never
// empty or cut short. 0, or the errno after removing the temporary.
int DaNombre(int fd, const QByteArray& temporal, const QByteArray& destino, const std::function<int(int)>& vuelca) {
    // The temporary's lock (shared by the copy of the descriptor) lasts until it has its name.
    const int dueno = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    int error = vuelca(fd);
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporal.constData(), destino.constData()) != 0) error = errno;
    if (error != 0) ::unlink(temporal.constData());
    if (dueno >= 0) ::close(dueno);
    return error;
}

// Whether `ruta` is `base` or lies below it, without regard to letter case.
bool DentroDe(const QString& ruta, const QString& base) {
    return ruta.compare(base, Qt::CaseInsensitive) == 0 ||
           (ruta.size() > base.size() && ruta[base.size()] == u'/' &&
            QStringView(ruta).first(base.size()).compare(base, Qt::CaseInsensitive) == 0);
}

} // namespace

QByteArray PrefijoTemporal(const QByteArray& nombre) {
    // Cut so the temporary's name stays within the host's 255-byte limit.
    return '.' + nombre.left(200) + ".parte-";
}

ColaConfirmaciones::ColaConfirmaciones(std::function<int(int)> vuelca) : vuelca_(std::move(vuelca)) {
    if (!vuelca_) vuelca_ = Sincroniza;
}

ColaConfirmaciones::~ColaConfirmaciones() {
    Asienta();
    {
        std::lock_guard bloqueo(mutex_);
        fin_ = true;
    }
    hayTarea_.notify_all();
    for (std::thread& hilo : hilos_) hilo.join();
}

void ColaConfirmaciones::Encola(int fd, QByteArray temporal, QByteArray destino, int ranura) {
    std::unique_lock bloqueo(mutex_);
    // Open descriptors and the signal handler's table are bounded: wait for room.
    terminada_.wait(bloqueo, [this] { return enCurso_ < kEnVuelo; });
    QString texto = QFile::decodeName(destino);
    pendientes_.push_back(texto);
    carpetas_.insert(CarpetaDe(destino));
    Anade({fd, std::move(temporal), std::move(destino), std::move(texto), ranura});
    bloqueo.unlock();
    hayTarea_.notify_one();
}

void ColaConfirmaciones::Anade(Tarea tarea) {
    cola_.push_back(std::move(tarea));
    ++enCurso_;
    // Threads start as the flushes pile up: a run whose flushes are quick starts few.
    if (cola_.size() > libres_ && hilos_.size() < std::size_t(kHilos)) hilos_.emplace_back([this] { Trabaja(); });
}

void ColaConfirmaciones::AnotaCarpeta(const QByteArray& carpetaHost) {
    std::lock_guard bloqueo(mutex_);
    carpetas_.insert(carpetaHost);
}

bool ColaConfirmaciones::Toca(const QString& rutaHost) const {
    std::lock_guard bloqueo(mutex_);
    for (const QString& destino : pendientes_)
        if (DentroDe(rutaHost, destino)) return true;
    return false;
}

bool ColaConfirmaciones::Contiene(const QString& carpetaHost) const {
    std::lock_guard bloqueo(mutex_);
    for (const QString& destino : pendientes_)
        if (DentroDe(destino, carpetaHost)) return true;
    return false;
}

void ColaConfirmaciones::Espera() {
    std::unique_lock bloqueo(mutex_);
    terminada_.wait(bloqueo, [this] { return enCurso_ == 0; });
}

void ColaConfirmaciones::Asienta() {
    Espera();
    std::unique_lock bloqueo(mutex_);
    if (carpetas_.empty()) return;
    // The folders are flushed side by side too.
    for (const QByteArray& carpeta : carpetas_) Anade({-1, {}, carpeta, {}, -1});
    carpetas_.clear();
    bloqueo.unlock();
    hayTarea_.notify_all();
    Espera();
}

std::vector<EscrituraFallida> ColaConfirmaciones::TomaFallos() {
    std::lock_guard bloqueo(mutex_);
    return std::exchange(fallos_, {});
}

void ColaConfirmaciones::Trabaja() {
    for (;;) {
        Tarea tarea;
        {
            std::unique_lock bloqueo(mutex_);
            ++libres_;
            hayTarea_.wait(bloqueo, [this] { return fin_ || !cola_.empty(); });
            --libres_;
            if (cola_.empty()) return;
            tarea = std::move(cola_.front());
            cola_.pop_front();
        }
        Hace(tarea);
    }
}

void ColaConfirmaciones::Hace(Tarea& tarea) {
    int error = 0;
    if (tarea.temporal.isEmpty()) {
        const int fd = AbreCarpeta(tarea.destino);
        if (fd < 0) {
            // A folder a later step removed has no entries left to keep.
            error = errno == ENOENT ? 0 : errno;
        } else {
            error = ErrorVolcadoCarpeta(vuelca_(fd));
            ::close(fd);
        }
    } else {
        error = DaNombre(tarea.fd, tarea.temporal, tarea.destino, vuelca_);
        Libera(tarea.ranura);
    }
    std::lock_guard bloqueo(mutex_);
    if (error != 0) fallos_.push_back({QFile::decodeName(tarea.destino), error});
    if (!tarea.temporal.isEmpty()) {
        const auto i = std::find(pendientes_.begin(), pendientes_.end(), tarea.destinoTexto);
        if (i != pendientes_.end()) pendientes_.erase(i);
    }
    --enCurso_;
    terminada_.notify_all();
}

EscrituraAtomicaPosix::EscrituraAtomicaPosix(const QString& destinoHost, unsigned modo, ColaConfirmaciones* cola,
                                             std::function<int(int)> vuelca)
    : cola_(cola), vuelca_(vuelca ? std::move(vuelca) : Sincroniza), destino_(QFile::encodeName(destinoHost)) {
    const int barra = destino_.lastIndexOf('/');
    const QByteArray carpeta = barra >= 0 ? destino_.left(barra + 1) : QByteArray();
    const QByteArray nombre = barra >= 0 ? destino_.mid(barra + 1) : destino_;
    BorraTemporalesAbandonados(carpeta, nombre);
    int error = 0;
    for (int intento = 0; intento < 16 && fd_ < 0; ++intento) {
        temporal_ =
            carpeta + PrefijoTemporal(nombre) + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        fd_ = ::open(temporal_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(modo));
        error = errno;
        if (fd_ < 0 && error != EEXIST) break;
    }
    if (fd_ < 0) {
        temporal_.clear();
        throw ErrorPlataforma::DeErrno(error);
    }
    // Marks the temporary as alive for the sweep of any other run (BorraTemporalesAbandonados).
    ::flock(fd_, LOCK_EX | LOCK_NB);
    ranura_ = Registra(temporal_.constData());
}

EscrituraAtomicaPosix::~EscrituraAtomicaPosix() { Descarta(); }

void EscrituraAtomicaPosix::Descarta() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporal_.isEmpty()) ::unlink(temporal_.constData());
    Libera(ranura_);
    ranura_ = -1;
    temporal_.clear();
}

void EscrituraAtomicaPosix::Escribe(const void* datos, std::size_t cuantos) {
    if (fd_ < 0) throw ErrorPlataforma::DeNumero(ErrorPlataforma::ErrorAcceso);
    const char* p = static_cast<const char*>(datos);
    while (cuantos > 0) {
        const ssize_t n = ::write(fd_, p, cuantos);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw ErrorPlataforma::DeErrno(errno);
        }
        p += n;
        cuantos -= std::size_t(n);
        escritos_ += std::uint64_t(n);
    }
    if (escritos_ - enviados_ >= kTramoVolcado) AdelantaVolcado();
}

void EscrituraAtomicaPosix::AdelantaVolcado() {
    // Start writing back the range just finished; wait only for the ranges more than a window
    // behind. The disk works while the caller goes on producing (the extraction writes large
    // members on a thread of their own), it gets many ranges at once (waiting for each range
    // before the next one made the disk of the build machine four times slower), dirty memory
    // stays bounded, and the flush at the commit finds at most a window left. Only a hint: the
    // flush at the commit is what makes the file durable, and reports errors.
    ::sync_file_range(fd_, off_t(enviados_), off_t(escritos_ - enviados_), SYNC_FILE_RANGE_WRITE);
    enviados_ = escritos_;
    if (enviados_ - esperados_ > kVentanaVolcado) {
        const std::uint64_t hasta = enviados_ - kVentanaVolcado;
        ::sync_file_range(fd_,
                          off_t(esperados_),
                          off_t(hasta - esperados_),
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        esperados_ = hasta;
    }
}

void EscrituraAtomicaPosix::Confirma() {
    if (fd_ < 0) throw ErrorPlataforma::DeNumero(ErrorPlataforma::ErrorAcceso);
    const int fd = fd_;
    fd_ = -1;
    if (cola_) {
        cola_->Encola(fd, std::exchange(temporal_, {}), destino_, std::exchange(ranura_, -1));
        return;
    }
    const int error = DaNombre(fd, std::exchange(temporal_, {}), destino_, vuelca_);
    Libera(ranura_);
    ranura_ = -1;
    if (error != 0) throw ErrorPlataforma::DeErrno(error);
    // Then the folder entry, so that the file is still there after a power cut.
    if (const int errorCarpeta = VuelcaCarpeta(destino_)) throw ErrorPlataforma::DeErrno(errorCarpeta);
}

void InstalaLimpiezaTemporales() {
    struct sigaction accion {};
    accion.sa_handler = AlTerminarPorSenal;
    sigemptyset(&accion.sa_mask);
    for (const int senal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) ::sigaction(senal, &accion, nullptr);
}
