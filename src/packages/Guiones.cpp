// The script table and the one routine that runs any script.
#include "packages/Guiones.h"

#include <QStringList>
#include <array>
#include <string_view>

#include "engine/InstalaFichero.h"
#include "engine/mod_Ficheros.h"
#include "packages/mod_Daphne.h"
#include "platform/Plataforma.h"
#include "platform/Bitacora.h"
#include "ui/Interfaz.h"

namespace {

using enum TipoPaso;

// Builds an Instala step. With the defaults, the file goes straight into the base folder: an empty
// subcarpeta makes the path base + "\" + nombre. reemplazar stays false unless asked. Each Instala
// step adds one to the counted total.
constexpr Paso Fichero(Base base, const char* nombre, bool reemplazar = false, const char* subcarpeta = "") {
    return {.tipo = Instala, .base = base, .nombre = nombre, .subcarpeta = subcarpeta, .reemplazar = reemplazar};
}
// Builds a Marca step. It copies no file. It records in its flag whether base\nombre is missing at
// that moment. If the file is missing and the script has a Lanza step with the same flag, that
// batch path is written to the pending record. It must come before the step that installs the same
// file, or the test would always find it present.
constexpr Paso MarcaSiFalta(Base base, const char* nombre, Bandera bandera) {
    return {.tipo = Marca, .base = base, .nombre = nombre, .bandera = bandera};
}
// Builds a Lanza step for a batch in the application folder. With Bandera::Ninguna the batch is
// always started. With a real flag it is started only when the matching Marca step found its
// marker missing in this run, or when an earlier run left it pending.
constexpr Paso LanzaBat(const char* nombre, Bandera bandera = Bandera::Ninguna) {
    return {.tipo = Lanza, .base = Base::Aplicacion, .nombre = nombre, .bandera = bandera};
}

// --- " PREINSTALACION ADO" ---
constexpr Paso kAdo[] = {
    MarcaSiFalta(Base::Sistema, "MSBIND.DLL", Bandera::RegistrarMSBIND),
    MarcaSiFalta(Base::OleDb, "MSJTOR35.DLL", Bandera::RegistrarMSJTOR35),
    Fichero(Base::Sistema, "ADODC.SRG"),
    Fichero(Base::Sistema, "ADODCES.DLL"),
    Fichero(Base::Sistema, "comcat.dll"),
    Fichero(Base::Sistema, "MSADODC.DEP"),
    Fichero(Base::Sistema, "MSADODC.oca"),
    Fichero(Base::Sistema, "MSADODC.OCX"),
    Fichero(Base::Sistema, "msadox.dll"),
    Fichero(Base::Sistema, "MSBIND.DEP"),
    Fichero(Base::Sistema, "MSBIND.DLL"),
    Fichero(Base::Sistema, "msdart.dll"),
    Fichero(Base::Sistema, "tdbg6.ocx"),
    Fichero(Base::Sistema, "tdbgpp.dll"),
    Fichero(Base::Sistema, "todg6.ocx"),
    Fichero(Base::Sistema, "todgub6.dll"),
    Fichero(Base::OleDb, "MSJTOR35.DLL"),
    Fichero(Base::Sistema, "MSJT4JLT.DLL"),
    Fichero(Base::Aplicacion, "Registrar_MSBIND.bat"),
    LanzaBat("Registrar_MSBIND.bat", Bandera::RegistrarMSBIND),
    Fichero(Base::Aplicacion, "Registrar_MSJTOR35.bat"),
    LanzaBat("Registrar_MSJTOR35.bat", Bandera::RegistrarMSJTOR35),
};

// --- " PREINSTALACION CRW10" ---
constexpr Paso kCrw10[] = {
    {.tipo = CreaCarpeta, .base = Base::Informes},
    MarcaSiFalta(Base::Informes, "crviewer.dll", Bandera::RegistrarInformes),
    Fichero(Base::Informes, "craxdrt.dll"),
    Fichero(Base::Informes, "crdb_ado.dll"),
    Fichero(Base::Informes, "crdb_dao.dll"),
    Fichero(Base::Informes, "crdb_odbc.dll"),
    Fichero(Base::Informes, "crqe.dll"),
    Fichero(Base::Informes, "crtowords_en.dll"),
    Fichero(Base::Informes, "crtslv.dll"),
    Fichero(Base::Informes, "crviewer.dll"),
    Fichero(Base::Informes, "crviewer.oca"),
    Fichero(Base::Informes, "crxf_pdf.dll"),
    Fichero(Base::Informes, "crxf_rtf.dll"),
    Fichero(Base::Informes, "crxf_wordw.dll"),
    Fichero(Base::Informes, "crxf_xls.dll"),
    Fichero(Base::Informes, "ExportModeller.dll"),
    Fichero(Base::Informes, "Implode.dll"),
    Fichero(Base::Informes, "querybuilder.dll"),
    Fichero(Base::Informes, "sscsdk80.dll"),
    Fichero(Base::Informes, "u2ddisk.dll"),
    Fichero(Base::Informes, "u2ftext.dll"),
    Fichero(Base::Informes, "u2l2000.dll"),
    Fichero(Base::Informes, "u2lcom.dll"),
    Fichero(Base::Informes, "u2ldts.dll"),
    Fichero(Base::Informes, "u2lexch.dll"),
    Fichero(Base::Informes, "u2lfinra.dll"),
    Fichero(Base::Informes, "u25dts.dll"),
    Fichero(Base::Informes, "u25samp1.dll"),
    Fichero(Base::Informes, "u252000.dll"),
    Fichero(Base::Informes, "ufmanager.dll"),
    // Tested here, after the report-engine files and before the system ones.
    MarcaSiFalta(Base::Sistema, "objectfactory.dll", Bandera::RegistrarSistema),
    Fichero(Base::Sistema, "crdb_ado_res_en.dll"),
    Fichero(Base::Sistema, "crdb_query.dll"),
    Fichero(Base::Sistema, "crdb_query_res_en.dll"),
    Fichero(Base::Sistema, "crqe_res_en.dll"),
    Fichero(Base::Sistema, "cxlib-1-6.dll"),
    Fichero(Base::Sistema, "cxlibw7-1-6.dll"),
    Fichero(Base::Sistema, "cxlibw-1-6.dll"),
    Fichero(Base::Sistema, "objectfactory.dll"),
    Fichero(Base::Sistema, "querybuilder_res_en.dll"),
    Fichero(Base::Sistema, "RepositoryExplorer.dll"),
    Fichero(Base::Sistema, "u3l20en.dll"),
    Fichero(Base::Sistema, "u3ldten.dll"),
    Fichero(Base::Sistema, "u3lfren.dll"),
    Fichero(Base::Sistema, "u3lxcen.dll"),
    Fichero(Base::Sistema, "u35dten.dll"),
    Fichero(Base::Sistema, "u35s1en.dll"),
    Fichero(Base::Sistema, "u3520en.dll"),
    Fichero(Base::Aplicacion, "REGISTRO_CRW10_CarpetaComunes.REG"),
    Fichero(Base::Aplicacion, "Ejecuta_REGISTRO_CRW10_CarpetaComunes.bat"),
    LanzaBat("Ejecuta_REGISTRO_CRW10_CarpetaComunes.bat", Bandera::RegistrarInformes),
    Fichero(Base::Aplicacion, "REGISTRO_CRW10.bat"),
    LanzaBat("REGISTRO_CRW10.bat", Bandera::RegistrarSistema),
};

// --- " PREINSTALACION DLL" ---
constexpr Paso kDll[] = {
    Fichero(Base::Sistema, "TeeChart.ocx"),
};

// --- " DRIVER ZELKOVA": two branches by VersionPaquete; every file is replaced ---
constexpr const char* kVersionesZelkovaCortas[] = {"399", "420", "4250"};
// Chosen when VersionPaquete is exactly one of kVersionesZelkovaCortas. Its five Fichero steps
// match the total of 5 in its row. The unregister batch is installed and started before the
// register batch, so the old control is released before the new one is registered.
constexpr Paso kZelkovaCorto[] = {
    Fichero(Base::Sistema, "zelkova.dll", true),
    Fichero(Base::Sistema, "zelkova.oca", true),
    Fichero(Base::Sistema, "zelkova.ocx", true),
    Fichero(Base::Aplicacion, "DESREG_ZELKOVA.bat", true),
    LanzaBat("DESREG_ZELKOVA.bat"),
    Fichero(Base::Aplicacion, "REG_ZELKOVA.bat", true),
    LanzaBat("REG_ZELKOVA.bat"),
};
// Chosen for every VersionPaquete not in kVersionesZelkovaCortas, so the two ZELKOVA rows never
// both match. It adds the help, lib and tlb files, giving eight counted steps.
constexpr Paso kZelkovaLargo[] = {
    Fichero(Base::Sistema, "zelkova.dll", true),
    Fichero(Base::Sistema, "zelkova.hlp", true),
    Fichero(Base::Sistema, "zelkova.lib", true),
    Fichero(Base::Sistema, "zelkova.oca", true),
    Fichero(Base::Sistema, "zelkova.ocx", true),
    Fichero(Base::Sistema, "zelkova.tlb", true),
    Fichero(Base::Aplicacion, "DESREG_ZELKOVA.bat", true),
    LanzaBat("DESREG_ZELKOVA.bat"),
    Fichero(Base::Aplicacion, "REG_ZELKOVA.bat", true),
    LanzaBat("REG_ZELKOVA.bat"),
};

// --- Product scripts: every File step into the install folder replaces ---

constexpr Paso En(const char* subcarpeta, const char* nombre) {
    // Every product file goes into the install folder and overwrites what is there. subcarpeta is
    // appended to that folder as given, for example "\MTRBDD".
    return Fichero(Base::Instalacion, nombre, true, subcarpeta);
}
constexpr Paso Programa(const char* subcarpeta, const char* nombre) {
    // An Ejecutable step is handed to InstalaEjecutable instead of InstalaFichero. MiembrosGuion
    // lists it under NombreAlmacenado of its name, not the plain name. It counts one toward the
    // total.
    return {.tipo = Ejecutable, .base = Base::Instalacion, .nombre = nombre, .subcarpeta = subcarpeta};
}
// A system-folder file that is not replaced when already present.
constexpr Paso AlSistema(const char* nombre) { return Fichero(Base::Sistema, nombre); }
constexpr Paso AgendaSiFalta() {
    // Installs Agenda.mdb into \BDD only when it is missing. It still counts one when the file is
    // kept, so the declared total holds either way.
    return {.tipo = InstalaSiFalta, .base = Base::Instalacion, .nombre = "Agenda.mdb", .subcarpeta = "\\BDD"};
}
constexpr Paso Carpeta(const char* subcarpeta) {
    // Creates install\subcarpeta if it is absent. It has no file name and adds nothing to the
    // count.
    return {.tipo = CarpetaSiFalta, .base = Base::Instalacion, .subcarpeta = subcarpeta};
}
// Copies origen to destino when subcarpeta\nombre is missing.
constexpr Paso CopiaSiNoEsta(const char* subcarpeta, const char* nombre, const char* origen, const char* destino) {
    // Both origen and destino are taken relative to the install folder itself, not to subcarpeta.
    // For example, "\MTRBDD\MTR_AGENDA_v110.MDB" is copied to "\BDD\AGENDA.MDB" only when
    // install\BDD\Agenda.mdb is missing. It adds nothing to the count.
    return {.tipo = CopiaSiFalta,
            .base = Base::Instalacion,
            .nombre = nombre,
            .subcarpeta = subcarpeta,
            .origen = origen,
            .destino = destino};
}
// nombre is a base name without extension. The step copies \Temp\<base>.mdb over each existing
// \Temp\<base>_T1.mdb to _T99.mdb. For example, Terminales("BDDAux") refreshes BDDAux_T3.mdb only
// if that file already exists. It must follow the step that installs the base file, so the copies
// get the new version.
constexpr Paso Terminales(const char* base) {
    return {.tipo = CopiasTerminal, .base = Base::Instalacion, .nombre = base, .subcarpeta = "\\Temp"};
}
// nombre carries a version such as "201", not a file name. forma is ModeloElegido, which installs
// one probed variant and counts 1, or ModeloTres, which installs all three variants and counts 3.
// reemplazar is set so the variant files overwrite.
constexpr Paso Modelo(TipoPaso forma, const char* version) {
    return {.tipo = forma, .base = Base::Instalacion, .nombre = version, .subcarpeta = "\\MtrBDD", .reemplazar = true};
}

// The shared controls, last steps of the scripts that carry them.
constexpr std::array<Paso, 5> kControles = {
    AlSistema("TeeChart.ocx"),
    AlSistema("tdbg6.ocx"),
    AlSistema("tdbgpp.dll"),
    AlSistema("todg6.ocx"),
    AlSistema("todgub6.dll"),
};

// Concatenates two step arrays at compile time. Elements of a come first, then those of b, in
// order. The result size is N + M.
template <std::size_t N, std::size_t M>
constexpr std::array<Paso, N + M> Une(const std::array<Paso, N>& a, const std::array<Paso, M>& b) {
    // r starts value-initialised, so Paso must be default-constructible in a constant expression.
    std::array<Paso, N + M> r{};
    for (std::size_t i = 0; i < N; ++i) r[i] = a[i];
    for (std::size_t i = 0; i < M; ++i) r[N + i] = b[i];
    return r;
}
// A text usable as a template argument: the scripts that differ only in their version are one
// function of it.
template <std::size_t N>
struct Literal {
    // N counts the terminating null of the literal, so "202" gives N = 4 and texto keeps the null.
    char texto[N]{};
    constexpr Literal(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) texto[i] = s[i];
    }
};
// The parts joined into one text with static storage ("MTR_AGENDA_v", V, ".mdb").
template <Literal... partes>
inline constexpr auto kJunto = [] {
    // Sizes the buffer as the sum of each part's length without its null, plus one shared
    // terminator. For example, "MTR_AGENDA_v" (12) + "202" (3) + ".mdb" (4) + 1 = 20. The
    // zero-filled last byte stays as the null.
    std::array<char, ((sizeof(partes.texto) - 1) + ... + 1)> r{};
    std::size_t n = 0;
    // Each string_view stops at the part's first null, so only the visible characters are copied,
    // one after another.
    for (const auto& parte : {std::string_view(partes.texto)...})
        for (char ch : parte) r[n++] = ch;
    return r;
}();
template <Literal... partes>
constexpr const char* Junto() {
    // Returns a pointer into the variable template kJunto. That object has static storage, so the
    // pointer stays valid for the whole program. The same parts always yield the same object.
    return kJunto<partes...>.data();
}

