// Jet's conversions, Format, and the functions that decide on a value (IIf, IsNull, Nz).
#include "db/jet/ArgumentosJet.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <array>

namespace jet::funciones {

namespace {

// Val reads the number a text starts with, blanks ignored; 0 when there is none.
void Val(const Args& a) {
    // A value that is not text is handed back as its number.
    if (a.Clase(0) != SQLITE_TEXT) return a.Devuelve(a.Numero(0));
    // Blanks are dropped anywhere in the text, not only at the start, so "1 2 3" reads as 123.
    QString limpio;
    for (const QChar c : a.Texto(0))
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') limpio += c;
    qsizetype i = 0;
    const qsizetype n = limpio.size();
    // The scan takes the longest prefix shaped like an optional sign, digits, an optional point
    // with digits, and an exponent.
    if (i < n && (limpio[i] == u'-' || limpio[i] == u'+')) ++i;
    while (i < n && limpio[i].isDigit()) ++i;
    if (i < n && limpio[i] == u'.') {
        ++i;
        while (i < n && limpio[i].isDigit()) ++i;
    }
    if (i < n && (limpio[i] == u'e' || limpio[i] == u'E')) {
        qsizetype k = i + 1;
        if (k < n && (limpio[k] == u'-' || limpio[k] == u'+')) ++k;
        // The exponent is taken only when a digit follows it, so "12e" and "12e+" both read as 12.
        if (k < n && limpio[k].isDigit()) {
            while (k < n && limpio[k].isDigit()) ++k;
            i = k;
        }
    }
    bool ok = false;
    const double d = limpio.left(i).toDouble(&ok);
    a.Devuelve(ok ? d : 0.0);
}

// Str keeps a leading blank for the sign of positive numbers.
void Str(const Args& a) {
    // Zero also gets the leading blank: 5 gives " 5", 0 gives " 0", and -5 gives "-5".
    const double d = a.Numero(0);
    a.Devuelve((d >= 0 ? QStringLiteral(" ") : QString()) + TextoNumero(d));
}

void CStr(const Args& a) { a.Devuelve(a.Texto(0)); }

void EnteroEnRango(const Args& a, double minimo, double maximo) {
    // nearbyint in the default rounding mode rounds halves to even, so 2.5 becomes 2 and 3.5
    // becomes 4. The range is checked after rounding: 32767.4 passes CInt, but 32767.5 rounds to
    // 32768 and overflows.
    const double d = std::nearbyint(a.Numero(0));
    if (d < minimo || d > maximo) throw Fallo{NumeroError::Desbordamiento};
    a.DevuelveEntero(static_cast<qint64>(d));
}
void CInt(const Args& a) { EnteroEnRango(a, -32768, 32767); }
void CLng(const Args& a) { EnteroEnRango(a, -2147483648.0, 2147483647.0); }
void CDbl(const Args& a) { a.Devuelve(a.Numero(0)); }

// The value is read and returned as a scaled currency amount, not through a double.
void CCur(const Args& a) { a.DevuelveMoneda(a.Moneda(0)); }

void CDate(const Args& a) {
    // Returns the day number itself once FechaDeDia finds a date for it; a number with no date
    // overflows.
    const double d = a.Dia(0);
    if (!FechaDeDia(d)) throw Fallo{NumeroError::Desbordamiento};
    a.Devuelve(d);
}

void CBool(const Args& a) {
    // After trimming, the English and Spanish words are accepted in any case. Any other text is
    // read as a number. True is -1, so "verdadero" gives -1, "0" gives 0 and 2.5 gives -1.
    if (a.Clase(0) == SQLITE_TEXT) {
        const QString s = a.Texto(0).trimmed();
        if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
            s.compare(QLatin1String("Verdadero"), Qt::CaseInsensitive) == 0)
            return a.DevuelveEntero(-1);
        if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
            s.compare(QLatin1String("Falso"), Qt::CaseInsensitive) == 0)
            return a.DevuelveEntero(0);
    }
    a.DevuelveEntero(a.Numero(0) != 0 ? -1 : 0);
}

// Passes the value on unchanged, keeping its storage type. With a Null first argument it returns
// the second argument, or 0 when there is none.
void Nz(const Args& a) {
    if (!a.Nulo(0))
        sqlite3_result_value(a.ctx, a.v[0]);
    else if (a.n > 1)
        sqlite3_result_value(a.ctx, a.v[1]);
    else
        a.DevuelveEntero(0);
}
// ---- Format ----

