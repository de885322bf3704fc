// Windows paths on the host: drive map, case, separators, listing filters, attributes, files.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <sys/xattr.h>

#include "UnidadTemporal.h"

namespace {

QStringList Nombres(const std::vector<EntradaListado>& entradas) {
    QStringList nombres;
    for (const auto& e : entradas) nombres << e.nombre;
    nombres.sort(Qt::CaseInsensitive);
    return nombres;
}

bool AtributosExtendidosDisponibles(const QString& carpeta) {
    const QString prueba = carpeta + QStringLiteral("/.prueba-xattr");
    QFile f(prueba);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.close();
    // Only whether setxattr returns 0 matters here; the attribute's name and one-byte value are
    // never read back.
    const bool bien = ::setxattr(QFile::encodeName(prueba).constData(), "user.atributos", "H", 1, 0) == 0;
    // The probe file is removed whatever the outcome, so it never shows up in a listing of the
    // folder.
    QFile::remove(prueba);
    return bien;
}

// Each test gets a fresh drive holding the nested folder Programas/Alder/BDD and a Setup.lst file
// at the root. The path cases rely on these existing levels to show how their stored case replaces
// the case a caller typed.
class PlataformaRutas : public ::testing::Test {
protected:
    void SetUp() override {
        unidad.Carpeta(QStringLiteral("Programas/Alder/BDD"));
        unidad.Fichero(QStringLiteral("Setup.lst"), "lista");
    }
    UnidadTemporal unidad;
};

struct CasoRuta {
    const char* nombre;
    QString ruta;
    QString esperada; // relative host path under C:, or an absolute one
    int error;        // expected error number, 0 for none
};

// RutaHost has to accept every Windows spelling and map it to the host path under the drive's
// folder. Existing levels take their stored case, for example PROGRAMAS\alder\bdd becomes
// Programas/Alder/BDD. A level that does not exist keeps the case it was given, once the levels
// above it are matched. A ".." step never climbs above the drive root. Z maps to the host's root.
// Bad names, unmapped drives and network paths throw their own error numbers.
TEST_F(PlataformaRutas, RutaHostSigueLasReglasDeLaUnidad) {
    auto configuracion = unidad.Configuracion();
    // D is mapped to a folder that does not exist, which is what gives "unidad sin carpeta" its
    // DispositivoNoDisponible; Q is not mapped at all.
    configuracion.unidades[u'D'] = unidad.Fuera(QStringLiteral("no-existe"));
    PlataformaPosix plataforma(configuracion);

    const std::vector<CasoRuta> casos = {
        {"doble separador en la raiz", QStringLiteral("C:\\\\Setup.lst"), QStringLiteral("Setup.lst"), 0},
        {"doble separador en medio", QStringLiteral("C:\\Programas\\\\Alder"), QStringLiteral("Programas/Alder"), 0},
        {"con raiz sin unidad", QStringLiteral("\\Programas\\Alder"), QStringLiteral("Programas/Alder"), 0},
        {"relativa desde C:\\", QStringLiteral("Programas\\Alder"), QStringLiteral("Programas/Alder"), 0},
        {"letra de unidad minuscula", QStringLiteral("c:\\Setup.lst"), QStringLiteral("Setup.lst"), 0},
        {"barra normal", QStringLiteral("C:/Programas/Alder/BDD"), QStringLiteral("Programas/Alder/BDD"), 0},
        {"mayusculas distintas", QStringLiteral("C:\\PROGRAMAS\\alder\\bdd"), QStringLiteral("Programas/Alder/BDD"), 0},
        {"nivel nuevo conserva su caso",
         QStringLiteral("C:\\programas\\NuevaCarpeta\\Sub.TXT"),
         QStringLiteral("Programas/NuevaCarpeta/Sub.TXT"),
         0},
        {"punto y punto punto",
         QStringLiteral("C:\\Programas\\Alder\\..\\Alder\\.\\BDD"),
         QStringLiteral("Programas/Alder/BDD"),
         0},
        {"punto punto no sube de la raiz", QStringLiteral("C:\\..\\..\\Setup.lst"), QStringLiteral("Setup.lst"), 0},
        {"raiz de la unidad", QStringLiteral("C:\\"), QString(), 0},
        {"unidad Z es la raiz del sistema", QStringLiteral("Z:\\tmp\\..\\etc"), QStringLiteral("/etc"), 0},
        {"menor que", QStringLiteral("C:\\Pro<gramas"), {}, ErrorPlataforma::NombreIncorrecto},
        {"barra vertical", QStringLiteral("C:\\a|b"), {}, ErrorPlataforma::NombreIncorrecto},
        {"comillas", QStringLiteral("C:\\a\"b"), {}, ErrorPlataforma::NombreIncorrecto},
        {"dos puntos en un nombre", QStringLiteral("C:\\a\\b:c"), {}, ErrorPlataforma::NombreIncorrecto},
        {"caracter de control", QStringLiteral("C:\\a") + QChar(7), {}, ErrorPlataforma::NombreIncorrecto},
        {"caracter nulo",
         QStringLiteral("C:\\a") + QChar(0) + QStringLiteral("b"),
         {},
         ErrorPlataforma::NombreIncorrecto},
        {"comodin fuera de un listado", QStringLiteral("C:\\*.lst"), {}, ErrorPlataforma::NombreIncorrecto},
        {"texto vacio", QString(), {}, ErrorPlataforma::NombreIncorrecto},
        {"unidad sin asignar", QStringLiteral("Q:\\Programas"), {}, ErrorPlataforma::DispositivoNoDisponible},
        {"unidad sin carpeta", QStringLiteral("D:\\"), {}, ErrorPlataforma::DispositivoNoDisponible},
        {"ruta de red", QStringLiteral("\\\\servidor\\recurso\\x"), {}, ErrorPlataforma::RutaNoEncontrada},
        {"ruta de red con barras normales",
         QStringLiteral("//servidor/recurso"),
         {},
         ErrorPlataforma::RutaNoEncontrada},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        QString obtenida;
        // NumeroError runs the call and gives its error number for comparison with caso.error,
        // where 0 means no error is expected; obtenida is only filled when the call returns
        // normally.
        EXPECT_EQ(NumeroError([&] { obtenida = plataforma.RutaHost(caso.ruta); }), caso.error);
        if (caso.error == 0) {
            // A relative expectation is resolved under drive C through unidad.Host; an expectation
            // starting with '/' is already a host path, as in the Z: case that expects /etc.
            const QString esperada = caso.esperada.startsWith(u'/') ? caso.esperada : unidad.Host(caso.esperada);
            // Both sides go through cleanPath so that a trailing separator or a doubled slash does
            // not fail the comparison, for example for the drive root, whose expectation is the
            // empty relative path.
            EXPECT_EQ(QDir::cleanPath(obtenida), QDir::cleanPath(esperada));
        }
    }
}

// The case-insensitive match must also fold letters outside ASCII: ñANDÚ has to find the stored
// Ñandú.
TEST_F(PlataformaRutas, NombresUnicodeSeEncuentranSinDistinguirMayusculas) {
    unidad.Fichero(QStringLiteral("Programas/Año Ñandú.txt"));
    PlataformaPosix plataforma(unidad.Configuracion());
    EXPECT_EQ(plataforma.RutaHost(QStringLiteral("C:\\programas\\AÑO ñANDÚ.TXT")),
              unidad.Host(QStringLiteral("Programas/Año Ñandú.txt")));
}

TEST_F(PlataformaRutas, RutaWindowsEligeLaUnidadMasLarga) {
    auto configuracion = unidad.Configuracion();
    unidad.Carpeta(QStringLiteral("Datos"));
    configuracion.unidades[u'D'] = unidad.Host(QStringLiteral("Datos"));
    PlataformaPosix plataforma(configuracion);

    EXPECT_EQ(plataforma.RutaWindows(unidad.Host(QStringLiteral("Programas/Alder"))),
              QStringLiteral("C:\\Programas\\Alder"));
    // The drive folder itself maps to "C:\" both without and with a trailing slash.
    EXPECT_EQ(plataforma.RutaWindows(unidad.Host()), QStringLiteral("C:\\"));
    EXPECT_EQ(plataforma.RutaWindows(unidad.Host() + u'/'), QStringLiteral("C:\\"));
    EXPECT_EQ(plataforma.RutaWindows(unidad.Host(QStringLiteral("Datos/x.mdb"))), QStringLiteral("D:\\x.mdb"));
    // A sibling whose name only starts like the drive's folder is not on the drive.
    EXPECT_EQ(plataforma.RutaWindows(unidad.Host() + QStringLiteral("otra/x")),
              QStringLiteral("Z:") + QString(unidad.Host() + QStringLiteral("otra/x")).replace(u'/', u'\\'));
    // A host path under no mapped drive goes to Z: with its full host path and slashes turned into
    // backslashes.
    EXPECT_EQ(plataforma.RutaWindows(QStringLiteral("/etc/hosts")), QStringLiteral("Z:\\etc\\hosts"));
    std::vector<QChar> letras{u'C', u'D', u'Z'};
    // Unidades gives the mapped letters in alphabetical order; the vector comparison checks the
    // order as well as the letters.
    EXPECT_EQ(plataforma.Unidades(), letras);
}

// Drive C is set to a symlink that points at the real folder. A path given through the real folder
// and a path given through the link must both map back to C:.
TEST_F(PlataformaRutas, RutaWindowsConLaUnidadDadaPorUnEnlace) {
    ASSERT_TRUE(QFile::link(unidad.Host(), unidad.Fuera(QStringLiteral("enlace"))));
    auto configuracion = unidad.Configuracion();
    configuracion.unidades[u'C'] = unidad.Fuera(QStringLiteral("enlace"));
    PlataformaPosix plataforma(configuracion);
    EXPECT_EQ(plataforma.RutaWindows(unidad.Host(QStringLiteral("Programas/Alder"))),
              QStringLiteral("C:\\Programas\\Alder"));
    EXPECT_EQ(plataforma.RutaWindows(unidad.Fuera(QStringLiteral("enlace/Setup.lst"))),
              QStringLiteral("C:\\Setup.lst"));
}

// DirectorioAplicacion drops a trailing separator, so Instalador/ gives C:\Instalador. The drive
// root is the exception: it stays C:\, because C: alone is a different Windows path.
TEST_F(PlataformaRutas, DirectorioAplicacionSinSeparadorFinalSalvoEnLaRaiz) {
    unidad.Carpeta(QStringLiteral("Instalador"));
    struct Caso {
        const char* nombre;
        QString host;
        QString esperado;
    };
    const std::vector<Caso> casos = {
        {"carpeta", unidad.Host(QStringLiteral("Instalador")), QStringLiteral("C:\\Instalador")},
        {"carpeta con barra final", unidad.Host(QStringLiteral("Instalador/")), QStringLiteral("C:\\Instalador")},
        {"raiz de la unidad", unidad.Host(), QStringLiteral("C:\\")},
        {"fuera de la unidad", QStringLiteral("/opt/instalador"), QStringLiteral("Z:\\opt\\instalador")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Each case builds its own configuration and platform, because directorioAplicacionHost is
        // handed over at construction.
        auto configuracion = unidad.Configuracion();
        configuracion.directorioAplicacionHost = caso.host;
        PlataformaPosix plataforma(configuracion);
        EXPECT_EQ(plataforma.DirectorioAplicacion(), caso.esperado);
    }
}

// The listing drive holds two .txt files whose extensions differ in case, a name without a dot, a
// name starting with a dot, a read-only file and a subfolder. The filter cases below need each of
// these.
class PlataformaListado : public ::testing::Test {
protected:
    void SetUp() override {
        unidad.Fichero(QStringLiteral("Datos/a.txt"));
        unidad.Fichero(QStringLiteral("Datos/B.TXT"));
        unidad.Fichero(QStringLiteral("Datos/leeme"));
        unidad.Fichero(QStringLiteral("Datos/.oculto"));
        unidad.Fichero(QStringLiteral("Datos/solo.txt"));
        unidad.Carpeta(QStringLiteral("Datos/sub"));
        // Only read bits are left on solo.txt; AtributosDeLasEntradas expects this to be reported
        // as SoloLectura.
        QFile::setPermissions(unidad.Host(QStringLiteral("Datos/solo.txt")), QFile::ReadOwner | QFile::ReadGroup);
    }
    UnidadTemporal unidad;
};

// Lista returns plain files by default; Directorio adds subfolders and the "." and ".." entries,
// and Oculto adds dot-named files. The wildcards follow Windows rules: *.* also matches a name
// without a dot, *. matches only names without an extension, and ? stands for exactly one
// character. A trailing separator lists the folder's contents. A folder named exactly is returned
// only when Directorio is asked for, under its stored name. A missing folder, a file used as a
// folder and empty text give an empty list, not an error.
TEST_F(PlataformaListado, FiltroDeAtributosYComodines) {
    PlataformaPosix plataforma(unidad.Configuracion());
    struct Caso {
        const char* nombre;
        QString ruta;
        unsigned atributos;
        QStringList esperados;
    };
    // This shorthand keeps the table rows short; kDir is the only bit those rows pass.
    const unsigned kDir = Atributo::Directorio;
    const std::vector<Caso> casos = {
        {"extension en cualquier caso",
         QStringLiteral("C:\\Datos\\*.txt"),
         Atributo::Normal,
         {"a.txt", "B.TXT", "solo.txt"}},
        {"*.* coge nombres sin punto",
         QStringLiteral("C:\\Datos\\*.*"),
         Atributo::Normal,
         {"a.txt", "B.TXT", "leeme", "solo.txt"}},
        {"carpetas pedidas",
         QStringLiteral("C:\\Datos\\*.*"),
         kDir,
         {".", "..", "a.txt", "B.TXT", "leeme", "solo.txt", "sub"}},
        {"ocultos pedidos",
         QStringLiteral("C:\\Datos\\*"),
         Atributo::Oculto,
         {".oculto", "a.txt", "B.TXT", "leeme", "solo.txt"}},
        {"interrogacion es un caracter", QStringLiteral("C:\\Datos\\?.txt"), Atributo::Normal, {"a.txt", "B.TXT"}},
        {"*. coge nombres sin extension", QStringLiteral("C:\\Datos\\*."), Atributo::Normal, {"leeme"}},
        {"nombre.* coge el nombre sin punto", QStringLiteral("C:\\Datos\\leeme.*"), Atributo::Normal, {"leeme"}},
        {"barra final lista el contenido",
         QStringLiteral("C:\\Datos\\"),
         Atributo::Normal,
         {"a.txt", "B.TXT", "leeme", "solo.txt"}},
        {"barra final con carpetas da el punto",
         QStringLiteral("C:\\datos\\"),
         kDir,
         {".", "..", "a.txt", "B.TXT", "leeme", "solo.txt", "sub"}},
        {"carpeta sin pedirla", QStringLiteral("C:\\Datos\\SUB"), Atributo::Normal, {}},
        {"carpeta pedida, nombre guardado", QStringLiteral("C:\\Datos\\SUB"), kDir, {"sub"}},
        {"fichero sin comodines", QStringLiteral("C:\\DATOS\\b.txt"), Atributo::Normal, {"B.TXT"}},
        {"oculto sin pedirlo", QStringLiteral("C:\\Datos\\.oculto"), kDir, {}},
        {"carpeta que falta", QStringLiteral("C:\\Nada\\*.txt"), kDir, {}},
        {"fichero como carpeta", QStringLiteral("C:\\Datos\\a.txt\\"), kDir, {}},
        {"texto vacio", QString(), kDir, {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // The expected names are sorted the same way as in Nombres, so the comparison ignores
        // listing order.
        QStringList esperados = caso.esperados;
        esperados.sort(Qt::CaseInsensitive);
        EXPECT_EQ(Nombres(plataforma.Lista(caso.ruta, caso.atributos)), esperados);
    }
}

// Unlike the empty results above, malformed patterns throw. A wildcard in a folder level and a
// wildcard followed by a trailing separator both give NombreIncorrecto. An unmapped drive gives
// DispositivoNoDisponible and a network path gives RutaNoEncontrada.
TEST_F(PlataformaListado, ErroresDelListado) {
    PlataformaPosix plataforma(unidad.Configuracion());
    EXPECT_EQ(NumeroError([&] { plataforma.Lista(QStringLiteral("C:\\Dat*\\a.txt"), 0); }),
              ErrorPlataforma::NombreIncorrecto);
    EXPECT_EQ(NumeroError([&] { plataforma.Lista(QStringLiteral("C:\\Datos\\*\\"), 0); }),
              ErrorPlataforma::NombreIncorrecto);
    EXPECT_EQ(NumeroError([&] { plataforma.Lista(QStringLiteral("R:\\*.*"), 0); }),
              ErrorPlataforma::DispositivoNoDisponible);
    EXPECT_EQ(NumeroError([&] { plataforma.Lista(QStringLiteral("\\\\srv\\c\\*.*"), 0); }),
              ErrorPlataforma::RutaNoEncontrada);
}

// A drive with nothing in it still lists as a folder. Asking for folders at its root gives only
// ".", with no "..", and a plain-file listing of it is empty.
TEST_F(PlataformaListado, UnidadVaciaExisteComoCarpeta) {
    UnidadTemporal vacia;
    PlataformaPosix plataforma(vacia.Configuracion());
    const auto entradas = plataforma.Lista(QStringLiteral("C:\\"), Atributo::Directorio);
    ASSERT_EQ(Nombres(entradas), QStringList{QStringLiteral(".")});
    // The "." entry at the root carries the Directorio bit.
    EXPECT_EQ(entradas[0].atributos & Atributo::Directorio, Atributo::Directorio);
    EXPECT_TRUE(plataforma.Lista(QStringLiteral("C:\\"), Atributo::Normal).empty());
}

TEST_F(PlataformaListado, AtributosDeLasEntradas) {
    PlataformaPosix plataforma(unidad.Configuracion());
    // All three optional classes are requested, so no entry is filtered out. When the listing does
    // not hold exactly one entry the lambda returns 0xFFFF, so that case is reported through the
    // comparison rather than by indexing an empty vector.
    auto atributos = [&](const QString& ruta) {
        const auto e = plataforma.Lista(ruta, Atributo::Directorio | Atributo::Oculto | Atributo::Sistema);
        return e.size() == 1 ? e[0].atributos : 0xFFFFu;
    };
    // A regular file is reported as Archivo; missing write bits add SoloLectura, a leading dot
    // adds Oculto, and a folder carries Directorio alone.
    EXPECT_EQ(atributos(QStringLiteral("C:\\Datos\\a.txt")), Atributo::Archivo);
    EXPECT_EQ(atributos(QStringLiteral("C:\\Datos\\solo.txt")), Atributo::Archivo | Atributo::SoloLectura);
    EXPECT_EQ(atributos(QStringLiteral("C:\\Datos\\.oculto")), Atributo::Archivo | Atributo::Oculto);
    EXPECT_EQ(atributos(QStringLiteral("C:\\Datos\\sub")), Atributo::Directorio);
}

// PonAtributos sets read-only, hidden and system on a file named in another case than it is
// stored. Where extended attributes work, the file drops out of a Normal listing. An Oculto
// listing still hides it, because Sistema is also set, and only asking for both shows it with
// every flag.
TEST_F(PlataformaListado, PonAtributosOcultaMarcaSistemaYLimpia) {
    PlataformaPosix plataforma(unidad.Configuracion());
    const QString ruta = QStringLiteral("C:\\Datos\\A.TXT");
    const unsigned todos = Atributo::Oculto | Atributo::Sistema;
    plataforma.PonAtributos(ruta, Atributo::SoloLectura | Atributo::Oculto | Atributo::Sistema);

    if (AtributosExtendidosDisponibles(unidad.Host())) {
        EXPECT_TRUE(plataforma.Lista(ruta, Atributo::Normal).empty());
        EXPECT_TRUE(plataforma.Lista(ruta, Atributo::Oculto).empty()) << "system still filtered";
        const auto e = plataforma.Lista(ruta, todos);
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e[0].atributos, Atributo::Archivo | Atributo::SoloLectura | todos);
    } else {
        // Without extended attributes only read-only is kept.
        const auto e = plataforma.Lista(ruta, Atributo::Normal);
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e[0].atributos, Atributo::Archivo | Atributo::SoloLectura);
    }

    // Setting Normal clears all flags. It also gives back write permission on the host, which
    // shows that SoloLectura is kept in the file's permissions.
    plataforma.PonAtributos(ruta, Atributo::Normal);
    const auto e = plataforma.Lista(ruta, Atributo::Normal);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].atributos, Atributo::Archivo);
    EXPECT_TRUE(QFileInfo(unidad.Host(QStringLiteral("Datos/a.txt"))).isWritable());