template <std::size_t N>
constexpr std::array<Paso, N + 5> ConControles(const Paso (&pasos)[N]) {
    // Appends the five shared controls of kControles after the given steps, so the result has N +
    // 5 steps.
    return Une(std::to_array(pasos), kControles);
}

// Four counted steps: the executable and three replaced databases.
constexpr Paso kIris103[] = {
    Programa("", "IRIS.exe"),
    En("\\MTRBDD", "MTR_xMCxxxaa_v103.MDB"),
    En("\\IDIOMA", "DICCIONARIO.MDB"),
    En("\\TEMP", "BDDAUX.MDB"),
};

constexpr Paso kJuniper101[] = {
    Programa("", "JUNIPER.EXE"),
    En("", "Configurar.Exe"),
    En("", "YARROW.exe"),
    En("\\MTRBDD", "MTR_xMCxxxaa_v101.MDB"),
};

constexpr Paso kKalmia105[] = {
    En("", "KOWHAI.EXE"),
    En("\\MTRBDD", "MTR_BDDPEDIDOS_v105.MDB"),
};

constexpr Paso kHazel104[] = {
    En("", "HAZEL.EXE"),
    En("\\BDD", "MTR_HZLXXXAA_v104.MDB"),
    En("\\BDD", "MTR_HAZEL_v104.MDB"),
    AlSistema("COMDLG32.OCX"),
};

