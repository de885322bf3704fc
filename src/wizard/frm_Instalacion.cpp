/*
 * Runs the installer wizard from start-up to the finish screen. Form_Load arms a 500 ms timer
 * whose first tick calls IniciaInstalacion, which refuses a second instance, finds the package's
 * archive and destination, checks signatures, reads the installed version and Setup.lst, then
 * shows the welcome screen. Button clicks in SSCommand1_Click move from screen to screen; entering
 * Progreso runs the whole installation inside MuestraPantalla and then shows Fin, which sends the
 * report. CompruebaFirmas leaves the checked archive and Setup.lst bytes in archivoComprobado_ and
 * setupLstComprobado_ for Contexto and CargaDescripcionPaquete. Every refusal or fatal error
 * leaves by throwing FinPrograma with an exit code.
 */
#include "wizard/frm_Instalacion.h"

#include <QIODevice>
#include <array>
#include <stdexcept>

#include "db/jet/ErrorMotor.h"
#include "engine/InstalaFichero.h"
#include "engine/mod_Zip.h"
#include "engine/mod_Registro.h"
#include "engine/mod_Ficheros.h"
#include "packages/CatalogoPaquetes.h"
#include "platform/FinPrograma.h"
#include "platform/Plataforma.h"
#include "platform/Bitacora.h"
#include "platform/Textos.h"
#include "ui/Interfaz.h"
#include "wizard/DescripcionPaquete.h"

