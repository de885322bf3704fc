// Reading what the installer does not control: settings files of any size, and names under which
// a FIFO or a device stands instead of an ordinary file.
#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/XZIPDEMO1.h"
#include "engine/mod_Zip.h"
#include "motor_apoyo.h"

namespace {

// Runs `accion` in a child process: its result, or -1 when it had not ended after `segundos`
// (then the child is killed), so a call that blocks fails the test instead of hanging it.
int EnHijoConLimite(const std::function<int()>& accion, int segundos = 10) {
    const pid_t hijo = ::fork();
    // -3 means the fork itself failed.
    if (hijo < 0) return -3;
    if (hijo == 0) {
        // 98 is left when accion throws.
        int resultado = 98;
        try {
            resultado = accion();
        } catch (...) {}
        ::_exit(resultado);
    }
    // 20 polls of 50 ms make one second, so the default 10 seconds gives 200 polls.
    for (int i = 0; i < segundos * 20; ++i) {
        int estado = 0;
        // -2 when the child ended by a signal, as when it is killed for going past its memory cap.
        if (::waitpid(hijo, &estado, WNOHANG) == hijo) return WIFEXITED(estado) ? WEXITSTATUS(estado) : -2;
        ::usleep(50000);
    }
    ::kill(hijo, SIGKILL);
    ::waitpid(hijo, nullptr, 0);
    return -1;
}

// Caps this (child) process's address space at what it holds now and 64 MiB more, so reading a
// file of hundreds of MiB whole would fail; false when the size it holds cannot be read.
bool LimitaMemoria() {
    long paginas = 0;
    // The first field of /proc/self/statm is the process's total size in pages.
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &paginas) != 1) paginas = 0;
        std::fclose(statm);
    }
    if (paginas == 0) return false;
    // For example, 10000 pages of 4096 bytes is about 39 MiB, so the cap comes to about 103 MiB.
    const rlim_t limite = rlim_t(paginas) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(64) << 20);
    // Soft and hard limits are the same, so the child cannot raise its own cap.
    const rlimit r{limite, limite};
    return ::setrlimit(RLIMIT_AS, &r) == 0;
}

class LecturaPrueba : public ::testing::Test {
protected:
    UnidadEmulada unidad;
    ConfiguracionPosix conf = unidad.Configuracion();
    QString Ajustes(const QString& nombre) const { return conf.carpetaAjustes + "/" + nombre; }
};

TEST_F(LecturaPrueba, AjustesLineaALinea) {
    const QByteArray largo(100000, 'x');
    // Exactly kLargoMaximoAjuste bytes: limit minus 3 x's and "fin", so the last bytes show the
    // value was not cut short.
    const QByteArray alLimite = QByteArray(PlataformaPosix::kLargoMaximoAjuste - 3, 'x') + "fin";
    // The file has a BOM, CRLF lines, a 100000-byte comment, section header and value, 3000 spaces
    // before an '=', and a last line with no line end.
    EscribeHost(Ajustes("PROG.ini"),
                "\xef\xbb\xbf[Otra]\r\nClave=de otra\r\n; " + largo + "\r\n[" + largo +
                    "]\r\nTras=cabecera larga\r\n"
                    "[Datos]\r\nGrande=" +
                    largo +
                    "\r\nruta = C:\\Programas\\Alder\\BDD\r\n#Clave=comentario\r\n"
                    "Clave" +
                    QByteArray(3000, ' ') + "=" + alLimite + "\r\n[Cola]\nSinFin=ultima");
    PlataformaPosix plataforma(conf);
    struct Caso {
        const char* nombre;
        const char* seccion;
        const char* clave;
        QByteArray valor;
    } casos[] = {
        {"a value at the limit on a line longer than a piece comes whole", "Datos", "Clave", alLimite},
        {"a key after a long value of another key", "Datos", "RUTA", " C:\\Programas\\Alder\\BDD"},
        {"first section, after a BOM", "otra", "clave", "de otra"},
        {"a long header ends the section", "Otra", "Tras", ""},
        {"last line without a line end", "Cola", "SinFin", "ultima"},
        {"missing key", "Datos", "Nada", ""},
    };
    // Section and key match regardless of letter case ("otra" finds [Otra], "RUTA" finds ruta),
    // spaces before '=' are dropped, the space after it is kept, and a missing key gives an empty
    // value.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(plataforma.LeeAjuste("PROG", c.seccion, c.clave), QString::fromLatin1(c.valor));
    }
}

