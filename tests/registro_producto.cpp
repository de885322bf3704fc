/*
 * Table-driven checks of BuscaProductoInstalado over a test environment. Each case may write one
 * setting under section "BDD". The returned flag and the folder left in the output argument are
 * then compared with the row. For ELDER, KALMIA and MAPLE the expected folder is the setting's
 * value with its last four characters dropped and its drive given as C:, so "D:\Datos\ELDER\BDD"
 * gives "C:\Datos\ELDER". For the other products the folder is fixed, and the setting, read under
 * the application and key in the row, only decides the flag.
 */
#include <gtest/gtest.h>

#include "EntornoPrueba.h"
#include "engine/mod_Registro.h"

namespace {

// One row of the table; nombre also names the generated test, so each row needs a distinct
// identifier.
struct CasoProducto {
    const char* nombre;
    // Lets gtest print a failing parameter by its name instead of its raw bytes.
    friend void PrintTo(const CasoProducto& c, std::ostream* os) { *os << c.nombre; }
    const char* codigo;
    const char* aplicacion; // null: no setting written
    const char* clave;
    const char* valor;
    // Expected return value of BuscaProductoInstalado.
    bool instalado;
    // Folder expected in the output argument afterwards, compared after conversion from UTF-8.
    const char* carpeta;
};

class BuscaProductoInstaladoTabla : public testing::TestWithParam<CasoProducto> {};

TEST_P(BuscaProductoInstaladoTabla, CarpetaYResultado) {
    const auto& caso = GetParam();
    EntornoPrueba entorno;
    if (caso.aplicacion != nullptr) entorno.PonAjuste(caso.aplicacion, "BDD", caso.clave, caso.valor);
    // Starts from a value that no row expects, so each row proves the function sets the folder
    // itself, also when it returns false (MapleSinAjuste expects an empty folder).
    QString carpeta = "basura";
    // Codes are compared with their case: "elder" finds nothing although the ELDER setting is
    // present.
    EXPECT_EQ(BuscaProductoInstalado(entorno.Plataforma(), caso.codigo, carpeta), caso.instalado);
    EXPECT_EQ(carpeta, QString::fromUtf8(caso.carpeta));
}

// Rows with a fixed folder keep it when the flag is false (AlderFijaSinAjuste), and PEONY is found
// under UMBEL but not under its own name; the closing lambda names each instance after nombre.
INSTANTIATE_TEST_SUITE_P(
    Productos, BuscaProductoInstaladoTabla,
    testing::Values(
        CasoProducto{"ElderDerivada",
                     "ELDER",
                     "ELDER",
                     "RUTABDDCOMERCIAL",
                     "C:\\Programas\\ELDER\\BDD",
                     true,
                     "C:\\Programas\\ELDER"},
        CasoProducto{
            "ElderOtraUnidad", "ELDER", "ELDER", "RUTABDDCOMERCIAL", "D:\\Datos\\ELDER\\BDD", true, "C:\\Datos\\ELDER"},
        CasoProducto{"KalmiaSeparadorFinal",
                     "KALMIA",
                     "KALMIA",
                     "RUTABDDEMPRESA",
                     "C:\\Programas\\KALMIA\\BDD\\",
                     true,
                     "C:\\Programas\\KALMIA\\"},
        CasoProducto{"MapleSinAjuste", "MAPLE", nullptr, nullptr, nullptr, false, ""},
        CasoProducto{"AlderFija",
                     "ALDER",
                     "ALDER",
                     "RUTABDDCOMERCIAL",
                     "Z:\\Servidor\\ALDER\\BDD",
                     true,
                     "C:\\Programas\\Alder"},
        CasoProducto{"AlderFijaSinAjuste", "ALDER", nullptr, nullptr, nullptr, false, "C:\\Programas\\Alder"},
        CasoProducto{"QuinceLeida", "QUINCE", "VERVAIN", "RUTAEXE", "E:\\Apps\\QUINCE", true, "C:\\Apps\\QUINCE"},
        CasoProducto{"PeonyLeeUmbel", "PEONY", "UMBEL", "RUTABDDEMPRESA", "C:\\x", true, "C:\\PROGRAMAS\\PEONY"},
        CasoProducto{
            "PeonyNoLeeSuPropioNombre", "PEONY", "PEONY", "RUTABDDEMPRESA", "C:\\x", false, "C:\\PROGRAMAS\\PEONY"},
        CasoProducto{"BrambleEnBirch", "BRAMBLE", "BRAMBLE", "RUTABDDEMPRESA", "C:\\x", true, "C:\\Programas\\Birch"},
        CasoProducto{"OliveLeeTansy", "OLIVE", "TANSY", "RUTABDDEMPRESA", "C:\\x", true, "C:\\Programas\\Olive"},
        CasoProducto{"GorseLeeGorse2", "GORSE", "GORSE2", "RUTABDDCOMERCIAL", "C:\\x", true, "C:\\Programas\\Gorse"},
        CasoProducto{"HazelClaveGeneral", "HAZEL", "HAZEL", "RUTABDDGENERAL", "C:\\x", true, "C:\\Programas\\Hazel"},
        CasoProducto{"ClaveEquivocada", "HAZEL", "HAZEL", "RUTABDDEMPRESA", "C:\\x", false, "C:\\Programas\\Hazel"},
        CasoProducto{"CodigoDesconocido", "ROWAN", "ROWAN", "RUTABDDEMPRESA", "C:\\x", false, ""},
        CasoProducto{
            "CodigoEnMinusculas", "elder", "ELDER", "RUTABDDCOMERCIAL", "C:\\Programas\\ELDER\\BDD", false, ""},
        // Too short to lose "\BDD": no folder can come of it, so the product counts as not found.
        CasoProducto{"DerivadaCorta", "ELDER", "ELDER", "RUTABDDCOMERCIAL", "BDD", false, ""},
        // Exactly four characters: the setting is there, so the product is installed; the
        // folder that is left is empty.
        CasoProducto{"DerivadaJustoCuatro", "MAPLE", "MAPLE", "RUTABDDEMPRESA", "\\BDD", true, ""}),
    [](const auto& info) { return std::string(info.param.nombre); });

} // namespace