// Twenty-one counted steps plus the five controls give the 26 declared in its row. The
// CopiaSiNoEsta step counts nothing. It must follow the step that installs MTR_AGENDA_v109.MDB,
// the source it copies.
constexpr auto kBirch109 = ConControles({
    Programa("", "BIRCH.exe"),
    Programa("", "BRAMBLE.exe"),
    Programa("\\WILLOW", "WILLOW.exe"),
    En("", "YARROW.EXE"),
    En("", "Configurar.EXE"),
    En("\\MTRBDD", "MTR_xMCxxxaa_v109.MDB"),
    En("\\MTRBDD", "MTR_xNTxxxaa_v109.MDB"),
    En("\\MTRBDD", "MTR_CMC_GENERAL_v109.MDB"),
    En("\\MTRBDD", "MTR_LISTADOS_v109.MDB"),
    En("\\MTRBDD", "MTR_DATOSWILLOW_v109.MDB"),
    En("\\MTRBDD", "MTR_DICCIONARIO_v109.MDB"),
    En("\\MTRBDD", "MTR_BIRCH_CENTRAL_v109.MDB"),
    En("\\TEMP", "BDDAUX.MDB"),
    En("\\MtrBDD", "MTR_AGENDA_v109.MDB"),
    En("\\MtrBDD", "MTR_BDDSMS_v1101.MDB"),
    En("\\Idioma", "DICCIONARIO.MDB"),
    CopiaSiNoEsta("\\BDD", "Agenda.mdb", "\\MTRBDD\\MTR_AGENDA_v109.MDB", "\\BDD\\AGENDA.MDB"),
    En("\\Ayuda", "Manual Usuario BIRCH - Servidor.pdf"),
    En("\\Ayuda", "Manual Usuario BIRCH - Punto de Venta.pdf"),
    En("\\Ayuda", "Manual Usuario BIRCH - WILLOW.pdf"),
    En("\\Ayuda", "ErroresSolucionados_BIRCH.pdf"),
    En("\\Ayuda", "Formatos Tickets.pdf"),
});

// Unlike v109, this script installs \Temp\BDDAux.mdb before Terminales. Any existing terminal
// copies are therefore refreshed from the file just installed.
constexpr auto kBirch110 = ConControles({
    Programa("", "BIRCH.exe"),
    Programa("", "BRAMBLE.exe"),
    Programa("\\WILLOW", "WILLOW.exe"),
    En("", "YARROW.EXE"),
    En("", "Configurar.EXE"),
    En("\\MTRBDD", "MTR_xMCxxxaa_v110.MDB"),
    En("\\MTRBDD", "MTR_xNTxxxaa_v110.MDB"),
    En("\\MTRBDD", "MTR_CMC_GENERAL_v110.MDB"),
    En("\\MTRBDD", "MTR_LISTADOS_v110.MDB"),
    En("\\MTRBDD", "MTR_DATOSWILLOW_v110.MDB"),
    En("\\MTRBDD", "MTR_DICCIONARIO_v110.MDB"),
    En("\\MTRBDD", "MTR_BIRCH_CENTRAL_v110.MDB"),
    En("\\MtrBDD", "MTR_BDDAUX_v110.MDB"),
    En("\\MtrBDD", "MTR_AGENDA_v110.MDB"),
    En("\\MtrBDD", "MTR_BDDSMS_v1101.MDB"),
    En("\\Idioma", "DICCIONARIO.MDB"),
    CopiaSiNoEsta("\\BDD", "Agenda.mdb", "\\MTRBDD\\MTR_AGENDA_v110.MDB", "\\BDD\\AGENDA.MDB"),
    En("\\Temp", "BDDAux.mdb"),
    Terminales("BDDAux"),
    En("\\Ayuda", "Manual Usuario BIRCH - Servidor.pdf"),
    En("\\Ayuda", "Manual Usuario BIRCH - Punto de Venta.pdf"),
    En("\\Ayuda", "Manual Usuario BIRCH - WILLOW.pdf"),
    En("\\Ayuda", "ErroresSolucionados_BIRCH.pdf"),
    En("\\Ayuda", "Formatos Tickets.pdf"),
});