    // A missing file in an existing folder gives ArchivoNoEncontrado; a missing folder gives
    // RutaNoEncontrada.
    EXPECT_EQ(NumeroError([&] { plataforma.PonAtributos(QStringLiteral("C:\\Datos\\no.txt"), 0); }),
              ErrorPlataforma::ArchivoNoEncontrado);
    EXPECT_EQ(NumeroError([&] { plataforma.PonAtributos(QStringLiteral("C:\\Nada\\no.txt"), 0); }),
              ErrorPlataforma::RutaNoEncontrada);
}

// These tests start from an empty drive and create what each of them needs.
class PlataformaFicheros : public ::testing::Test {
protected:
    UnidadTemporal unidad;
};

// CreaCarpeta finds the parent without regard to case and creates the new level in the case it was
// given. Creating it again under another case gives ArchivoYaExiste. A missing parent gives
// RutaNoEncontrada, the drive root gives ErrorAcceso, and a wildcard gives NombreIncorrecto.
TEST_F(PlataformaFicheros, CreaYBorraCarpetas) {
    PlataformaPosix plataforma(unidad.Configuracion());
    unidad.Carpeta(QStringLiteral("Programas"));
    plataforma.CreaCarpeta(QStringLiteral("C:\\PROGRAMAS\\NuevoProducto"));
    EXPECT_TRUE(QFileInfo(unidad.Host(QStringLiteral("Programas/NuevoProducto"))).isDir());

    EXPECT_EQ(NumeroError([&] { plataforma.CreaCarpeta(QStringLiteral("C:\\programas\\nuevoproducto")); }),
              ErrorPlataforma::ArchivoYaExiste);
    EXPECT_EQ(NumeroError([&] { plataforma.CreaCarpeta(QStringLiteral("C:\\Falta\\Nivel")); }),
              ErrorPlataforma::RutaNoEncontrada);
    EXPECT_EQ(NumeroError([&] { plataforma.CreaCarpeta(QStringLiteral("C:\\")); }), ErrorPlataforma::ErrorAcceso);
    EXPECT_EQ(NumeroError([&] { plataforma.CreaCarpeta(QStringLiteral("C:\\Nuevo*")); }),
              ErrorPlataforma::NombreIncorrecto);

    // Removing a folder that still holds a file gives ErrorAcceso. A removal spelled in another
    // case succeeds, and repeating it afterwards gives RutaNoEncontrada, not ArchivoNoEncontrado.
    unidad.Fichero(QStringLiteral("Programas/Lleno/x"));
    EXPECT_EQ(NumeroError([&] { plataforma.BorraCarpeta(QStringLiteral("C:\\Programas\\Lleno")); }),
              ErrorPlataforma::ErrorAcceso);
    plataforma.BorraCarpeta(QStringLiteral("C:\\programas\\NUEVOPRODUCTO"));
    EXPECT_FALSE(unidad.Existe(QStringLiteral("Programas/NuevoProducto")));
    EXPECT_EQ(NumeroError([&] { plataforma.BorraCarpeta(QStringLiteral("C:\\Programas\\NuevoProducto")); }),
              ErrorPlataforma::RutaNoEncontrada);
}

