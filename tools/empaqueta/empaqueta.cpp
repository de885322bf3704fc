// The maker's package tool: lays a sample package for a catalogue identifier, or checks a real
// archive against the scripts that read it.
#include <QString>
#include <QStringList>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "app/VersionPrograma.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engine/FirmaPaquete.h"
#include "engine/XZIPDEMO1.h"
#include "packages/CatalogoPaquetes.h"
#include "packages/Muestras.h"
#include "platform/PlataformaPosix.h"
#include "platform/PrefijoWine.h"

namespace {

// Exit statuses returned by main; 0 means success, and kArchivoIlegible also covers an unusable
// Wine prefix and any std::exception caught while running a command.
constexpr int kFaltanMiembros = 1;
constexpr int kArchivoIlegible = 2; // also: the sample could not be written
constexpr int kFirmaRechazada = 3;
constexpr int kErrorUso = 64;

// Help text is printed to stdout for --help and for an empty command line; after a usage error it
// is printed to stderr.
const char* const kAyuda =
    "Uso:\n"
    "  empaqueta --help | --version\n"
    "  empaqueta [--prefijo-wine PREFIJO] muestra [--version V] [IDENTIFICADOR] CARPETA\n"
    "      Deja en CARPETA el archivo del paquete, con un miembro pequeño por cada nombre que\n"
    "      instala su guion (los ejecutables con su nombre almacenado), y Setup.lst.\n"
    "      IDENTIFICADOR por defecto: el de esta compilación. V por defecto: 100.\n"
    "  empaqueta [--prefijo-wine PREFIJO] comprueba [--clave-publica FICHERO] [IDENTIFICADOR] ARCHIVO\n"
    "      Lista los miembros que el guion necesita y el archivo no tiene. Con --clave-publica\n"
    "      (una clave pública de minisign) comprueba además las firmas ARCHIVO.minisig y\n"
    "      Setup.lst.minisig de la carpeta del archivo, hechas para ese paquete.\n"
    "      Estado de salida: 0 completo, 1 faltan miembros, 2 archivo ilegible, 3 firma\n"
    "      ausente o no válida, 64 uso.\n"
    "  Con muestra, el estado 2 dice que no se pudo escribir la carpeta o el archivo.\n"
    "El identificador empieza por un blanco (\" PREINSTALACION CRW10\"); si se escribe sin él\n"
    "también se encuentra.\n"
    "Con --prefijo-wine, una CARPETA o un ARCHIVO escritos con letra de unidad (C:\\paquetes)\n"
    "son rutas de ese prefijo de Wine; si el prefijo no se puede usar, el estado es 2.\n"
    "Un \"--\" termina las opciones: lo que sigue son argumentos aunque empiece por \"-\".\n";

// Looks the identifier up as given, then with a blank prepended, so "PREINSTALACION CRW10" also
// finds " PREINSTALACION CRW10"; returns nullptr when neither form is in the catalogue.
const FilaCatalogo* Fila(const QString& id) {
    if (const FilaCatalogo* fila = BuscaPaquete(id)) return fila;
    return BuscaPaquete(u' ' + id);
}

// Prints the message and then the whole help text to stderr, and returns 64 so callers can write
// `return ErrorUso(...)`.
int ErrorUso(const std::string& texto) {
    std::cerr << "empaqueta: " << texto << "\n" << kAyuda;
    return kErrorUso;
}

// Up to `maximo` + 1 bytes of a host file; nullopt when it is not there.
std::optional<QByteArray> LeeHasta(const QString& ruta, qint64 maximo) {
    QFile f(ruta);
    // A directory, a missing path and an unopenable file all give nullopt. Reading one byte past
    // maximo lets an oversized file come back longer than maximo.
    if (!QFileInfo(ruta).isFile() || !f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.read(maximo + 1);
}

// Checks the signature of one host file and says how it went; true when it is valid.
bool CompruebaFirmaFichero(const QString& ruta, const std::vector<ClavePublica>& claves, const QByteArray& comentario) {
    // An unopenable file is reported as FirmaIncorrecta. Otherwise the content goes to
    // CompruebaFirma as a read callback on f, which stays open for the whole call.
    QFile f(ruta);
    ComprobacionFirma r;
    if (!f.open(QIODevice::ReadOnly)) {
        r.resultado = ResultadoFirma::FirmaIncorrecta;
        r.detalle = f.errorString();
    } else {
        // The signature is read from ruta + ".minisig" with the same size cap; a missing file
        // arrives as nullopt.
        r = CompruebaFirma(
            LeeHasta(ruta + ".minisig", kTamanoMaximoFirma),
            [&f](char* destino, qint64 maximo) { return f.read(destino, maximo); },
            claves,
            comentario);
    }
    const std::string nombre = ruta.toStdString();
    // Only Valida prints to stdout and returns true; every other outcome is reported on stderr and
    // ends in false.
    switch (r.resultado) {
        case ResultadoFirma::Valida:
            std::cout << "firma: " << nombre << ": válida (clave " << r.idClave.toStdString() << ", «"
                      << r.comentario.toStdString() << "»)\n";
            return true;
        case ResultadoFirma::SinFirma:
            std::cerr << "empaqueta: " << nombre << ": no está firmado (falta .minisig)\n";
            break;
        case ResultadoFirma::FirmaIlegible:
            std::cerr << "empaqueta: " << nombre << ": la firma no se puede leer: " << r.detalle.toStdString() << "\n";
            break;
        case ResultadoFirma::ClaveDesconocida:
            std::cerr << "empaqueta: " << nombre << ": firmado con otra clave (" << r.idClave.toStdString() << ")\n";
            break;
        case ResultadoFirma::FirmaIncorrecta:
            std::cerr << "empaqueta: " << nombre << ": la firma no corresponde al contenido\n";
            break;
        case ResultadoFirma::OtroPaquete:
            std::cerr << "empaqueta: " << nombre << ": firmado para otro paquete («" << r.comentario.toStdString()
                      << "»)\n";
            break;
    }
    return false;
}

} // namespace

// Arguments are consumed from the front in a fixed order. First come --help/--version, then an
// optional "--", then --prefijo-wine, then the command and its one option, and finally one or two
// positional arguments.
int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    // "--" ends the options: a folder or archive named "-x" can follow it.
    bool finOpciones = false;
    // Removes a leading "--" at most once. After that, finOpciones stops the later option checks
    // that test it from treating a "-"-prefixed argument as an option.
    const auto quitaFin = [&] {
        if (!finOpciones && !args.isEmpty() && args[0] == "--") {
            args.removeFirst();
            finOpciones = true;
        }
    };
    // --help and --version are recognised only as the very first argument, before any "--".
    if (!args.isEmpty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kAyuda;
        return 0;
    }
    if (!args.isEmpty() && args[0] == "--version") {
        std::cout << TextoVersion(QStringLiteral("empaqueta")).toStdString();
        return 0;
    }
    quitaFin();
    // A command line that is empty, or holds only "--", shows the help on stdout but still exits
    // 64.
    if (args.isEmpty()) {
        std::cout << kAyuda;
        return kErrorUso;
    }
    // A path written with a drive letter is one of the prefix's drives.
    std::function<QString(const QString&)> rutaHost = [](const QString& ruta) { return ruta; };
    std::unique_ptr<PlataformaPosix> plataforma;
    // --prefijo-wine is recognised only before the command, and needs a non-empty value.
    if (!finOpciones && args[0] == "--prefijo-wine") {
        if (args.size() < 2 || args[1].isEmpty())
            return ErrorUso("la opción --prefijo-wine espera la carpeta de un prefijo de Wine");
        ConfiguracionPosix conf;
        // ConfiguraPrefijoWine fills conf and returns warnings, which are printed but not fatal;
        // ErrorPrefijoWine ends with status 2.
        try {
            for (const QString& aviso : ConfiguraPrefijoWine(args[1], conf))
                std::cerr << "empaqueta: " << aviso.toStdString() << "\n";
        } catch (const ErrorPrefijoWine& e) {
            std::cerr << "empaqueta: " << e.Mensaje().toStdString() << "\n";
            return kArchivoIlegible;
        }
        // rutaHost captures plataforma by reference. This holds because both live in main and
        // rutaHost is only called inside main.
        plataforma = std::make_unique<PlataformaPosix>(conf);
        rutaHost = [&plataforma](const QString& ruta) {
            return EsRutaConUnidad(ruta) ? plataforma->RutaHost(ruta) : ruta;
        };
        // Drops the option and its value, then accepts a "--" placed after them.
        args.remove(0, 2);
        quitaFin();
        if (args.isEmpty()) return ErrorUso("falta la orden");
    }
    const QString orden = args.takeFirst();
    quitaFin();
    QString version = QStringLiteral("100");
    // --version applies only to muestra and only when a value follows it. With fewer than two
    // arguments left it stays as a positional argument.
    if (!finOpciones && orden == "muestra" && args.size() >= 2 && args[0] == "--version") {
        version = args[1];
        args.remove(0, 2);
        quitaFin();
    }
    QString rutaClave;
    // --clave-publica is accepted only for comprueba; its path goes through rutaHost later, when
    // it is read.
    if (orden == "comprueba" && !args.isEmpty() && args[0] == "--clave-publica") {
        if (args.size() < 2 || args[1].isEmpty()) return ErrorUso("la opción --clave-publica espera un fichero");
        rutaClave = args[1];
        args.remove(0, 2);
    }
    // One or two arguments must remain: the last is the folder or archive, and an earlier one is
    // the identifier. For example, "comprueba CRW10 a.zip" gives id "CRW10" and path "a.zip"; with
    // one argument, id is ID_PAQUETE_COMPILADO.
    if (args.isEmpty() || args.size() > 2) return ErrorUso("faltan o sobran argumentos");
    const QString id = args.size() == 2 ? args[0] : QStringLiteral(ID_PAQUETE_COMPILADO);
    const FilaCatalogo* fila = Fila(id);
    if (!fila) return ErrorUso("el identificador \"" + id.toStdString() + "\" no está en el catálogo");

