// The write-whole-or-nothing piece: commit, abandon, failed commit, leftovers of an earlier run,
// a run ended by a signal; and platform errors that keep the host's errno.
#include <gtest/gtest.h>

#include <csignal>
#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

#include "motor_apoyo.h"
#include "platform/EscrituraAtomica.h"

namespace {

class EscrituraPrueba : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString Ruta(const QString& nombre) const { return tmp.path() + "/" + nombre; }
};

TEST_F(EscrituraPrueba, ConfirmarDaElFicheroEnteroYNadaMas) {
    EscribeHost(Ruta("f.dll"), "versión anterior");
    {
        EscrituraAtomicaPosix escritura(Ruta("f.dll"));
        escritura.Escribe("nue", 3);
        escritura.Escribe("vo", 2);
        // Until the commit the old file is what the name holds.
        EXPECT_EQ(LeeHost(Ruta("f.dll")), QByteArray("versión anterior"));
        escritura.Confirma();
    }
    EXPECT_EQ(LeeHost(Ruta("f.dll")), QByteArray("nuevo"));
    EXPECT_EQ(Contenido(tmp.path()), QStringList{"f.dll"});
}

TEST_F(EscrituraPrueba, SinConfirmarNoQuedaNada) {
    struct Caso {
        const char* nombre;
        bool existia;
    } casos[] = {{"no file before", false}, {"an old file stays as it was", true}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        QFile::remove(Ruta("f.dll"));
        if (caso.existia) EscribeHost(Ruta("f.dll"), "viejo");
        {
            EscrituraAtomicaPosix escritura(Ruta("f.dll"));
            escritura.Escribe("a medias", 8);
        }
        EXPECT_EQ(Contenido(tmp.path()), caso.existia ? QStringList{"f.dll"} : QStringList{});
        if (caso.existia) {
            EXPECT_EQ(LeeHost(Ruta("f.dll")), QByteArray("viejo"));
        }
    }
}

TEST_F(EscrituraPrueba, ConfirmacionFallidaBorraElTemporalYGuardaErrno) {
    QDir().mkpath(Ruta("carpeta/dentro")); // a non-empty folder cannot be replaced by a file
    EscrituraAtomicaPosix escritura(Ruta("carpeta"));
    escritura.Escribe("x", 1);
    try {
        escritura.Confirma();
        FAIL() << "the commit over a folder succeeded";
    } catch (const ErrorPlataforma& e) {
        EXPECT_EQ(e.ErrorHost(), EISDIR);
        EXPECT_EQ(e.Numero(), ErrorPlataforma::ErrorAcceso);
    }
    EXPECT_EQ(Contenido(tmp.path()), QStringList{"carpeta"});
}

TEST_F(EscrituraPrueba, CarpetaQueFaltaNoCreaTemporal) {
    try {
        EscrituraAtomicaPosix escritura(Ruta("no-existe/f.dll"));
        FAIL() << "a temporary was made in a missing folder";
    } catch (const ErrorPlataforma& e) {
        EXPECT_EQ(e.ErrorHost(), ENOENT);
    }
    EXPECT_TRUE(Contenido(tmp.path()).isEmpty());
}

TEST_F(EscrituraPrueba, TemporalesAbandonadosDelMismoNombreSeBorran) {
    // What a run killed with -9 leaves: temporaries of this name and of another one.
    EscribeHost(Ruta(".grande.mdb.parte-abc123"), "resto de una ejecución matada");
    EscribeHost(Ruta(".grande.mdb.parte-zz"), "otro resto");
    EscribeHost(Ruta(".otro.mdb.parte-abc123"), "de otro fichero");
    EscribeHost(Ruta(".grande.mdb"), "un fichero oculto del usuario");
    {
        EscrituraAtomicaPosix escritura(Ruta("grande.mdb"));
        escritura.Escribe("nuevo", 5);
        escritura.Confirma();
    }
    EXPECT_EQ(Contenido(tmp.path()), (QStringList{".grande.mdb", ".otro.mdb.parte-abc123", "grande.mdb"}));
}

TEST_F(EscrituraPrueba, ElTemporalDeOtraEscrituraVivaNoSeBorra) {
    // Another run writing the same name (its temporary locked while alive) and a leftover.
    EscribeHost(Ruta(".grande.mdb.parte-muerto"), "resto de una ejecución matada");
    EscrituraAtomicaPosix viva(Ruta("grande.mdb"));
    viva.Escribe("de la otra", 10);
    {
        EscrituraAtomicaPosix segunda(Ruta("grande.mdb"));
        segunda.Escribe("segunda", 7);
        segunda.Confirma();
    }
    EXPECT_FALSE(QFile::exists(Ruta(".grande.mdb.parte-muerto")));
    ASSERT_TRUE(QFile::exists(QFile::decodeName(viva.RutaTemporal())));
    EXPECT_NO_THROW(viva.Confirma());
    EXPECT_EQ(LeeHost(Ruta("grande.mdb")), QByteArray("de la otra"));
    EXPECT_EQ(Contenido(tmp.path()), QStringList{"grande.mdb"});
}

TEST_F(EscrituraPrueba, SenalDeFinBorraLosTemporalesVivos) {
    for (const int senal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(senal);
        const pid_t hijo = ::fork();
        ASSERT_GE(hijo, 0);
        if (hijo == 0) {
            // The child must never return into the test runner.
            try {
                InstalaLimpiezaTemporales();
                EscrituraAtomicaPosix escritura(Ruta("grande.mdb"));
                escritura.Escribe("a medias", 8);
                ::raise(senal);
            } catch (...) {}
            ::_exit(0); // not reached when the signal ends the process
        }
        int estado = 0;
        ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
        ASSERT_TRUE(WIFSIGNALED(estado)); // still ended by the signal, with its usual status
        EXPECT_EQ(WTERMSIG(estado), senal);
        EXPECT_TRUE(Contenido(tmp.path()).isEmpty());
    }
}

TEST(ErrorPlataformaHost, ElNumeroYElErrnoVanJuntos) {
    struct Caso {
        const char* nombre;
        int errorHost;
        int numero;
    } casos[] = {
        {"full disk", ENOSPC, ErrorPlataforma::DiscoLleno},
        {"quota", EDQUOT, ErrorPlataforma::DiscoLleno},
        {"refused", EACCES, ErrorPlataforma::PermisoDenegado},
        {"read-only file system", EROFS, ErrorPlataforma::PermisoDenegado},
        {"anything else", EIO, ErrorPlataforma::ErrorAcceso},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const ErrorPlataforma e = ErrorPlataforma::DeErrno(caso.errorHost);
        EXPECT_EQ(e.Numero(), caso.numero);
        EXPECT_EQ(e.ErrorHost(), caso.errorHost);
    }
    // Full disk and quota read the same to the user; the host's number tells them apart.
    EXPECT_NE(ErrorPlataforma::DeErrno(ENOSPC).ErrorHost(), ErrorPlataforma::DeErrno(EDQUOT).ErrorHost());
}

TEST(ErrorPlataformaHost, LlamadaRealDelHost) {
    UnidadEmulada unidad;
    PlataformaPosix plataforma(unidad.Configuracion());
    EscribeHost(unidad.Host("Llena/f.txt"), "x");
    try {
        plataforma.BorraCarpeta("C:\\Llena");
        FAIL() << "a folder with a file was removed";
    } catch (const ErrorPlataforma& e) {
        EXPECT_EQ(e.Numero(), ErrorPlataforma::ErrorAcceso);
        EXPECT_EQ(e.ErrorHost(), ENOTEMPTY);
    }
}

} // namespace