// ALDER and CEDAR share their scripts but for the program.
constexpr std::array<Paso, 7> Guion116(const char* programa) {
    // Seven counted steps with no shared controls. The same function yields the ALDER and CEDAR
    // scripts, which differ only in the executable.
    return {
        Programa("", programa),
        En("\\MTRBDD", "MTR_xMCxxxaa_v116.MDB"),
        En("\\MTRBDD", "MTR_xNTxxxaa_v116.MDB"),
        En("\\MTRBDD", "MTR_LARCH_GENERAL_v116.MDB"),
        En("\\MTRBDD", "MTR_LISTADOS_v116.MDB"),
        En("\\MTRBDD", "MTR_CAJAxxx_v116.mdb"),
        En("\\TEMP", "BDDAux.mdb"),
    };
}
// to_array<Paso> fixes the element type of the braced list so Une can deduce N = 14. Fourteen
// steps plus the five controls give 19.
constexpr std::array<Paso, 19> Guion117(const char* programa) {
    return Une(std::to_array<Paso>({
                   Programa("", programa),
                   En("", "YARROW.EXE"),
                   En("", "Configurar.EXE"),
                   En("\\MTRBDD", "MTR_xMCxxxaa_v117.MDB"),
                   En("\\MTRBDD", "MTR_xNTxxxaa_v117.MDB"),
                   En("\\MTRBDD", "MTR_LARCH_GENERAL_v117.MDB"),
                   En("\\MTRBDD", "MTR_CONTABLE_v117.mdb"),
                   En("\\MTRBDD", "MTR_LISTADOS_v117.MDB"),
                   En("\\MTRBDD", "MTR_CAJAxxx_v117.mdb"),
                   En("\\MTRBDD", "MTR_AGENDA_v117.mdb"),
                   En("\\MTRBDD", "MTR_BDDSMS_v1101.mdb"),
                   En("\\MTRBDD", "MTR_INVxxxaa_v117.mdb"),
                   En("\\Idioma", "DICCIONARIO.MDB"),
                   En("\\TEMP", "BDDAux.mdb"),
               }),
               kControles);
}
// Same as Guion117 with MTR_BDDAUX_v118.MDB added, giving fifteen steps plus five controls, 20 in
// all.
constexpr std::array<Paso, 20> Guion118(const char* programa) {
    return Une(std::to_array<Paso>({
                   Programa("", programa),
                   En("", "YARROW.EXE"),
                   En("", "Configurar.EXE"),
                   En("\\MTRBDD", "MTR_xMCxxxaa_v118.MDB"),
                   En("\\MTRBDD", "MTR_xNTxxxaa_v118.MDB"),
                   En("\\MTRBDD", "MTR_LARCH_GENERAL_v118.MDB"),
                   En("\\MTRBDD", "MTR_CONTABLE_v118.mdb"),
                   En("\\MTRBDD", "MTR_LISTADOS_v118.MDB"),
                   En("\\MTRBDD", "MTR_CAJAxxx_v118.mdb"),
                   En("\\MTRBDD", "MTR_AGENDA_v118.mdb"),
                   En("\\MTRBDD", "MTR_BDDSMS_v1101.mdb"),
                   En("\\MTRBDD", "MTR_INVxxxaa_v118.mdb"),
                   En("\\MtrBDD", "MTR_BDDAUX_v118.MDB"),
                   En("\\Idioma", "DICCIONARIO.MDB"),
                   En("\\TEMP", "BDDAux.mdb"),
               }),
               kControles);
}
// Each table below is built once at compile time. ALDER and CEDAR rows point to different arrays
// with the same layout.
constexpr auto kAlder116 = Guion116("ALDER.EXE");
constexpr auto kAlder117 = Guion117("ALDER.EXE");
constexpr auto kAlder118 = Guion118("ALDER.EXE");
constexpr auto kCedar116 = Guion116("CEDAR.EXE");
constexpr auto kCedar117 = Guion117("CEDAR.EXE");
constexpr auto kCedar118 = Guion118("CEDAR.EXE");

// Fourteen counted steps plus the five controls give the 19 declared for GORSE v215.
constexpr auto kGorse215 = ConControles({
    Programa("", "GORSE.exe"),
    En("", "YARROW.EXE"),
    En("", "Configurar.EXE"),
    En("\\MtrBDD", "MTR_AGENDA_v215.mdb"),
    En("\\MtrBDD", "MTR_LARCH_GENERAL_v215.mdb"),
    En("\\MtrBDD", "MTR_xNTxxxaa_v215.MDB"),
    En("\\MtrBDD", "MTR_LISTADOS_v215.MDB"),
    En("\\MtrBDD", "MTR_xMCxxxaa_v215.MDB"),
    En("\\MtrBDD", "MTR_REGISTRO_v215.MDB"),
    En("\\MtrBDD", "MTR_BDDSMS_v1101.MDB"),
    En("\\MtrBDD", "MTR_BDDAUX_v215.MDB"),
    En("\\MtrBDD", "MTR_INVxxxaa_v215.MDB"),
    En("\\Idioma", "DICCIONARIO.MDB"),
    En("\\Temp", "BDDAux.mdb"),
});

constexpr auto kGorse216 = ConControles({
    Programa("", "GORSE.exe"),
    En("", "YARROW.EXE"),
    En("", "Configurar.EXE"),
    En("\\MtrBDD", "MTR_AGENDA_v216.mdb"),
    En("\\MtrBDD", "MTR_LARCH_GENERAL_v216.mdb"),
    En("\\MtrBDD", "MTR_xNTxxxaa_v216.MDB"),
    En("\\MtrBDD", "MTR_LISTADOS_v216.MDB"),
    En("\\MtrBDD", "MTR_xMCxxxaa_v216.MDB"),
    En("\\MtrBDD", "MTR_REGISTRO_v216.MDB"),
    En("\\MtrBDD", "MTR_BDDSMS_v1101.MDB"),
    En("\\MtrBDD", "MTR_BDDAUX_v216.MDB"),
    En("\\MtrBDD", "MTR_INVxxxaa_v216.MDB"),
    En("\\MtrBDD", "MTR_CONTABLE_v216.MDB"),
    En("\\Idioma", "DICCIONARIO.MDB"),
    En("\\Temp", "BDDAux.mdb"),
});

// The DAPHNE scripts probe the company database for the master variant.
constexpr Paso kDaphne120[] = {
    Programa("", "DAPHNE.exe"),
    En("", "Configurar.EXE"),
    En("\\Ayuda", "Manual Usuario - DAPHNE.pdf"),
    Modelo(ModeloElegido, "120"),
    En("\\MtrBDD", "MTR_AGENDA_v120.mdb"),
    En("\\MtrBDD", "MTR_LARCH_GENERAL_v120.mdb"),
    En("\\MtrBDD", "MTR_xNTxxxaa_v120.MDB"),
    En("\\MtrBDD", "MTR_LISTADOS_v120.MDB"),
    En("\\MtrBDD", "MTR_DAPHNE_GENERAL_v120.MDB"),
    AgendaSiFalta(),
    Carpeta("\\Idioma"),
    En("\\Idioma", "DICCIONARIO.MDB"),
    En("\\Temp", "BDDAux.mdb"),
    En("\\Envios", "ENLACE_CONTA_Mod1.DEF"),
    CopiaSiNoEsta("\\Envios", "ENLACE_CONTA.DEF", "\\Envios\\ENLACE_CONTA_Mod1.DEF", "\\Envios\\ENLACE_CONTA.DEF"),
    En("\\Envios", "MTR_DATOSCONTA.mdb"),
};

// The ModeloElegido step counts one, and the Carpeta and CopiaSiNoEsta steps count none. Fifteen
// counted steps plus five controls give 20.
constexpr auto kDaphne201 = ConControles({
    Programa("", "DAPHNE.exe"),
    En("", "Configurar.EXE"),
    En("\\Ayuda", "Manual Usuario - DAPHNE.pdf"),
    Modelo(ModeloElegido, "201"),
    En("\\MtrBDD", "MTR_AGENDA_v201.mdb"),
    En("\\MtrBDD", "MTR_LARCH_GENERAL_v201.mdb"),
    En("\\MtrBDD", "MTR_xNTxxxaa_v201.MDB"),
    En("\\MtrBDD", "MTR_LISTADOS_v201.MDB"),
    En("\\MtrBDD", "MTR_DAPHNE_GENERAL_v201.MDB"),
    Carpeta("\\Idioma"),
    En("\\Idioma", "DICCIONARIO.MDB"),
    En("\\Temp", "BDDAux.mdb"),
    Carpeta("\\bin"),
    Carpeta("\\Imagenes"),
    En("\\bin\\Imagenes", "LogoFondo_DAPHNE_v201_800x600.jpg"),
    En("\\bin\\Imagenes", "LogoFondo_DAPHNE_v201_1024x768.jpg"),
    En("\\Envios", "ENLACE_CONTA_Mod1.DEF"),
    CopiaSiNoEsta("\\Envios", "ENLACE_CONTA.DEF", "\\Envios\\ENLACE_CONTA_Mod1.DEF", "\\Envios\\ENLACE_CONTA.DEF"),
    En("\\Envios", "MTR_DATOSCONTA.mdb"),
});

