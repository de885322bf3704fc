/*
 * Tests LectorSetupLst, which is fed Setup.lst bytes in any number of pieces and gives a
 * DescripcionPaquete from Termina, and ConstruyeTitulo, which turns a program code and a
 * description into the window title. A header is a line exactly equal to one of four bracketed
 * names in any case, and the line right after it is its value, unchanged. Encodings, line endings,
 * piece boundaries, binary junk, overlong lines and the digit layouts of the title are covered.
 */
#include <gtest/gtest.h>

#include "wizard/DescripcionPaquete.h"

namespace {

// With trozo 0 or less the content goes in one call; otherwise in pieces of trozo bytes, the last
// maybe shorter, to show that cuts inside a line or a CRLF change nothing.
DescripcionPaquete Lee(const QByteArray& contenido, int trozo = 0) {
    LectorSetupLst lector;
    if (trozo <= 0) {
        lector.Alimenta(contenido);
    } else {
        for (qsizetype i = 0; i < contenido.size(); i += trozo) lector.Alimenta(contenido.mid(i, trozo));
    }
    return lector.Termina();
}

TEST(SetupLst, FicheroCompleto) {
    const auto d =
        Lee("[PROGRAMA]\r\nALDER\r\n[VERSION]\r\n116\r\n[REVISION]\r\n2\r\n[FECHA VERSION]\r\n01/02/2010\r\n");
    EXPECT_EQ(d.NombrePrograma, "ALDER");
    EXPECT_EQ(d.VersionPaquete, "116");
    EXPECT_EQ(d.RevisionPaquete, "2");
    EXPECT_EQ(d.FechaVersionPaquete, "01/02/2010");
}

TEST(SetupLst, CabecerasEnCualquierCasoYOrden) {
    const auto d = Lee("[fecha version]\r\nhoy\r\n[Version]\r\n1\r\n[programa]\r\n  Nombre con blancos  \r\n");
    EXPECT_EQ(d.FechaVersionPaquete, "hoy");
    EXPECT_EQ(d.VersionPaquete, "1");
    // The value is taken unchanged: not trimmed, not upper-cased.
    EXPECT_EQ(d.NombrePrograma, "  Nombre con blancos  ");
}

// The blanks stop " [VERSION]" and "[VERSION] " from being headers, yet [PROGRAMA] on the next
// line is still recognised, so X becomes the name.
TEST(SetupLst, CabeceraConBlancosNoCuentaYLaLineaSiguienteSeExamina) {
    const auto d = Lee(" [VERSION]\r\n[PROGRAMA]\r\nX\r\n[VERSION] \r\n9\r\n");
    EXPECT_EQ(d.VersionPaquete, "");
    EXPECT_EQ(d.NombrePrograma, "X");
}

TEST(SetupLst, LineaDeValorQueParececabeceraEsValor) {
    const auto d = Lee("[VERSION]\r\n[REVISION]\r\n7\r\n");
    EXPECT_EQ(d.VersionPaquete, "[REVISION]");
    // "7" came after a value line, so it is an ordinary line.
    EXPECT_EQ(d.RevisionPaquete, "");
}

TEST(SetupLst, CabeceraRepetidaSustituyeYAusentesQuedanVacias) {
    // "basura" follows a value line, so it is skipped; the second [REVISION] then replaces A with
    // B.
    const auto d = Lee("[REVISION]\r\nA\r\nbasura\r\n[REVISION]\r\nB\r\n");
    EXPECT_EQ(d.RevisionPaquete, "B");
    EXPECT_EQ(d.NombrePrograma, "");
    EXPECT_EQ(d.FechaVersionPaquete, "");
}

// A header with no line after it gives an empty field, and because a repeated header replaces the
// earlier value, the second case ends empty despite "116".
TEST(SetupLst, CabeceraEnLaUltimaLineaQuedaVacia) {
    EXPECT_EQ(Lee("[PROGRAMA]\r\nX\r\n[VERSION]").VersionPaquete, "");
    EXPECT_EQ(Lee("[VERSION]\r\n116\r\n[VERSION]\r\n").VersionPaquete, "");
}

// Without a BOM the bytes are read as Windows-1252, so 0xF3 and 0x80 give ó and €; with the UTF-8
// BOM the bytes are read as UTF-8.
TEST(SetupLst, Windows1252YUtf8ConBom) {
    EXPECT_EQ(Lee("[PROGRAMA]\r\nFacturaci\xF3n \x80\r\n").NombrePrograma, QString::fromUtf8("Facturación €"));
    EXPECT_EQ(Lee("\xEF\xBB\xBF[PROGRAMA]\r\nFacturaci\xC3\xB3n\r\n").NombrePrograma, QString::fromUtf8("Facturación"));
}

TEST(SetupLst, FinalesDeLineaYTrozosCortados) {
    const QByteArray crlf = "[PROGRAMA]\r\nALDER\r\n[VERSION]\r\n116\r\n";
    for (int trozo : {1, 2, 3, 7}) {
        const auto d = Lee(crlf, trozo);
        EXPECT_EQ(d.NombrePrograma, "ALDER") << trozo;
        EXPECT_EQ(d.VersionPaquete, "116") << trozo;
    }
    // A lone LF or a lone CR ends a line as well.
    EXPECT_EQ(Lee("[VERSION]\n116\n").VersionPaquete, "116");
    EXPECT_EQ(Lee("[VERSION]\r116\r").VersionPaquete, "116");
    // An empty line is a value too.
    EXPECT_EQ(Lee("[VERSION]\r\n\r\n116\r\n").VersionPaquete, "");
}

// Junk bytes before the headers do not stop the later headers being found; a value three times
// kLineaMaxima long is cut to kLineaMaxima and the following header still parses.
TEST(SetupLst, VacioBinarioYLineasEnormes) {
    EXPECT_EQ(Lee("").NombrePrograma, "");
    QByteArray binario;
    for (int i = 0; i < 4096; ++i) binario.append(static_cast<char>((i * 37) & 0xFF));
    const auto d = Lee(binario + "\r\n[VERSION]\r\n116\r\n");
    EXPECT_EQ(d.VersionPaquete, "116");

    const QByteArray enorme(LectorSetupLst::kLineaMaxima * 3, 'x');
    const auto e = Lee("[PROGRAMA]\r\n" + enorme + "\r\n[VERSION]\r\n1\r\n", 4096);
    EXPECT_EQ(e.NombrePrograma.size(), LectorSetupLst::kLineaMaxima);
    EXPECT_EQ(e.VersionPaquete, "1");
}

struct CasoTitulo {
    const char* nombre;
    friend void PrintTo(const CasoTitulo& c, std::ostream* os) { *os << c.nombre; }
    const char* codigo;
    const char* version;
    const char* esperado;
};

class TituloTabla : public testing::TestWithParam<CasoTitulo> {};

TEST_P(TituloTabla, Construye) {
    const auto& caso = GetParam();
    // Name ALDER, revision 2 and the date stay fixed, so only the code and the version vary.
    DescripcionPaquete d{"ALDER", caso.version, "2", "01/02/2010"};
    EXPECT_EQ(ConstruyeTitulo(caso.codigo, d), QString::fromUtf8(caso.esperado));
}

// Other codes take the first, second and last characters: 1234 gives 1.2.4 and 1 gives 1..1.
// ZELKOVA dots three or four characters, blank included, drops the revision and omits the version
// for any other length.
INSTANTIATE_TEST_SUITE_P(
    Titulos, TituloTabla,
    testing::Values(CasoTitulo{"TresCifras", "ALDER", "116", "INSTALACION ALDER v1.1.6 (2) del 01/02/2010"},
                    CasoTitulo{
                        "CuatroCifrasPierdeLaTercera", "CRW10", "1234", "INSTALACION ALDER v1.2.4 (2) del 01/02/2010"},
                    CasoTitulo{"UnaCifra", "ALDER", "1", "INSTALACION ALDER v1..1 (2) del 01/02/2010"},
                    CasoTitulo{"SinVersion", "ALDER", "", "INSTALACION ALDER v.. (2) del 01/02/2010"},
                    CasoTitulo{"ZelkovaTres", "ZELKOVA", "425", "INSTALACION ALDER v4.2.5 del 01/02/2010"},
                    CasoTitulo{"ZelkovaCuatro", "ZELKOVA", "1234", "INSTALACION ALDER v1.2.3.4 del 01/02/2010"},
                    CasoTitulo{"ZelkovaDos", "ZELKOVA", "12", "INSTALACION ALDER del 01/02/2010"},
                    CasoTitulo{"ZelkovaCinco", "ZELKOVA", "12345", "INSTALACION ALDER del 01/02/2010"},
                    CasoTitulo{"ZelkovaConBlanco", "ZELKOVA", "399 ", "INSTALACION ALDER v3.9.9.  del 01/02/2010"}),
    [](const auto& info) { return std::string(info.param.nombre); });

} // namespace