QString FormatoConNombre(const QString& f) {
    struct Fila {
        const char* nombre;
        const char* formato;
    };
    // Named formats, matched without regard to case, map to patterns. General Number maps to the
    // empty pattern, which Formatea answers with the value's text.
    static constexpr Fila filas[] = {
        {"Short Date", "dd/mm/yyyy"},
        {"Medium Date", "dd-mmm-yy"},
        {"Long Date", "dddd, d \"de\" mmmm \"de\" yyyy"},
        {"Short Time", "hh:nn"},
        {"Medium Time", "hh:nn AM/PM"},
        {"Long Time", "hh:nn:ss"},
        {"Fixed", "0.00"},
        {"Standard", "#,##0.00"},
        {"Percent", "0.00%"},
        {"Currency", "#,##0.00 €"}, // the regional sign, after the amount
        {"Euro", "#,##0.00 €"},
        {"General Number", ""},
    };
    for (const auto& fila : filas)
        if (f.compare(QLatin1String(fila.nombre), Qt::CaseInsensitive) == 0) return QString::fromUtf8(fila.formato);
    // A name not in the table is taken as a pattern itself.
    return f;
}

// True when any of d m y h n s w q appears, in either case, outside quotes and not after a
// backslash. So "mm/yy" is a date format while "0.00" and "\"dm\"0" are not. Literal text in a
// number format must quote or escape those letters.
bool EsFormatoFecha(const QString& f) {
    bool comillas = false;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f[i].toLower();
        if (c == u'"') comillas = !comillas;
        if (comillas) continue;
        if (c == u'\\') {
            ++i;
            continue;
        }
        if (QStringLiteral("dmyhnswq").contains(c)) return true;
    }
    return false;
}

QString FormateaFecha(const QDateTime& f, const QString& formato) {
    const QDate d = f.date();
    const QTime t = f.time();
    // 12-hour clock for every h in the pattern once AM/PM or A/P appears anywhere in it.
    const bool ampm = formato.contains(QLatin1String("AM/PM"), Qt::CaseInsensitive) ||
                      formato.contains(QLatin1String("A/P"), Qt::CaseInsensitive);
    QString r;
    // It is set by h, cleared by d, m, y and s, and left alone by n and literal characters. So in
    // "hh:mm" the mm is the minute, and in "mm/dd" it is the month.
    bool trasHora = false; // "m" right after an hour is the minute
    for (qsizetype i = 0; i < formato.size();) {
        const QChar c = formato[i];
        const QChar l = c.toLower();
        qsizetype n = 1;
        while (i + n < formato.size() && formato[i + n].toLower() == l) ++n;
        auto dos = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0')); };
        if (c == u'"') {
            const qsizetype cierre = formato.indexOf(u'"', i + 1);
            // An unclosed quote takes the rest of the pattern as literal text.
            const qsizetype fin = cierre < 0 ? formato.size() : cierre;
            r += formato.mid(i + 1, fin - i - 1);
            i = fin + 1;
            continue;
        }
        if (c == u'\\' && i + 1 < formato.size()) {
            r += formato[i + 1];
            i += 2;
            continue;
        }
        // The marker follows the case of its first letter: "am/pm" writes "pm", "AM/PM" writes
        // "PM".
        if (formato.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            const bool mayus = formato[i].isUpper();
            const QString s = t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            r += mayus ? s : s.toLower();
            i += 5;
            continue;
        }
        if (formato.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            const QString s = t.hour() < 12 ? QStringLiteral("A") : QStringLiteral("P");
            r += formato[i].isUpper() ? s : s.toLower();
            i += 3;
            continue;
        }
        // d is the day, dd the day in two digits, ddd and dddd the short and full weekday from
        // kDias, and five or more d the whole dd/mm/yyyy date. Qt numbers Monday 1 to Sunday 7, so
        // % 7 puts Sunday at index 0.
        if (l == u'd') {
            if (n == 1)
                r += QString::number(d.day());
            else if (n == 2)
                r += dos(d.day());
            else if (n == 3)
                r += QString::fromUtf8(kDias[d.dayOfWeek() % 7]).left(3);
            else if (n == 4)
                r += QString::fromUtf8(kDias[d.dayOfWeek() % 7]);
            else
                r += FormateaFecha(f, QStringLiteral("dd/mm/yyyy"));
            trasHora = false;
        } else if (l == u'm') {
            // After an hour, m and mm give the minute; mmm and longer still give the month's name.
            if (trasHora && n <= 2) {
                r += n == 1 ? QString::number(t.minute()) : dos(t.minute());
            } else if (n == 1) {
                r += QString::number(d.month());
            } else if (n == 2) {
                r += dos(d.month());
            } else if (n == 3) {
                // kMeses is indexed from January at 0.
                r += QString::fromUtf8(kMeses[d.month() - 1]).left(3);
            } else {
                r += QString::fromUtf8(kMeses[d.month() - 1]);
            }
            trasHora = false;
        } else if (l == u'y') {
            // Three or more y give the full year, yy two digits, and a single y the day of the
            // year, so 1 February gives 32.
            if (n >= 3)
                r += QString::number(d.year());
            else if (n == 2)
                r += dos(d.year() % 100);
            else
                r += QString::number(d.dayOfYear());
            trasHora = false;
        } else if (l == u'h') {
            int h = t.hour();
            // On the 12-hour clock, hours 0 and 12 become 12 and 13 becomes 1.
            if (ampm) h = h % 12 == 0 ? 12 : h % 12;
            r += n == 1 ? QString::number(h) : dos(h);
            trasHora = true;
        } else if (l == u'n') {
            r += n == 1 ? QString::number(t.minute()) : dos(t.minute());
        } else if (l == u's') {
            r += n == 1 ? QString::number(t.second()) : dos(t.second());
            trasHora = false;
        } else if (l == u'w' && n == 1) {
            // Counts the weekday from Sunday: Qt's Sunday 7 becomes 1 and Monday 1 becomes 2.
            r += QString::number(d.dayOfWeek() % 7 + 1);
        } else if (l == u'q' && n == 1) {
            // Quarter: November gives (11-1)/3+1 = 4.
            r += QString::number((d.month() - 1) / 3 + 1);
        } else {
            // Any other character, including ww and qq runs, is copied as the whole run, and i
            // moves past it here.
            r += QString(n, c);
            i += n;
            continue;
        }
        i += n;
    }
    return r;
}