TEST_F(PlataformaFicheros, BorraArchivoComoWindows) {
    PlataformaPosix plataforma(unidad.Configuracion());
    unidad.Fichero(QStringLiteral("d/uno.txt"));
    unidad.Fichero(QStringLiteral("d/solo.txt"));
    QFile::setPermissions(unidad.Host(QStringLiteral("d/solo.txt")), QFile::ReadOwner);

    plataforma.BorraArchivo(QStringLiteral("C:\\D\\UNO.TXT"));
    EXPECT_FALSE(unidad.Existe(QStringLiteral("d/uno.txt")));

    struct Caso {
        const char* nombre;
        QString ruta;
        int error;
    };
    const std::vector<Caso> casos = {
        {"solo lectura", QStringLiteral("C:\\d\\solo.txt"), ErrorPlataforma::ErrorAcceso},
        {"no existe", QStringLiteral("C:\\d\\uno.txt"), ErrorPlataforma::ArchivoNoEncontrado},
        {"es una carpeta", QStringLiteral("C:\\d"), ErrorPlataforma::ArchivoNoEncontrado},
        {"falta la carpeta", QStringLiteral("C:\\x\\uno.txt"), ErrorPlataforma::RutaNoEncontrada},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        EXPECT_EQ(NumeroError([&] { plataforma.BorraArchivo(caso.ruta); }), caso.error);
    }
    EXPECT_TRUE(unidad.Existe(QStringLiteral("d/solo.txt")));
}