TEST_F(LecturaPrueba, UnValorEnormeDeOtraClaveNoOcupaMemoria) {
    {
        QDir().mkpath(conf.carpetaAjustes);
        QFile f(Ajustes("PROG.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Datos]\nEnorme=");
        const QByteArray bloque(1 << 20, 'x');
        // 200 blocks of 1 MiB make the Enorme value 200 MiB, with the wanted key after it.
        for (int i = 0; i < 200; ++i) ASSERT_EQ(f.write(bloque), bloque.size());
        f.write("\nClave=buscada\n");
    }
    // With the address space capped at what the process holds now and 64 MiB more, reading the
    // whole 200 MiB file would fail.
    const int resultado = EnHijoConLimite(
        [&] {
            // 97 tells apart a cap that could not be set from a wrong value, which gives 1.
            if (!LimitaMemoria()) return 97;
            PlataformaPosix plataforma(conf);
            return plataforma.LeeAjuste("PROG", "Datos", "Clave") == "buscada" ? 0 : 1;
        },
        60);
    EXPECT_EQ(resultado, 0);
}

TEST_F(LecturaPrueba, ValorPasadoElLimiteSeRechazaSinLeerloEntero) {
    QDir().mkpath(conf.carpetaAjustes);
    struct Caso {
        const char* nombre;
        qint64 bytes;
    } casos[] = {
        {"one byte past the limit", PlataformaPosix::kLargoMaximoAjuste + 1},
        {"200 MiB", qint64(200) << 20},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        {
            QFile f(Ajustes("PROG.ini"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("[BDD]\nRUTABDDCOMERCIAL=");
            // Blocks of at most 1 MiB; the limit-plus-one case uses a single block when that size
            // is under 1 MiB.
            const QByteArray bloque(std::min<qint64>(caso.bytes, 1 << 20), 'x');
            // The last write is cut to the bytes still owed, so the value is exactly caso.bytes
            // long.
            for (qint64 escrito = 0; escrito < caso.bytes; escrito += bloque.size())
                ASSERT_EQ(f.write(bloque.left(std::min<qint64>(bloque.size(), caso.bytes - escrito))),
                          std::min<qint64>(bloque.size(), caso.bytes - escrito));
            f.write("\n");
        }
        // In a child with the address space capped at what it holds now and 64 MiB more.
        const int resultado = EnHijoConLimite(
            [&] {
                if (!LimitaMemoria()) return 97;
                PlataformaPosix plataforma(conf);
                try {
                    plataforma.LeeAjuste("PROG", "BDD", "RUTABDDCOMERCIAL");
                } catch (const ErrorPlataforma& e) {
                    // The error must name the key, the file and the limit; 2 means it was thrown
                    // with another text.
                    return e.Descripcion().contains("RUTABDDCOMERCIAL") && e.Descripcion().contains("PROG.ini") &&
                                   e.Descripcion().contains(QString::number(PlataformaPosix::kLargoMaximoAjuste))
                               ? 0
                               : 2;
                }
                // 1 means the over-long value was read with no error.
                return 1;
            },
            60);
        EXPECT_EQ(resultado, 0);
    }
    QFile::remove(Ajustes("PROG.ini"));
}

// Opening a FIFO that has no writer to read from it blocks, so each case runs in a child with the
// 10-second limit.
TEST_F(LecturaPrueba, FifoODispositivoNoBloquean) {
    QDir().mkpath(conf.carpetaAjustes);
    // FIFOs stand under the settings file's name, the package description's and the archive's.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Ajustes("PROG.ini")).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(unidad.Host("Paquete/Setup.lst")).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(unidad.Host("Paquete/FIC.ZIP")).constData(), 0600), 0);
    struct Caso {
        const char* nombre;
        std::function<int()> accion;
    } casos[] = {
        {"settings file",
         [&] {
             PlataformaPosix plataforma(conf);
             // A settings file that is a FIFO reads as if the key were missing.
             return plataforma.LeeAjuste("PROG", "Datos", "Clave").isEmpty() ? 0 : 1;
         }},
        {"package description",
         [&] {
             PlataformaPosix plataforma(conf);
             try {
                 plataforma.AbreLectura("C:\\Paquete\\Setup.lst");
             } catch (const ErrorPlataforma&) {
                 return 0;
             }
             return 1;
         }},
        {"archive",
         [&] {
             PlataformaPosix plataforma(conf);
             // An archive that is a FIFO is reported as damaged rather than read.
             return ExtraeFichero(plataforma, "C:\\Destino", "C:\\Paquete\\FIC.ZIP", "f.dll") ==
                            CodigoZip::ArchivoDanado
                        ? 0
                        : 1;
         }},
        {"a device as archive",
         [&] {
             ArchivoZip zip;
             // A device that never ends is reported as damaged instead of being read forever.
             return zip.Abre("/dev/zero") == CodigoZip::ArchivoDanado ? 0 : 1;
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(EnHijoConLimite(c.accion), 0);
    }
}

} // namespace
