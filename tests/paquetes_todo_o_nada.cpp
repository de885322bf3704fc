// All-or-nothing mode: a whole product script run once for every call that can fail ends with the
// machine exactly as before; the journal's undo and the next start's recovery.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <map>

#include "MuestraPrograma.h"
#include "PaquetePrueba.h"
#include "PlataformaFallida.h"
#include "UnidadTemporal.h" // readable QString in failures
#include "platform/FinPrograma.h"
#include "platform/PlataformaTodoONada.h"

namespace {

const char* const kBirch = " BIRCH v110";

// Every file and folder below a host folder, by relative path, with its bytes (folders: "/").
std::map<QString, QByteArray> Arbol(const QString& raiz) {
    // Maps each relative path to its bytes, with "/" standing for a folder, so a folder created or
    // removed changes the map. Hidden and system entries are included, so dotted leftovers such as
    // kept versions or partial files are compared too.
    std::map<QString, QByteArray> entradas;
    QDirIterator it(
        raiz, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString ruta = it.next();
        entradas[QDir(raiz).relativeFilePath(ruta)] = QFileInfo(ruta).isDir() ? QByteArray("/") : LeeHost(ruta);
    }
    return entradas;
}

// The machine without the package folder (rebuilt for each run) and the lasting state.
std::map<QString, QByteArray> Maquina(const UnidadEmulada& unidad) {
    // Entries under the package folder are dropped because that folder is rebuilt for every run;
    // the rest is the lasting machine state.
    auto arbol = Arbol(unidad.c);
    std::erase_if(arbol, [](const auto& e) { return e.first.startsWith("Paquete"); });
    return arbol;
}

class TodoONadaPrueba : public PaquetePrueba {
protected:
    // Points at the failing platform PreparaFallida set up for the current run; Instala replaces
    // it each time.
    PlataformaFallida* fallida = nullptr;

