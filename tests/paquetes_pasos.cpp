// Step kinds of the script table that the product scripts use, run through the same runner:
// rows of a small script, no code of their own.
#include <gtest/gtest.h>

#include "engine/InstalaFichero.h"
#include "packages/Guiones.h"
#include "motor_apoyo.h"

namespace {

using enum TipoPaso;

constexpr Paso kProducto[] = {
    {.tipo = Ejecutable, .base = Base::Instalacion, .nombre = "ALDER.EXE"},
    {.tipo = InstalaSiFalta, .base = Base::Instalacion, .nombre = "Agenda.mdb", .subcarpeta = "\\BDD"},
    {.tipo = CarpetaSiFalta, .base = Base::Instalacion, .subcarpeta = "\\Idioma"},
    {.tipo = Instala,
     .base = Base::Instalacion,
     .nombre = "DICCIONARIO.MDB",
     .subcarpeta = "\\Idioma",
     .reemplazar = true},
    {.tipo = Instala, .base = Base::Instalacion, .nombre = "BDDAux.mdb", .subcarpeta = "\\Temp", .reemplazar = true},
    {.tipo = CopiasTerminal, .base = Base::Instalacion, .nombre = "BDDAux", .subcarpeta = "\\Temp"},
};
constexpr Guion kGuionProducto = {" PRUEBA v1", 4, kProducto};

constexpr Paso kCopia[] = {
    {.tipo = Instala,
     .base = Base::Instalacion,
     .nombre = "MTR_AGENDA_v109.MDB",
     .subcarpeta = "\\MTRBDD",
     .reemplazar = true},
    {.tipo = CopiaSiFalta,
     .base = Base::Instalacion,
     .nombre = "Agenda.mdb",
     .subcarpeta = "\\BDD",
     .origen = "\\MTRBDD\\MTR_AGENDA_v109.MDB",
     .destino = "\\BDD\\AGENDA.MDB"},
};
constexpr Guion kGuionCopia = {" PRUEBA v2", 1, kCopia};

class PasosPrueba : public ::testing::Test, protected EntornoInstalacion {
protected:
    qint16 contador = 0, total = 0;