namespace {

// Destination of runtime packages, used instead of looking up a previous installation.
const QString kCarpetaRuntime = QStringLiteral("C:\\Programas");

// One row per screen. For Progreso and Fin, MuestraPantalla hides the forward button and never
// reads tituloAvance.
struct FilaPantalla {
    Pantalla pantalla;
    const char* nombre;       // as the log names it
    const char* tituloAvance; // null: forward button hidden
    const char* tituloSalida;
};

// Pantalla::Ninguna has no row, so looking it up yields null.
constexpr std::array<FilaPantalla, 4> kPantallas{{
    {Pantalla::Bienvenida, "Bienvenida", "&Continuar", "S&alir"},
    {Pantalla::Carpeta, "Carpeta de destino", "&Siguiente", "S&alir"},
    {Pantalla::Progreso, "Progreso", nullptr, "&Cancelar"},
    {Pantalla::Fin, "Fin", nullptr, "&Cerrar"},
}};

// Linear search; null means MuestraPantalla shows no panel at all.
const FilaPantalla* BuscaPantalla(Pantalla pantalla) {
    for (const auto& p : kPantallas) {
        if (p.pantalla == pantalla) return &p;
    }
    return nullptr;
}

// "1 fichero", "28 ficheros".
QString Cuantos(int n, const char* singular, const char* plural) {
    // Only 1 takes the singular: 1 gives "1 fichero", while 0 and 2 give "0 ficheros" and "2
    // ficheros".
    return QString::number(n) + u' ' + QString::fromUtf8(n == 1 ? singular : plural);
}

// The finish screen of a run in which steps failed; a successful run keeps its own text.
QString TextoFinConErrores(const ResultadoInstalacion& r) {
    // The verb agrees with the count: 1 gives "no se ha podido instalar 1 fichero", 3 gives "no se
    // han podido instalar 3 ficheros".
    QString detalle = QStringLiteral("La instalación ha terminado, pero no se ha") +
                      (r.ficherosNoInstalados == 1 ? "" : "n") + " podido instalar " +
                      Cuantos(r.ficherosNoInstalados, "fichero", "ficheros");
    // These are failed steps that were not file installs. With 5 failed steps, 3 of them files,
    // this gives 2 and adds " y han fallado 2 operaciones más"; zero or fewer adds nothing.
    const int otros = static_cast<int>(r.fallidos.size()) - r.ficherosNoInstalados;
    if (otros > 0)
        detalle +=
            " y ha" + QString(otros == 1 ? "" : "n") + " fallado " + Cuantos(otros, "operación más", "operaciones más");
    // Built like the success text: a leading blank line, a heading, a blank line, then the detail.
    return CRLF + "La instalación ha terminado con errores" + CRLF + CRLF + detalle + ". " +
           "La aplicación puede no funcionar correctamente." + CRLF + CRLF +
           "Elija Cerrar para salir de la instalación.";
}

// Only the welcome text names the package; Ninguna, or any value not listed, gives an empty text.
QString TextoPantalla(Pantalla pantalla, const QString& idPaquete) {
    switch (pantalla) {
        case Pantalla::Bienvenida:
            return CRLF + "Bienvenido" + CRLF + CRLF + "Bienvenido al asistente para la instalación de " + idPaquete +
                   ", " + "que instalará los archivos necesarios en el sistema." + CRLF + CRLF +
                   "Presione continuar para empezar";
        case Pantalla::Carpeta:
            return CRLF + "Seleccione la carpeta de la aplicación" + CRLF + CRLF +
                   "Utilice el campo siguiente para especificar la carpeta donde desea copiar los archivos de la "
                   "aplicación." +
                   CRLF + CRLF +
                   "Para especificar una carpeta distinta, escriba un nuevo nombre o utilice el botón Examinar para "
                   "seleccionar una carpeta existente.";
        case Pantalla::Progreso:
            return CRLF + "Realizando la actualización..." + CRLF + CRLF +
                   "Espere unos momentos mientras el programa actualiza los ficheros necesarios." + CRLF + CRLF;
        case Pantalla::Fin:
            return CRLF + "Instalación realizada satisfactoriamente" + CRLF + CRLF +
                   "La instalación ha terminado y se ha instalado correctamente la aplicación." + CRLF + CRLF +
                   "Elija Cerrar para salir de la instalación.";
        case Pantalla::Ninguna: break;
    }
    return {};
}

// Shown by CompruebaCarpetaDestino for every rejected path once the blank check has passed.
const QString kMensajeRuta = QStringLiteral(
    "La ruta de instalación deber ser completa e incluir la especificación de unidad \r\n\r\n"
    "y la ruta de acceso al directorio a partir del directorio raíz.\r\n\r\n"
    "Ejemplo: C:\\PROGRAMAS\\MIPROGRAMA");

// VB's Trim: blanks only.
QString QuitaBlancos(const QString& texto) {
    // Only U+0020 is stripped, so tabs stay. "  C:\X " gives "C:\X", and a text of blanks only
    // gives an empty string.
    qsizetype inicio = 0;
    qsizetype fin = texto.size();
    while (inicio < fin && texto[inicio] == u' ') ++inicio;
    while (fin > inicio && texto[fin - 1] == u' ') --fin;
    return texto.mid(inicio, fin - inicio);
}

// Platform and engine errors show their number and description; any other exception falls back to
// what(), read as UTF-8.
QString DescribeError(const std::exception& error) {
    if (const auto* e = dynamic_cast<const ErrorPlataforma*>(&error)) {
        return QStringLiteral("Error: %1 - %2").arg(e->Numero()).arg(e->Descripcion());
    }
    if (const auto* e = dynamic_cast<const jet::ErrorMotor*>(&error)) {
        return QStringLiteral("Error: %1 - %2").arg(e->Numero()).arg(e->Descripcion());
    }
    return QStringLiteral("Error: ") + QString::fromUtf8(error.what());
}

} // namespace

// The wizard keeps references to the platform and interface, so both must outlive it. The compiled
// package id reaches IdPaquete only at start-up.
frm_Instalacion::frm_Instalacion(Plataforma& plataforma_, Interfaz& interfaz_, QString idPaqueteCompilado)
    : plataforma(plataforma_), interfaz(interfaz_), idPaqueteCompilado_(std::move(idPaqueteCompilado)) {}

frm_Instalacion::~frm_Instalacion() = default;

// Changes to Ventana appear only after this call, which is why every step that edits the window
// ends with it.
void frm_Instalacion::Refresca() { interfaz.Muestra(Ventana); }