template <Literal V>
constexpr auto GuionDaphne20x() {
    // V.texto is a template parameter object with static storage, so the Modelo step can keep a
    // pointer to it. ModeloTres counts three. Twenty counted steps plus five controls give 25 for
    // both 202 and 203. The logo files keep their v201 names whatever V is.
    return ConControles({
        Programa("", "DAPHNE.exe"),
        En("", "Configurar.EXE"),
        En("", "YARROW.exe"),
        En("\\Ayuda", "Manual Usuario - DAPHNE.pdf"),
        Modelo(ModeloTres, V.texto),
        En("\\MtrBDD", Junto<"MTR_AGENDA_v", V, ".mdb">()),
        En("\\MtrBDD", Junto<"MTR_LARCH_GENERAL_v", V, ".mdb">()),
        En("\\MtrBDD", Junto<"MTR_xNTxxxaa_v", V, ".MDB">()),
        En("\\MtrBDD", Junto<"MTR_LISTADOS_v", V, ".MDB">()),
        En("\\MtrBDD", Junto<"MTR_DAPHNE_GENERAL_v", V, ".MDB">()),
        En("\\MtrBDD", "MTR_BDDSMS_v1101.MDB"),
        En("\\MtrBDD", Junto<"MTR_BDDAUX_v", V, ".MDB">()),
        Carpeta("\\Idioma"),
        En("\\Idioma", "DICCIONARIO.MDB"),
        En("\\Temp", "BDDAux.mdb"),
        Terminales("BDDAux"),
        Carpeta("\\bin"),
        Carpeta("\\Imagenes"),
        En("\\bin\\Imagenes", "LogoFondo_DAPHNE_v201_800x600.jpg"),
        En("\\bin\\Imagenes", "LogoFondo_DAPHNE_v201_1024x768.jpg"),
        En("\\Envios", "ENLACE_CONTA_Mod1.DEF"),
        CopiaSiNoEsta("\\Envios", "ENLACE_CONTA.DEF", "\\Envios\\ENLACE_CONTA_Mod1.DEF", "\\Envios\\ENLACE_CONTA.DEF"),
        En("\\Envios", "MTR_DATOSCONTA.mdb"),
    });
}
// Each version instantiates its own set of joined names, for example "MTR_AGENDA_v202.mdb" here
// and "MTR_AGENDA_v203.mdb" below.
constexpr auto kDaphne202 = GuionDaphne20x<"202">();
constexpr auto kDaphne203 = GuionDaphne20x<"203">();

// Fifteen counted steps plus five controls give 20 for every W. Terminales follows the
// \Temp\BDDAux.mdb step it refreshes from.
template <Literal W>
constexpr auto GuionFennel() {
    return ConControles({
        Programa("", "FENNEL.exe"),
        En("", "Configurar.Exe"),
        En("", "YARROW.exe"),
        En("\\MtrBDD", Junto<"MTR_xMCxxxaa_v", W, ".MDB">()),
        En("\\MtrBDD", Junto<"MTR_xNTxxxaa_v", W, ".MDB">()),
        En("\\MtrBDD", Junto<"MTR_LARCH_GENERAL_v", W, ".MDB">()),
        En("\\MtrBDD", Junto<"MTR_LISTADOS_v", W, ".MDB">()),
        En("\\MtrBDD", Junto<"MTR_AGENDA_v", W, ".mdb">()),
        En("\\MtrBDD", Junto<"MTR_BDDAUX_v", W, ".MDB">()),
        En("\\MtrBDD", "MTR_BDDSMS_v1101.MDB"),
        En("\\Idioma", "DICCIONARIO.MDB"),
        En("\\Temp", "BDDAux.mdb"),
        Terminales("BDDAux"),
        En("\\Documentos", "Datos.mdb"),
        En("\\Documentos", "Carta_1.doc"),
        En("\\Documentos", "Plantilla_Sobres.doc"),
    });
}
// Two versions of the same script, differing only in the database names built from W.
constexpr auto kFennel123 = GuionFennel<"123">();
constexpr auto kFennel124 = GuionFennel<"124">();

// The executable installed is SORREL.EXE although the row is PEONY; the name matches the archive
// member MiembrosGuion will list.
constexpr Paso kPeony216[] = {
    En("", "SORREL.EXE"),
    En("\\MtrBDD", "MTR_xMCxxxaa_v216.MDB"),
};

// The database goes into the install folder root, with no subfolder.
constexpr Paso kQuince204[] = {
    En("", "QUINCE.EXE"),
    En("", "MTR_BDDQUINCE_V204.MDB"),
};

constexpr Paso kLarch115[] = {
    En("", "LARCH.EXE"),
    En("\\MtrBDD", "MTR_xNTxxxaa_v115.mdb"),
    En("\\MtrBDD", "MTR_LARCH_GENERAL_v115.mdb"),
};

// Nine counted steps plus five controls give 14.
constexpr auto kLarch116 = ConControles({
    Programa("", "LARCH.exe"),
    En("", "Configurar.Exe"),
    En("", "YARROW.exe"),
    En("\\MtrBDD", "MTR_xNTxxxaa_v116.mdb"),
    En("\\MtrBDD", "MTR_LARCH_GENERAL_v116.mdb"),
    En("\\MtrBDD", "MTR_LISTADOS_v116.MDB"),
    En("\\MtrBDD", "MTR_BDDAUX_v116.MDB"),
    En("\\Idioma", "DICCIONARIO.MDB"),
    En("\\Temp", "BDDAux.mdb"),
    Terminales("BDDAux"),
});

// Three replaced files, with no executable step and no shared controls.
constexpr Paso kMaple104[] = {
    En("", "Maple.EXE"),
    En("\\LISTADOS", "Listados.mdb"),
    En("\\LISTADOS", "FacPr006.rpt"),
};

// Ten counted steps plus five controls give 15.
constexpr auto kMaple106 = ConControles({
    Programa("", "Maple.exe"),
    En("", "Configurar.Exe"),
    En("", "YARROW.exe"),
    En("\\MtrBDD", "MTR_xNTxxxaa_v106.mdb"),
    En("\\MtrBDD", "MTR_xMCxxxaa_v106.mdb"),
    En("\\MtrBDD", "MTR_LARCH_GENERAL_v106.mdb"),
    En("\\MtrBDD", "MTR_LISTADOS_v106.MDB"),
    En("\\MtrBDD", "MTR_BDDAUX_v106.MDB"),
    En("\\Idioma", "DICCIONARIO.MDB"),
    En("\\Temp", "BDDAux.mdb"),
    Terminales("BDDAux"),
});