    // BIRCH installed with its programs, a customer's agenda and two terminal copies.
    void Instala(TipoLlamada tipo, int n) {
        // The machine gets old program bytes, a customer agenda, an old master, two terminal
        // copies and an already installed control. Then the nth call of the given kind is armed to
        // fail, and all-or-nothing mode is switched on.
        fallida = &PreparaFallida(kBirch);
        PonAjuste("BRAMBLE", "BDD", "RUTABDDEMPRESA", "C:\\Programas\\Birch\\BDD");
        for (const char* programa : {"BIRCH.exe", "BRAMBLE.exe", "WILLOW/WILLOW.exe"})
            EscribeHost(unidad->Host(QString("Programas/Birch/") + programa), QByteArray("MZ anterior ") + programa);
        EscribeHost(unidad->Host("Programas/Birch/BDD/Agenda.mdb"), "agenda del cliente");
        EscribeHost(unidad->Host("Programas/Birch/MTRBDD/MTR_xMCxxxaa_v110.MDB"), "maestro anterior");
        for (const char* copia : {"BDDAux_T1.mdb", "BDDAux_T7.mdb"})
            EscribeHost(unidad->Host(QString("Programas/Birch/Temp/") + copia), "copia vieja");
        EscribeHost(unidad->Host(kSistema + "/TeeChart.ocx"), "control ya instalado");
        fallida->FallaEn(tipo, n);
        todoONada = true;
    }
    // Returns the status the program ended with. If it reached the finish screen, the form's final
    // status is returned instead, and -1 means it stopped anywhere else.
    int Corre() {
        try {
            Ejecuta(kBirch);
        } catch (const FinPrograma& fin) {
            return fin.Estado();
        }
        return f->PantallaActual == Pantalla::Fin ? static_cast<int>(f->EstadoFinal()) : -1;
    }
    bool HayDiario() const { return QFileInfo::exists(unidad->tmp.path() + "/estado/" + kDiarioTodoONada); }
};

// A clean run keeps everything, and the check requires that no path component starts with a dot.
// The terminal copy T7 must match the new BDDAux.mdb byte for byte, and the journal is gone.
TEST_F(TodoONadaPrueba, SinFallosSeQuedaTodoYNoQuedaNadaOculto) {
    Instala(TipoLlamada::Abre, 0);
    ASSERT_EQ(Corre(), 0) << interfaz->TextosMensajes().join(" | ").toStdString();
    for (const auto& [ruta, datos] : Maquina(*unidad)) {
        EXPECT_FALSE(ruta.contains("/.")) << "hidden file left: " << ruta.toStdString();
    }
    EXPECT_TRUE(LeeHost(unidad->Host("Programas/Birch/BIRCH.exe")).startsWith("\x4D\x5A\x90"));
    EXPECT_EQ(LeeHost(unidad->Host("Programas/Birch/Temp/BDDAux_T7.mdb")),
              LeeHost(unidad->Host("Programas/Birch/Temp/BDDAux.mdb")));
    EXPECT_FALSE(HayDiario());
}

// For each call kind, the run is repeated with the 1st, 2nd, 3rd call of that kind failing, and so
// on. Each failing run must end with status 6 and the undo message, or with status 1 at start-up,
// and leave the machine and the journal folder exactly as before.
TEST_F(TodoONadaPrueba, CadaLlamadaQueFallaDejaLaMaquinaComoEstaba) {
    const std::pair<TipoLlamada, const char*> tipos[] = {
        {TipoLlamada::Abre, "open"},
        {TipoLlamada::Escribe, "write"},
        {TipoLlamada::Renombra, "rename"},
        {TipoLlamada::CreaCarpeta, "make folder"},
        {TipoLlamada::Copia, "copy"},
        {TipoLlamada::Borra, "delete"},
    };
    for (const auto& [tipo, nombre] : tipos) {
        int fallos = 0;
        for (int n = 1;; ++n) {
            SCOPED_TRACE(std::string(nombre) + " #" + std::to_string(n));
            Instala(tipo, n);
            // The snapshot is taken after the machine is prepared and before the run, so only the
            // run's own changes are compared.
            const auto antes = Maquina(*unidad);
            const int estado = Corre();
            if (!fallida->Fallo()) break; // fewer calls of this kind than n: the sweep is done
            ++fallos;
            // A failure at start-up (Setup.lst unreadable) changes nothing either.
            EXPECT_TRUE(estado == 6 || estado == 1) << estado;
            if (estado == 6) {
                EXPECT_TRUE(interfaz->TextosMensajes().join(" | ").contains(
                    "Se han deshecho todos sus cambios: no se ha cambiado nada."));
            }
            EXPECT_TRUE(Maquina(*unidad) == antes) << "the machine changed";
            EXPECT_FALSE(HayDiario());
        }
        // At least one failure per kind proves the sweep actually exercised that call.
        EXPECT_GT(fallos, 0) << nombre << ": the script makes no such call";
    }
}

// Killed once the run is committed but before its deferred batch files start: the next run
// (with or without all-or-nothing) starts them, although their markers are installed.
TEST_F(TodoONadaPrueba, LotesAplazadosDeUnaEjecucionMuertaTrasConfirmar) {
    const char* const kCrw10 = " PREINSTALACION CRW10";
    const QStringList lotes{"C:\\Paquete\\Ejecuta_REGISTRO_CRW10_CarpetaComunes.bat",
                            "C:\\Paquete\\REGISTRO_CRW10.bat"};
    for (const bool siguienteTodoONada : {true, false}) {
        SCOPED_TRACE(siguienteTodoONada ? "la siguiente, todo o nada" : "la siguiente, normal");
        fallida = &PreparaFallida(kCrw10);
        todoONada = true;
        // The run dies at its first batch file start, after it has committed: the journal is gone,
        // yet objectfactory.dll, one of the markers, is already installed.
        fallida->muereAlLanzar = true;
        EXPECT_THROW(Ejecuta(kCrw10), PlataformaFallida::Muerte)
            << interfaz->TextosMensajes().join(" | ").toStdString();
        EXPECT_FALSE(HayDiario()) << "the run was committed";
        ASSERT_TRUE(QFileInfo::exists(unidad->Host(kSistema + "/objectfactory.dll")));

        fallida->muereAlLanzar = false;
        todoONada = siguienteTodoONada;
        Ejecuta(kCrw10);
        ASSERT_EQ(f->PantallaActual, Pantalla::Fin) << interfaz->TextosMensajes().join(" | ").toStdString();
        EXPECT_EQ(fallida->lanzados, lotes);

        // Started once: a third run has nothing due.
        fallida->lanzados.clear();
        Ejecuta(kCrw10);
        EXPECT_TRUE(fallida->lanzados.isEmpty()) << fallida->lanzados.join(" ").toStdString();
    }
}

TEST(DiarioTodoONada, LaSiguienteEjecucionTerminaLoQueDiceElDiario) {
    struct Caso {
        const char* nombre;
        QByteArray (*diario)(const QString& raiz);
        EstadoRecuperacion esperado;
        QByteArray fichero; // what "f.txt" holds afterwards ("-": missing)
        bool quedaDiario;
    } casos[] = {
        {"a replaced file comes back",
         [](const QString& r) {
             EscribeHost(r + "/.f.txt.previo-1-1", "antes");
             EscribeHost(r + "/f.txt", "despues");
             // A partial file left beside the target must also disappear, as the folder listing
             // below checks.
             EscribeHost(r + "/.f.txt.parte-abc", "medio");
             return ("TODO-O-NADA 1\nP\t" + r + "/f.txt\t" + r + "/.f.txt.previo-1-1\n").toUtf8();
         },
         EstadoRecuperacion::Deshecha,
         "antes",
         false},
        {"a new file goes, and a half-written line is ignored",
         [](const QString& r) {
             EscribeHost(r + "/f.txt", "nuevo");
             return ("TODO-O-NADA 1\nN\t" + r + "/f.txt\nP\t" + r + "/g").toUtf8();
         },
         EstadoRecuperacion::Deshecha,
         "-",
         false},
        {"a finished run only loses its kept versions",
         [](const QString& r) {
             EscribeHost(r + "/.f.txt.previo-1-1", "antes");
             EscribeHost(r + "/f.txt", "despues");
             return ("TODO-O-NADA 1\nP\t" + r + "/f.txt\t" + r + "/.f.txt.previo-1-1\nHECHO\n").toUtf8();
         },
         EstadoRecuperacion::Completada,
         "despues",
         false},
        {"a kept name outside the file's folder is not obeyed",
         [](const QString& r) {
             EscribeHost(r + "/f.txt", "sin tocar");
             return ("TODO-O-NADA 1\nP\t" + r + "/f.txt\t/etc/passwd\n").toUtf8();
         },
         EstadoRecuperacion::Ilegible,
         "sin tocar",
         true},
        {"an unknown record leaves everything",
         [](const QString& r) {
             EscribeHost(r + "/f.txt", "sin tocar");
             return ("TODO-O-NADA 1\nN\t" + r + "/f.txt\nX\tcosa\n").toUtf8();
         },
         EstadoRecuperacion::Ilegible,
         "sin tocar",
         true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        UnidadEmulada unidad;
        PlataformaPosix plataforma(unidad.Configuracion());
        const QString raiz = unidad.Host("Datos");
        QDir().mkpath(raiz);
        plataforma.EscribeEstado(kDiarioTodoONada, caso.diario(raiz));
        EXPECT_EQ(RecuperaTodoONada(plataforma), caso.esperado);
        EXPECT_EQ(QFileInfo::exists(raiz + "/f.txt") ? LeeHost(raiz + "/f.txt") : QByteArray("-"), caso.fichero);
        EXPECT_EQ(plataforma.LeeEstado(kDiarioTodoONada).has_value(), caso.quedaDiario);
        if (caso.esperado != EstadoRecuperacion::Ilegible) {
            // After a recovery the folder holds at most f.txt, so every dotted kept or partial
            // file was removed.
            EXPECT_EQ(Contenido(raiz), QStringList{"f.txt"}.mid(0, caso.fichero == "-" ? 0 : 1));
        }
    }
}

// The real installer killed with SIGKILL at 20 moments of an all-or-nothing run: one more start
// finds the journal and gives back the machine as it was (or, when the run had already
// succeeded, as the run left it), and then a normal run installs everything.
TEST(TodoONadaPrograma, MuertoConSigkillLaSiguienteEjecucionLoDeja) {
    // Each instance is a fresh sample installation. system32 holds an older crdb_query.dll and an
    // unrelated file the installer must leave alone.
    struct Maquina {
        MuestraPrograma muestra;
        Maquina() {
            QDir().mkpath(muestra.unidad + "/WINDOWS/system32");
            QDir().mkpath(muestra.unidad + "/Programas");
            EscribeHost(muestra.unidad + "/WINDOWS/system32/crdb_query.dll", "version anterior");
            EscribeHost(muestra.unidad + "/WINDOWS/system32/otro.dll", "ajeno");
        }
        // Returns a started process the caller owns; Corre and the kill loop wrap it in a
        // unique_ptr.
        QProcess* Inicia(const QStringList& extra) {
            auto* p = new QProcess;
            p->setProcessEnvironment(muestra.Entorno());
            p->start(RUTA_INSTALADOR, muestra.Argumentos(extra));
            p->waitForStarted();
            return p;
        }
        int Corre(const QStringList& extra) {
            std::unique_ptr<QProcess> p(Inicia(extra));
            p->closeWriteChannel();
            // Returns -1 if the process has not finished within 60 s.
            return p->waitForFinished(60000) ? p->exitCode() : -1;
        }
        std::map<QString, QByteArray> Disco() const { return Arbol(muestra.unidad); }
        bool HayDiario() const {
            return QFileInfo::exists(muestra.tmp.path() + "/estado/instalador/" + kDiarioTodoONada);
        }
    };
    // A non-zero pause stretches the run, so kills spread over its duration land at different
    // steps.
    const QStringList todoONada{"--desatendido", "--todo-o-nada", "--pausa", "20"};

    std::map<QString, QByteArray> antes, despues;
    qint64 duracion = 0;
    {
        Maquina m;
        antes = m.Disco();
        QElapsedTimer reloj;
        reloj.start();
        ASSERT_EQ(m.Corre(todoONada), 0);
        // Kill point k waits duracion × k / 21. With a 2100 ms run, point 1 waits 100 ms and point
        // 20 waits 2000 ms, all before the measured end.
        duracion = reloj.elapsed();
        despues = m.Disco();
        ASSERT_NE(antes, despues);
    }

    int interrumpidas = 0;
    for (int punto = 1; punto <= 20; ++punto) {
        SCOPED_TRACE("kill point " + std::to_string(punto));
        Maquina m;
        {
            std::unique_ptr<QProcess> p(m.Inicia(todoONada));
            QThread::msleep(static_cast<unsigned long>(duracion * punto / 21));
            ::kill(static_cast<pid_t>(p->processId()), SIGKILL);
            p->waitForFinished(10000);
        }
        // Only kills that left a journal landed mid-run, and at least one must have.
        if (m.HayDiario()) ++interrumpidas;
        // A folder without a drive is refused after the start-up: only the recovery runs.
        EXPECT_EQ(m.Corre({"--desatendido", "--carpeta", "Sin\\Unidad"}), 4);
        EXPECT_FALSE(m.HayDiario());
        const auto recuperado = m.Disco();
        // The recovered disk must equal either the state before the run or the state after a full
        // run, never a mix.
        EXPECT_TRUE(recuperado == antes || recuperado == despues) << "a mix of old and new";
        EXPECT_EQ(m.Corre(todoONada), 0);
        EXPECT_TRUE(m.Disco() == despues);
    }
    EXPECT_GT(interrumpidas, 0) << "no kill came in the middle of a run";
}

} // namespace
