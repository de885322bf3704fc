// All-or-nothing mode: the platform of one script run, over the real one, that writes a durable
// journal of every change before making it, so the run can be undone whole: by the runner when a
// step fails, or by the next start after a kill or a power cut.
//
// Journal: the lasting state file "todo-o-nada.diario" (see Plataforma::CarpetaEstado), one
// record a line, fields separated by a tab and escaped as the log escapes them (EnUnaLinea), host
// paths; each line is on the disk before the change it announces:
//
//   TODO-O-NADA 1               header
//   P <final> <kept>            the previous version of <final> is kept as <kept> (a hard link,
//                               or the file itself renamed when it is deleted)
//   N <final>                   <final> did not exist: a new file
//   C <folder>                  a new folder
//   A <final> <attributes>      the attributes <final> had before a change
//   HECHO                       the run succeeded: only the kept versions are left to remove
//
// Undoing goes through the records in reverse order: kept versions renamed back over their
// names, new files (and the temporaries of their half-made writes) removed, new folders removed
// when empty, attributes set back. A kept version is a hidden name in the same folder
// (".<name>.previo-<pid>-<n>"), so no file is copied and the rename back is atomic.
#pragma once

#include <QIODevice>
#include <QStringList>
#include <optional>

#include "platform/Plataforma.h"

inline const QString kDiarioTodoONada = QStringLiteral("todo-o-nada.diario");

class PlataformaTodoONada : public Plataforma {
public:
    // Starts the journal (raises ErrorPlataforma when it cannot be written: nothing has changed).
    explicit PlataformaTodoONada(Plataforma& real);
    ~PlataformaTodoONada() override;

    // The run succeeded: marks the journal done, removes the kept versions and the journal.
    void Confirma();
    // Undoes every change, newest first, and removes the journal. False when something could not
    // be undone: the journal then stays for the next start.
    bool Deshace();
    // Batch files asked to start during the run, in order: started only after it succeeded.
    const QStringList& LotesAplazados() const { return aplazados_; }

    // --- Changes: journalled first ---
    void CreaCarpeta(const QString& ruta) override;
    void BorraCarpeta(const QString& ruta) override;
    void PonAtributos(const QString& ruta, unsigned atributos) override;
    void BorraArchivo(const QString& ruta) override;
    void CopiaArchivo(const QString& origen, const QString& destino) override;
    void CopiaArchivoConCabecera(const QString& origen, const QString& destino, const QByteArray& cabecera) override;
    void EscribeBytes(const QString& ruta, qint64 posicion, const QByteArray& bytes) override;
    std::unique_ptr<EscrituraAtomica> CreaEscritura(const QString& ruta) override;
    // Deferred: recorded (a missing batch file still fails as the real start would).
    void LanzaProceso(const QString& ruta) override;

    // --- Everything else is the real platform's ---
    std::vector<EntradaListado> Lista(const QString& ruta, unsigned atributos) override {
        return real_.Lista(ruta, atributos);
    }
    std::unique_ptr<QIODevice> AbreLectura(const QString& ruta) override { return real_.AbreLectura(ruta); }
    std::vector<EscrituraFallida> AsientaEscrituras() override { return real_.AsientaEscrituras(); }
    QString RutaHost(const QString& ruta) override { return real_.RutaHost(ruta); }
    QString RutaWindows(const QString& rutaHost) override { return real_.RutaWindows(rutaHost); }
    std::vector<QChar> Unidades() override { return real_.Unidades(); }
    QString DirectorioSistema() override { return real_.DirectorioSistema(); }
    QString VariableEntorno(const QString& nombre) override { return real_.VariableEntorno(nombre); }
    QString DirectorioAplicacion() override { return real_.DirectorioAplicacion(); }
    QString LeeAjuste(const QString& aplicacion, const QString& seccion, const QString& clave) override {
        return real_.LeeAjuste(aplicacion, seccion, clave);
    }
    QString CarpetaEstado() override { return real_.CarpetaEstado(); }
    std::optional<QByteArray> LeeEstado(const QString& nombre) override { return real_.LeeEstado(nombre); }
    void EscribeEstado(const QString& nombre, const QByteArray& datos) override { real_.EscribeEstado(nombre, datos); }
    void AnadeEstado(const QString& nombre, const QByteArray& datos) override { real_.AnadeEstado(nombre, datos); }
    void BorraEstado(const QString& nombre) override { real_.BorraEstado(nombre); }
    bool OtraInstanciaEnMarcha() override { return real_.OtraInstanciaEnMarcha(); }
    void Espera(int milisegundos) override { real_.Espera(milisegundos); }
    QDateTime Ahora() override { return real_.Ahora(); }

private:
    void Anota(const QStringList& campos);
    // Before `destino` (host) is replaced: its previous version kept, or it noted as new.
    void GuardaPrevio(const QString& destinoHost, bool moverlo = false);

    Plataforma& real_;
    QStringList aplazados_;
    int numero_ = 0;
    bool cerrado_ = false;
};

// What the next start found.
enum class EstadoRecuperacion {
    SinDiario,  // nothing to do
    Deshecha,   // an interrupted run was undone
    Completada, // a run that had succeeded was finished (its kept versions removed)
    Ilegible,   // the journal cannot be read: left in place, nothing applied
    Incompleta, // something could not be undone: the journal stays
};

// At start-up, before anything else: finishes what a killed run's journal says.
EstadoRecuperacion RecuperaTodoONada(Plataforma& plataforma);