// The checked archive is moved out, so only the first call after CompruebaFirmas hands it over;
// later calls keep the constructor's c.archivo.
ContextoInstalacion frm_Instalacion::Contexto() {
    ContextoInstalacion c(plataforma, interfaz, Ventana, RutaFicheroZip, PausaMs);
    // The archive whose signature was checked is the one the script reads.
    if (archivoComprobado_) c.archivo = std::move(archivoComprobado_);
    c.IdPaquete = IdPaquete;
    c.VersionPaquete = VersionPaquete;
    c.registro = registro;
    c.todoONada = TodoONada;
    return c;
}

// The window starts hidden; the start-up itself waits for the first timer tick.
void frm_Instalacion::Form_Load() {
    Ventana.visible = false;
    Ventana.temporizadorMs = 500;
    Refresca();
}

void frm_Instalacion::Timer1_Timer() {
    // The timer is never enabled again: the start-up runs once.
    if (Ventana.temporizadorMs == 0) return;
    // The timer is zeroed before the start-up runs, so a tick that arrives during it returns at
    // once.
    Ventana.temporizadorMs = 0;
    Refresca();
    try {
        IniciaInstalacion();
    } catch (const ErrorPlataforma& error) {
        // A drive or path the platform cannot use: the start-up cannot go on.
        interfaz.Mensaje(QStringLiteral("No se ha podido iniciar la instalación.") + CRLF + CRLF + DescribeError(error),
                         Icono::Critico,
                         Botones::Aceptar);
        // Only platform errors are turned into a box here; FinPrograma from the checks, and any
        // other exception, pass through unchanged.
        throw FinPrograma(CodigoSalida::FalloArranque);
    }
}

// The order matters. The signature check needs IdPaquete and RutaFicheroZip from the catalog,
// CargaDescripcionPaquete reads the bytes the check kept, and the first screen comes last.
void frm_Instalacion::IniciaInstalacion() {
    // falla never returns: it throws after its box, so the code after each check runs only when
    // that check passed.
    const auto falla = [this](const QString& texto) {
        interfaz.Mensaje(texto, Icono::Critico, Botones::Aceptar);
        throw FinPrograma(CodigoSalida::FalloArranque);
    };

    if (plataforma.OtraInstanciaEnMarcha()) falla(QStringLiteral("Ya existe una versión ejecutándose."));

    IdPaquete = idPaqueteCompilado_;
    PantallaActual = Pantalla::Bienvenida;
    AnotaInicio();

    // A package id missing from the catalog leaves CodigoPrograma and RutaFicheroZip untouched.
    if (const FilaCatalogo* fila = BuscaPaquete(IdPaquete)) {
        CodigoPrograma = QLatin1String(fila->CodigoPrograma);
        RutaFicheroZip = DirectorioAplicacion(plataforma) + "\\" + QLatin1String(fila->FicheroZip);
    }

    // Runtime packages need no earlier installation. Any other package needs
    // BuscaProductoInstalado to find it and fill DirectorioUbi.
    if (EsPaqueteRuntime(CodigoPrograma)) {
        DirectorioUbi = kCarpetaRuntime;
    } else if (!BuscaProductoInstalado(plataforma, CodigoPrograma, DirectorioUbi)) {
        falla(QStringLiteral("No se ha encontrado ninguna versión anterior del programa ") + CodigoPrograma + CRLF +
              CRLF + "Este fichero es una actualización." + CRLF + CRLF +
              "Ejecute el programa completo de Instalación.");
    }

    if (!ExisteFichero(plataforma, RutaFicheroZip)) {
        falla(QStringLiteral("No se ha encontrado el fichero ") + CRLF + CRLF + RutaFicheroZip + CRLF + CRLF +
              "necesario para la Instalación.");
    }

    CompruebaFirmas();
    LeeVersionInstalada();
    CargaDescripcionPaquete();
    MuestraPantalla(PantallaActual);
}