// A number format: 0 a digit always shown, # a digit when there is one, "." the decimals,
// "," thousands, % a percentage; "pos;neg;zero" sections.
QString FormateaNumero(double v, const QString& formato) {
    QStringList secciones = formato.split(u';');
    QString f = secciones[0];
    bool signo = true;
    // A non-empty second section serves negatives and drops the minus sign, leaving the section to
    // show it; "0.00;(0.00)" writes -3 as "(3.00)". A non-empty third section serves zero.
    if (v < 0 && secciones.size() > 1 && !secciones[1].isEmpty()) {
        f = secciones[1];
        signo = false;
    } else if (v == 0 && secciones.size() > 2 && !secciones[2].isEmpty()) {
        f = secciones[2];
    }
    // An empty chosen section gives the plain number text.
    if (f.isEmpty()) return TextoNumero(v);
    // A % anywhere scales the value, so 0.125 under "0.00%" gives "12.50%".
    if (f.contains(u'%')) v *= 100;
    // Where the digits go: the run of placeholders (with "." and ",") in the format.
    const auto esMarca = [](QChar c) { return c == u'0' || c == u'#' || c == u'.' || c == u','; };
    // The mask is only the first run of 0, #, "." and ","; text before and after it becomes
    // literal prefix and suffix.
    qsizetype ini = 0;
    while (ini < f.size() && !esMarca(f[ini])) ++ini;
    qsizetype fin = ini;
    while (fin < f.size() && esMarca(f[fin])) ++fin;
    const QString mascara = f.mid(ini, fin - ini);
    const qsizetype punto = mascara.indexOf(u'.');
    const QString entera = punto < 0 ? mascara : mascara.left(punto);
    const QString decimal = punto < 0 ? QString() : mascara.mid(punto + 1);
    // Zeros after the point set the fewest decimals shown, and zeros plus hashes set the most,
    // which is where the value is rounded.
    const int obligatorios = static_cast<int>(decimal.count(u'0'));
    const int maximos = static_cast<int>(decimal.count(u'0') + decimal.count(u'#'));
    const bool miles = entera.contains(u',');
    const int minimosEnteros = static_cast<int>(entera.count(u'0'));
    QString digitos = QString::number(std::fabs(v), 'f', maximos);
    QString parteEntera = digitos.section(u'.', 0, 0);
    QString parteDecimal = maximos > 0 ? digitos.section(u'.', 1, 1) : QString();
    while (parteDecimal.size() > obligatorios && parteDecimal.endsWith(u'0')) parteDecimal.chop(1);
    // With no 0 before the point a zero integer part is dropped, so 0.5 under "#.00" gives ".50".
    if (parteEntera == QLatin1String("0") && minimosEnteros == 0) parteEntera.clear();
    while (parteEntera.size() < minimosEnteros) parteEntera.prepend(u'0');
    if (miles)
        for (qsizetype p = parteEntera.size() - 3; p > 0; p -= 3) parteEntera.insert(p, u',');
    QString numero = parteEntera;
    // The point is written when decimals remain, when decimals are required, or when the mask ends
    // in a bare point ("0." writes 3 as "3.").
    if (punto >= 0 && (!parteDecimal.isEmpty() || obligatorios > 0 || decimal.isEmpty())) numero += u'.' + parteDecimal;
    const QString cifras = parteEntera + parteDecimal;
    const bool negativo =
        signo && v < 0 && std::any_of(cifras.begin(), cifras.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    // Copies prefix or suffix text, removing quotes around quoted text and taking the character
    // after a backslash as it is.
    auto literal = [](const QString& s) {
        QString r;
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (s[i] == u'"') {
                const qsizetype c = s.indexOf(u'"', i + 1);
                const qsizetype hasta = c < 0 ? s.size() : c;
                r += s.mid(i + 1, hasta - i - 1);
                i = hasta;
            } else if (s[i] == u'\\' && i + 1 < s.size()) {
                r += s[++i];
            } else {
                r += s[i];
            }
        }
        return r;
    };
    return (negativo ? QStringLiteral("-") : QString()) + literal(f.left(ini)) + numero + literal(f.mid(fin));
}

