// Extraction of one member: lookup by bare name, result codes, atomic write, names that try to
// leave the folder, and the fast inflater against libzip's own decoding.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <zip.h>

#include "engine/XZIPDEMO1.h"
#include "engine/mod_Zip.h"
#include "PlataformaFallida.h"
#include "motor_apoyo.h"

namespace {

using Miembros = std::vector<std::pair<QString, QByteArray>>;

// The seed is fixed at 7, so each call with the same size returns the same bytes.
QByteArray TextoLargo(qsizetype bytes) {
    // Text-like and compressible, but not a repeat of one short pattern.
    QByteArray datos;
    // Words are appended until the size is reached, so the last one can overshoot by up to one
    // word; the 64 spare bytes cover that before the truncate.
    datos.reserve(bytes + 64);
    std::mt19937 azar(7);
    const char* palabras[] = {"factura ", "cliente ", "importe ", "albarán ", "total\r\n", "0123 "};
    while (datos.size() < bytes) datos += palabras[azar() % 6];
    datos.truncate(bytes);
    return datos;
}

class ZipPrueba : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString Ruta(const QString& nombre) const { return tmp.path() + "/" + nombre; }
    QString Zip(const Miembros& miembros, const QString& nombre = "a.zip") {
        const QString ruta = Ruta(nombre);
        EscribeZip(ruta, miembros);
        return ruta;
    }
    // A nonzero code from Abre is returned as is, so one value carries failures from both opening
    // and extracting. BuscaMiembro's result, even -1, goes straight to Extrae.
    qint16 Extrae(const QString& archivo, const QString& miembro, const QString& destino,
                  ViaExtraccion via = ViaExtraccion::Automatica) {
        ArchivoZip zip;
        if (const qint16 c = zip.Abre(archivo)) return c;
        return zip.Extrae(zip.BuscaMiembro(miembro), destino, via);
    }
};

TEST_F(ZipPrueba, BuscaMiembroPorNombreSimple) {
    const QString ruta = Zip({{"carpeta/", ""},
                              {"dentro/Doble.txt", "carpeta"},
                              {"doble.txt", "raiz-minusculas"},
                              {"Doble.txt", "raiz"},
                              {"sub/Unico.DLL", "unico"},
                              {"win\\barra.ocx", "barra"},
                              {"otra/carpeta/", ""},
                              {"x/Rep.ocx", "primero"},
                              {"y/Rep.ocx", "segundo"},
                              {"a/CAJA.OCX", "primero"},
                              {"b/caja.ocx", "segundo"},
                              {"z/Orden.dll", "carpeta antes"},
                              {"Orden.dll", "nombre entero despues"}});
    ArchivoZip zip;
    ASSERT_EQ(zip.Abre(ruta), 0);
    struct Caso {
        const char* nombre;
        const char* buscado;
        const char* esperado; // stored name, or nullptr for no member
    } casos[] = {
        {"whole stored name wins over a folder match", "Doble.txt", "Doble.txt"},
        {"exact case wins over case-blind", "doble.txt", "doble.txt"},
        {"member under a folder", "Unico.DLL", "sub/Unico.DLL"},
        {"case-blind under a folder", "unico.dll", "sub/Unico.DLL"},
        {"backslash stored by Windows tools", "barra.ocx", "win\\barra.ocx"},
        {"folder entries never match", "carpeta", nullptr},
        {"same rank: first in archive order", "Rep.ocx", "x/Rep.ocx"},
        {"case-blind rank: first in archive order", "Caja.ocx", "a/CAJA.OCX"},
        {"whole name wins even when stored later", "Orden.dll", "Orden.dll"},
        {"absent name", "ninguno.dll", nullptr},
        {"empty name", "", nullptr},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const qint64 i = zip.BuscaMiembro(QString::fromUtf8(caso.buscado));
        if (!caso.esperado) {
            EXPECT_EQ(i, -1);
        } else {
            ASSERT_GE(i, 0);
            EXPECT_EQ(zip.NombreMiembro(i), QString::fromUtf8(caso.esperado));
        }
    }
}