    void SetUp() override {
        EscribeZip(unidad.Host("Paquete/FIC.ZIP"),
                   {{"ALDER.EX_", "XXXprograma"},
                    {"Agenda.mdb", "agenda nueva"},
                    {"DICCIONARIO.MDB", "diccionario"},
                    {"BDDAux.mdb", "aux nueva"},
                    {"MTR_AGENDA_v109.MDB", "maestra agenda"}});
        QDir().mkpath(unidad.Host("Prog/BDD"));
        interfaz.textoCarpeta = "C:\\Prog";
    }
};

TEST_F(PasosPrueba, AgendaPresenteCuentaSinPasoYLasCopiasDeTerminal) {
    EscribeHost(unidad.Host("Prog/BDD/Agenda.mdb"), "agenda del cliente");
    for (const char* copia : {"BDDAux_T1.mdb", "BDDAux_T7.mdb", "BDDAux_T100.mdb", "BDDAux_T01.mdb"})
        EscribeHost(unidad.Host(QString("Prog/Temp/") + copia), "copia vieja");

    EjecutaGuion(c, kGuionProducto, contador, total);
    EXPECT_EQ(total, 4);
    EXPECT_EQ(contador, 4);
    EXPECT_EQ(LeeHost(unidad.Host("Prog/BDD/Agenda.mdb")), QByteArray("agenda del cliente"));
    // Present file: no caption, no bar value, no pause; the next bar value jumps two steps
    // (the first step's 0 is the bar's starting value, no change).
    EXPECT_EQ(
        interfaz.textosCopiando,
        (QStringList{"Copiando fichero ALDER.EX_", "Copiando fichero DICCIONARIO.MDB", "Copiando fichero BDDAux.mdb"}));
    EXPECT_EQ(interfaz.valoresBarra, (std::vector<double>{50, 75}));
    EXPECT_EQ(plataforma.PausaTotal(), 3000);
    EXPECT_EQ(LeeHost(unidad.Host("Prog/Idioma/DICCIONARIO.MDB")), QByteArray("diccionario"));
    EXPECT_EQ(LeeHost(unidad.Host("Prog/ALDER.EXE")), QByteArray("\x4D\x5A\x90programa"));
    EXPECT_EQ(LeeHost(unidad.Host("Prog/Temp/BDDAux_T1.mdb")), QByteArray("aux nueva"));
    EXPECT_EQ(LeeHost(unidad.Host("Prog/Temp/BDDAux_T7.mdb")), QByteArray("aux nueva"));
    EXPECT_EQ(LeeHost(unidad.Host("Prog/Temp/BDDAux_T100.mdb")), QByteArray("copia vieja"));
    EXPECT_EQ(LeeHost(unidad.Host("Prog/Temp/BDDAux_T01.mdb")), QByteArray("copia vieja"));
    EXPECT_EQ(Contenido(unidad.Host("Prog/Temp")).size(), 5); // no copy created
}

TEST_F(PasosPrueba, AgendaAusenteSeInstala) {
    EjecutaGuion(c, kGuionProducto, contador, total);
    EXPECT_EQ(LeeHost(unidad.Host("Prog/BDD/Agenda.mdb")), QByteArray("agenda nueva"));
    EXPECT_EQ(interfaz.valoresBarra, (std::vector<double>{25, 50, 75}));
    EXPECT_EQ(contador, 4);
}

TEST_F(PasosPrueba, CopiaSoloCuandoFalta) {
    EjecutaGuion(c, kGuionCopia, contador, total);
    EXPECT_EQ(LeeHost(unidad.Host("Prog/BDD/AGENDA.MDB")), QByteArray("maestra agenda"));

    EscribeHost(unidad.Host("Prog/BDD/AGENDA.MDB"), "agenda del cliente");
    EjecutaGuion(c, kGuionCopia, contador, total);
    EXPECT_EQ(LeeHost(unidad.Host("Prog/BDD/AGENDA.MDB")), QByteArray("agenda del cliente"));
}

TEST_F(PasosPrueba, CarpetaSinPadreLevantaElError) {
    interfaz.textoCarpeta = "C:\\NoExiste\\Prog";
    constexpr Paso kCarpeta[] = {{.tipo = CarpetaSiFalta, .base = Base::Instalacion, .subcarpeta = "\\Idioma"}};
    EXPECT_THROW(EjecutaGuion(c, Guion{" PRUEBA v3", 1, kCarpeta}, contador, total), ErrorPlataforma);
}

// An install folder on a drive that is not mapped: the old program cannot be removed (its box),
// then the extraction's own existence test raises the platform's error, which stops the
// script at its first step; drive C is left alone.
TEST_F(PasosPrueba, CarpetaEnUnidadSinMapearDetieneElGuion) {
    interfaz.textoCarpeta = "Q:\\Prog";
    const Guion* alder = BuscaGuion(" ALDER v116", "");
    ASSERT_NE(alder, nullptr);
    const QStringList antes = Contenido(unidad.c);
    try {
        EjecutaGuion(c, *alder, contador, total);
        ADD_FAILURE() << "the script went on";
    } catch (const ErrorPlataforma& e) {
        EXPECT_EQ(e.Numero(), 68);
    }
    EXPECT_EQ(contador, 0);
    EXPECT_EQ(interfaz.textosCopiando, QStringList{"Copiando fichero ALDER.EX_"});
    // The installed program is not removed first: the drive's error comes before any box.
    EXPECT_TRUE(interfaz.mensajes.empty()) << interfaz.TextosMensajes().join(" | ").toStdString();
    EXPECT_EQ(Contenido(unidad.c), antes);
}

} // namespace