namespace {

// A signed Setup.lst is checked in memory: a real one is well under a kilobyte.
constexpr qint64 kTamanoMaximoSetupFirmado = 1024 * 1024;

// The refusal box of each outcome of a signature check: what follows the file's path.
struct FilaRechazoFirma {
    ResultadoFirma resultado;
    const char* inicio; // before the path
    const char* texto;  // after it; %1 key id, %2 trusted comment, %3 package, %4 detail
};

// One row per refusal; Valida has none. Placeholders are filled in this order: idClave,
// comentario, IdPaquete, detalle.
constexpr FilaRechazoFirma kRechazosFirma[] = {
    {ResultadoFirma::SinFirma, "El fichero ", "no está firmado: falta su firma (.minisig)."},
    {ResultadoFirma::FirmaIlegible, "La firma del fichero ", "no se puede leer: %4."},
    {ResultadoFirma::ClaveDesconocida,
     "El fichero ",
     "está firmado con una clave que este instalador no reconoce (clave %1)."},
    {ResultadoFirma::FirmaIncorrecta,
     "La firma del fichero ",
     "no corresponde a su contenido: el fichero ha sido modificado o está dañado."},
    {ResultadoFirma::OtroPaquete, "El fichero ", "está firmado para otro paquete («%2»), no para «%3»."},
};

// The template with %1... %9 replaced by `valores` in one pass (a value that holds "%2" stays as
// it is).
QString Rellena(const char* plantilla, const QStringList& valores) {
    // Example: "clave %1)" with {"AB"} gives "clave AB)". %0, a digit beyond the values, or a
    // final % is copied as it stands. Only one digit is read, so %12 is value 1 followed by "2".
    const QString texto = QString::fromUtf8(plantilla);
    QString r;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        // digitValue gives -1 for a non-digit, which the range test below rejects.
        const int n = i + 1 < texto.size() ? texto[i + 1].digitValue() : -1;
        if (texto[i] == u'%' && n >= 1 && n <= valores.size()) {
            r += valores[n - 1];
            ++i;
        } else {
            r += texto[i];
        }
    }
    return r;
}

// Names used only in the log line written by concluye.
const char* NombreResultado(ResultadoFirma r) {
    switch (r) {
        case ResultadoFirma::Valida: return "valida";
        case ResultadoFirma::SinFirma: return "sin firma";
        case ResultadoFirma::FirmaIlegible: return "firma ilegible";
        case ResultadoFirma::ClaveDesconocida: return "clave desconocida";
        case ResultadoFirma::FirmaIncorrecta: return "firma incorrecta";
        case ResultadoFirma::OtroPaquete: return "otro paquete";
    }
    return "";
}

} // namespace

