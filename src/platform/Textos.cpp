// Windows-1252 with a table of its own: QString::fromLatin1 gets 0x80-0x9F wrong, and a
// codec lookup depends on how Qt was built.
#include "platform/Textos.h"

#include <QStringDecoder>

namespace {

// 0x80..0x9F of Windows-1252; unassigned positions keep their own value.
constexpr char16_t kTabla80a9F[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QString DecodificaWindows1252(const QByteArray& bytes) {
    QString texto;
    texto.resize(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        texto[i] = (b >= 0x80 && b <= 0x9F) ? QChar(kTabla80a9F[b - 0x80]) : QChar(b);
    }
    return texto;
}

QByteArray CodificaWindows1252(const QString& texto) {
    QByteArray bytes;
    bytes.reserve(texto.size());
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            bytes.append(static_cast<char>(u));
            continue;
        }
        char salida = '?';
        for (int i = 0; i < 32; ++i) {
            if (kTabla80a9F[i] == u) {
                salida = static_cast<char>(0x80 + i);
                break;
            }
        }
        bytes.append(salida);
    }
    return bytes;
}

QString DecodificaUtf8OWindows1252(const QByteArray& bytes) {
    QByteArray datos = bytes;
    if (datos.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(datos.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8.decode(datos);
    if (!utf8.hasError()) return texto;
    return DecodificaWindows1252(datos);
}

QString ConLineasLocales(const QString& texto) {
    // A lone CR breaks the line too, as in a Windows box (the engine's error text has one
    // between the number and the description); on a terminal it would overwrite the line.
    QString local = texto;
    local.replace(CRLF, QStringLiteral("\n"));
    local.replace(u'\r', u'\n');
    return local;
}

QString SustituyeControles(const QString& texto, bool conservaRetorno) {
    QString salida;
    salida.reserve(texto.size());
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        if (u == u'\t' || u == u'\n' || (u == u'\r' && conservaRetorno))
            salida += c;
        else if (u < 0x20)
            salida += QChar(char16_t(0x2400 + u));
        else if (u == 0x7F)
            salida += QChar(char16_t(0x2421));
        else if (u >= 0x80 && u <= 0x9F)
            salida += QChar(char16_t(0xFFFD));
        else
            salida += c;
    }
    return salida;
}