    // An empty list of needed members means the package has no script, so neither command can work
    // on it. Unknown commands skip this check.
    if ((orden == "muestra" || orden == "comprueba") && MiembrosNecesarios(*fila).isEmpty())
        return ErrorUso(std::string("no hay guion para el paquete \"") + fila->IdPaquete + "\"");
    // Any std::exception from building or checking the package ends with status 2.
    try {
        // Only the folder or archive argument is translated; paths without a drive letter pass
        // through even with a prefix.
        const QString ruta = rutaHost(args.last());
        if (orden == "muestra") {
            // The printed commands sign both the archive and Setup.lst with ComentarioPaquete's
            // text as the trusted comment, which is what comprueba later compares against.
            const QStringList miembros = ConstruyeMuestra(*fila, ruta, version);
            std::cout << "Paquete \"" << fila->IdPaquete << "\": " << fila->FicheroZip << " (" << miembros.size()
                      << " miembros) y Setup.lst en " << ruta.toStdString() << "\n";
            // The maker signs both files with the signing tool, naming the package.
            const std::string comentario = ComentarioPaquete(QString::fromLatin1(fila->IdPaquete)).toStdString();
            std::cout << "Para firmarlo (minisign):\n";
            for (const QString& fichero : {QString::fromLatin1(fila->FicheroZip), QStringLiteral("Setup.lst")})
                std::cout << "  minisign -S -s clave.key -m '" << QDir(ruta).filePath(fichero).toStdString() << "' -t '"
                          << comentario << "'\n";
            return 0;
        }
        if (orden == "comprueba") {
            const QStringList necesarios = MiembrosNecesarios(*fila);
            qint16 codigo = 0;
            const QStringList ausentes = MiembrosAusentes(*fila, ruta, codigo);
            // A non-zero codigo means the archive itself could not be read, so nothing is listed
            // and the status is 2.
            if (codigo != 0) {
                std::cerr << "empaqueta: " << ruta.toStdString() << ": "
                          << TextoResultadoZip(codigo, QStringLiteral("checking")).toStdString() << " (" << codigo
                          << ")\n";
                return kArchivoIlegible;
            }
            // The count is needed minus absent; for example, 12 needed and 3 absent prints "9 de
            // 12 miembros presentes" and ends with status 1.
            for (const QString& m : ausentes) std::cout << "falta: " << m.toStdString() << "\n";
            std::cout << (necesarios.size() - ausentes.size()) << " de " << necesarios.size()
                      << " miembros presentes\n";
            // Signatures are checked only with --clave-publica and after the member report. An
            // unreadable or malformed key file exits 64, not 3, with "no se puede leer" as the
            // default message.
            if (!rutaClave.isEmpty()) {
                const auto texto = LeeHasta(rutaHost(rutaClave), kTamanoMaximoFirma);
                QString error = QStringLiteral("no se puede leer");
                const auto clave = texto ? LeeClavePublica(*texto, error) : std::nullopt;
                if (!clave) {
                    std::cerr << "empaqueta: " << rutaClave.toStdString() << ": " << error.toStdString() << "\n";
                    return kErrorUso;
                }
                const QByteArray comentario = ComentarioPaquete(QString::fromLatin1(fila->IdPaquete));
                // Both files are checked even when the first fails, so both results are printed. A
                // failed signature returns 3, taking precedence over missing members.
                const bool archivo = CompruebaFirmaFichero(ruta, {*clave}, comentario);
                const bool setup = CompruebaFirmaFichero(
                    QFileInfo(ruta).dir().filePath(QStringLiteral("Setup.lst")), {*clave}, comentario);
                if (!archivo || !setup) return kFirmaRechazada;
            }
            return ausentes.isEmpty() ? 0 : kFaltanMiembros;
        }
    } catch (const std::exception& e) {
        std::cerr << "empaqueta: " << e.what() << "\n";
        return kArchivoIlegible;
    }
    // Reached only for commands other than muestra and comprueba, and only after the identifier
    // has been found, so an unknown identifier is reported first.
    return ErrorUso("orden desconocida: " + orden.toStdString());
}