TEST_F(ZipPrueba, ArchivosMalosDanSuCodigoYNoDejanNada) {
    const QByteArray datos = TextoLargo(200 * 1024);
    const QString bueno = Zip({{"f.dll", datos}}, "bueno.zip");
    const QByteArray bytes = LeeHost(bueno);
    // An empty file, random bytes, half an archive and an archive missing its tail must all give
    // ArchivoDanado, not a read error.
    EscribeHost(Ruta("vacio.zip"), "");
    EscribeHost(Ruta("basura.zip"), QByteArray(5000, '\x5a'));
    EscribeHost(Ruta("truncado.zip"), bytes.left(bytes.size() / 2));
    // Cutting 30 bytes removes the 22-byte end record and the tail of the central directory.
    EscribeHost(Ruta("sin-directorio.zip"), bytes.left(bytes.size() - 30));
    // libzip writes no file for an archive without members: the end record alone is one.
    EscribeHost(Ruta("sin-miembros.zip"), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));

    struct Caso {
        const char* nombre;
        QString archivo;
        qint16 codigo;
    } casos[] = {
        {"missing archive", Ruta("no-existe.zip"), CodigoZip::ArchivoNoEncontrado},
        {"empty file", Ruta("vacio.zip"), CodigoZip::ArchivoDanado},
        {"random bytes", Ruta("basura.zip"), CodigoZip::ArchivoDanado},
        {"truncated", Ruta("truncado.zip"), CodigoZip::ArchivoDanado},
        {"damaged central directory", Ruta("sin-directorio.zip"), CodigoZip::ArchivoDanado},
        {"archive is a folder", tmp.path(), CodigoZip::ErrorExtraccion},
        {"archive without members", Ruta("sin-miembros.zip"), CodigoZip::MiembroAusente},
        {"member not in the archive", bueno, CodigoZip::MiembroAusente},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        QTemporaryDir destino;
        // Only the last row asks for a member that is absent from a good archive; every other row
        // asks for f.dll.
        const QString miembro = QString(caso.nombre) == "member not in the archive" ? "otro.dll" : "f.dll";
        EXPECT_EQ(Extrae(caso.archivo, miembro, destino.path() + "/f.dll"), caso.codigo);
        // Whatever the code, nothing may be left in the destination, neither the file nor a
        // temporary.
        EXPECT_TRUE(Contenido(destino.path()).isEmpty());
    }
}

TEST_F(ZipPrueba, EntradasQueApuntanAlDatoDeOtroMiembroSeRechazan) {
    // Two members of equal data; the central entry of the second is pointed at the first's
    // local header, the way an archive of a few KB can make an extraction write hundreds of MB.
    const QByteArray datos = TextoLargo(100000);
    QByteArray bytes = LeeHost(Zip({{"A.MDB", datos}, {"B.MDB", datos}}));
    const qsizetype primera = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    const qsizetype segunda = bytes.indexOf(QByteArray("PK\x01\x02", 4), primera + 4);
    ASSERT_GT(segunda, primera);
    // Offset 42 of a central entry holds its local header offset. Zeroing it points B's entry at
    // A's local header, so both entries claim the same bytes.
    for (int k = 0; k < 4; ++k) bytes[segunda + 42 + k] = '\0'; // local header offset: 0
    EscribeHost(Ruta("solapado.zip"), bytes);

    QTemporaryDir destino;
    EXPECT_EQ(Extrae(Ruta("solapado.zip"), "B.MDB", destino.path() + "/B.MDB"), CodigoZip::ArchivoDanado);
    EXPECT_TRUE(Contenido(destino.path()).isEmpty());
}

