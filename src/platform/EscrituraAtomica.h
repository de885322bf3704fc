// One file written whole or not at all: the bytes go to a hidden temporary beside the target and
// reach the final name by one rename; a failure, or an object destroyed before its commit,
// removes the temporary. The extraction and the file copy both write through this piece.
//
// Durable: the commit flushes the temporary to the disk before the rename and the folder after
// it, so after a crash or a power cut a file under its final name is whole. Large files are sent
// to the disk range by range while they are written, so the flush at the commit is short.
#pragma once

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

class EscrituraAtomica {
public:
    virtual ~EscrituraAtomica() = default;
    // Appends bytes to the temporary; raises ErrorPlataforma (the temporary stays until the
    // object goes).
    virtual void Escribe(const void* datos, std::size_t cuantos) = 0;
    // Gives the written bytes the final name, replacing a file there; raises ErrorPlataforma and
    // removes the temporary when it cannot.
    virtual void Confirma() = 0;
};

// A commit that did not reach its final name: the target (host path) and the host's errno.
struct EscrituraFallida {
    QString destinoHost;
    int error = 0;
};

// Commits finished in the background. A commit handed over here is flushed and renamed by a small
// pool of threads while the caller goes on, so many flushes are in flight at once and the disk
// serves them together instead of one after another. The order per file is the same as in a
// direct commit: nothing gets its final name before its bytes are on the disk. The folders that
// received files (and the parents of created folders) are flushed once each by Asienta(), not
// after every rename: a folder flush only makes a rename last, it does not make a file whole.
//
// Until a commit is done its file is not under its final name, so whoever looks at the file
// system asks Toca() or Contiene() first and waits with Espera() when they say so.
class ColaConfirmaciones {
public:
    // `vuelca` flushes one descriptor (0 or an errno); by default fsync. Tests slow it down or
    // make it fail.
    explicit ColaConfirmaciones(std::function<int(int)> vuelca = {});
    // Asienta(): nothing handed over is left behind.
    ~ColaConfirmaciones();
    ColaConfirmaciones(const ColaConfirmaciones&) = delete;
    ColaConfirmaciones& operator=(const ColaConfirmaciones&) = delete;

    // Takes over an open, fully written temporary (and its entry in the signal handler's table):
    // it gets the final name once flushed, or is removed and reported by TomaFallos(). Waits
    // while too many commits are in flight.
    void Encola(int fd, QByteArray temporal, QByteArray destino, int ranura);
    // Notes a folder whose entries changed (a created folder's parent) for the next Asienta().
    void AnotaCarpeta(const QByteArray& carpetaHost);
    // Whether an unfinished commit changes what the entry `rutaHost` is: its target is that
    // path, or a level of it. Names compare without regard to letter case, as the platform
    // finds them.
    bool Toca(const QString& rutaHost) const;
    // Whether an unfinished commit puts a file somewhere below the folder `carpetaHost`.
    bool Contiene(const QString& carpetaHost) const;
    // Waits until every commit handed over has its final name or has failed.
    void Espera();
    // Espera(), then flushes every noted folder once.
    void Asienta();
    // The commits that failed since the last call.
    std::vector<EscrituraFallida> TomaFallos();

private:
    struct Tarea {
        int fd = -1;
        QByteArray temporal; // empty: a folder flush
        QByteArray destino;
        QString destinoTexto; // as in pendientes_
        int ranura = -1;
    };
    void Trabaja();
    void Hace(Tarea& tarea);
    // Adds a task; a thread is started when none is free, up to kHilos (the caller holds the
    // mutex).
    void Anade(Tarea tarea);

    static constexpr int kHilos = 8;
    static constexpr std::size_t kEnVuelo = 32;

    std::function<int(int)> vuelca_;
    mutable std::mutex mutex_;
    std::condition_variable hayTarea_;
    std::condition_variable terminada_;
    std::deque<Tarea> cola_;
    std::vector<QString> pendientes_; // targets of the commits not yet done
    std::size_t enCurso_ = 0;         // handed over and not yet done
    std::size_t libres_ = 0;          // threads waiting for a task
    std::set<QByteArray> carpetas_;
    std::vector<EscrituraFallida> fallos_;
    bool fin_ = false;
    std::vector<std::thread> hilos_;
};

// The host implementation. The temporary is ".<name>.parte-<random>" in the target's folder.
class EscrituraAtomicaPosix : public EscrituraAtomica {
public:
    // Creates the temporary, after removing the ones of the same target that an earlier run left
    // behind (a run ended by a signal or a power cut): the single-instance lock says no other run
    // can be writing them. Raises ErrorPlataforma when the temporary cannot be made. With a
    // queue, Confirma() hands the commit over to it and returns at once; without one it flushes
    // with `vuelca` (0 or an errno; by default fsync).
    explicit EscrituraAtomicaPosix(const QString& destinoHost, unsigned modo = 0666, ColaConfirmaciones* cola = nullptr,
                                   std::function<int(int)> vuelca = {});
    ~EscrituraAtomicaPosix() override;
    EscrituraAtomicaPosix(const EscrituraAtomicaPosix&) = delete;
    EscrituraAtomicaPosix& operator=(const EscrituraAtomicaPosix&) = delete;

    void Escribe(const void* datos, std::size_t cuantos) override;
    void Confirma() override;

    // The temporary's descriptor, for metadata the final file must carry (mode, attributes).
    int Descriptor() const { return fd_; }
    const QByteArray& RutaTemporal() const { return temporal_; }

private:
    void Descarta();
    void AdelantaVolcado();

    // Early writeback: every finished range of this size is sent to the disk as it is written.
    static constexpr std::uint64_t kTramoVolcado = std::uint64_t{8} << 20;
    // Writeback started and not waited for: at most this much.
    static constexpr std::uint64_t kVentanaVolcado = std::uint64_t{64} << 20;

    ColaConfirmaciones* cola_ = nullptr;
    std::function<int(int)> vuelca_;
    QByteArray destino_;
    QByteArray temporal_;
    int fd_ = -1;
    int ranura_ = -1;             // entry in the table the signal handler empties
    std::uint64_t escritos_ = 0;  // bytes written
    std::uint64_t enviados_ = 0;  // bytes whose writeback was started
    std::uint64_t esperados_ = 0; // bytes whose writeback was waited for
};

// Prefix shared by every temporary of a target name: ".<name>.parte-".
QByteArray PrefijoTemporal(const QByteArray& nombre);

// Makes TERM, INT, HUP and QUIT remove the temporaries alive at that moment before the process
// ends with the signal's usual status. Called once by the program's entry point.
void InstalaLimpiezaTemporales();