// Without compiled keys nothing is checked. archivoComprobado_ stays null and setupLstComprobado_
// stays unset, so the description is then read from disk.
void frm_Instalacion::CompruebaFirmas() {
    if (ClavesPaquete.empty()) {
        Anota(registro,
              QStringLiteral("FIRMA"),
              QStringLiteral("sin comprobar: esta compilación no lleva claves públicas"));
        return;
    }
    // The trusted comment expected for this package; each check compares the signature's comment
    // with it.
    const QByteArray comentario = ComentarioPaquete(IdPaquete);
    // The signature file beside `ruta`, read whole up to one byte past the largest one; nullopt
    // when there is none.
    const auto leeFirma = [&](const QString& ruta) -> std::optional<QByteArray> {
        // The signature lives beside the file, under the same name plus ".minisig".
        const QString rutaFirma = ruta + QStringLiteral(".minisig");
        if (!ExisteFichero(plataforma, rutaFirma)) return std::nullopt;
        try {
            // Reading one byte past the limit lets the check tell an oversized signature from one
            // exactly at the limit.
            return plataforma.AbreLectura(rutaFirma)->read(kTamanoMaximoFirma + 1);
        } catch (const ErrorPlataforma&) {
            return QByteArray(); // unreadable: refused as a signature that is not one
        }
    };
    // Every outcome is logged. Valida returns; any other shows its row's box and throws
    // FirmaRechazada, and an outcome with no row throws without a box.
    const auto concluye = [&](const QString& ruta, const ComprobacionFirma& r) {
        Anota(registro,
              QStringLiteral("FIRMA"),
              QStringLiteral("%1 | %2 | clave=%3 | comentario=%4")
                  .arg(ruta, QLatin1String(NombreResultado(r.resultado)), r.idClave, r.comentario));
        if (r.resultado == ResultadoFirma::Valida) return;
        for (const FilaRechazoFirma& fila : kRechazosFirma) {
            if (fila.resultado != r.resultado) continue;
            interfaz.Mensaje(QString::fromUtf8(fila.inicio) + CRLF + CRLF + ruta + CRLF + CRLF +
                                 Rellena(fila.texto, {r.idClave, r.comentario, IdPaquete, r.detalle}) + CRLF + CRLF +
                                 "La instalación no puede continuar.",
                             Icono::Critico,
                             Botones::Aceptar);
        }
        throw FinPrograma(CodigoSalida::FirmaRechazada);
    };

    // The archive: checked on the descriptor that the run then reads every member from.
    archivoComprobado_ = std::make_unique<ArchivoPaquete>(RutaFicheroZip);
    std::optional<ComprobacionFirma> delArchivo;
    // The check reads the archive through the descriptor it was opened with; the callback answers
    // whether that check was valid.
    archivoComprobado_->Abre(plataforma, [&](int fd) {
        delArchivo = CompruebaFirma(leeFirma(RutaFicheroZip), LectorDescriptor(fd), ClavesPaquete, comentario);
        return delArchivo->resultado == ResultadoFirma::Valida;
    });
    // The callback never ran, so the archive is refused as FirmaIncorrecta.
    if (!delArchivo) {
        // Not even opened as a file: nothing was checked, nothing may be used.
        ComprobacionFirma r;
        r.resultado = ResultadoFirma::FirmaIncorrecta;
        delArchivo = r;
    }
    concluye(RutaFicheroZip, *delArchivo);

    // Setup.lst: its checked bytes are what the description is read from. A missing one is
    // left to the description's own box.
    const QString rutaSetup = DirectorioAplicacion(plataforma) + "\\Setup.lst";
    // With no Setup.lst, setupLstComprobado_ stays unset and CargaDescripcionPaquete shows its own
    // missing-file box.
    if (!ExisteFichero(plataforma, rutaSetup)) return;
    QByteArray bytes;
    try {
        bytes = plataforma.AbreLectura(rutaSetup)->read(kTamanoMaximoSetupFirmado + 1);
    } catch (const ErrorPlataforma&) {
        return; // the description's own box says it cannot be read
    }
    ComprobacionFirma r;
    // More than 1 MiB is refused without checking the signature.
    if (bytes.size() > kTamanoMaximoSetupFirmado) {
        r.resultado = ResultadoFirma::FirmaIncorrecta;
        r.detalle = QStringLiteral("demasiado grande");
    } else {
        r = CompruebaFirma(leeFirma(rutaSetup), LectorMemoria(bytes), ClavesPaquete, comentario);
    }
    concluye(rutaSetup, r);
    // Reached only with a valid signature, because concluye throws on any other outcome.
    setupLstComprobado_ = bytes;
}

// One drive that cannot be mapped is logged as "(no disponible)" and does not stop the start-up.
void frm_Instalacion::AnotaInicio() {
    QStringList unidades;
    for (QChar letra : plataforma.Unidades()) {
        QString host;
        try {
            host = plataforma.RutaHost(QString(letra) + QStringLiteral(":\\"));
        } catch (const ErrorPlataforma&) {
            host = QStringLiteral("(no disponible)");
        }
        unidades << QString(letra) + QStringLiteral(":=") + host;
    }
    Anota(registro,
          QStringLiteral("INICIO"),
          QStringLiteral("paquete=%1 | aplicacion=%2 | unidades=%3 | modo=%4 | opciones=%5 | compilacion=%6")
              .arg(IdPaquete,
                   DirectorioAplicacion(plataforma),
                   unidades.join(QLatin1Char(' ')),
                   TodoONada ? QStringLiteral("todo-o-nada") : QStringLiteral("normal"),
                   OpcionesRegistro,
                   Compilacion));
}