// This is bitwise CRC-32 over the reflected polynomial. 0u - (crc & 1u) is all ones when the low
// bit is set and zero otherwise, so the polynomial is XORed in only on a set bit. The register
// starts at all ones and is inverted at the end.
std::uint32_t Crc32(const QByteArray& datos) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : datos) {
        crc ^= uchar(byte);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Values are written little-endian, as zip fields are; U32 is the low half followed by the high
// half.
QByteArray U16(unsigned v) {
    QByteArray b(2, '\0');
    b[0] = char(v & 0xFF);
    b[1] = char((v >> 8) & 0xFF);
    return b;
}
QByteArray U32(std::uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }

// An archive of `n` members, each deflated, whose data overlap: each member's stream opens with
// a stored block that quotes the next member's local header and goes on with the next member's
// whole data, so all end in one shared block of deflated zeros. Every central entry agrees with
// its own local header, so libzip's consistency check passes it; the output is about
// n × `ceros` bytes from an archive of a few KB.
QByteArray ZipSolapado(int n, qsizetype ceros, const QString& tmp) {
    // The deflated zeros and their CRC come from an ordinary archive of one member.
    const QString llano = tmp + "/llano.zip";
    // The plain archive's first local header starts at offset 0. The compressed size at 18 is read
    // as two 16-bit halves, and the data begins after the 30-byte fixed header plus the name
    // length (26) and extra length (28).
    EscribeZip(llano, {{"CEROS.DAT", QByteArray(ceros, '\0')}});
    const QByteArray zip = LeeHost(llano);
    const auto u16 = [&](int o) { return unsigned(uchar(zip[o]) | (uchar(zip[o + 1]) << 8)); };
    const std::uint32_t tamComprimido = u16(18) | (u16(20) << 16);
    const QByteArray ultimo = zip.mid(30 + u16(26) + u16(28), tamComprimido);

    struct Miembro {
        QByteArray nombre, cabecera, datos, salida;
        std::uint32_t crc = 0;
    };
    std::vector<Miembro> miembros(static_cast<std::size_t>(n));
    // The lambda builds a local header, or a central entry when central is true; a central entry
    // adds the made-by version in front and, after the name lengths, comment length, disk,
    // attributes and the local header offset. Method 8 is deflate, and the sizes and CRC come from
    // the member, so each central entry matches its own local header.
    const auto cabecera = [](const Miembro& m, bool central, std::uint32_t desplazamiento) {
        QByteArray c = central ? QByteArray("PK\x01\x02", 4) + U16(20) : QByteArray("PK\x03\x04", 4);
        c += U16(20) + U16(0) + U16(8) + U16(0) + U16(0x21) + U32(m.crc) + U32(std::uint32_t(m.datos.size())) +
             U32(std::uint32_t(m.salida.size())) + U16(unsigned(m.nombre.size())) + U16(0);
        if (central) c += U16(0) + U16(0) + U16(0) + U32(0) + U32(desplazamiento);
        return c + m.nombre;
    };
    // Members are built from last to first because each one quotes the next member's finished
    // header and data.
    for (int i = n - 1; i >= 0; --i) {
        Miembro& m = miembros[std::size_t(i)];
        m.nombre = "M" + QByteArray::number(i) + ".DAT";
        if (i == n - 1) {
            m.datos = ultimo;
            m.salida = QByteArray(ceros, '\0');
        } else {
            const Miembro& siguiente = miembros[std::size_t(i + 1)];
            const QByteArray citado = siguiente.cabecera;
            // The five bytes are a stored block that is not final: one header byte of 0, LEN, and
            // NLEN as its one's complement. The quoted header follows as literal output, then the
            // next member's deflate data carries on the same stream, so this member's output is
            // that header plus the next member's output.
            m.datos = QByteArray(1, '\0') + U16(unsigned(citado.size())) + U16(~unsigned(citado.size()) & 0xFFFF) +
                      citado + siguiente.datos;
            m.salida = citado + siguiente.salida;
        }
        m.crc = Crc32(m.salida);
        m.cabecera = cabecera(m, false, 0);
    }
    // Only member 0's header and data are written out; every later member's header and data lie
    // inside member 0's data.
    QByteArray archivo = miembros[0].cabecera + miembros[0].datos;
    QByteArray directorio;
    std::uint32_t desplazamiento = 0;
    for (const Miembro& m : miembros) {
        directorio += cabecera(m, true, desplazamiento);
        // Member i + 1's local header starts after member i's header and the 5-byte stored-block
        // prefix, which is where the running offset goes next.
        desplazamiento += std::uint32_t(m.cabecera.size()) + 5;
    }
    const auto inicio = std::uint32_t(archivo.size());
    archivo += directorio;
    // The end record gives disk numbers 0, n entries on this disk and in total, the directory's
    // size and start offset, and an empty comment.
    archivo += QByteArray("PK\x05\x06", 4) + U16(0) + U16(0) + U16(unsigned(n)) + U16(unsigned(n)) +
               U32(std::uint32_t(directorio.size())) + U32(inicio) + U16(0);
    return archivo;
}

TEST_F(ZipPrueba, MiembrosQueCompartenDatosSeRechazan) {
    // Eight members of 4 MiB of zeros each would write about 32 MiB, from an archive asserted to
    // be under 64 KiB.
    const QByteArray bomba = ZipSolapado(8, 4 << 20, tmp.path());
    ASSERT_LT(bomba.size(), 64 * 1024);
    EscribeHost(Ruta("bomba.zip"), bomba);
    QTemporaryDir destino;
    // Both the first member and the last, whose data is the shared tail, must be refused, and the
    // destination must stay empty.
    for (const char* miembro : {"M0.DAT", "M7.DAT"}) {
        SCOPED_TRACE(miembro);
        EXPECT_EQ(Extrae(Ruta("bomba.zip"), miembro, destino.path() + "/x"), CodigoZip::ArchivoDanado);
    }
    EXPECT_TRUE(Contenido(destino.path()).isEmpty());

    // The same layout without overlap (one member) is an ordinary archive.
    EscribeHost(Ruta("uno.zip"), ZipSolapado(1, 4 << 20, tmp.path()));
    EXPECT_EQ(Extrae(Ruta("uno.zip"), "M0.DAT", destino.path() + "/x"), CodigoZip::Correcto);
    EXPECT_EQ(LeeHost(destino.path() + "/x"), QByteArray(4 << 20, '\0'));
}

TEST_F(ZipPrueba, SalidaQueExcedeLaRazonMaximaSeDetiene) {
    struct Caso {
        const char* nombre;
        zip_int32_t metodo;
        qsizetype ceros;
        qint16 esperado;
    } casos[] = {
        {"deflated zeros: the highest ratio deflate gives", ZIP_CM_DEFLATE, 8 << 20, CodigoZip::Correcto},
        {"stored", ZIP_CM_STORE, 1 << 20, CodigoZip::Correcto},
        {"bzip2 zeros, far past the ratio", ZIP_CM_BZIP2, 16 << 20, CodigoZip::ArchivoDanado},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // The second argument asks whether libzip can compress with the method, since the archive
        // is written here.
        ASSERT_TRUE(zip_compression_method_supported(caso.metodo, 1));
        const QByteArray datos(caso.ceros, '\0');
        int error = 0;
        zip_t* za = zip_open(QFile::encodeName(Ruta("razon.zip")).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(za, nullptr);
        // With 0 as the last argument libzip does not free the buffer, so datos must outlive
        // zip_close, which it does within this iteration.
        zip_source_t* fuente = zip_source_buffer(za, datos.constData(), zip_uint64_t(datos.size()), 0);
        const zip_int64_t indice = zip_file_add(za, "CEROS.DAT", fuente, 0);
        ASSERT_GE(indice, 0);
        ASSERT_EQ(zip_set_file_compression(za, zip_uint64_t(indice), caso.metodo, 0), 0);
        ASSERT_EQ(zip_close(za), 0);
        QTemporaryDir destino;
        // Both ways of extracting must stop bzip2 zeros past the ratio. The highest ratio deflate
        // gives and a stored member must both pass.
        for (ViaExtraccion via : {ViaExtraccion::Automatica, ViaExtraccion::Libzip}) {
            EXPECT_EQ(Extrae(Ruta("razon.zip"), "CEROS.DAT", destino.path() + "/x", via), caso.esperado);
            const QStringList quedan = Contenido(destino.path());
            EXPECT_EQ(quedan, caso.esperado == 0 ? QStringList{"x"} : QStringList{}) << quedan.join(' ').toStdString();
            // The output is removed so the next way starts from an empty folder.
            QFile::remove(destino.path() + "/x");
        }
    }
}

// Offset of the first member's data, from its local header.
qsizetype InicioDatos(const QByteArray& zip) {
    const auto u16 = [&](int o) { return uchar(zip[o]) | (uchar(zip[o + 1]) << 8); };
    // The data follows the 30-byte fixed local header, the name, and the extra field.
    return 30 + u16(26) + u16(28);
}

TEST_F(ZipPrueba, DatosDanadosOCrcFalsoEnAmbasVias) {
    // Three MiB plus 17 bytes spans several deflate blocks and ends in a partial one.
    const QByteArray datos = TextoLargo(3 * 1024 * 1024 + 17); // several blocks and a tail
    const QByteArray bytes = LeeHost(Zip({{"grande.mdb", datos}}));
    ASSERT_FALSE(bytes.isEmpty());

    QByteArray datosDanados = bytes;
    const qsizetype inicio = InicioDatos(bytes);
    // Sixty-four bytes, 2000 bytes into the compressed data, are XORed with a fixed mask.
    for (qsizetype i = 0; i < 64; ++i) datosDanados[inicio + 2000 + i] = char(datosDanados[inicio + 2000 + i] ^ 0xA5);
    // The same data under a CRC that does not match: only the CRC check can catch it.
    // (CRC field of the local header at 14 and of the central directory entry at 16.)
    QByteArray crcFalso = bytes;
    const qsizetype central = bytes.lastIndexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GT(central, 0);
    crcFalso[14] = char(crcFalso[14] ^ 1);
    // The CRC is changed the same way in both headers so they still agree with each other.
    crcFalso[central + 16] = char(crcFalso[central + 16] ^ 1);

    // Compressed size halved in both headers: the deflate stream ends before its last block.
    QByteArray corto = bytes;
    const auto u32 = [](const QByteArray& b, qsizetype o) {
        return quint32(uchar(b[o])) | quint32(uchar(b[o + 1])) << 8 | quint32(uchar(b[o + 2])) << 16 |
               quint32(uchar(b[o + 3])) << 24;
    };
    // The compressed size sits at offset 18 in the local header and at 20 in the central entry;
    // both get the same halved value, so the headers agree.
    const quint32 mitad = u32(bytes, 18) / 2;
    for (const qsizetype o : {qsizetype(18), central + 20})
        for (int k = 0; k < 4; ++k) corto[o + k] = char((mitad >> (8 * k)) & 0xff);

    EscribeHost(Ruta("danado.zip"), datosDanados);
    EscribeHost(Ruta("crc.zip"), crcFalso);
    EscribeHost(Ruta("corto.zip"), corto);
    for (const ViaExtraccion via : {ViaExtraccion::Automatica, ViaExtraccion::Libzip}) {
        for (const char* archivo : {"danado.zip", "crc.zip", "corto.zip"}) {
            SCOPED_TRACE(std::string(archivo) + (via == ViaExtraccion::Libzip ? " libzip" : " auto"));
            QTemporaryDir destino;
            // An older file sits under the final name before each try, so a failed extraction is
            // shown not to have replaced it.
            EscribeHost(destino.path() + "/grande.mdb", "versión anterior");
            EXPECT_EQ(Extrae(Ruta(archivo), "grande.mdb", destino.path() + "/grande.mdb", via),
                      CodigoZip::ArchivoDanado);
            // The old file is untouched and no temporary is left.
            EXPECT_EQ(LeeHost(destino.path() + "/grande.mdb"), QByteArray("versión anterior"));
            EXPECT_EQ(Contenido(destino.path()), QStringList{"grande.mdb"});
        }
    }
}

TEST_F(ZipPrueba, ViaRapidaIgualQueLibzip) {
    // The sizes cover an empty member, a short one, two large ones and a block of zeros. Each must
    // come out byte for byte the same through either way, with only the file itself left in the
    // destination.
    const Miembros miembros = {{"vacio.txt", ""},
                               {"corto.txt", "hola\r\n"},
                               {"grande.mdb", TextoLargo(5 * 1024 * 1024 + 3)},
                               {"enorme.mdb", TextoLargo(9 * 1024 * 1024 + 5)}, // written on a second thread
                               {"bloque.bin", QByteArray(1 << 20, '\0')}};
    const QString ruta = Zip(miembros);
    for (const auto& [nombre, datos] : miembros) {
        for (const ViaExtraccion via : {ViaExtraccion::Automatica, ViaExtraccion::Libzip}) {
            SCOPED_TRACE(nombre.toStdString() + (via == ViaExtraccion::Libzip ? " libzip" : " auto"));
            QTemporaryDir destino;
            ASSERT_EQ(Extrae(ruta, nombre, destino.path() + "/" + nombre, via), 0);
            EXPECT_EQ(LeeHost(destino.path() + "/" + nombre), datos);
            EXPECT_EQ(Contenido(destino.path()), QStringList{nombre});
        }
    }
}

TEST_F(ZipPrueba, MiembroGuardadoSinComprimir) {
    const QByteArray datos = TextoLargo(70000);
    int error = 0;
    // With 0 as the last argument libzip does not free the buffer, so datos must stay alive until
    // zip_close.
    zip_t* za = zip_open(Ruta("s.zip").toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(za, nullptr);
    zip_source_t* fuente = zip_source_buffer(za, datos.constData(), datos.size(), 0);
    const zip_int64_t i = zip_file_add(za, "s.txt", fuente, 0);
    ASSERT_GE(i, 0);
    // ZIP_CM_STORE makes libzip keep the member uncompressed, which tests the path that has no
    // inflating.
    ASSERT_EQ(zip_set_file_compression(za, i, ZIP_CM_STORE, 0), 0);
    ASSERT_EQ(zip_close(za), 0);
    ASSERT_EQ(Extrae(Ruta("s.zip"), "s.txt", Ruta("s.txt")), 0);
    EXPECT_EQ(LeeHost(Ruta("s.txt")), datos);
}

TEST_F(ZipPrueba, DiscoLlenoNoDejaFicheroParcial) {
    // Both sizes, so the inline writer and the one on a second thread are both caught.
    for (const qsizetype tamano : {qsizetype(2) << 20, qsizetype(9) << 20}) {
        SCOPED_TRACE(tamano);
        const QString ruta = Zip({{"grande.mdb", TextoLargo(tamano)}});
        QTemporaryDir destino;
        ArchivoZip zip;
        ASSERT_EQ(zip.Abre(ruta), 0);
        {
            EscrituraQueSeLlena escritura(std::make_unique<EscrituraAtomicaPosix>(destino.path() + "/grande.mdb"),
                                          100 * 1024);
            EXPECT_EQ(zip.Extrae(zip.BuscaMiembro("grande.mdb"), escritura), CodigoZip::ErrorExtraccion);
        }
        EXPECT_TRUE(Contenido(destino.path()).isEmpty());
    }
}

TEST_F(ZipPrueba, DestinoQueNoSePuedeEscribir) {
    const QString ruta = Zip({{"f.dll", TextoLargo(1000)}});
    QTemporaryDir destino;
    struct Caso {
        const char* nombre;
        QString destino;
    } casos[] = {
        {"folder missing: the temporary cannot be made", destino.path() + "/no-existe/f.dll"},
        {"final name too long: the rename fails", destino.path() + "/" + QString(300, u'n')},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        EXPECT_EQ(Extrae(ruta, "f.dll", caso.destino), CodigoZip::ErrorExtraccion);
        EXPECT_TRUE(Contenido(destino.path()).isEmpty());
    }
}

// --- Through the platform: the destination folder and names that try to escape it ---

class ExtraeFicheroPrueba : public ::testing::Test {
protected:
    UnidadEmulada unidad;
    // The platform maps script paths such as C:\… onto host folders of the emulated drive.
    PlataformaPosix plataforma{unidad.Configuracion()};
    QString archivo = "C:\\Paquete\\FIC.ZIP";
    void Zip(const Miembros& miembros) { EscribeZip(unidad.Host("Paquete/FIC.ZIP"), miembros); }
};

TEST_F(ExtraeFicheroPrueba, NombresQueIntentanSalirSeEscribenDentro) {
    Zip({{"../fuera1.dll", "1"},
         {"/tmp/fuera2.dll", "2"},
         {"C:\\fuera3.dll", "3"},
         {"..\\..\\fuera4.dll", "4"},
         {"a/../../fuera5.dll", "5"}});
    for (int i = 1; i <= 5; ++i) {
        const QString nombre = QString("fuera%1.dll").arg(i);
        SCOPED_TRACE(nombre.toStdString());
        // Each member is asked for by its bare name; whatever folder or drive part its stored name
        // has, it is written under that name inside Destino\Sub.
        ASSERT_EQ(ExtraeFichero(plataforma, "C:\\Destino\\Sub", archivo, nombre), 0);
        EXPECT_EQ(LeeHost(unidad.Host("Destino/Sub/" + nombre)), QByteArray::number(i));
    }
    // Nothing landed beside Sub, at the drive's root, or beside the drive's folder in the
    // temporary tree.
    EXPECT_EQ(Contenido(unidad.Host("Destino")), QStringList{"Sub"});
    EXPECT_EQ(Contenido(unidad.c), (QStringList{"Destino", "Paquete", "WINDOWS"}));
    EXPECT_EQ(Contenido(unidad.tmp.path()), (QStringList{"C"}));
}

TEST_F(ExtraeFicheroPrueba, CarpetaDestinoYNombres) {
    Zip({{"f.dll", "datos"}});
    EscribeHost(unidad.Host("fichero"), "no soy carpeta");
    struct Caso {
        const char* nombre;
        QString carpeta;
        QString fichero;
        qint16 codigo;
    } casos[] = {
        {"every missing level is made", "C:\\Nueva\\Dos\\Tres", "f.dll", 0},
        {"doubled separator", "C:\\Nueva\\\\Cuatro", "f.dll", 0},
        {"rooted without drive", "\\Raiz", "f.dll", 0},
        {"folder under a file cannot be made", "C:\\fichero\\sub", "f.dll", CodigoZip::CarpetaDestino},
        {"drive not mapped", "Q:\\x", "f.dll", CodigoZip::CarpetaDestino},
        {"name with a folder part", "C:\\Nueva", "..\\f.dll", CodigoZip::ErrorExtraccion},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        EXPECT_EQ(ExtraeFichero(plataforma, caso.carpeta, archivo, caso.fichero), caso.codigo);
    }
    EXPECT_EQ(LeeHost(unidad.Host("Nueva/Dos/Tres/f.dll")), QByteArray("datos"));
    EXPECT_EQ(LeeHost(unidad.Host("Raiz/f.dll")), QByteArray("datos"));
    // An archive that is missing, even on an unmapped drive, gives ArchivoNoEncontrado.
    EXPECT_EQ(ExtraeFichero(plataforma, "C:\\X", "C:\\Paquete\\OTRO.ZIP", "f.dll"), CodigoZip::ArchivoNoEncontrado);
    EXPECT_EQ(ExtraeFichero(plataforma, "C:\\X", "Q:\\OTRO.ZIP", "f.dll"), CodigoZip::ArchivoNoEncontrado);
    EscribeHost(unidad.Host("Paquete/VACIO.ZIP"), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    // Through ExtraeFichero an archive with no members gives ArchivoVacio, while
    // ArchivoZip::Extrae gives MiembroAusente for the same bytes.
    EXPECT_EQ(ExtraeFichero(plataforma, "C:\\X", "C:\\Paquete\\VACIO.ZIP", "f.dll"), CodigoZip::ArchivoVacio);
    // The archive is checked before the destination folder is made, so a failed archive leaves no
    // X folder.
    EXPECT_FALSE(QFileInfo::exists(unidad.Host("X"))); // nothing made for a failed archive
}

TEST_F(ExtraeFicheroPrueba, ExistenteEnOtraCajaSeReemplazaConElNombreDelGuion) {
    Zip({{"CRVIEWER.DLL", "nuevo"}});
    EscribeHost(unidad.Host("Destino/crviewer.dll"), "viejo");
    // C:\DESTINO reaches the Destino folder without regard to case. The old crviewer.dll is
    // replaced, and the result keeps the name as the script wrote it, not the stored CRVIEWER.DLL.
    ASSERT_EQ(ExtraeFichero(plataforma, "C:\\DESTINO", archivo, "crviewer.dll"), 0);
    EXPECT_EQ(Contenido(unidad.Host("Destino")), QStringList{"crviewer.dll"});
    EXPECT_EQ(LeeHost(unidad.Host("Destino/crviewer.dll")), QByteArray("nuevo"));
}

// --- Messages of the result codes ---

TEST(MuestraResultadoZip, TextosEIconos) {
    struct Caso {
        const char* nombre;
        qint16 codigo;
        const char* texto; // nullptr: no box
        Icono icono;
    } casos[] = {
        {"skipped, warning", 40, "Some files were skipped while extracting.", Icono::Exclamacion},
        {"empty, warning", 50, "The Zip file is empty.", Icono::Exclamacion},
        {"aborted, warning", 190, "The extracting operation was aborted.", Icono::Exclamacion},
        {"missing archive", 100, "Could not find the archive file.", Icono::Critico},
        {"corrupted", 110, "The archive file is corrupted. Try using the Fix option on it.", Icono::Critico},
        {"corrupted, second code",
         160,
         "The archive file is corrupted. Try using the Fix option on it.",
         Icono::Critico},
        {"no full stop", 450, "Could not open the self-extractor configuration file", Icono::Critico},
        {"destination folder", 510, "Problem creating destination directory while extracting.", Icono::Critico},
        {"unlisted", 999, "An error occured while extracting the specified files.", Icono::Critico},
        {"missing member",
         CodigoZip::MiembroAusente,
         "An error occured while extracting the specified files.",
         Icono::Critico},
        {"silent 10", 10, nullptr, Icono::Ninguno},
        {"silent 30", 30, nullptr, Icono::Ninguno},
        {"silent 140", 140, nullptr, Icono::Ninguno},
        {"silent 150", 150, nullptr, Icono::Ninguno},
        {"success", 0, nullptr, Icono::Ninguno},
        {"negative", -3, nullptr, Icono::Ninguno},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        InterfazGuion interfaz;
        MuestraResultadoZip(interfaz, caso.codigo, "extracting");
        if (!caso.texto) {
            EXPECT_TRUE(interfaz.mensajes.empty());
            continue;
        }
        ASSERT_EQ(interfaz.mensajes.size(), 1u);
        EXPECT_EQ(interfaz.mensajes[0].texto, QString::fromUtf8(caso.texto));
        EXPECT_EQ(interfaz.mensajes[0].icono, caso.icono);
        EXPECT_EQ(interfaz.mensajes[0].botones, Botones::Aceptar);
    }
}

} // namespace
