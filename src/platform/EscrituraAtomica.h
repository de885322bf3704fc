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
#include <cstddef>
#include <cstdint>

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

// The host implementation. The temporary is ".<name>.parte-<random>" in the target's folder.
class EscrituraAtomicaPosix : public EscrituraAtomica {
public:
    // Creates the temporary, after removing the ones of the same target that an earlier run left
    // behind (a run ended by a signal or a power cut): the single-instance lock says no other run
    // can be writing them. Raises ErrorPlataforma when the temporary cannot be made.
    explicit EscrituraAtomicaPosix(const QString& destinoHost, unsigned modo = 0666);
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