void frm_Instalacion::LeeVersionInstalada() {
    // OLIVE's settings are read under TANSY. The result looks like "v3.2 (15) del " followed by
    // the stored date; a missing setting leaves its slot as whatever LeeAjuste returns.
    const QString aplicacion = CodigoPrograma == QLatin1String("OLIVE") ? QStringLiteral("TANSY") : CodigoPrograma;
    const QString seccion = QStringLiteral("VERSION");
    LbVersionActual = QStringLiteral("v") + plataforma.LeeAjuste(aplicacion, seccion, QStringLiteral("VERSION")) +
                      " (" + plataforma.LeeAjuste(aplicacion, seccion, QStringLiteral("NUM_REVISION")) + ")" + " del " +
                      plataforma.LeeAjuste(aplicacion, seccion, QStringLiteral("FECHA_VERSION"));
}

void frm_Instalacion::CargaDescripcionPaquete() {
    Ventana.visible = true;
    Ventana.barraVisible = false;
    Ventana.copiando.clear();
    // A provisional title, replaced by ConstruyeTitulo once Setup.lst has been read.
    Ventana.titulo = QStringLiteral("INSTALACION VERSION ") + IdPaquete;
    Ventana.EscribeCarpeta(DirectorioUbi);
    Refresca();

    const QString ruta = DirectorioAplicacion(plataforma) + "\\Setup.lst";
    const QString finMensaje = CRLF + CRLF + ruta + CRLF + CRLF + "La instalación no puede continuar.";
    // The existence check runs even when checked bytes are held, so a file removed since the check
    // still stops here.
    if (!ExisteFichero(plataforma, ruta)) {
        interfaz.Mensaje(
            QStringLiteral("No se ha encontrado el fichero: ") + finMensaje, Icono::Critico, Botones::Aceptar);
        throw FinPrograma(CodigoSalida::FalloArranque);
    }

    LectorSetupLst lector;
    try {
        if (setupLstComprobado_) {
            lector.Alimenta(*setupLstComprobado_); // the signed bytes, not the file again
        } else {
            auto fichero = plataforma.AbreLectura(ruta);
            // A 64 KiB buffer; left(leidos) passes on only the bytes actually read.
            QByteArray trozo(64 * 1024, Qt::Uninitialized);
            qint64 leidos = 0;
            while ((leidos = fichero->read(trozo.data(), trozo.size())) > 0) lector.Alimenta(trozo.left(leidos));
            // A negative read count means a read error; turning it into ErrorPlataforma sends it
            // to the box below.
            if (leidos < 0) throw ErrorPlataforma::DeNumero(ErrorPlataforma::ErrorAcceso);
        }
    } catch (const ErrorPlataforma&) {
        // Present but unreadable (permissions, a folder of that name turned up): stop cleanly.
        interfaz.Mensaje(
            QStringLiteral("No se ha podido leer el fichero: ") + finMensaje, Icono::Critico, Botones::Aceptar);
        throw FinPrograma(CodigoSalida::FalloArranque);
    }
    const DescripcionPaquete d = lector.Termina();
    NombrePrograma = d.NombrePrograma;
    VersionPaquete = d.VersionPaquete;
    RevisionPaquete = d.RevisionPaquete;
    FechaVersionPaquete = d.FechaVersionPaquete;

    // The built title also becomes the report's "Actualización" line.
    TituloActualizacion = ConstruyeTitulo(CodigoPrograma, d);
    Ventana.titulo = TituloActualizacion;
    Refresca();
    Anota(registro,
          QStringLiteral("PAQUETE"),
          QStringLiteral("programa=%1 | version=%2 | revision=%3 | fecha=%4 | instalada=%5 | carpeta=%6 | archivo=%7")
              .arg(NombrePrograma,
                   VersionPaquete,
                   RevisionPaquete,
                   FechaVersionPaquete,
                   LbVersionActual,
                   DirectorioUbi,
                   RutaFicheroZip));
}

