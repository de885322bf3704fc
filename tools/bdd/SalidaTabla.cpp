/*
 * Formats query rows for bdd in three ways. The helpers in the anonymous namespace turn one
 * QVariant into TSV text, a JSON token or a CSV field, and SalidaTabla joins them into lines. A
 * caller must call Cabecera first, then Fila once per row, then Termina. Cabecera stores the JSON
 * keys in claves_, and Fila uses primera_ to decide whether a row needs a leading comma. Each line
 * goes to the escribe_ callback as one UTF-8 piece.
 */
#include "SalidaTabla.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "db/jet/ValoresJet.h"

namespace {

// The backslash is escaped too, so an escape sequence in the output always stands for one
// character. For example, a value of a, tab, b becomes a\tb, and a value of a, backslash, t
// becomes a\\t.
QString EscapaTsv(const QString& valor) {
    // Most values have nothing to escape: a long listing is mostly this case.
    const auto especial = [](QChar c) { return c == u'\\' || c == u'\t' || c == u'\r' || c == u'\n'; };
    if (std::none_of(valor.begin(), valor.end(), especial)) return valor;
    QString s;
    for (const QChar c : valor) {
        if (c == u'\\')
            s += QStringLiteral("\\\\");
        else if (c == u'\t')
            s += QStringLiteral("\\t");
        else if (c == u'\r')
            s += QStringLiteral("\\r");
        else if (c == u'\n')
            s += QStringLiteral("\\n");
        else
            s += c;
    }
    return s;
}

// A QVariant that is invalid and one that is null, of any type, both count as Null.
bool EsNulo(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Dates as ISO 8601; numbers in their shortest form that reads back to the same double.
QString TextoComun(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        // Yes is written -1 and No is written 0, the values the help text gives for Sí/No.
        case QMetaType::Bool: return v.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
        case QMetaType::Double:
        // The shortest form that reads back to the same double, so 0.1 is written 0.1 and not
        // 0.10000000000000001.
        case QMetaType::Float: return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        // Binary values become lower-case hex, two digits per byte: the bytes 0x0A 0xFF give 0aff.
        case QMetaType::QByteArray: return QString::fromLatin1(v.toByteArray().toHex());
        default: return v.toString();
    }
}

QByteArray CadenaJson(const QString& texto) {
    QByteArray s = "\"";
    for (const char c : texto.toUtf8()) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"')
            s += "\\\"";
        else if (c == '\\')
            s += "\\\\";
        else if (c == '\n')
            s += "\\n";
        else if (c == '\r')
            s += "\\r";
        else if (c == '\t')
            s += "\\t";
        else if (u < 0x20)
            s += "\\u00" + QByteArray::number(u, 16).rightJustified(2, '0');
        else
            s += c;
    }
    return s + '"';
}

// RFC 4180: a field with a comma, a quote or a line break goes between quotes, its quotes
// doubled. An empty text is written "" so that it reads back apart from Null, which is nothing.
QByteArray CampoCsv(const QString& texto, bool nulo) {
    // Null writes no bytes at all, so a Null field shows as two adjacent commas.
    if (nulo) return {};
    const QByteArray utf8 = texto.toUtf8();
    // An empty text fails the first test and falls through to the quoting loop, which yields "".
    if (!utf8.isEmpty() && !utf8.contains(',') && !utf8.contains('"') && !utf8.contains('\r') && !utf8.contains('\n'))
        return utf8;
    QByteArray s = "\"";
    for (const char c : utf8) {
        // Each quote is written twice: a"b becomes "a""b".
        if (c == '"') s += '"';
        s += c;
    }
    return s + '"';
}

} // namespace

// The names are case-sensitive, so "TSV" gives nullopt.
std::optional<FormatoSalida> FormatoDeNombre(const QString& nombre) {
    if (nombre == QLatin1String("tsv")) return FormatoSalida::Tsv;
    if (nombre == QLatin1String("csv")) return FormatoSalida::Csv;
    if (nombre == QLatin1String("json")) return FormatoSalida::Json;
    return std::nullopt;
}

SalidaTabla::SalidaTabla(FormatoSalida formato, std::function<void(const QByteArray&)> escribe)
    : formato_(formato), escribe_(std::move(escribe)) {}

// Differs from TextoComun on two types: date-times use a space instead of T, and doubles are cut
// to 15 significant digits. Dates and floats fall to the default branch and are escaped from
// toString().
QString SalidaTabla::TextoTsv(const QVariant& v) {
    if (EsNulo(v)) return {};
    switch (v.typeId()) {
        case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // With 15 significant digits, 0.1 + 0.2 prints as 0.3, not 0.30000000000000004.
        case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
        case QMetaType::Bool:
        case QMetaType::QByteArray: return TextoComun(v);
        default: return EscapaTsv(v.toString());
    }
}

QByteArray SalidaTabla::Json(const QVariant& v) {
    if (EsNulo(v)) return "null";
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? "true" : "false";
    if (jet::EsTipoEntero(v.typeId())) return v.toString().toUtf8();
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return std::isfinite(v.toDouble()) ? TextoComun(v).toUtf8() : QByteArray("null");
    return CadenaJson(TextoComun(v));
}

void SalidaTabla::Cabecera(const QStringList& nombres) {
    switch (formato_) {
        case FormatoSalida::Tsv: escribe_(nombres.join(u'\t').toUtf8() + '\n'); break;
        case FormatoSalida::Csv: {
            QByteArray linea;
            // Header fields go through the same quoting as values, but are never treated as Null.
            for (qsizetype i = 0; i < nombres.size(); ++i) linea += (i ? "," : "") + CampoCsv(nombres[i], false);
            escribe_(linea + "\r\n");
            break;
        }
        case FormatoSalida::Json:
            // Cleared so that a second Cabecera replaces the keys instead of appending to them.
            claves_.clear();
            for (const QString& n : nombres) claves_ << CadenaJson(n) + ':';
            escribe_("[");
            break;
    }
}

void SalidaTabla::Fila(const QVariantList& valores) {
    QByteArray linea;
    switch (formato_) {
        case FormatoSalida::Tsv: {
            QString texto;
            for (qsizetype i = 0; i < valores.size(); ++i) {
                if (i > 0) texto += u'\t';
                texto += TextoTsv(valores[i]);
            }
            linea = texto.toUtf8() + '\n';
            break;
        }
        case FormatoSalida::Csv:
            for (qsizetype i = 0; i < valores.size(); ++i) {
                if (i > 0) linea += ',';
                linea += CampoCsv(TextoComun(valores[i]), EsNulo(valores[i]));
            }
            linea += "\r\n";
            break;
        case FormatoSalida::Json:
            // The first row starts with a newline and a brace; each later row puts a comma before
            // its newline. Two rows give [, \n{...}, ,\n{...} and then Termina's \n].
            linea = primera_ ? "\n{" : ",\n{";
            for (qsizetype i = 0; i < valores.size(); ++i) {
                if (i > 0) linea += ',';
                // value(i) returns an empty QByteArray when a row has more values than header
                // names, so such a value is written without a key.
                linea += claves_.value(i) + Json(valores[i]);
            }
            linea += '}';
            break;
    }
    // Set after every row in every format, but only the JSON branch and Termina read it.
    primera_ = false;
    escribe_(linea);
}

void SalidaTabla::Termina() {
    // With no rows, "[" followed by "]\n" gives "[]\n"; otherwise the bracket closes on a line of
    // its own.
    if (formato_ == FormatoSalida::Json) escribe_(primera_ ? "]\n" : "\n]\n");
}
