// The write-whole-or-nothing piece and the removal of temporaries when a signal ends the run.
#include "platform/EscrituraAtomica.h"

#include <QFile>
#include <QRandomGenerator>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ErrorPlataforma.h"

namespace {

// Paths of the temporaries alive now, read by the signal handler: a fixed table of pointers,
// since a handler may neither allocate nor lock. A temporary that finds no free entry is still
// removed by the next run's sweep.
constexpr int kRanuras = 16;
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

// Removes the temporaries of `nombre` in `carpeta` (both host bytes) left by an earlier run.
void BorraTemporalesAbandonados(const QByteArray& carpeta, const QByteArray& nombre) {
    const QByteArray prefijo = PrefijoTemporal(nombre);
    DIR* dir = ::opendir(carpeta.isEmpty() ? "." : carpeta.constData());
    if (!dir) return;
    while (const dirent* e = ::readdir(dir)) {
        if (std::strncmp(e->d_name, prefijo.constData(), size_t(prefijo.size())) != 0) continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
            ::unlinkat(::dirfd(dir), e->d_name, 0);
    }
    ::closedir(dir);
}

// Flushes the folder that holds `ruta` (host bytes); 0 or the errno. A file system that cannot
// flush a folder (EINVAL) keeps its entries by its own rules.
int VuelcaCarpeta(const QByteArray& ruta) {
    const int barra = ruta.lastIndexOf('/');
    const QByteArray carpeta = barra > 0 ? ruta.left(barra) : QByteArray(barra == 0 ? "/" : ".");
    const int fd = ::open(carpeta.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return error;
}

} // namespace

QByteArray PrefijoTemporal(const QByteArray& nombre) {
    // Cut so the temporary's name stays within the host's 255-byte limit.
    return '.' + nombre.left(200) + ".parte-";
}

EscrituraAtomicaPosix::EscrituraAtomicaPosix(const QString& destinoHost, unsigned modo)
    : destino_(QFile::encodeName(destinoHost)) {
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
    // Start writing back the range just finished and wait for the one before it: the disk works
    // while the caller goes on producing (the extraction writes large members on a thread of
    // their own), dirty memory stays bounded, and the flush at the commit finds little left.
    // Only a hint: the flush at the commit is what makes the file durable, and reports errors.
    ::sync_file_range(fd_, off_t(enviados_), off_t(escritos_ - enviados_), SYNC_FILE_RANGE_WRITE);
    if (enviados_ > esperados_)
        ::sync_file_range(fd_,
                          off_t(esperados_),
                          off_t(enviados_ - esperados_),
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    esperados_ = enviados_;
    enviados_ = escritos_;
}

void EscrituraAtomicaPosix::Confirma() {
    if (fd_ < 0) throw ErrorPlataforma::DeNumero(ErrorPlataforma::ErrorAcceso);
    const int fd = fd_;
    fd_ = -1;
    int error = 0;
    // The bytes (and the mode and attributes the caller set) reach the disk before the name
    // does: after a power cut a file under its final name is whole, never empty or cut short.
    if (::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporal_.constData(), destino_.constData()) != 0) error = errno;
    if (error != 0) {
        Descarta();
        throw ErrorPlataforma::DeErrno(error);
    }
    Libera(ranura_);
    ranura_ = -1;
    temporal_.clear();
    // Then the folder entry, so that the file is still there after a power cut.
    if (const int errorCarpeta = VuelcaCarpeta(destino_)) throw ErrorPlataforma::DeErrno(errorCarpeta);
}

void InstalaLimpiezaTemporales() {
    struct sigaction accion {};
    accion.sa_handler = AlTerminarPorSenal;
    sigemptyset(&accion.sa_mask);
    for (const int senal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) ::sigaction(senal, &accion, nullptr);
}