void frm_Instalacion::MuestraPantalla(Pantalla numero) {
    // Cleared first, so a screen without a row leaves no panel shown.
    Ventana.pantalla = Pantalla::Ninguna;
    const FilaPantalla* fila = BuscaPantalla(numero);
    if (fila == nullptr) {
        Refresca();
        return;
    }
    Anota(registro,
          QStringLiteral("PANTALLA"),
          QStringLiteral("%1 %2").arg(static_cast<int>(numero)).arg(QLatin1String(fila->nombre)));
    Ventana.pantalla = numero;
    const int panel = IndicePanel(numero);
    const QString texto = TextoPantalla(numero, IdPaquete);
    // botones[0] is the forward button, botones[1] the exit, cancel or close button.
    auto& avance = Ventana.botones[0];
    auto& salida = Ventana.botones[1];
    switch (numero) {
        case Pantalla::Bienvenida:
        case Pantalla::Carpeta:
            Ventana.textos[panel] = texto;
            avance.visible = true;
            avance.titulo = QString::fromUtf8(fila->tituloAvance);
            salida.visible = true;
            salida.titulo = QString::fromUtf8(fila->tituloSalida);
            Refresca();
            break;
        case Pantalla::Progreso: {
            Ventana.textos[panel] = texto;
            avance.visible = false;
            salida.visible = true;
            salida.titulo = QString::fromUtf8(fila->tituloSalida);
            Refresca();
            // The address request may take its time limits: the progress screen is painted first.
            interfaz.Cede();
            ConsultaIPPublica();
            // InstalaPaquete must be set before the wizard reaches Progreso.
            if (!InstalaPaquete) throw std::logic_error("no hay ejecutor de paquetes");
            ContextoInstalacion contexto = Contexto();
            InstalaPaquete(contexto);
            // The result is kept for the finish text and EstadoFinal; resultadoFinal is an
            // optional pointer that also receives it.
            Resultado = contexto.resultado;
            if (resultadoFinal) *resultadoFinal = Resultado;
            // The script has ended: on to the finish screen.
            PantallaActual = PantallaSiguiente(PantallaActual);
            MuestraPantalla(PantallaActual);
            break;
        }
        case Pantalla::Fin:
            // The report goes first. Its errors are logged and swallowed inside EnviaInforme; only
            // FinPrograma escapes.
            EnviaInforme(BuzonSoporte);
            Ventana.textos[panel] = Resultado.Correcto() ? texto : TextoFinConErrores(Resultado);
            avance.visible = false;
            // Enabled here so the close button is active when this screen is painted, which
            // happens while the click handler still has both buttons disabled.
            salida.activo = true;
            salida.visible = true;
            salida.titulo = QString::fromUtf8(fila->tituloSalida);
            Refresca();
            break;
        case Pantalla::Ninguna: break;
    }
}