// Two files differ only in case. An exact spelling picks its own file. Any other spelling picks
// the name that sorts first by code unit: DATOS.txt comes before Datos.txt because 'A' (0x41) is
// lower than 'a' (0x61). Lista with the same path must make the same choice.
TEST_F(PlataformaFicheros, NombresQueSoloDifierenEnMayusculas) {
    PlataformaPosix plataforma(unidad.Configuracion());
    unidad.Fichero(QStringLiteral("d/Datos.txt"), "mezcla");
    unidad.Fichero(QStringLiteral("d/DATOS.txt"), "mayusculas");
    struct Caso {
        const char* nombre;
        QString ruta, host;
    } casos[] = {
        {"the exact name", QStringLiteral("C:\\d\\Datos.txt"), QStringLiteral("d/Datos.txt")},
        {"the other exact name", QStringLiteral("C:\\d\\DATOS.txt"), QStringLiteral("d/DATOS.txt")},
        {"neither: the name that sorts first", QStringLiteral("C:\\D\\datos.TXT"), QStringLiteral("d/DATOS.txt")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        EXPECT_EQ(plataforma.RutaHost(caso.ruta), unidad.Host(caso.host));
        const auto entradas = plataforma.Lista(caso.ruta, 0);
        ASSERT_EQ(entradas.size(), 1u);
        // Only the file name is compared, since caso.host is a path relative to the drive.
        EXPECT_EQ(entradas[0].nombre, QFileInfo(caso.host).fileName());
    }
}

// CopiaArchivo finds an existing destination without regard to case and replaces it in place. The
// file keeps its stored name NUEVO.DLL, and no tail of the longer old content may survive.
TEST_F(PlataformaFicheros, CopiaArchivoSustituyeElDestino) {
    PlataformaPosix plataforma(unidad.Configuracion());
    unidad.Fichero(QStringLiteral("origen/Nuevo.dll"), "contenido nuevo");
    unidad.Fichero(QStringLiteral("destino/NUEVO.DLL"), "contenido viejo y mas largo");

    plataforma.CopiaArchivo(QStringLiteral("C:\\origen\\Nuevo.dll"), QStringLiteral("C:\\destino\\nuevo.dll"));
    EXPECT_EQ(unidad.Lee(QStringLiteral("destino/NUEVO.DLL")), QByteArray("contenido nuevo"));
    // The Hidden flag makes the listing also show dot-named files, so no second file and no
    // leftover temporary file may sit beside the destination.
    EXPECT_EQ(QDir(unidad.Host(QStringLiteral("destino"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("NUEVO.DLL")});

    // A destination that ends in a separator must not throw; its result is not checked here.
    plataforma.CopiaArchivo(QStringLiteral("C:\\origen\\Nuevo.dll"), QStringLiteral("C:\\destino\\"));
    // A destination name that does not exist yet is created in the case it was given.
    plataforma.CopiaArchivo(QStringLiteral("C:\\origen\\Nuevo.dll"), QStringLiteral("C:\\destino\\Otro.dll"));
    EXPECT_EQ(unidad.Lee(QStringLiteral("destino/Otro.dll")), QByteArray("contenido nuevo"));

    // The failure cases need a read-only destination. They show that a missing source file gives
    // ArchivoNoEncontrado, while a missing folder on either side gives RutaNoEncontrada. A
    // read-only destination and a folder as destination both give PermisoDenegado, whereas
    // BorraArchivo reports read-only as ErrorAcceso.
    unidad.Fichero(QStringLiteral("destino/fijo.dll"), "fijo");
    QFile::setPermissions(unidad.Host(QStringLiteral("destino/fijo.dll")), QFile::ReadOwner);
    struct Caso {
        const char* nombre;
        QString origen, destino;
        int error;
    };
    const std::vector<Caso> casos = {
        {"falta el origen",
         QStringLiteral("C:\\origen\\no.dll"),
         QStringLiteral("C:\\destino\\no.dll"),
         ErrorPlataforma::ArchivoNoEncontrado},
        {"falta la carpeta del origen",
         QStringLiteral("C:\\nada\\no.dll"),
         QStringLiteral("C:\\destino\\no.dll"),
         ErrorPlataforma::RutaNoEncontrada},
        {"falta la carpeta de destino",
         QStringLiteral("C:\\origen\\Nuevo.dll"),
         QStringLiteral("C:\\nada\\x.dll"),
         ErrorPlataforma::RutaNoEncontrada},
        {"destino de solo lectura",
         QStringLiteral("C:\\origen\\Nuevo.dll"),
         QStringLiteral("C:\\destino\\fijo.dll"),
         ErrorPlataforma::PermisoDenegado},
        {"destino es una carpeta",
         QStringLiteral("C:\\origen\\Nuevo.dll"),
         QStringLiteral("C:\\destino"),
         ErrorPlataforma::PermisoDenegado},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        EXPECT_EQ(NumeroError([&] { plataforma.CopiaArchivo(caso.origen, caso.destino); }), caso.error);
    }
    // The failed copy onto the read-only file leaves its content as it was.
    EXPECT_EQ(unidad.Lee(QStringLiteral("destino/fijo.dll")), QByteArray("fijo"));
}

TEST_F(PlataformaFicheros, CopiaFallidaNoDejaMedioFichero) {
    // Reading this file fails at its first byte, after the destination was opened.
    PlataformaPosix plataforma(unidad.Configuracion());
    unidad.Fichero(QStringLiteral("destino/base.mdb"), "datos buenos");
    const int error = NumeroError([&] {
        plataforma.CopiaArchivo(QStringLiteral("Z:\\proc\\self\\mem"), QStringLiteral("C:\\destino\\base.mdb"));
    });
    // Only a nonzero error is required, because the number depends on how the read fails.
    EXPECT_NE(error, 0);
    // The old destination keeps its content and no partial or temporary file is left beside it, so
    // the destination is not replaced until the whole source has been read.
    EXPECT_EQ(unidad.Lee(QStringLiteral("destino/base.mdb")), QByteArray("datos buenos"));
    EXPECT_EQ(QDir(unidad.Host(QStringLiteral("destino"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("base.mdb")});
}

// CopiaArchivoConCabecera writes the header over the first bytes of the copy and leaves the source
// untouched. The rest of the copy comes from the source after that many bytes, and the copy is
// never shorter than the header. For example, XYZ3456789 becomes the header followed by 3456789,
// while X and an empty source both give just the three header bytes.
TEST_F(PlataformaFicheros, CopiaArchivoConCabeceraLaPoneAntesDelNombre) {
    PlataformaPosix plataforma(unidad.Configuracion());
    const QByteArray cabecera("\x4D\x5A\x90", 3);
    // Longer than one read block of the copy: the header goes only over the first one.
    QByteArray largo(200 * 1024, 'x');
    largo[0] = 'A';
    // The copy must be the header followed by largo.mid(3): the 'A' at offset 0 is overwritten,
    // and the 'B' at offset 102400 must come through unchanged.
    largo[100 * 1024] = 'B';
    struct Caso {
        const char* nombre;
        QByteArray origen, copia;
    } casos[] = {
        {"longer than the header", "XYZ3456789", cabecera + "3456789"},
        {"as long as the header", "XYZ", cabecera},
        {"shorter than the header", "X", cabecera},
        {"empty", "", cabecera},
        {"several read blocks", largo, cabecera + largo.mid(3)},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        unidad.Fichero(QStringLiteral("origen/PROG.EX_"), caso.origen);
        // Before each case the destination is reset to content longer than any case, so a case
        // passes only if the copy truncates it to the new length.
        unidad.Fichero(QStringLiteral("destino/prog.exe"), "programa anterior, mas largo que todos");
        plataforma.CopiaArchivoConCabecera(
            QStringLiteral("C:\\origen\\prog.ex_"), QStringLiteral("C:\\destino\\PROG.EXE"), cabecera);
        EXPECT_EQ(unidad.Lee(QStringLiteral("destino/prog.exe")), caso.copia);
        EXPECT_EQ(unidad.Lee(QStringLiteral("origen/PROG.EX_")), caso.origen);
        // The destination keeps its stored name prog.exe and stands alone in its folder, even
        // though it was named PROG.EXE.
        EXPECT_EQ(QDir(unidad.Host(QStringLiteral("destino"))).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("prog.exe")});
    }

    // A read-only source: writing over its copy would fail, so nothing is copied.
    unidad.Fichero(QStringLiteral("origen/fijo.ex_"), "XYZfijo");
    // The read-only source gives PermisoDenegado and a missing source gives ArchivoNoEncontrado.
    QFile::setPermissions(unidad.Host(QStringLiteral("origen/fijo.ex_")), QFile::ReadOwner);
    EXPECT_EQ(NumeroError([&] {
                  plataforma.CopiaArchivoConCabecera(
                      QStringLiteral("C:\\origen\\fijo.ex_"), QStringLiteral("C:\\destino\\prog.exe"), cabecera);
              }),
              ErrorPlataforma::PermisoDenegado);
    EXPECT_EQ(NumeroError([&] {
                  plataforma.CopiaArchivoConCabecera(
                      QStringLiteral("C:\\origen\\no.ex_"), QStringLiteral("C:\\destino\\prog.exe"), cabecera);
              }),
              ErrorPlataforma::ArchivoNoEncontrado);
    // The destination still holds the output of the last loop case, so neither failed call touched
    // it.
    EXPECT_EQ(unidad.Lee(QStringLiteral("destino/prog.exe")), cabecera + largo.mid(3));
}

// EscribeBytes overwrites bytes at an offset without truncating: writing "ab" at 2 into 0123456789
// gives 01ab456789. A missing file is created, a missing folder gives RutaNoEncontrada, and a
// read-only file gives PermisoDenegado with its content unchanged.
TEST_F(PlataformaFicheros, EscribeBytesSinTruncar) {
    PlataformaPosix plataforma(unidad.Configuracion());
    unidad.Fichero(QStringLiteral("p.exe"), "0123456789");
    plataforma.EscribeBytes(QStringLiteral("C:\\P.EXE"), 2, "ab");
    EXPECT_EQ(unidad.Lee(QStringLiteral("p.exe")), QByteArray("01ab456789"));

    plataforma.EscribeBytes(QStringLiteral("C:\\nuevo.exe"), 0, "MZ");
    EXPECT_EQ(unidad.Lee(QStringLiteral("nuevo.exe")), QByteArray("MZ"));

    EXPECT_EQ(NumeroError([&] { plataforma.EscribeBytes(QStringLiteral("C:\\falta\\p.exe"), 0, "MZ"); }),
              ErrorPlataforma::RutaNoEncontrada);
    QFile::setPermissions(unidad.Host(QStringLiteral("p.exe")), QFile::ReadOwner);
    EXPECT_EQ(NumeroError([&] { plataforma.EscribeBytes(QStringLiteral("C:\\p.exe"), 0, "MZ"); }),
              ErrorPlataforma::PermisoDenegado);
    EXPECT_EQ(unidad.Lee(QStringLiteral("p.exe")), QByteArray("01ab456789"));
}

} // namespace
