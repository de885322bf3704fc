// A platform that fails the Nth call of one kind on purpose, the way a full disk or a refused
// permission would: the call raises the platform's error with the host's errno beside it. Every
// other call is the real one on the emulated drive.
#pragma once

#include <algorithm>
#include <cerrno>
#include <memory>

#include "motor_apoyo.h"
#include "platform/EscrituraAtomica.h"

// The real atomic write on a disk that fills after `capacidad` bytes: the write that crosses it
// stores what fits and fails with ENOSPC, as write(2) does on a full disk.
class EscrituraQueSeLlena : public EscrituraAtomica {
public:
    EscrituraQueSeLlena(std::unique_ptr<EscrituraAtomica> real, std::size_t capacidad)
        : real_(std::move(real)), libre_(capacidad) {}
    void Escribe(const void* datos, std::size_t cuantos) override {
        const std::size_t caben = std::min(cuantos, libre_);
        real_->Escribe(datos, caben);
        libre_ -= caben;
        if (caben < cuantos) throw ErrorPlataforma::DeErrno(ENOSPC);
    }
    void Confirma() override { real_->Confirma(); }

private:
    std::unique_ptr<EscrituraAtomica> real_;
    std::size_t libre_;
};

enum class TipoLlamada { Abre, Escribe, Renombra, CreaCarpeta, Copia, Borra };

class PlataformaFallida : public PlataformaRegistro {
public:
    using PlataformaRegistro::PlataformaRegistro;

    // Fails call number `n` (from 1) of `tipo` with `errorHost`; 0 fails nothing.
    void FallaEn(TipoLlamada tipo, int n, int errorHost = ENOSPC) {
        tipo_ = tipo;
        n_ = n;
        errorHost_ = errorHost;
        vistas_ = 0;
    }
    // True once the chosen call was made and failed.
    bool Fallo() const { return n_ > 0 && vistas_ >= n_; }
    // Calls of the chosen kind seen so far.
    int Vistas() const { return vistas_; }

    // What a kill does to the run: it stops there, and nothing of the installer catches it.
    struct Muerte {};
    // The run dies at its first batch-file start.
    bool muereAlLanzar = false;
    void LanzaProceso(const QString& ruta) override {
        if (muereAlLanzar) throw Muerte{};
        PlataformaRegistro::LanzaProceso(ruta);
    }

    void CreaCarpeta(const QString& ruta) override {
        if (Toca(TipoLlamada::CreaCarpeta)) throw Error();
        PlataformaRegistro::CreaCarpeta(ruta);
    }
    void BorraArchivo(const QString& ruta) override {
        if (Toca(TipoLlamada::Borra)) throw Error();
        PlataformaRegistro::BorraArchivo(ruta);
    }
    void BorraCarpeta(const QString& ruta) override {
        if (Toca(TipoLlamada::Borra)) throw Error();
        PlataformaRegistro::BorraCarpeta(ruta);
    }
    void CopiaArchivo(const QString& origen, const QString& destino) override {
        if (Toca(TipoLlamada::Copia)) throw Error();
        PlataformaRegistro::CopiaArchivo(origen, destino);
    }
    void CopiaArchivoConCabecera(const QString& origen, const QString& destino, const QByteArray& cabecera) override {
        if (Toca(TipoLlamada::Copia)) throw Error();
        PlataformaRegistro::CopiaArchivoConCabecera(origen, destino, cabecera);
    }
    void EscribeBytes(const QString& ruta, qint64 posicion, const QByteArray& bytes) override {
        if (Toca(TipoLlamada::Escribe)) throw Error();
        PlataformaRegistro::EscribeBytes(ruta, posicion, bytes);
    }
    std::unique_ptr<QIODevice> AbreLectura(const QString& ruta) override {
        if (Toca(TipoLlamada::Abre)) throw Error();
        return PlataformaRegistro::AbreLectura(ruta);
    }
    std::unique_ptr<EscrituraAtomica> CreaEscritura(const QString& ruta) override {
        if (Toca(TipoLlamada::Abre)) throw Error();
        return std::make_unique<Escritura>(*this, PlataformaRegistro::CreaEscritura(ruta));
    }

private:
    // The real atomic write, with its writes and its commit counted.
    class Escritura : public EscrituraAtomica {
    public:
        Escritura(PlataformaFallida& p, std::unique_ptr<EscrituraAtomica> real) : p_(p), real_(std::move(real)) {}
        void Escribe(const void* datos, std::size_t cuantos) override {
            if (p_.Toca(TipoLlamada::Escribe)) {
                real_->Escribe(datos, cuantos / 2); // the disk fills in the middle of a block
                throw p_.Error();
            }
            real_->Escribe(datos, cuantos);
        }
        void Confirma() override {
            if (p_.Toca(TipoLlamada::Renombra)) throw p_.Error();
            real_->Confirma();
        }

    private:
        PlataformaFallida& p_;
        std::unique_ptr<EscrituraAtomica> real_;
    };

    // Counts a call; true when it is the one that fails.
    bool Toca(TipoLlamada tipo) { return tipo == tipo_ && n_ > 0 && ++vistas_ == n_; }
    ErrorPlataforma Error() const { return ErrorPlataforma::DeErrno(errorHost_); }

    TipoLlamada tipo_ = TipoLlamada::Abre;
    int n_ = 0;
    int errorHost_ = ENOSPC;
    int vistas_ = 0;
};