// Both buttons stay disabled while a click is handled. Any FinPrograma thrown here leaves them
// disabled, since the program ends anyway.
void frm_Instalacion::SSCommand1_Click(int indice) {
    PonBotonesActivos(false);
    interfaz.Cede();

    if (indice == 0) {
        if (PantallaActual == Pantalla::Bienvenida) {
            Ventana.cursorEspera = true;
            Refresca();
            PantallaActual = PantallaSiguiente(PantallaActual);
            MuestraPantalla(PantallaActual);
            Ventana.cursorEspera = false;
            Refresca();
        } else if (PantallaActual == Pantalla::Carpeta) {
            // A rejected folder leaves the wizard on Carpeta; the buttons come back on at the end.
            if (CompruebaCarpetaDestino()) {
                PantallaActual = PantallaSiguiente(PantallaActual);
                try {
                    MuestraPantalla(PantallaActual);
                } catch (const FinPrograma&) {
                    throw;
                } catch (const std::exception& error) {
                    // A step that stopped the script (a batch file that cannot be started, a copy
                    // or folder that failed, a database error): say so and end, never claim success.
                    Ventana.cursorEspera = false;
                    Refresca();
                    interfaz.Mensaje(QStringLiteral("Se ha producido un error durante la instalación.") + CRLF + CRLF +
                                         DescribeError(error) + CRLF + CRLF + "La instalación no se ha completado.",
                                     Icono::Critico,
                                     Botones::Aceptar);
                    throw FinPrograma(CodigoSalida::ErrorInstalacion);
                }
            }
        }
    } else if (indice == 1) {
        // Closing the finish screen exits with the code that EstadoFinal derives from the result.
        if (PantallaActual == Pantalla::Fin) throw FinPrograma(EstadoFinal());
        if (PantallaActual == Pantalla::Bienvenida || PantallaActual == Pantalla::Carpeta ||
            PantallaActual == Pantalla::Progreso) {
            // Answering No leaves the current screen as it was.
            if (interfaz.Mensaje(QStringLiteral("¿Desea cancelar la actualización del programa?"),
                                 Icono::Pregunta,
                                 Botones::SiNo,
                                 IdMensaje::CancelarActualizacion) == Respuesta::Si) {
                throw FinPrograma(CodigoSalida::CanceladaUsuario);
            }
        }
    }

    PonBotonesActivos(true);
    interfaz.Cede();
}

CodigoSalida frm_Instalacion::EstadoFinal() const {
    // An undone all-or-nothing run reports itself as undone, whether or not it also recorded
    // failed steps.
    if (Resultado.deshecha) return CodigoSalida::DeshechaTodoONada;
    return Resultado.Correcto() ? CodigoSalida::Terminada : CodigoSalida::TerminadaConErrores;
}

void frm_Instalacion::PonBotonesActivos(bool activos) {
    Ventana.botones[0].activo = activos;
    Ventana.botones[1].activo = activos;
    Refresca();
}

// The checks run in order: blank text, no drive colon, an existing folder, a create-and-remove
// probe, the user's consent, then the real creation. "Programas" fails at the colon; a new last
// level under an existing folder reaches the question.
bool frm_Instalacion::CompruebaCarpetaDestino() {
    const QString carpeta = interfaz.TextoCarpeta();
    const auto mensajeRuta = [this] {
        interfaz.Mensaje(kMensajeRuta, Icono::Critico, Botones::Aceptar);
        return false;
    };

    // Only spaces count as blank here; the untrimmed text is what the later steps use.
    if (QuitaBlancos(carpeta).isEmpty()) {
        interfaz.Mensaje(QStringLiteral("Es necesaria la ubicación del programa."), Icono::Ninguno, Botones::Aceptar);
        Ventana.PonFocoCarpeta();
        Refresca();
        return false;
    }
    if (!carpeta.contains(u':')) return mensajeRuta();

    try {
        if (ExisteDirectorio(plataforma, carpeta)) return true;
    } catch (const ErrorPlataforma&) {
        // An unusable drive or a malformed name: the same answer as any unusable path.
        return mensajeRuta();
    }

    // Probe: only the last level may be missing.
    try {
        plataforma.CreaCarpeta(carpeta);
        // The probe folder is removed again, so nothing is left on disk before the user agrees.
        plataforma.BorraCarpeta(carpeta);
    } catch (const ErrorPlataforma&) {
        return mensajeRuta();
    }

    if (interfaz.Mensaje(QStringLiteral("El directorio especificado no existe. ¿Desea crearlo?"),
                         Icono::Pregunta,
                         Botones::SiNo,
                         IdMensaje::CrearDirectorio) != Respuesta::Si) {
        // Declining returns false, which keeps the wizard on the folder screen.
        return false;
    }

    try {
        plataforma.CreaCarpeta(carpeta);
    } catch (const ErrorPlataforma&) {
        return mensajeRuta();
    }
    return true;
}

void frm_Instalacion::cmdExaminar_Click() {
    const QString seleccion = interfaz.BuscaCarpeta();
    // An empty selection means nothing was chosen, so the folder text is kept.
    if (seleccion.isEmpty()) return;
    Ventana.EscribeCarpeta(seleccion);
    Refresca();
}