// Twenty-eight counted steps plus five controls give 33. Terminales uses base "Temp", so it
// refreshes \Temp\Temp_T1.mdb to \Temp\Temp_T99.mdb from the Temp.mdb installed just before it.
template <Literal V>
constexpr auto GuionOlive() {
    return ConControles({
        Programa("", "ROWAN.exe"),
        En("", "Configurar.Exe"),
        En("", "YARROW.exe"),
        En("\\Ayuda", "Manual Usuario - COMROWAN.pdf"),
        En("\\MtrBDD", Junto<"MTR_xMCxxxaa_v", V, ".mdb">()),
        En("\\MtrBDD", Junto<"MTR_xNTxxxaa_v", V, ".mdb">()),
        En("\\MtrBDD", Junto<"MTR_xxxGRADUA_v", V, ".mdb">()),
        En("\\MtrBDD", Junto<"MTR_INVxxxaa_v", V, ".mdb">()),
        En("\\MtrBDD", Junto<"MTR_CATALOGO_v", V, ".mdb">()),
        En("\\MtrBDD", Junto<"MTR_PS_LENTES_v", V, ".mdb">()),
        En("\\MtrBDD", Junto<"MTR_PS_LENTILLAS_v", V, ".mdb">()),
        En("\\MtrBDD", Junto<"MTR_OLIVE_GENERAL_v", V, ".MDB">()),
        En("\\MtrBDD", Junto<"MTR_OLIVE_CENTRAL_v", V, ".MDB">()),
        En("\\MtrBDD", Junto<"MTR_LARCH_GENERAL_v", V, ".MDB">()),
        En("\\MtrBDD", Junto<"MTR_LISTADOS_v", V, ".MDB">()),
        En("\\MtrBDD", Junto<"MTR_REGISTRO_v", V, ".MDB">()),
        En("\\MtrBDD", Junto<"MTR_ESTxxxaa_v", V, ".MDB">()),
        En("\\MtrBDD", Junto<"MTR_AGENDA_v", V, ".MDB">()),
        En("\\MtrBDD", Junto<"MTR_DICCIONARIO_v", V, ".MDB">()),
        En("\\MtrBDD", Junto<"MTR_TEMP_v", V, ".MDB">()),
        En("\\MtrBDD", Junto<"MTR_TEST_v", V, ".MDB">()),
        En("\\MtrBDD", "MTR_BDDSMS_v1101.MDB"),
        En("\\MtrBDD", Junto<"MTR_MAILING_v", V, ".MDB">()),
        En("\\MtrBDD", Junto<"MTR_INVLNxxxaa_v", V, ".MDB">()),
        En("\\Temp", "Temp.mdb"),
        Terminales("Temp"),
        En("\\Temp", "Local.mdb"),
        En("\\Idioma", "Diccionario.mdb"),
        En("\\Documentos", "mod_Factura1.doc"),
    });
}
// The v234 script is the template as it stands.
constexpr auto kOlive234 = GuionOlive<"234">();
// v235 adds two system controls after the shared ones, giving 35 steps. Both are counted as plain
// Instala steps.
constexpr auto kOlive235 =
    Une(GuionOlive<"235">(), std::to_array({AlSistema("filevw70.ocx"), AlSistema("shcmb70.ocx")}));

// Each row holds the package id, the declared total, the steps, and optionally a version
// condition, its list, and the count of declared steps with no matching step. BuscaGuion takes the
// first row whose id and condition both match, so the row order matters only where ids repeat, as
// for the two ZELKOVA rows. The leading space is part of each id and must match the caller's text
// exactly.
constexpr Guion kGuiones[] = {
    {" PREINSTALACION ADO", 18, kAdo},
    {" PREINSTALACION CRW10", 48, kCrw10},
    {" PREINSTALACION DLL", 1, kDll},
    {" DRIVER ZELKOVA", 5, kZelkovaCorto, CondicionVersion::EnLista, kVersionesZelkovaCortas},
    {" DRIVER ZELKOVA", 8, kZelkovaLargo, CondicionVersion::FueraDeLista, kVersionesZelkovaCortas},
    {" IRIS v103", 4, kIris103},
    {" JUNIPER v101", 4, kJuniper101},
    {" KALMIA v105", 2, kKalmia105},
    {" HAZEL v104", 4, kHazel104},
    {" ALDER v116", 7, kAlder116},
    {" ALDER v117", 19, kAlder117},
    {" ALDER v118", 20, kAlder118},
    {" CEDAR v116", 7, kCedar116},
    {" CEDAR v117", 19, kCedar117},
    {" CEDAR v118", 20, kCedar118},
    // Declares one step more than it counts: its bar ends at 93.
    {" DAPHNE v120", 15, kDaphne120, CondicionVersion::Cualquiera, {}, 1},
    {" DAPHNE v201", 20, kDaphne201},
    {" DAPHNE v202", 25, kDaphne202},
    {" DAPHNE v203", 25, kDaphne203},
    {" FENNEL v123", 20, kFennel123},
    {" FENNEL v124", 20, kFennel124},
    {" PEONY v216", 2, kPeony216},
    {" QUINCE v204", 2, kQuince204},
    {" LARCH v115", 3, kLarch115},
    {" LARCH v116", 14, kLarch116},
    {" Maple v104_11-02-02", 3, kMaple104},
    {" Maple v106", 15, kMaple106},
    {" OLIVE v234", 33, kOlive234},
    {" OLIVE v235", 35, kOlive235},
    {" GORSE v215", 19, kGorse215},
    {" GORSE v216", 20, kGorse216},
    {" BIRCH v109", 26, kBirch109},
    {" BIRCH v110", 27, kBirch110},
};

// Steps a kind adds to ContadorFicheros.
constexpr qint16 Cuenta(TipoPaso tipo) {
    // Only steps that install a file advance the counter. InstalaSiFalta counts even when the file
    // is kept, and ModeloTres installs three variants. Marca, Lanza, copy, folder and terminal
    // steps count none.
    switch (tipo) {
        case Instala:
        case Ejecutable:
        case InstalaSiFalta:
        case ModeloElegido: return 1;
        case ModeloTres: return 3;
        default: return 0;
    }
}
// Sums Cuenta over a script. For GuionDaphne20x this gives 17 single steps + 3 for ModeloTres =
// 20, before the controls add 5.
constexpr qint16 PasosContados(std::span<const Paso> pasos) {
    qint16 n = 0;
    for (const Paso& p : pasos) n += Cuenta(p.tipo);
    return n;
}
// A declared total that differs from the counted steps must be a deliberate exception, named
// in the script's row.
constexpr bool TotalesCuadran() {
    // Requires, for every row, counted steps + totalSinPaso == total, with totalSinPaso not
    // negative. For DAPHNE v120 this is 14 + 1 = 15.
    for (const Guion& g : kGuiones)
        if (PasosContados(g.pasos) + g.totalSinPaso != g.total || g.totalSinPaso < 0) return false;
    return true;
}
// Checked while compiling: editing a script without updating its row's total, or the reverse,
// stops the build.
static_assert(TotalesCuadran());

// All table texts are read as UTF-8.
QString Texto(const char* s) { return QString::fromUtf8(s); }

// The install folder is read from the interface each time, so it is whatever folder the user shows
// when the step runs. The report folder is built from the common-files directory. The OLE DB
// folder is a fixed absolute path. A value outside the switch yields an empty text.
QString CarpetaBase(ContextoInstalacion& c, Base base) {
    switch (base) {
        case Base::Instalacion: return c.interfaz.TextoCarpeta();
        case Base::Sistema: return DirectorioSistema(c.plataforma);
        case Base::Aplicacion: return DirectorioAplicacion(c.plataforma);
        case Base::Informes:
            return DirectorioArchivosComunes(c.plataforma) + QStringLiteral("\\Crystal Decisions\\2.5\\bin");
        case Base::OleDb: return QStringLiteral("C:\\Archivos de programa\\Archivos comunes\\System\\Ole DB");
    }
    return {};
}

// Variant infix of each database model, by the model's value.
constexpr const char* kInfijosModelo[] = {"ST", "ML", "TP"};

