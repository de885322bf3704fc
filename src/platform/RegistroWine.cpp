// Reader of Wine's registry text: "WINE REGISTRY Version 2", "[Key\\Path] time" headers and
// "name"=value lines, names and strings written with C-like escapes.
#include "platform/RegistroWine.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <optional>
#include <unistd.h>

#include "platform/ErrorPlataforma.h"
#include "platform/FicheroRegular.h"

namespace {

const QLatin1String kCabecera("WINE REGISTRY Version 2");

// Stored and looked-up names all pass through the same folding, so "Software" and "SOFTWARE" meet
// in one entry.
QString Pliega(const QString& texto) { return texto.toCaseFolded(); }

// -1 for any character that is not a hex digit, which ends the \x loop.
int ValorHex(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// Decodes an escaped text from `pos` up to the unescaped `cierre`, leaving `pos` after it.
// nullopt when the line ends first or an escape is cut short ("\" at the end, "\x" without a
// digit). Escapes: \a \b \e \f \n \r \t \v, \x and one to four hex digits (a UTF-16 code
// unit), one to three octal digits (\0), and a backslash before any other character keeps it.
std::optional<QString> DecodificaHasta(QStringView linea, qsizetype& pos, QChar cierre) {
    QString salida;
    while (pos < linea.size()) {
        const QChar c = linea[pos++];
        // Only an unescaped `cierre` closes the text. "\"" reaches the default branch below and
        // keeps the quote.
        if (c == cierre) return salida;
        if (c != u'\\') {
            salida += c;
            continue;
        }
        if (pos >= linea.size()) return std::nullopt;
        const QChar e = linea[pos++];
        switch (e.unicode()) {
            case u'a': salida += QChar(0x07); break;
            case u'b': salida += QChar(0x08); break;
            case u'e': salida += QChar(0x1B); break;
            case u'f': salida += QChar(0x0C); break;
            case u'n': salida += QChar(0x0A); break;
            case u'r': salida += QChar(0x0D); break;
            case u't': salida += QChar(0x09); break;
            case u'v': salida += QChar(0x0B); break;
            case u'x': {
                int valor = 0, digitos = 0;
                // At most four hex digits make one UTF-16 unit. "\x00e9z" gives U+00E9 and leaves
                // 'z' as text, and "\x12345" gives U+1234 followed by '5'.
                while (digitos < 4 && pos < linea.size() && ValorHex(linea[pos]) >= 0)
                    valor = valor * 16 + ValorHex(linea[pos++]), ++digitos;
                if (digitos == 0) return std::nullopt;
                salida += QChar(char16_t(valor));
                break;
            }
            default:
                if (e >= u'0' && e <= u'7') {
                    // The first octal digit plus up to two more: "\101" goes 1, 8, 65, which is
                    // 'A'. "\0" alone is U+0000.
                    int valor = e.unicode() - u'0', digitos = 1;
                    while (digitos < 3 && pos < linea.size() && linea[pos] >= u'0' && linea[pos] <= u'7')
                        valor = valor * 8 + (linea[pos++].unicode() - u'0'), ++digitos;
                    salida += QChar(char16_t(valor));
                } else {
                    salida += e;
                }
        }
    }
    // The line ended before `cierre`, so a key or a string was left open.
    return std::nullopt;
}

// Both sides are already folded. The backslash after the root keeps root "software\micro" from
// matching key "software\microsoft".
bool BajoAlgunaRaiz(const QString& clavePlegada, const QStringList& raicesPlegadas) {
    for (const QString& raiz : raicesPlegadas)
        if (clavePlegada == raiz || clavePlegada.startsWith(raiz + u'\\')) return true;
    return false;
}

} // namespace

RegistroWine RegistroWine::LeeFichero(const QString& rutaHost, const QStringList& raices) {
    const QString nombre = QFileInfo(rutaHost).fileName();
    // Only an ordinary file is read: a FIFO would block for ever and a device never ends.
    int fd = -1;
    try {
        fd = AbreFicheroRegular(rutaHost);
    } catch (const ErrorPlataforma& e) {
        // A missing file is not an error but an empty registry. An access error on something that
        // is not a file gets its own message.
        if (e.Numero() == ErrorPlataforma::ArchivoNoEncontrado) return {};
        if (e.Numero() == ErrorPlataforma::ErrorAcceso && !QFileInfo(rutaHost).isFile())
            throw ErrorPrefijoWine(QStringLiteral("No se puede leer %1: no es un fichero regular.").arg(rutaHost));
        throw ErrorPrefijoWine(QStringLiteral("No se puede leer %1: %2").arg(rutaHost, e.Descripcion()));
    }
    // Read-only and closed at once: Wine may be writing the same file.
    QFile fichero;
    // AutoCloseHandle hands the descriptor to QFile, which closes it. It is closed by hand only
    // when the open fails.
    if (!fichero.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw ErrorPrefijoWine(QStringLiteral("No se puede leer %1: %2").arg(rutaHost, fichero.errorString()));
    }
    if (fichero.size() > kTamanoMaximo)
        throw ErrorPrefijoWine(QStringLiteral("%1 es demasiado grande (%2 bytes; como mucho %3).")
                                   .arg(rutaHost)
                                   .arg(fichero.size())
                                   .arg(kTamanoMaximo));
    // The size check above uses the reported size. Reading one byte past kTamanoMaximo also
    // catches a file that grew meanwhile.
    const QByteArray bytes = fichero.read(kTamanoMaximo + 1);
    if (bytes.size() > kTamanoMaximo)
        throw ErrorPrefijoWine(
            QStringLiteral("%1 es demasiado grande (como mucho %2 bytes).").arg(rutaHost).arg(kTamanoMaximo));
    fichero.close();
    return Analiza(bytes, raices, nombre);
}

RegistroWine RegistroWine::Analiza(const QByteArray& bytes, const QStringList& raices, const QString& nombre) {
    const auto danado = [&](qsizetype numeroLinea, const QString& que) {
        return ErrorPrefijoWine(QStringLiteral("%1 está dañado: línea %2: %3.").arg(nombre).arg(numeroLinea).arg(que));
    };
    // A NUL byte is valid UTF-8, so the decoder alone would let it through.
    if (bytes.contains('\0'))
        throw ErrorPrefijoWine(QStringLiteral("%1 no es un fichero de texto (tiene bytes nulos).").arg(nombre));
    // The whole buffer is decoded at once, and any invalid sequence sets hasError. A leading BOM
    // is then dropped so the header check sees the text.
    QStringDecoder decodificador(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = decodificador.decode(bytes);
    if (decodificador.hasError()) throw ErrorPrefijoWine(QStringLiteral("%1 no es texto UTF-8 ni ASCII.").arg(nombre));
    if (texto.startsWith(QChar(0xFEFF))) texto.remove(0, 1);

    QStringList raicesPlegadas;
    for (const QString& raiz : raices) raicesPlegadas << Pliega(raiz);

    RegistroWine registro;
    // Pointers into an unordered_map's elements stay valid across later inserts, so actual
    // survives new keys.
    Valores* actual = nullptr; // the key being read when it is kept
    bool cabeceraVista = false;
    qsizetype numeroLinea = 0;
    // Splitting on LF and chopping a trailing CR reads LF and CRLF files alike. numeroLinea counts
    // from 1 for messages.
    for (QStringView linea : QStringView(texto).split(u'\n')) {
        ++numeroLinea;
        if (linea.endsWith(u'\r')) linea.chop(1);
        // The first line must begin with the header. An empty input splits into one empty line and
        // fails here.
        if (!cabeceraVista) {
            if (!linea.startsWith(kCabecera))
                throw ErrorPrefijoWine(
                    QStringLiteral("%1 no es un registro de Wine: falta la cabecera «%2».").arg(nombre, kCabecera));
            cabeceraVista = true;
            continue;
        }
        if (linea.isEmpty() || linea.startsWith(u';')) continue;
        if (linea.startsWith(u'#')) {
            // #arch= is taken wherever it appears, before or after any key.
            if (linea.startsWith(QLatin1String("#arch=")))
                registro.arquitectura_ = linea.sliced(6).trimmed().toString();
            continue;
        }
        if (linea.startsWith(u'[')) {
            qsizetype pos = 1;
            const auto clave = DecodificaHasta(linea, pos, u']');
            if (!clave) throw danado(numeroLinea, QStringLiteral("la clave no termina en «]»"));
            const QString plegada = Pliega(*clave);
            // A key under no kept root sets actual to null, so its lines are skipped unchecked. A
            // key header seen twice reuses its entry and adds to it.
            actual = BajoAlgunaRaiz(plegada, raicesPlegadas) ? &registro.claves_[plegada] : nullptr;
            continue;
        }
        if (!actual) continue;
        // Continuation lines of a long binary value start with blanks.
        if (linea.startsWith(u' ') || linea.startsWith(u'\t')) continue;

        QString nombreValor;
        qsizetype pos = 0;
        // '@' leaves nombreValor empty: the default value is stored under "", which Valor(clave,
        // "") finds.
        if (linea.startsWith(u'@')) {
            pos = 1;
        } else if (linea.startsWith(u'"')) {
            pos = 1;
            const auto decodificado = DecodificaHasta(linea, pos, u'"');
            if (!decodificado) throw danado(numeroLinea, QStringLiteral("el nombre del valor está cortado"));
            nombreValor = *decodificado;
        } else {
            throw danado(numeroLinea, QStringLiteral("no es una línea de valor"));
        }
        if (pos >= linea.size() || linea[pos] != u'=')
            throw danado(numeroLinea, QStringLiteral("falta «=» tras el nombre del valor"));
        ++pos;
        QString valor; // values of other types read as empty text
        // Only a quoted value is decoded. A dword:, hex: or other value still records its name,
        // with empty text.
        if (pos < linea.size() && linea[pos] == u'"') {
            ++pos;
            const auto decodificado = DecodificaHasta(linea, pos, u'"');
            if (!decodificado) throw danado(numeroLinea, QStringLiteral("el texto del valor está cortado"));
            // Anything but blanks after the closing quote counts as damage.
            if (!linea.sliced(pos).trimmed().isEmpty())
                throw danado(numeroLinea, QStringLiteral("hay texto tras el valor"));
            valor = *decodificado;
        }
        (*actual)[Pliega(nombreValor)] = valor;
    }
    if (!cabeceraVista)
        throw ErrorPrefijoWine(
            QStringLiteral("%1 no es un registro de Wine: falta la cabecera «%2».").arg(nombre, kCabecera));
    return registro;
}

QString RegistroWine::Valor(const QString& clave, const QString& nombre) const {
    const auto c = claves_.find(Pliega(clave));
    if (c == claves_.end()) return {};
    const auto v = c->second.find(Pliega(nombre));
    return v == c->second.end() ? QString() : v->second;
}

bool RegistroWine::ExisteClave(const QString& clave) const { return claves_.count(Pliega(clave)) > 0; }