// The text of the first argument under a format (a pattern or one of the named formats).
QString Formatea(const Args& a, const QString& formato) {
    // With no format, the value's own text is returned.
    if (formato.isEmpty()) return a.Texto(0);
    // Under these named formats any non-zero number gives the first word and zero the second.
    for (const auto& [nombre, si, no] : {std::array<const char*, 3>{"Yes/No", "Sí", "No"},
                                         std::array<const char*, 3>{"True/False", "Verdadero", "Falso"},
                                         std::array<const char*, 3>{"On/Off", "Activado", "Desactivado"}})
        if (formato.compare(QLatin1String(nombre), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(a.Numero(0) != 0 ? si : no);
    if (formato.compare(QLatin1String("General Date"), Qt::CaseInsensitive) == 0) {
        const QDateTime f = a.Fecha(0);
        const QString fecha = FormateaFecha(f, QStringLiteral("dd/mm/yyyy"));
        // The time is added only when it is not midnight. A value dated 30 December 1899 with a
        // time shows the time alone; the same date at midnight shows the date.
        const bool conHora = f.time() != QTime(0, 0);
        if (f.date() == QDate(1899, 12, 30) && conHora) return FormateaFecha(f, QStringLiteral("hh:nn:ss"));
        return conHora ? fecha + FormateaFecha(f, QStringLiteral(" hh:nn:ss")) : fecha;
    }
    if (EsFormatoFecha(formato)) return FormateaFecha(a.Fecha(0), formato);
    // Text that NumeroDeTexto does not read as a number comes back unchanged instead of being
    // formatted.
    if (a.Clase(0) == SQLITE_TEXT && !NumeroDeTexto(a.Texto(0))) return a.Texto(0);
    return FormateaNumero(a.Numero(0), formato);
}

void Format(const Args& a) {
    // Null stays Null; a second argument may be a named format or a pattern.
    if (a.Nulo(0)) return a.DevuelveNulo();
    a.Devuelve(Formatea(a, a.Hay(1) ? FormatoConNombre(a.Texto(1)) : QString()));
}

// FormatDateTime(date[, kind]): 0 general, 1 long date, 2 short date, 3 long time, 4 short time.
void FormatDateTime(const Args& a) {
    static constexpr const char* kNombres[] = {"General Date", "Long Date", "Short Date", "Long Time", "Short Time"};
    // The kind defaults to 0 and indexes kNombres after the range check.
    const qint64 clase = a.n > 1 ? a.Entero(1) : 0;
    if (clase < 0 || clase > 4) ArgumentoNoValido();
    a.Fecha(0); // a value that is no date is refused, not written as a number
    a.Devuelve(Formatea(a, FormatoConNombre(QString::fromLatin1(kNombres[clase]))));
}

// A yes/no/default argument of the FormatNumber family: -1 yes, 0 no, -2 the regional default.
bool Triestado(const Args& a, int i, bool predeterminado) {
    // A missing argument or -2 gives the default, -1 gives true and 0 gives false; any other value
    // goes to ArgumentoNoValido.
    if (!a.Hay(i)) return predeterminado;
    const qint64 v = a.Entero(i);
    if (v != -1 && v != 0 && v != -2) ArgumentoNoValido();
    return v == -2 ? predeterminado : v == -1;
}

// FormatNumber and FormatPercent(value[, decimals[, leading zero[, parentheses[, grouping]]]]):
// the regional defaults are two decimals, a leading zero, a minus sign and grouped thousands.
QString MascaraNumero(const Args& a) {
    // -1 stands for a missing decimals argument and yields two decimals; 0 to 99 are taken as
    // given.
    const qint64 decimales = a.Hay(1) ? a.Entero(1) : -1;
    if (decimales < -1 || decimales > 99) ArgumentoNoValido();
    const bool cero = Triestado(a, 2, true), miles = Triestado(a, 4, true);
    // The defaults build "#,##0.00", so 1234.5 gives "1,234.50". With no leading zero the mask is
    // "#,###.00", and 0.25 gives ".25".
    QString m = miles ? QStringLiteral("#,##") : QStringLiteral("#");
    m += cero ? u'0' : u'#';
    if (decimales != 0) m += u'.' + QString(decimales < 0 ? 2 : decimales, u'0');
    return m;
}

// The value under the mask, a suffix after it, and negatives in parentheses when asked.
void DevuelveConMascara(const Args& a, const QString& sufijo) {
    // FormatPercent's suffix makes FormateaNumero multiply by 100, and FormatCurrency's suffix is
    // a literal amount sign.
    const QString m = MascaraNumero(a) + sufijo;
    // With the fourth argument true the mask becomes "m;(m)", so under the defaults -5 gives
    // "(5.00)".
    a.Devuelve(FormateaNumero(a.Numero(0), Triestado(a, 3, false) ? m + QStringLiteral(";(") + m + u')' : m));
}

void FormatNumber(const Args& a) { DevuelveConMascara(a, QString()); }
void FormatPercent(const Args& a) { DevuelveConMascara(a, QStringLiteral("%")); }
// The mask of the named format Currency, with FormatNumber's arguments.
void FormatCurrency(const Args& a) { DevuelveConMascara(a, QStringLiteral(" €")); }

// CByte and CSng: the whole numbers 0-255, and a Double kept to Single precision.
void CByte(const Args& a) { EnteroEnRango(a, 0, 255); }
void CSng(const Args& a) {
    const double d = a.Numero(0);
    // Values beyond the largest finite float overflow. Others are rounded to float and widened
    // back, so 0.1 becomes 0.100000001490116...
    if (std::fabs(d) > 3.402823466e38) throw Fallo{NumeroError::Desbordamiento};
    a.Devuelve(static_cast<double>(static_cast<float>(d)));
}
void CVar(const Args& a) { sqlite3_result_value(a.ctx, a.v[0]); }

// Hex and Oct of a whole number; a negative one is written as its two's complement in 16 bits
// when it fits an Integer, in 32 bits when it fits a Long.
QString EnBase(const Args& a, int base) {
    // Values outside the Long range overflow. A negative value that fits an Integer wraps in 16
    // bits: -1 gives "FFFF" in hex and -32768 gives "8000". Otherwise it wraps in 32 bits: -40000
    // gives "FFFF63C0".
    const qint64 n = a.Entero(0);
    if (n < -2147483648LL || n > 2147483647LL) throw Fallo{NumeroError::Desbordamiento};
    const quint64 sinSigno = n >= 0        ? static_cast<quint64>(n)
                             : n >= -32768 ? static_cast<quint64>(n + 65536)
                                           : static_cast<quint64>(n + 4294967296LL);
    return QString::number(sinSigno, base).toUpper();
}
void Hex(const Args& a) { a.Devuelve(EnBase(a, 16)); }
void Oct(const Args& a) { a.Devuelve(EnBase(a, 8)); }

// Choose(index, choice-1, ...): the choice at the rounded index; Null when there is none.
void Choose(const Args& a) {
    // A Null index is an error, not a Null result.
    if (a.Nulo(0)) throw Fallo{NumeroError::UsoNoValidoNulo};
    const qint64 i = a.Entero(0);
    // Argument 0 is the index, so choice k sits at v[k]. With three choices, n is 4 and index 4
    // gives Null.
    if (i < 1 || i >= a.n) return a.DevuelveNulo();
    sqlite3_result_value(a.ctx, a.v[i]);
}

// Switch(condition-1, value-1, ...): the value of the first condition that is True; Null when
// none is. A condition that is Null counts as not True.
void Switch(const Args& a) {
    // Arguments must come in condition-value pairs. Conditions are read in order, and each value
    // is only passed on, never converted.
    if (a.n % 2 != 0) ArgumentoNoValido();
    for (int i = 0; i < a.n; i += 2)
        if (!a.Nulo(i) && a.Numero(i) != 0) return sqlite3_result_value(a.ctx, a.v[i + 1]);
    a.DevuelveNulo();
}

// ---- The type of a value ----
// These get the first argument's DAO type code as their last argument (pideTipo): a date or a
// currency is stored as a plain number or text, and only the translation knows which it is.

// VarType's code and TypeName's name of each DAO type, then of what the storage holds when the
// type is not known.
struct TipoVariante {
    // The DAO type code, from the table's Tipo constants.
    int dao;
    // The number VarType returns for that type.
    int codigo;
    // The name TypeName returns for that type.
    const char* nombre;
};
// The two binary types share one code and name, and Text, Memo and GUID all answer as String.
constexpr TipoVariante kTiposVariante[] = {
    {Tipo::dbBoolean, 11, "Boolean"},
    {Tipo::dbByte, 17, "Byte"},
    {Tipo::dbInteger, 2, "Integer"},
    {Tipo::dbLong, 3, "Long"},
    {Tipo::dbCurrency, 6, "Currency"},
    {Tipo::dbSingle, 4, "Single"},
    {Tipo::dbDouble, 5, "Double"},
    {Tipo::dbDate, 7, "Date"},
    {Tipo::dbBinary, 8209, "Byte()"},
    {Tipo::dbText, 8, "String"},
    {Tipo::dbLongBinary, 8209, "Byte()"},
    {Tipo::dbMemo, 8, "String"},
    {Tipo::dbGUID, 8, "String"},
};
// Used for any Null argument, whatever its type.
constexpr TipoVariante kNulo{0, 1, "Null"};
// Used when the DAO code is not in the table.
constexpr TipoVariante kTexto{Tipo::dbText, 8, "String"};

// The code the translation appends as the last argument of a pideTipo function; 0 when the type is
// not known.
int TipoPedido(const Args& a) { return static_cast<int>(sqlite3_value_int(a.v[a.n - 1])); }

// With the type unknown, the storage class decides: integer gives Long, float gives Double, blob
// gives the long binary type, and anything else gives text. So a small stored integer still
// reports Long.
const TipoVariante& VarianteDe(const Args& a) {
    if (a.Nulo(0)) return kNulo;
    int dao = TipoPedido(a);
    if (dao == 0) {
        switch (a.Clase(0)) {
            case SQLITE_INTEGER: dao = Tipo::dbLong; break;
            case SQLITE_FLOAT: dao = Tipo::dbDouble; break;
            case SQLITE_BLOB: dao = Tipo::dbLongBinary; break;
            default: dao = Tipo::dbText; break;
        }
    }
    for (const auto& t : kTiposVariante)
        if (t.dao == dao) return t;
    return kTexto;
}

void VarType(const Args& a) { a.DevuelveEntero(VarianteDe(a).codigo); }
void TypeName(const Args& a) { a.Devuelve(QString::fromLatin1(VarianteDe(a).nombre)); }

// Every DAO code from dbBoolean to dbDouble inclusive counts as numeric.
bool EsNumerico(int dao) { return dao >= Tipo::dbBoolean && dao <= Tipo::dbDouble; }

// A text reads as a number when Val would not stop early: blanks around it, a sign, thousands
// separators, decimals, an exponent, or &H / &O for hexadecimal and octal.
bool TextoNumerico(QString s) {
    s = s.trimmed();
    // "&HFF" and "&o17" read as numbers; a bare "&H" does not, because of the length check.
    if (s.startsWith(QLatin1String("&H"), Qt::CaseInsensitive) ||
        s.startsWith(QLatin1String("&O"), Qt::CaseInsensitive)) {
        bool ok = false;
        s.mid(2).toLongLong(&ok, s[1].toUpper() == u'H' ? 16 : 8);
        return ok && s.size() > 2;
    }
    const qsizetype punto = s.indexOf(u'.');
    // "1.2,3" is refused; commas before the point are removed wherever they stand, so "1,234.5"
    // and "1,2,3" both pass.
    if (punto >= 0 && s.lastIndexOf(u',') > punto) return false; // a separator among the decimals
    s.remove(u',');
    // The regular expression accepts "5.", ".5", and exponents with e or d, such as "1d5". It is
    // built once and shared by later calls.
    static const QRegularExpression numero(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eEdD][+-]?\\d+)?$"));
    return numero.match(s).hasMatch();
}

void IsNumeric(const Args& a) {
    if (a.Nulo(0)) return a.DevuelveEntero(0);
    const int dao = TipoPedido(a);
    bool si;
    // With a known type, numeric types are true, Text and Memo depend on their text, and every
    // other type (Date, binary) is false.
    if (dao != 0)
        si = EsNumerico(dao) || ((dao == Tipo::dbText || dao == Tipo::dbMemo) && TextoNumerico(a.Texto(0)));
    else
        si = a.Clase(0) == SQLITE_INTEGER || a.Clase(0) == SQLITE_FLOAT ||
             (a.Clase(0) == SQLITE_TEXT && TextoNumerico(a.Texto(0)));
    a.DevuelveEntero(si ? -1 : 0);
}

// A date, or a text that reads as one; a number is not a date.
void IsDate(const Args& a) {
    if (a.Nulo(0)) return a.DevuelveEntero(0);
    const int dao = TipoPedido(a);
    bool si;
    // With the type unknown, only text can be a date: a stored number gives False.
    if (dao == Tipo::dbDate)
        si = true;
    else if (dao == 0 || dao == Tipo::dbText || dao == Tipo::dbMemo)
        si = a.Clase(0) == SQLITE_TEXT && DiaDeTexto(a.Texto(0)).has_value();
    else
        si = false;
    a.DevuelveEntero(si ? -1 : 0);
}

// A query's values are never Empty, an error value, an array or an object (an error in the
// argument fails the statement instead): these answer False, Null included.
void Falso(const Args& a) { a.DevuelveEntero(0); }

// IIf and IsNull have no storage function and are told apart by their clase alone. CVDate shares
// CDate's implementation. Rows with pideTipo receive the argument's DAO type as an extra last
// argument.
constexpr FuncionJet kFunciones[] = {
    // clang-format off
    {.nombre = "IIf", .almacen = "", .minimo = 3, .maximo = 3, .clase = C::Condicional},
    {.nombre = "IsNull", .almacen = "", .minimo = 1, .maximo = 1, .clase = C::EsNulo},
    {.nombre = "Nz", .almacen = "jet_nz", .minimo = 1, .maximo = 2, .funcion = Llama<Nz, false>, .nombreAntiguo = true, .tipoDeArgumentos = 2},
    {.nombre = "Val", .almacen = "jet_val", .minimo = 1, .maximo = 1, .funcion = Llama<Val>},
    {.nombre = "Str", .almacen = "jet_str", .minimo = 1, .maximo = 1, .funcion = Llama<Str>, .tipo = Tipo::dbText},
    {.nombre = "CStr", .almacen = "jet_cstr", .minimo = 1, .maximo = 1, .funcion = Llama<CStr>, .tipo = Tipo::dbText},
    {.nombre = "CInt", .almacen = "jet_cint", .minimo = 1, .maximo = 1, .funcion = Llama<CInt>, .tipo = Tipo::dbInteger},
    {.nombre = "CLng", .almacen = "jet_clng", .minimo = 1, .maximo = 1, .funcion = Llama<CLng>, .tipo = Tipo::dbLong},
    {.nombre = "CDbl", .almacen = "jet_cdbl", .minimo = 1, .maximo = 1, .funcion = Llama<CDbl>, .tipo = Tipo::dbDouble},
    {.nombre = "CCur", .almacen = "jet_ccur", .minimo = 1, .maximo = 1, .funcion = Llama<CCur>, .tipo = Tipo::dbCurrency},
    {.nombre = "CDate", .almacen = "jet_cdate", .minimo = 1, .maximo = 1, .clase = C::EscalarFecha, .funcion = Llama<CDate>},
    {.nombre = "CBool", .almacen = "jet_cbool", .minimo = 1, .maximo = 1, .funcion = Llama<CBool>, .tipo = Tipo::dbBoolean},
    {.nombre = "Format", .almacen = "jet_format", .minimo = 1, .maximo = 2, .funcion = Llama<Format, false>, .tipo = Tipo::dbText},
    {.nombre = "FormatDateTime", .almacen = "jet_formatdatetime", .minimo = 1, .maximo = 2, .funcion = Llama<FormatDateTime>, .tipo = Tipo::dbText},
    {.nombre = "FormatNumber", .almacen = "jet_formatnumber", .minimo = 1, .maximo = 5, .funcion = Llama<FormatNumber>, .tipo = Tipo::dbText},
    {.nombre = "FormatCurrency", .almacen = "jet_formatcurrency", .minimo = 1, .maximo = 5, .funcion = Llama<FormatCurrency>, .tipo = Tipo::dbText},
    {.nombre = "FormatPercent", .almacen = "jet_formatpercent", .minimo = 1, .maximo = 5, .funcion = Llama<FormatPercent>, .tipo = Tipo::dbText},
    {.nombre = "CByte", .almacen = "jet_cbyte", .minimo = 1, .maximo = 1, .funcion = Llama<CByte>, .tipo = Tipo::dbByte},
    {.nombre = "CSng", .almacen = "jet_csng", .minimo = 1, .maximo = 1, .funcion = Llama<CSng>, .tipo = Tipo::dbSingle},
    {.nombre = "CVar", .almacen = "jet_cvar", .minimo = 1, .maximo = 1, .funcion = Llama<CVar, false>, .tipoDeArgumentos = 1},
    {.nombre = "CVDate", .almacen = "jet_cvdate", .minimo = 1, .maximo = 1, .clase = C::EscalarFecha, .funcion = Llama<CDate>},
    {.nombre = "Hex", .almacen = "jet_hex", .minimo = 1, .maximo = 1, .funcion = Llama<Hex>, .tipo = Tipo::dbText},
    {.nombre = "Oct", .almacen = "jet_oct", .minimo = 1, .maximo = 1, .funcion = Llama<Oct>, .tipo = Tipo::dbText},
    {.nombre = "Choose", .almacen = "jet_choose", .minimo = 2, .maximo = kArgumentosSinLimite, .funcion = Llama<Choose, false>},
    {.nombre = "Switch", .almacen = "jet_switch", .minimo = 2, .maximo = kArgumentosSinLimite, .funcion = Llama<Switch, false>},
    {.nombre = "VarType", .almacen = "jet_vartype", .minimo = 1, .maximo = 1, .funcion = Llama<VarType, false>, .tipo = Tipo::dbInteger, .pideTipo = true},
    {.nombre = "TypeName", .almacen = "jet_typename", .minimo = 1, .maximo = 1, .funcion = Llama<TypeName, false>, .tipo = Tipo::dbText, .pideTipo = true},
    {.nombre = "IsNumeric", .almacen = "jet_isnumeric", .minimo = 1, .maximo = 1, .funcion = Llama<IsNumeric, false>, .tipo = Tipo::dbBoolean, .pideTipo = true},
    {.nombre = "IsDate", .almacen = "jet_isdate", .minimo = 1, .maximo = 1, .funcion = Llama<IsDate, false>, .tipo = Tipo::dbBoolean, .pideTipo = true},
    {.nombre = "IsEmpty", .almacen = "jet_isempty", .minimo = 1, .maximo = 1, .funcion = Llama<Falso, false>, .tipo = Tipo::dbBoolean},
    {.nombre = "IsError", .almacen = "jet_iserror", .minimo = 1, .maximo = 1, .funcion = Llama<Falso, false>, .tipo = Tipo::dbBoolean},
    {.nombre = "IsArray", .almacen = "jet_isarray", .minimo = 1, .maximo = 1, .funcion = Llama<Falso, false>, .tipo = Tipo::dbBoolean},
    {.nombre = "IsObject", .almacen = "jet_isobject", .minimo = 1, .maximo = 1, .funcion = Llama<Falso, false>, .tipo = Tipo::dbBoolean},
    // clang-format on
};

} // namespace

// The span points at a static array, so it stays valid for the whole program.
std::span<const FuncionJet> FuncionesConversion() { return kFunciones; }

} // namespace jet::funciones