// The variant of the probed model; the probe answers 0, 1 or 2 only.
QString VarianteElegida(ContextoInstalacion& c, const QString& version) {
    // Asks DimeModeloBDD on every call, and logs the choice text together with the resulting name.
    QString eleccion;
    const qint16 modelo = DimeModeloBDD(c.plataforma, c.interfaz, &eleccion);
    // Checked before indexing kInfijosModelo, so a value outside 0 to 2 stops the script with an
    // exception instead of reading past the array.
    if (modelo < 0 || modelo > 2) throw std::logic_error("modelo de base de datos fuera de rango");
    // For example, model 1 and version "201" give "MTR_ML_xMCxxxaa_v201.mdb".
    const QString variante = NombreVariante(Texto(kInfijosModelo[modelo]), version);
    Anota(c.registro, QStringLiteral("MODELO"), eleccion + QStringLiteral(" | variante=") + variante);
    return variante;
}

// A copy made by a step, logged with why.
void Copia(ContextoInstalacion& c, const QString& origen, const QString& destino, const QString& motivo) {
    // The log entry, with source, destination and reason, is written only after CopiaFichero
    // returns.
    CopiaFichero(c.plataforma, origen, destino);
    Anota(c.registro, QStringLiteral("COPIA"), QStringLiteral("%1 -> %2 | %3").arg(origen, destino, motivo));
}

// Starts a batch file; it is not waited for, so the log tells whether it started.
void IniciaLote(ContextoInstalacion& c, const QString& ruta) {
    // Logged before the attempt, so the log shows the path even if the start fails.
    Anota(c.registro, QStringLiteral("LOTE"), ruta);
    try {
        c.plataforma.LanzaProceso(ruta);
    } catch (const ErrorPlataforma& error) {
        Anota(c.registro,
              QStringLiteral("LOTE"),
              QStringLiteral("%1 | no iniciado: error %2 - %3").arg(ruta).arg(error.Numero()).arg(error.Descripcion()));
        // After logging the error number and description, the error is passed on. A caller such as
        // LanzaLote then leaves the batch in the pending record.
        throw;
    }
    // Only reached when LanzaProceso returned normally.
    Anota(c.registro, QStringLiteral("LOTE"), ruta + QStringLiteral(" | iniciado"));
}

// Batch files that a run found due (marker missing) and has not started yet, one Windows path a
// line in a lasting state file. A run stopped before the start (a failed step, a kill, a power
// cut) has already installed the marker; the next run finds the file here and starts it anyway.
const QString kLotesPendientes = QStringLiteral("lotes-pendientes");

// A missing state file reads as an empty list. A read error is logged and also treated as empty,
// so the run goes on without the record. Empty lines, such as the one after the final newline the
// writer adds, are dropped.
QStringList LotesPendientes(ContextoInstalacion& c) {
    try {
        const auto datos = c.plataforma.LeeEstado(kLotesPendientes);
        if (!datos) return {};
        return QString::fromUtf8(*datos).split(u'\n', Qt::SkipEmptyParts);
    } catch (const ErrorPlataforma& error) {
        Anota(c.registro,
              QStringLiteral("LOTE"),
              QStringLiteral("pendientes no leídos: error %1 - %2").arg(error.Numero()).arg(error.Descripcion()));
        return {};
    }
}

// Rewrites the record (durable before it returns); a failure is logged, the run goes on.
void GuardaLotesPendientes(ContextoInstalacion& c, const QStringList& lotes) {
    // An empty list deletes the state file instead of writing an empty one. Any other list is
    // written one path per line, with a trailing newline.
    try {
        if (lotes.isEmpty())
            c.plataforma.BorraEstado(kLotesPendientes);
        else
            c.plataforma.EscribeEstado(kLotesPendientes, (lotes.join(u'\n') + u'\n').toUtf8());
    } catch (const ErrorPlataforma& error) {
        Anota(c.registro,
              QStringLiteral("LOTE"),
              QStringLiteral("pendientes no guardados: error %1 - %2").arg(error.Numero()).arg(error.Descripcion()));
    }
}

// The batch file a flag starts in this script.
const Paso* LoteDeBandera(const Guion& guion, Bandera bandera) {
    // Returns the first Lanza step carrying this flag, or null when the script has none. In that
    // case a missing marker records nothing as pending.
    for (const Paso& p : guion.pasos)
        if (p.tipo == TipoPaso::Lanza && p.bandera == bandera) return &p;
    return nullptr;
}

// Rows with Cualquiera match any version. Otherwise the version is compared as exact text with
// each listed entry: EnLista needs a match and FueraDeLista needs none. For example, "420" selects
// the short ZELKOVA script, while "430" or "0420" select the long one.
bool VersionCumple(const Guion& g, const QString& version) {
    if (g.condicion == CondicionVersion::Cualquiera) return true;
    bool enLista = false;
    for (const char* v : g.versiones) enLista = enLista || version == Texto(v);
    return g.condicion == CondicionVersion::EnLista ? enLista : !enLista;
}

} // namespace

// The batch is started first and only then removed from the pending record. If IniciaLote throws,
// the entry stays and the next run starts the batch again. The record is rewritten only when
// removeAll actually removed an entry.
void LanzaLote(ContextoInstalacion& c, const QString& ruta) {
    IniciaLote(c, ruta);
    QStringList pendientes = LotesPendientes(c);
    if (pendientes.removeAll(ruta) > 0) GuardaLotesPendientes(c, pendientes);
}

// A view over the static table, valid for the whole program.
std::span<const Guion> TablaGuiones() { return kGuiones; }

// Returns the first row whose id matches exactly and whose version condition holds, or null when
// none does.
const Guion* BuscaGuion(const QString& idPaquete, const QString& versionPaquete) {
    for (const Guion& g : kGuiones)
        if (idPaquete == Texto(g.idPaquete) && VersionCumple(g, versionPaquete)) return &g;
    return nullptr;
}

QString NombreVariante(const QString& infijo, const QString& version) {
    // An empty infix gives the plain name and a non-empty one is inserted after "MTR_". For
    // example, "TP" and "120" give "MTR_TP_xMCxxxaa_v120.mdb", while an empty infix gives
    // "MTR_xMCxxxaa_v120.mdb".
    const QString prefijo = infijo.isEmpty() ? QStringLiteral("MTR_") : QStringLiteral("MTR_") + infijo + u'_';
    return prefijo + QStringLiteral("xMCxxxaa_v") + version + QStringLiteral(".mdb");
}

// Lists the archive member names a script extracts, in step order. Lanza, Marca, copy, folder and
// terminal steps add none. Both model step kinds list all three variants, although ModeloElegido
// extracts only the probed one.
QStringList MiembrosGuion(const Guion& guion) {
    QStringList miembros;
    for (const Paso& p : guion.pasos) {
        if (p.tipo == Instala || p.tipo == InstalaSiFalta)
            miembros << Texto(p.nombre);
        else if (p.tipo == Ejecutable)
            miembros << NombreAlmacenado(Texto(p.nombre));
        else if (p.tipo == ModeloElegido || p.tipo == ModeloTres)
            for (const char* infijo : kInfijosModelo) miembros << NombreVariante(Texto(infijo), Texto(p.nombre));
    }
    return miembros;
}

