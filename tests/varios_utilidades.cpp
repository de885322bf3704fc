// The utility module over a temporary drive: existence tests, folder creation level by level,
// deletion and copy with their messages, header bytes, locations, centring and SQL connectors.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "ui/guion/InterfazGuion.h"
#include "UnidadTemporal.h"
#include "engine/mod_Ficheros.h"
#include "engine/mod_Ventana.h"
#include "engine/mod_TextoSQL.h"
#include "platform/Textos.h"

namespace {

// Passes every call to a real platform, records listings and creations, and can make one
// folder creation fail.
class PlataformaGrabadora : public Plataforma {
public:
    // Holds a reference and does not own the real platform, which must outlive it; the fixture
    // declares real before plataforma for that reason.
    explicit PlataformaGrabadora(Plataforma& real) : real_(real) {}

    // Every path passed to Lista, in call order, so tests can compare the exact sequence of levels
    // CreaDirectorio probed.
    QStringList listados;
    // Each requested creation, recorded before the possible failure, so the level that fails also
    // appears here.
    QStringList creadas;
    // A creation whose path equals this string exactly throws PermisoDenegado instead of reaching
    // the real platform.
    QString carpetaQueFalla;

    // Records the path, then forwards the listing and its errors unchanged.
    std::vector<EntradaListado> Lista(const QString& ruta, unsigned atributos) override {
        listados << ruta;
        return real_.Lista(ruta, atributos);
    }
    void CreaCarpeta(const QString& ruta) override {
        creadas << ruta;
        // Throwing before real_.CreaCarpeta means the failing level is never made on disk, as the
        // error test checks afterwards.
        if (ruta == carpetaQueFalla) throw ErrorPlataforma::DeNumero(ErrorPlataforma::PermisoDenegado);
        real_.CreaCarpeta(ruta);
    }
    // The remaining overrides only forward to the real platform.
    void BorraCarpeta(const QString& r) override { real_.BorraCarpeta(r); }
    void PonAtributos(const QString& r, unsigned a) override { real_.PonAtributos(r, a); }
    void BorraArchivo(const QString& r) override { real_.BorraArchivo(r); }
    void CopiaArchivo(const QString& o, const QString& d) override { real_.CopiaArchivo(o, d); }
    void EscribeBytes(const QString& r, qint64 p, const QByteArray& b) override { real_.EscribeBytes(r, p, b); }
    QString RutaHost(const QString& r) override { return real_.RutaHost(r); }
    QString RutaWindows(const QString& r) override { return real_.RutaWindows(r); }
    std::vector<QChar> Unidades() override { return real_.Unidades(); }
    QString DirectorioSistema() override { return real_.DirectorioSistema(); }
    QString VariableEntorno(const QString& n) override { return real_.VariableEntorno(n); }
    QString DirectorioAplicacion() override { return real_.DirectorioAplicacion(); }
    QString LeeAjuste(const QString& a, const QString& s, const QString& c) override {
        return real_.LeeAjuste(a, s, c);
    }
    void LanzaProceso(const QString& r) override { real_.LanzaProceso(r); }
    bool OtraInstanciaEnMarcha() override { return real_.OtraInstanciaEnMarcha(); }
    void Espera(int ms) override { real_.Espera(ms); }
    QDateTime Ahora() override { return real_.Ahora(); }

private:
    Plataforma& real_;
};

// Expected text of the CreaDirectorio error dialog: the call name and path, two line breaks, the
// header line, two more, then "Error: <number> - <description>"; tests compare it with the whole
// message.
QString MensajeCreaDirectorio(const QString& ruta, int numero, const QString& descripcion) {
    return QStringLiteral("CreaDirectorio ") + ruta + CRLF + CRLF +
           QStringLiteral("Se ha producido el siguiente error:") + CRLF + CRLF + QStringLiteral("Error: ") +
           QString::number(numero) + QStringLiteral(" - ") + descripcion;
}

// Each test gets a fresh temporary drive whose folder Programas holds three files: a normal one,
// one made read-only on the host and one whose name starts with a dot.
class Varios : public ::testing::Test {
protected:
    void SetUp() override {
        unidad.Carpeta(QStringLiteral("Programas"));
        unidad.Fichero(QStringLiteral("Programas/Setup.lst"));
        unidad.Fichero(QStringLiteral("Programas/solo.txt"));
        unidad.Fichero(QStringLiteral("Programas/.oculto"));
        // Owner read only, so the table can show that a read-only file still counts as existing.
        QFile::setPermissions(unidad.Host(QStringLiteral("Programas/solo.txt")), QFile::ReadOwner);
    }
    // Member order matters: the drive is built first, real is built from its configuration, and
    // plataforma then wraps real.
    UnidadTemporal unidad;
    PlataformaPosix real{unidad.Configuracion()};
    PlataformaGrabadora plataforma{real};
    // Collects the messages the utilities would show, so tests can check their text, icon and
    // buttons.
    InterfazGuion interfaz;
};

// ExisteFichero and ExisteDirectorio differ only for a folder named without a trailing separator,
// which is a directory but not a file; the dot-named file counts as absent for both, and a
// wildcard counts as present when something matches.
TEST_F(Varios, ExisteFicheroYExisteDirectorio) {
    struct Caso {
        const char* nombre;
        QString ruta;
        bool fichero, directorio;
    };
    const std::vector<Caso> casos = {
        {"fichero normal", QStringLiteral("C:\\Programas\\Setup.lst"), true, true},
        {"fichero en otro caso", QStringLiteral("C:\\PROGRAMAS\\setup.LST"), true, true},
        {"fichero de solo lectura", QStringLiteral("C:\\Programas\\solo.txt"), true, true},
        {"fichero oculto", QStringLiteral("C:\\Programas\\.oculto"), false, false},
        {"carpeta", QStringLiteral("C:\\Programas"), false, true},
        {"carpeta con barra final", QStringLiteral("C:\\Programas\\"), true, true},
        {"raiz de la unidad", QStringLiteral("C:\\"), false, true},
        {"comodin", QStringLiteral("C:\\Programas\\*.lst"), true, true},
        {"comodin sin coincidencias", QStringLiteral("C:\\Programas\\*.mdb"), false, false},
        {"no existe", QStringLiteral("C:\\Programas\\Alder"), false, false},
        {"carpeta que no existe con barra", QStringLiteral("C:\\Programas\\Alder\\"), false, false},
    };
    for (const auto& caso : casos) {
        // Tags any failure inside the loop with the case name.
        SCOPED_TRACE(caso.nombre);
        EXPECT_EQ(ExisteFichero(plataforma, caso.ruta), caso.fichero);
        EXPECT_EQ(ExisteDirectorio(plataforma, caso.ruta), caso.directorio);
    }
    // Errors of the listing itself reach the caller.
    EXPECT_EQ(NumeroError([&] { ExisteFichero(plataforma, QStringLiteral("Q:\\x")); }),
              ErrorPlataforma::DispositivoNoDisponible);
    // A character not allowed in a name comes back as NombreIncorrecto, not as a plain false.
    EXPECT_EQ(NumeroError([&] { ExisteDirectorio(plataforma, QStringLiteral("C:\\a|b")); }),
              ErrorPlataforma::NombreIncorrecto);
    // Neither function shows a message, not even when its listing throws.
    EXPECT_TRUE(interfaz.mensajes.empty());
}

// An existing folder is found by one listing of the whole path, and no level is probed or created.
TEST_F(Varios, CreaDirectorioExistenteNoPruebaNiveles) {
    EXPECT_TRUE(CreaDirectorio(plataforma, interfaz, QStringLiteral("C:\\Programas")));
    EXPECT_EQ(plataforma.listados, QStringList{QStringLiteral("C:\\Programas")});
    EXPECT_TRUE(plataforma.creadas.isEmpty());
    EXPECT_TRUE(interfaz.mensajes.empty());
}

// Each case first lists the whole path, then each prefix from the drive root with a trailing
// separator; only levels not found are created, named without the separator. For
// "C:\Programas\Alder\BDD" that lists five paths and creates "C:\Programas\Alder" and then
// "C:\Programas\Alder\BDD".
TEST_F(Varios, CreaDirectorioNivelANivel) {
    struct Caso {
        const char* nombre;
        QString ruta;
        QStringList listados, creadas;
    };
    const std::vector<Caso> casos = {
        {"dos niveles nuevos",
         QStringLiteral("C:\\Programas\\Alder\\BDD"),
         {"C:\\Programas\\Alder\\BDD",
          "C:\\",
          "C:\\Programas\\",
          "C:\\Programas\\Alder\\",
          "C:\\Programas\\Alder\\BDD\\"},
         {"C:\\Programas\\Alder", "C:\\Programas\\Alder\\BDD"}},
        {"barra final sin nivel vacio",
         QStringLiteral("C:\\Programas\\Cedar\\"),
         {"C:\\Programas\\Cedar\\", "C:\\", "C:\\Programas\\", "C:\\Programas\\Cedar\\"},
         {"C:\\Programas\\Cedar"}},
        {"separador doble tras la unidad",
         QStringLiteral("C:\\\\Iris"),
         {"C:\\\\Iris", "C:\\", "C:\\\\", "C:\\\\Iris\\"},
         {"C:\\\\Iris"}},
        {"nivel existente en otro caso",
         QStringLiteral("C:\\PROGRAMAS\\Larch"),
         {"C:\\PROGRAMAS\\Larch", "C:\\", "C:\\PROGRAMAS\\", "C:\\PROGRAMAS\\Larch\\"},
         {"C:\\PROGRAMAS\\Larch"}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // The fixture's platform is shared by all cases, so its records are cleared each time.
        plataforma.listados.clear();
        plataforma.creadas.clear();
        EXPECT_TRUE(CreaDirectorio(plataforma, interfaz, caso.ruta));
        EXPECT_EQ(plataforma.listados, caso.listados);
        EXPECT_EQ(plataforma.creadas, caso.creadas);
        // RutaHost turns the Windows path into the host path, so the check looks at the real disk.
        EXPECT_TRUE(QFileInfo(real.RutaHost(caso.ruta)).isDir());
    }
    EXPECT_TRUE(QFileInfo(unidad.Host(QStringLiteral("Programas/Alder/BDD"))).isDir());
    EXPECT_TRUE(QFileInfo(unidad.Host(QStringLiteral("Programas/Larch"))).isDir());
    EXPECT_TRUE(QFileInfo(unidad.Host(QStringLiteral("Iris"))).isDir());
    EXPECT_TRUE(interfaz.mensajes.empty());
}

// On failure CreaDirectorio returns false and shows one message built from the error's number and
// description, with no icon and only an OK button; the last case makes its second new level fail
// after the first was created.
TEST_F(Varios, CreaDirectorioInformaDelErrorYDevuelveFalso) {
    struct Caso {
        const char* nombre;
        QString ruta;
        QString carpetaQueFalla;
        int numero;
    };
    const std::vector<Caso> casos = {
        {"unidad que no existe", QStringLiteral("Q:\\Programas\\Alder"), {}, ErrorPlataforma::DispositivoNoDisponible},
        {"ruta de red", QStringLiteral("\\\\servidor\\recurso\\Alder"), {}, ErrorPlataforma::RutaNoEncontrada},
        {"nombre mal formado", QStringLiteral("C:\\Programas\\Al|der"), {}, ErrorPlataforma::NombreIncorrecto},
        {"fallo en el segundo nivel",
         QStringLiteral("C:\\Programas\\Birch\\BDD"),
         QStringLiteral("C:\\Programas\\Birch\\BDD"),
         ErrorPlataforma::PermisoDenegado},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Messages and the injected failure are reset per case, so one case's dialog cannot count
        // in another.
        interfaz.mensajes.clear();
        plataforma.carpetaQueFalla = caso.carpetaQueFalla;
        EXPECT_FALSE(CreaDirectorio(plataforma, interfaz, caso.ruta));
        ASSERT_EQ(interfaz.mensajes.size(), 1u);
        EXPECT_EQ(interfaz.mensajes[0].texto,
                  MensajeCreaDirectorio(caso.ruta, caso.numero, ErrorPlataforma::DeNumero(caso.numero).Descripcion()));
        EXPECT_EQ(interfaz.mensajes[0].icono, Icono::Ninguno);
        EXPECT_EQ(interfaz.mensajes[0].botones, Botones::Aceptar);
    }
    // The level made before the failure stays.
    EXPECT_TRUE(QFileInfo(unidad.Host(QStringLiteral("Programas/Birch"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(unidad.Host(QStringLiteral("Programas/Birch/BDD"))));
}

// With a network path the first listing, of the whole path, already fails, so no server or share
// prefix is probed and nothing is created.
TEST_F(Varios, CreaDirectorioDeRedPruebaElServidorSinBarra) {
    EXPECT_FALSE(CreaDirectorio(plataforma, interfaz, QStringLiteral("\\\\servidor\\recurso")));
    // The whole path, and then nothing else: the first listing already fails.
    EXPECT_EQ(plataforma.listados, QStringList{QStringLiteral("\\\\servidor\\recurso")});
    EXPECT_TRUE(plataforma.creadas.isEmpty());
}

// Deletion succeeds on a file with read-only, hidden and system attributes named in another case;
// each failing path then shows one fixed message ending in the path instead of throwing.
TEST_F(Varios, BorraFichero) {
    unidad.Fichero(QStringLiteral("Programas/viejo.dll"));
    QFile::setPermissions(unidad.Host(QStringLiteral("Programas/viejo.dll")), QFile::ReadOwner);
    // Set through the real platform so the file on disk carries all three attributes before
    // deletion.
    real.PonAtributos(QStringLiteral("C:\\Programas\\viejo.dll"),
                      Atributo::SoloLectura | Atributo::Oculto | Atributo::Sistema);

    // Upper and lower case differ from the name on disk, so deletion has to find the file
    // regardless of case.
    BorraFichero(plataforma, interfaz, QStringLiteral("C:\\programas\\VIEJO.DLL"));
    EXPECT_FALSE(unidad.Existe(QStringLiteral("Programas/viejo.dll")));
    EXPECT_TRUE(interfaz.mensajes.empty());

    struct Caso {
        const char* nombre;
        QString ruta;
    };
    const std::vector<Caso> casos = {
        {"no existe", QStringLiteral("C:\\Programas\\viejo.dll")},
        {"falta la carpeta", QStringLiteral("C:\\Nada\\viejo.dll")},
        {"unidad sin asignar", QStringLiteral("Q:\\viejo.dll")},
        {"es una carpeta", QStringLiteral("C:\\Programas")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        interfaz.mensajes.clear();
        BorraFichero(plataforma, interfaz, caso.ruta);
        ASSERT_EQ(interfaz.mensajes.size(), 1u);
        EXPECT_EQ(interfaz.mensajes[0].texto,
                  QStringLiteral("No se ha podido borrar el fichero") + CRLF + CRLF + caso.ruta);
        EXPECT_EQ(interfaz.mensajes[0].icono, Icono::Ninguno);
        EXPECT_EQ(interfaz.mensajes[0].botones, Botones::Aceptar);
    }
    // The "es una carpeta" case leaves the folder in place.
    EXPECT_TRUE(QFileInfo(unidad.Host(QStringLiteral("Programas"))).isDir());
}

// CopiaFichero replaces an existing destination, and a missing source reaches the caller as
// ArchivoNoEncontrado with no message shown.
TEST_F(Varios, CopiaFicheroSustituyeYPasaLosErrores) {
    unidad.Fichero(QStringLiteral("Programas/MTR_EMPRESA.MDB"), "maestra nueva");
    unidad.Fichero(QStringLiteral("Programas/EMPRESA.MDB"), "copia vieja de la terminal");
    CopiaFichero(
        plataforma, QStringLiteral("C:\\Programas\\MTR_EMPRESA.MDB"), QStringLiteral("C:\\Programas\\EMPRESA.MDB"));
    EXPECT_EQ(unidad.Lee(QStringLiteral("Programas/EMPRESA.MDB")), QByteArray("maestra nueva"));
    EXPECT_EQ(NumeroError([&] {
                  CopiaFichero(
                      plataforma, QStringLiteral("C:\\Programas\\NO.MDB"), QStringLiteral("C:\\Programas\\X.MDB"));
              }),
              ErrorPlataforma::ArchivoNoEncontrado);
    EXPECT_TRUE(interfaz.mensajes.empty());
}

// The first three bytes of the file are replaced by a fixed sequence and the rest is kept, so
// "0123456789" keeps "3456789"; a file that does not exist is created holding only those three
// bytes, and a missing folder throws RutaNoEncontrada.
TEST_F(Varios, RestauraCabeceraEjecutable) {
    unidad.Fichero(QStringLiteral("Programas/prog.exe"), "0123456789");
    RestauraCabeceraEjecutable(plataforma, QStringLiteral("C:\\Programas\\prog.exe"));
    EXPECT_EQ(unidad.Lee(QStringLiteral("Programas/prog.exe")),
              QByteArray("\x4D\x5A\x90"
                         "3456789"));

    RestauraCabeceraEjecutable(plataforma, QStringLiteral("C:\\Programas\\nuevo.exe"));
    EXPECT_EQ(unidad.Lee(QStringLiteral("Programas/nuevo.exe")), QByteArray("\x4D\x5A\x90"));

    EXPECT_EQ(NumeroError([&] { RestauraCabeceraEjecutable(plataforma, QStringLiteral("C:\\Nada\\prog.exe")); }),
              ErrorPlataforma::RutaNoEncontrada);
}

// All three locations come from the platform's configuration: the system folder as given, common
// files from the CommonProgramFiles variable, and the application folder as the Windows form of
// its host folder.
TEST(VariosUbicaciones, SistemaArchivosComunesYAplicacion) {
    UnidadTemporal unidad;
    unidad.Carpeta(QStringLiteral("Instalador"));
    auto configuracion = unidad.Configuracion();
    configuracion.directorioSistema = QStringLiteral("C:\\FakeWin\\System32");
    configuracion.directorioAplicacionHost = unidad.Host(QStringLiteral("Instalador"));
    configuracion.entorno = std::map<QString, QString>{
        {QStringLiteral("CommonProgramFiles"), QStringLiteral("C:\\Archivos de programa\\Archivos comunes")}};
    PlataformaPosix plataforma(configuracion);
    EXPECT_EQ(DirectorioSistema(plataforma), QStringLiteral("C:\\FakeWin\\System32"));
    EXPECT_EQ(DirectorioArchivosComunes(plataforma), QStringLiteral("C:\\Archivos de programa\\Archivos comunes"));
    EXPECT_EQ(DirectorioAplicacion(plataforma), QStringLiteral("C:\\Instalador"));

    configuracion.entorno = std::map<QString, QString>{};
    configuracion.directorioSistema.clear();
    // With the application folder at the drive's host root the Windows form is "C:\", and with no
    // variable and no system folder both come back empty.
    configuracion.directorioAplicacionHost = unidad.Host();
    PlataformaPosix vacia(configuracion);
    EXPECT_EQ(DirectorioArchivosComunes(vacia), QString());
    EXPECT_EQ(DirectorioSistema(vacia), QString());
    EXPECT_EQ(DirectorioAplicacion(vacia), QStringLiteral("C:\\"));
}

// Horizontally the window is centred, (15360 − 7200) / 2 = 4080; neither axis is clamped, so a
// window larger than the screen gets a negative position.
TEST(VariosPuros, CentraFormulario) {
    struct Caso {
        const char* nombre;
        QSize pantalla, ventana;
        QPoint esperado;
    };
    const std::vector<Caso> casos = {
        {"1024x768 con la ventana del asistente", {15360, 11520}, {7200, 5400}, {4080, 2560}},
        {"ventana mas alta que la pantalla, sin recortar", {9600, 7200}, {7200, 7200}, {1200, -500}},
        {"ventana mas ancha que la pantalla, sin recortar", {7200, 7200}, {9600, 3200}, {-1200, 1500}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        EXPECT_EQ(CentraFormulario(caso.pantalla, caso.ventana), caso.esperado);
    }
}

// ConectorWhere gives " AND " once "where" appears anywhere in any case, even inside another word
// or a quoted value, and " WHERE " otherwise.
TEST(VariosPuros, Conectores) {
    struct Caso {
        const char* nombre;
        QString texto, esperado;
    };
    const std::vector<Caso> dondes = {
        {"tabla entera", QStringLiteral("SELECT * FROM Clientes"), QStringLiteral(" WHERE ")},
        {"where en minusculas", QStringLiteral("select * from Clientes where Codigo = 1"), QStringLiteral(" AND ")},
        {"dentro de otra palabra", QStringLiteral("SELECT * FROM SomeWhereElse"), QStringLiteral(" AND ")},
        {"dentro de un valor", QStringLiteral("INSERT INTO Notas VALUES ('somewhere')"), QStringLiteral(" AND ")},
        {"texto vacio", QString(), QStringLiteral(" WHERE ")},
    };
    for (const auto& caso : dondes) {
        SCOPED_TRACE(caso.nombre);
        EXPECT_EQ(ConectorWhere(caso.texto), caso.esperado);
    }
    // ConectorAnd gives nothing for empty text or text of spaces only, and " AND " otherwise; a
    // tab is not treated as a blank.
    const std::vector<Caso> ands = {
        {"vacio", QString(), QString()},
        {"solo blancos", QStringLiteral("    "), QString()},
        {"condicion", QStringLiteral(" Empresa = 1 "), QStringLiteral(" AND ")},
        {"un tabulador no es un blanco", QStringLiteral("\t"), QStringLiteral(" AND ")},
    };
    for (const auto& caso : ands) {
        SCOPED_TRACE(caso.nombre);
        EXPECT_EQ(ConectorAnd(caso.texto), caso.esperado);
    }
}

} // namespace