// The flags start false in each call, so a Lanza step only sees Marca results from earlier steps
// of this same run. total is set from the row before any step. contador and total are passed
// through to the install routines. Steps run strictly in table order, and an exception from any
// step ends the script at that point.
void EjecutaGuion(ContextoInstalacion& c, const Guion& guion, qint16& contador, qint16& total) {
    std::array<bool, kNumBanderas> banderas{};
    total = guion.total;
    for (const Paso& p : guion.pasos) {
        // Built for every step. Steps without a file name use only carpeta.
        const QString carpeta = CarpetaBase(c, p.base) + Texto(p.subcarpeta);
        const QString ruta = carpeta + u'\\' + Texto(p.nombre);
        switch (p.tipo) {
            case Instala: InstalaFichero(c, contador, total, Texto(p.nombre), carpeta, p.reemplazar); break;
            case Ejecutable: InstalaEjecutable(c, contador, total, carpeta, Texto(p.nombre)); break;
            // A missing file is installed without replacing, the same as a plain Instala step.
            case InstalaSiFalta:
                // A present file only counts: no caption, no bar, no pause.
                if (ExisteFichero(c.plataforma, ruta)) {
                    ++contador;
                    Anota(c.registro,
                          QStringLiteral("PASO"),
                          QStringLiteral("sin copia | miembro=%1 | destino=%2 | conservado: ya existe")
                              .arg(Texto(p.nombre), carpeta));
                } else
                    InstalaFichero(c, contador, total, Texto(p.nombre), carpeta, false);
                break;
            // origen and destino are joined to the base folder, not to subcarpeta. Only the
            // existence test uses subcarpeta\nombre.
            case CopiaSiFalta: {
                const QString base = CarpetaBase(c, p.base);
                if (!ExisteFichero(c.plataforma, ruta))
                    Copia(c, base + Texto(p.origen), base + Texto(p.destino), QStringLiteral("falta ") + ruta);
                else
                    Anota(c.registro, QStringLiteral("COPIA"), QStringLiteral("no hecha: ya existe ") + ruta);
                break;
            }
            // Uses the platform directly and logs only when a folder was created. An existing
            // folder is left as is.
            case CarpetaSiFalta:
                if (!ExisteDirectorio(c.plataforma, carpeta)) {
                    c.plataforma.CreaCarpeta(carpeta);
                    Anota(c.registro, QStringLiteral("CARPETA"), carpeta + QStringLiteral(" | creada"));
                }
                break;
            // Refreshes existing terminal copies only. Numbers from 1 to 99 are probed, and none
            // is created.
            case CopiasTerminal: {
                const QString origen = ruta + QStringLiteral(".mdb");
                for (int i = 1; i <= 99; ++i) {
                    const QString copia = ruta + QStringLiteral("_T") + QString::number(i) + QStringLiteral(".mdb");
                    if (ExisteFichero(c.plataforma, copia))
                        Copia(c, origen, copia, QStringLiteral("copia de terminal"));
                }
                break;
            }
            // Unlike CarpetaSiFalta, a failed creation is logged through AnotaFallo and the script
            // goes on.
            case CreaCarpeta:
                if (!ExisteDirectorio(c.plataforma, carpeta)) {
                    if (CreaDirectorio(c.plataforma, c.interfaz, carpeta))
                        Anota(c.registro, QStringLiteral("CARPETA"), carpeta + QStringLiteral(" | creada"));
                    else
                        AnotaFallo(c, QStringLiteral("carpeta no creada: ") + carpeta, false);
                }
                break;
            // The flag is overwritten by the latest Marca step with the same flag. A marker found
            // present leaves the flag false.
            case Marca: {
                const bool falta = !ExisteFichero(c.plataforma, ruta);
                banderas[static_cast<int>(p.bandera)] = falta;
                // Remembered before the marker can be installed, so no stop can lose it.
                if (const Paso* lote = LoteDeBandera(guion, p.bandera); falta && lote) {
                    const QString rutaLote =
                        CarpetaBase(c, lote->base) + Texto(lote->subcarpeta) + u'\\' + Texto(lote->nombre);
                    QStringList pendientes = LotesPendientes(c);
                    // The path is added only once. A batch already recorded by an earlier run is
                    // not duplicated.
                    if (!pendientes.contains(rutaLote)) GuardaLotesPendientes(c, pendientes << rutaLote);
                }
                break;
            }
            case Lanza: {
                // debido means no flag, or the flag was set by a Marca step earlier in this run.
                // pendiente means a flagged batch still in the record from an earlier run.
                const bool debido = p.bandera == Bandera::Ninguna || banderas[static_cast<int>(p.bandera)];
                const bool pendiente = p.bandera != Bandera::Ninguna && LotesPendientes(c).contains(ruta);
                // A batch that is not due but still pending falls through to the start below, so a
                // batch recorded by an interrupted run is still started.
                if (!debido && pendiente)
                    Anota(
                        c.registro,
                        QStringLiteral("LOTE"),
                        ruta + QStringLiteral(" | la marca existe, pero ninguna ejecución anterior llegó a iniciarlo"));
                if (!debido && !pendiente)
                    Anota(c.registro,
                          QStringLiteral("LOTE"),
                          ruta + QStringLiteral(" | no iniciado: la marca ya existía"));
                else if (c.todoONada) {
                    // Started once every file step succeeded (the platform keeps the list); it
                    // stays pending until then.
                    c.plataforma.LanzaProceso(ruta);
                    Anota(c.registro, QStringLiteral("LOTE"), ruta + QStringLiteral(" | aplazado hasta el final"));
                } else {
                    // Starts now and clears the pending entry. A failure to start propagates and
                    // leaves the entry in place.
                    LanzaLote(c, ruta);
                }
                break;
            }
            case ModeloElegido: {
                // Only the chosen variant is extracted, and it does not stay under its own name.
                const QString version = Texto(p.nombre);
                // The model is probed here, so the probe result decides which single variant is
                // extracted.
                const QString variante = VarianteElegida(c, version);
                // For example, model 0 and version "120" install "MTR_ST_xMCxxxaa_v120.mdb" into
                // \MtrBDD.
                InstalaFichero(c, contador, total, variante, carpeta, p.reemplazar);
                // The chosen variant is copied to the plain name, "MTR_xMCxxxaa_v120.mdb" in that
                // example.
                Copia(c,
                      carpeta + u'\\' + variante,
                      carpeta + u'\\' + NombreVariante({}, version),
                      QStringLiteral("modelo elegido"));
                // Removing the variant leaves only the plain name. A failed delete is logged and
                // the script goes on.
                if (BorraFichero(c.plataforma, c.interfaz, carpeta + u'\\' + variante))
                    Anota(c.registro, QStringLiteral("BORRADO"), carpeta + u'\\' + variante);
                else
                    AnotaFallo(c, QStringLiteral("no borrado: ") + carpeta + u'\\' + variante, false);
                break;
            }
            case ModeloTres: {
                const QString version = Texto(p.nombre);
                // All three variants are installed and kept, each advancing the counter, which
                // matches the 3 that Cuenta gives ModeloTres.
                for (const char* infijo : kInfijosModelo)
                    InstalaFichero(c, contador, total, NombreVariante(Texto(infijo), version), carpeta, p.reemplazar);
                // The probe runs after the three files are installed. Its variant is copied to the
                // plain name without deleting the variant.
                Copia(c,
                      carpeta + u'\\' + VarianteElegida(c, version),
                      carpeta + u'\\' + NombreVariante({}, version),
                      QStringLiteral("modelo elegido"));
                break;
            }
        }
    }
}
