// Jet's functions and operators as storage functions, and the one table that names them.
#include "db/jet/FuncionesJet.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "db/jet/ErrorMotor.h"
#include "db/jet/TraductorSQL.h"
#include "db/jet/ValoresJet.h"

namespace jet {

QString TextoAlmacen(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

void DevuelveTextoAlmacen(sqlite3_context* ctx, const QString& s) {
    const QByteArray b = s.toUtf8();
    sqlite3_result_text(ctx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

void ErrorJetEn(sqlite3_context* ctx, long numero) {
    const QByteArray m = "jet:" + QByteArray::number(static_cast<qlonglong>(numero));
    sqlite3_result_error(ctx, m.constData(), static_cast<int>(m.size()));
}

namespace {

// A value that Jet refuses in an expression: the function fails with this engine error.
struct Fallo {
    long numero;
};

[[noreturn]] void NoCoinciden() { throw Fallo{NumeroError::TiposNoCoinciden}; }
[[noreturn]] void ArgumentoNoValido() { throw Fallo{NumeroError::ArgumentoNoValido}; }

std::optional<double> NumeroDeTexto(const QString& s) {
    bool ok = false;
    const double d = s.trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return d;
}

// The arguments of one call, read as Jet converts them.
struct Args {
    sqlite3_context* ctx;
    int n;
    sqlite3_value** v;

    int Clase(int i) const { return sqlite3_value_type(v[i]); }
    bool Nulo(int i) const { return i < n && Clase(i) == SQLITE_NULL; }
    bool Hay(int i) const { return i < n && !Nulo(i); }
    QString Texto(int i) const {
        switch (Clase(i)) {
            case SQLITE_INTEGER: return QString::number(sqlite3_value_int64(v[i]));
            case SQLITE_FLOAT: return TextoNumero(sqlite3_value_double(v[i]));
            case SQLITE_BLOB: NoCoinciden();
            default: return TextoAlmacen(v[i]);
        }
    }
    double Numero(int i) const {
        switch (Clase(i)) {
            case SQLITE_INTEGER: return static_cast<double>(sqlite3_value_int64(v[i]));
            case SQLITE_FLOAT: return sqlite3_value_double(v[i]);
            case SQLITE_TEXT:
                if (const auto d = NumeroDeTexto(TextoAlmacen(v[i]))) return *d;
                NoCoinciden();
            default: NoCoinciden();
        }
    }
    // Whole numbers are rounded as Jet rounds them: halves to the even neighbour.
    qint64 Entero(int i) const {
        if (Clase(i) == SQLITE_INTEGER) return sqlite3_value_int64(v[i]);
        const double d = std::nearbyint(Numero(i));
        if (!(std::fabs(d) < 9.2e18)) throw Fallo{NumeroError::Desbordamiento};
        return static_cast<qint64>(d);
    }
    // A currency argument as its scaled whole number (rounded as Jet rounds it).
    qint64 Moneda(int i) const {
        qint64 escalado;
        if (Clase(i) == SQLITE_INTEGER) {
            if (__builtin_mul_overflow(sqlite3_value_int64(v[i]), kEscalaMoneda, &escalado))
                throw Fallo{NumeroError::Desbordamiento};
            return escalado;
        }
        const auto e = EscalaMoneda(Numero(i));
        if (!e) throw Fallo{NumeroError::Desbordamiento};
        return *e;
    }
    // A date argument: a day number, or a text that reads as a date.
    double Dia(int i) const {
        switch (Clase(i)) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT: return sqlite3_value_double(v[i]);
            case SQLITE_TEXT:
                if (const auto d = DiaDeTexto(TextoAlmacen(v[i]))) return *d;
                if (const auto d = NumeroDeTexto(TextoAlmacen(v[i]))) return *d;
                NoCoinciden();
            default: NoCoinciden();
        }
    }
    QDateTime Fecha(int i) const {
        const auto f = FechaDeDia(Dia(i));
        if (!f) ArgumentoNoValido();
        return *f;
    }

    void Devuelve(const QString& s) const { DevuelveTextoAlmacen(ctx, s); }
    void Devuelve(double d) const {
        if (!std::isfinite(d)) throw Fallo{NumeroError::Desbordamiento};
        sqlite3_result_double(ctx, d);
    }
    void DevuelveEntero(qint64 i) const { sqlite3_result_int64(ctx, i); }
    void DevuelveMoneda(qint64 escalado) const { sqlite3_result_double(ctx, ValorMoneda(escalado)); }
    void DevuelveFecha(const QDateTime& f) const { Devuelve(DiaDeFecha(f)); }
    void DevuelveNulo() const { sqlite3_result_null(ctx); }
};

// Every function of the table goes through here: Null in any argument gives Null unless the
// function handles it, and a refused value becomes the engine's error.
template <void (*F)(const Args&), bool kNuloPropaga = true>
void Llama(sqlite3_context* ctx, int n, sqlite3_value** v) {
    const Args a{ctx, n, v};
    if (kNuloPropaga)
        for (int i = 0; i < n; ++i)
            if (a.Nulo(i)) return a.DevuelveNulo();
    try {
        F(a);
    } catch (const Fallo& f) {
        ErrorJetEn(ctx, f.numero);
    }
}

// ---- Operators ----

// + adds numbers and joins texts; a text beside a number must read as a number.
void Suma(const Args& a) {
    if (a.Clase(0) == SQLITE_TEXT && a.Clase(1) == SQLITE_TEXT) return a.Devuelve(a.Texto(0) + a.Texto(1));
    if (a.Clase(0) == SQLITE_INTEGER && a.Clase(1) == SQLITE_INTEGER) {
        qint64 r;
        if (!__builtin_add_overflow(sqlite3_value_int64(a.v[0]), sqlite3_value_int64(a.v[1]), &r))
            return a.DevuelveEntero(r);
    }
    a.Devuelve(a.Numero(0) + a.Numero(1));
}

// Currency arithmetic is done on the scaled whole numbers, so 0.1 + 0.2 is exactly 0.3.
void SumaMoneda(const Args& a) {
    qint64 r;
    if (__builtin_add_overflow(a.Moneda(0), a.Moneda(1), &r)) throw Fallo{NumeroError::Desbordamiento};
    a.DevuelveMoneda(r);
}

void RestaMoneda(const Args& a) {
    qint64 r;
    if (__builtin_sub_overflow(a.Moneda(0), a.Moneda(1), &r)) throw Fallo{NumeroError::Desbordamiento};
    a.DevuelveMoneda(r);
}

// A quotient of whole numbers rounded as Jet rounds: halves to the even neighbour.
__extension__ using Entero128 = __int128; // room for the product of two scaled values

Entero128 DivideRedondeando(Entero128 n, Entero128 d) {
    Entero128 q = n / d;
    const Entero128 r = n % d;
    const Entero128 doble = (r < 0 ? -r : r) * 2;
    const Entero128 absd = d < 0 ? -d : d;
    if (doble > absd || (doble == absd && q % 2 != 0)) q += ((n < 0) != (d < 0)) ? -1 : 1;
    return q;
}

qint64 MonedaEnRango(Entero128 escalado) {
    if (escalado > std::numeric_limits<qint64>::max() || escalado < std::numeric_limits<qint64>::min())
        throw Fallo{NumeroError::Desbordamiento};
    return static_cast<qint64>(escalado);
}

void ProductoMoneda(const Args& a) {
    const Entero128 p = static_cast<Entero128>(a.Moneda(0)) * a.Moneda(1);
    a.DevuelveMoneda(MonedaEnRango(DivideRedondeando(p, kEscalaMoneda)));
}

// A value stored into a currency field takes four decimals; a value that is no number is left
// to the field's check, which refuses it.
void AMoneda(const Args& a) {
    if (a.Clase(0) == SQLITE_TEXT && !NumeroDeTexto(TextoAlmacen(a.v[0]))) return sqlite3_result_value(a.ctx, a.v[0]);
    if (a.Clase(0) == SQLITE_BLOB) return sqlite3_result_value(a.ctx, a.v[0]);
    a.DevuelveMoneda(a.Moneda(0));
}

// A number stored into a Yes/No field is True (-1) unless it is zero.
void ASiNo(const Args& a) {
    if (a.Clase(0) == SQLITE_INTEGER || a.Clase(0) == SQLITE_FLOAT) return a.DevuelveEntero(a.Numero(0) != 0 ? -1 : 0);
    sqlite3_result_value(a.ctx, a.v[0]);
}

// & joins as text; Null counts as an empty text unless both sides are Null.
void Une(const Args& a) {
    if (a.Nulo(0) && a.Nulo(1)) return a.DevuelveNulo();
    a.Devuelve((a.Nulo(0) ? QString() : a.Texto(0)) + (a.Nulo(1) ? QString() : a.Texto(1)));
}

void Divide(const Args& a) {
    const double divisor = a.Numero(1);
    if (divisor == 0) throw Fallo{NumeroError::DivisionPorCero};
    a.Devuelve(a.Numero(0) / divisor);
}

void DivideEntero(const Args& a) {
    const qint64 divisor = a.Entero(1);
    if (divisor == 0) throw Fallo{NumeroError::DivisionPorCero};
    a.DevuelveEntero(a.Entero(0) / divisor);
}

void Resto(const Args& a) {
    const qint64 divisor = a.Entero(1);
    if (divisor == 0) throw Fallo{NumeroError::DivisionPorCero};
    a.DevuelveEntero(a.Entero(0) % divisor);
}

void Potencia(const Args& a) {
    const double base = a.Numero(0), exponente = a.Numero(1);
    if (base < 0 && exponente != std::trunc(exponente)) ArgumentoNoValido();
    a.Devuelve(std::pow(base, exponente));
}

// Not, And, Or, Xor work on the bits of whole numbers, so True (-1) and False (0) give -1 and 0.
void No(const Args& a) { a.DevuelveEntero(~a.Entero(0)); }

void Y(const Args& a) {
    if (a.Nulo(0) || a.Nulo(1)) {
        const int otro = a.Nulo(0) ? 1 : 0;
        if (!a.Nulo(otro) && a.Entero(otro) == 0) return a.DevuelveEntero(0);
        return a.DevuelveNulo();
    }
    a.DevuelveEntero(a.Entero(0) & a.Entero(1));
}

void O(const Args& a) {
    if (a.Nulo(0) || a.Nulo(1)) {
        const int otro = a.Nulo(0) ? 1 : 0;
        if (!a.Nulo(otro) && a.Entero(otro) == -1) return a.DevuelveEntero(-1);
        return a.DevuelveNulo();
    }
    a.DevuelveEntero(a.Entero(0) | a.Entero(1));
}

void OExclusivo(const Args& a) { a.DevuelveEntero(a.Entero(0) ^ a.Entero(1)); }

// ---- Text ----

void Len(const Args& a) { a.DevuelveEntero(a.Texto(0).size()); }
void UCase(const Args& a) { a.Devuelve(a.Texto(0).toUpper()); }
void LCase(const Args& a) { a.Devuelve(a.Texto(0).toLower()); }

qint64 NoNegativo(const Args& a, int i) {
    const qint64 n = a.Entero(i);
    if (n < 0) ArgumentoNoValido();
    return n;
}

void Left(const Args& a) { a.Devuelve(a.Texto(0).left(NoNegativo(a, 1))); }
void Right(const Args& a) { a.Devuelve(a.Texto(0).right(NoNegativo(a, 1))); }

void Mid(const Args& a) {
    const qint64 inicio = a.Entero(1);
    if (inicio < 1) ArgumentoNoValido();
    a.Devuelve(a.Texto(0).mid(inicio - 1, a.n > 2 ? NoNegativo(a, 2) : -1));
}

QString QuitaEspacios(QString s, bool izquierda, bool derecha) {
    qsizetype i = 0, j = s.size();
    if (izquierda)
        while (i < j && s[i] == u' ') ++i;
    if (derecha)
        while (j > i && s[j - 1] == u' ') --j;
    return s.mid(i, j - i);
}

void Trim(const Args& a) { a.Devuelve(QuitaEspacios(a.Texto(0), true, true)); }
void LTrim(const Args& a) { a.Devuelve(QuitaEspacios(a.Texto(0), true, false)); }
void RTrim(const Args& a) { a.Devuelve(QuitaEspacios(a.Texto(0), false, true)); }

constexpr qint64 kTextoMaximo = 65535; // longer results would only come from a mistake

void Space(const Args& a) {
    const qint64 n = NoNegativo(a, 0);
    if (n > kTextoMaximo) ArgumentoNoValido();
    a.Devuelve(QString(n, u' '));
}

void String(const Args& a) {
    const qint64 n = NoNegativo(a, 0);
    if (n > kTextoMaximo) ArgumentoNoValido();
    QChar c;
    if (a.Clase(1) == SQLITE_TEXT) {
        const QString s = a.Texto(1);
        if (s.isEmpty()) ArgumentoNoValido();
        c = s[0];
    } else {
        c = QChar(static_cast<char16_t>(a.Entero(1) & 0xFF));
    }
    a.Devuelve(QString(n, c));
}

// Comparison of texts in functions: Jet compares as text (case ignored) unless told 0 (binary).
Qt::CaseSensitivity Comparacion(const Args& a, int i) {
    if (!a.Hay(i)) return Qt::CaseInsensitive;
    const qint64 modo = a.Entero(i);
    if (modo != 0 && modo != 1) ArgumentoNoValido();
    return modo == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

// InStr([start,] text, sought[, compare]): the 1-based position, 0 when absent.
void InStr(const Args& a) {
    const bool conInicio = a.n >= 3;
    const int t = conInicio ? 1 : 0;
    const qint64 inicio = conInicio ? a.Entero(0) : 1;
    if (inicio < 1) ArgumentoNoValido();
    if (a.Nulo(t) || a.Nulo(t + 1)) return a.DevuelveNulo();
    const QString texto = a.Texto(t), buscado = a.Texto(t + 1);
    if (inicio > texto.size()) return a.DevuelveEntero(buscado.isEmpty() && inicio == texto.size() + 1 ? inicio : 0);
    a.DevuelveEntero(texto.indexOf(buscado, inicio - 1, Comparacion(a, 3)) + 1);
}

// Replace(text, sought, new[, start[, count[, compare]]]): as Jet, the text before start is dropped.
void Replace(const Args& a) {
    if (a.Nulo(0) || a.Nulo(1) || a.Nulo(2)) return a.DevuelveNulo();
    const qint64 inicio = a.Hay(3) ? a.Entero(3) : 1;
    const qint64 veces = a.Hay(4) ? a.Entero(4) : -1;
    if (inicio < 1 || veces < -1) ArgumentoNoValido();
    const QString texto = a.Texto(0).mid(inicio - 1), buscado = a.Texto(1), nuevo = a.Texto(2);
    if (buscado.isEmpty() || veces == 0) return a.Devuelve(texto);
    const auto cs = Comparacion(a, 5);
    QString r;
    qsizetype desde = 0;
    qint64 hechas = 0;
    for (qsizetype p; (veces < 0 || hechas < veces) && (p = texto.indexOf(buscado, desde, cs)) >= 0; ++hechas) {
        r += texto.mid(desde, p - desde) + nuevo;
        desde = p + buscado.size();
    }
    a.Devuelve(r + texto.mid(desde));
}

// ---- Numbers and conversions ----

// Val reads the number a text starts with, blanks ignored; 0 when there is none.
void Val(const Args& a) {
    if (a.Clase(0) != SQLITE_TEXT) return a.Devuelve(a.Numero(0));
    QString limpio;
    for (const QChar c : a.Texto(0))
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') limpio += c;
    qsizetype i = 0;
    const qsizetype n = limpio.size();
    if (i < n && (limpio[i] == u'-' || limpio[i] == u'+')) ++i;
    while (i < n && limpio[i].isDigit()) ++i;
    if (i < n && limpio[i] == u'.') {
        ++i;
        while (i < n && limpio[i].isDigit()) ++i;
    }
    if (i < n && (limpio[i] == u'e' || limpio[i] == u'E')) {
        qsizetype k = i + 1;
        if (k < n && (limpio[k] == u'-' || limpio[k] == u'+')) ++k;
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
    const double d = a.Numero(0);
    a.Devuelve((d >= 0 ? QStringLiteral(" ") : QString()) + TextoNumero(d));
}

void CStr(const Args& a) { a.Devuelve(a.Texto(0)); }

void EnteroEnRango(const Args& a, double minimo, double maximo) {
    const double d = std::nearbyint(a.Numero(0));
    if (d < minimo || d > maximo) throw Fallo{NumeroError::Desbordamiento};
    a.DevuelveEntero(static_cast<qint64>(d));
}
void CInt(const Args& a) { EnteroEnRango(a, -32768, 32767); }
void CLng(const Args& a) { EnteroEnRango(a, -2147483648.0, 2147483647.0); }
void CDbl(const Args& a) { a.Devuelve(a.Numero(0)); }

double Redondea(double d, int decimales) {
    const double escala = std::pow(10.0, decimales);
    return std::nearbyint(d * escala) / escala;
}

void CCur(const Args& a) { a.DevuelveMoneda(a.Moneda(0)); }

void CDate(const Args& a) {
    const double d = a.Dia(0);
    if (!FechaDeDia(d)) throw Fallo{NumeroError::Desbordamiento};
    a.Devuelve(d);
}

void CBool(const Args& a) {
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

// Whole-number results keep the argument's kind: an integer stays an integer.
void DevuelveComo(const Args& a, double d) {
    if (a.Clase(0) == SQLITE_INTEGER && std::fabs(d) < 9.2e18) return a.DevuelveEntero(static_cast<qint64>(d));
    a.Devuelve(d);
}
void Int(const Args& a) { DevuelveComo(a, std::floor(a.Numero(0))); }
void Fix(const Args& a) { DevuelveComo(a, std::trunc(a.Numero(0))); }
void Abs(const Args& a) {
    if (a.Clase(0) == SQLITE_INTEGER && sqlite3_value_int64(a.v[0]) != std::numeric_limits<qint64>::min())
        return a.DevuelveEntero(std::llabs(sqlite3_value_int64(a.v[0])));
    a.Devuelve(std::fabs(a.Numero(0)));
}
void Sgn(const Args& a) {
    const double d = a.Numero(0);
    a.DevuelveEntero(d > 0 ? 1 : d < 0 ? -1 : 0);
}

// Round(x[, decimals]) rounds halves to the even neighbour, as Jet does.
void Round(const Args& a) {
    const qint64 decimales = a.n > 1 ? a.Entero(1) : 0;
    if (decimales < 0 || decimales > 15) ArgumentoNoValido();
    if (decimales == 0) return DevuelveComo(a, std::nearbyint(a.Numero(0)));
    a.Devuelve(Redondea(a.Numero(0), static_cast<int>(decimales)));
}

void Nz(const Args& a) {
    if (!a.Nulo(0))
        sqlite3_result_value(a.ctx, a.v[0]);
    else if (a.n > 1)
        sqlite3_result_value(a.ctx, a.v[1]);
    else
        a.DevuelveEntero(0);
}

// ---- Dates ----

QDateTime AlSegundo(const QDateTime& f) {
    return QDateTime(f.date(), QTime(0, 0).addSecs(f.time().msecsSinceStartOfDay() / 1000));
}

void Now(const Args& a) { a.DevuelveFecha(AlSegundo(QDateTime::currentDateTime())); }
void Date(const Args& a) { a.DevuelveFecha(QDateTime(QDate::currentDate(), QTime(0, 0))); }
void Time(const Args& a) {
    a.DevuelveFecha(QDateTime(QDate(1899, 12, 30), AlSegundo(QDateTime::currentDateTime()).time()));
}

void Year(const Args& a) { a.DevuelveEntero(a.Fecha(0).date().year()); }
void Month(const Args& a) { a.DevuelveEntero(a.Fecha(0).date().month()); }
void Day(const Args& a) { a.DevuelveEntero(a.Fecha(0).date().day()); }
void Hour(const Args& a) { a.DevuelveEntero(a.Fecha(0).time().hour()); }
void Minute(const Args& a) { a.DevuelveEntero(a.Fecha(0).time().minute()); }
void Second(const Args& a) { a.DevuelveEntero(a.Fecha(0).time().second()); }

// The first day of the week: 1 Sunday (Jet's default) ... 7 Saturday.
int PrimerDia(const Args& a, int i) {
    if (!a.Hay(i)) return 1;
    const qint64 d = a.Entero(i);
    if (d == 0) return 2; // the system's setting: Monday where the products are used
    if (d < 1 || d > 7) ArgumentoNoValido();
    return static_cast<int>(d);
}

// Weekday counted from the first day of the week (1 ... 7).
int DiaSemana(const QDate& d, int primero) {
    const int domingoUno = d.dayOfWeek() % 7 + 1; // Sunday 1 ... Saturday 7
    return (domingoUno - primero + 7) % 7 + 1;
}

void Weekday(const Args& a) { a.DevuelveEntero(DiaSemana(a.Fecha(0).date(), PrimerDia(a, 1))); }

// DateSerial and TimeSerial carry over months, days, hours... out of their range, as Jet does.
void DateSerial(const Args& a) {
    qint64 anio = a.Entero(0);
    if (anio >= 0 && anio < 30)
        anio += 2000;
    else if (anio >= 30 && anio < 100)
        anio += 1900;
    const QDate d = QDate(static_cast<int>(anio), 1, 1).addMonths(a.Entero(1) - 1).addDays(a.Entero(2) - 1);
    if (!d.isValid() || !FechaDeDia(DiaDeFecha(QDateTime(d, QTime(0, 0))))) ArgumentoNoValido();
    a.DevuelveFecha(QDateTime(d, QTime(0, 0)));
}

void TimeSerial(const Args& a) {
    const qint64 segundos = a.Entero(0) * 3600 + a.Entero(1) * 60 + a.Entero(2);
    a.Devuelve(static_cast<double>(segundos) / 86400.0);
}

void DateValue(const Args& a) { a.DevuelveFecha(QDateTime(a.Fecha(0).date(), QTime(0, 0))); }
void TimeValue(const Args& a) { a.DevuelveFecha(QDateTime(QDate(1899, 12, 30), a.Fecha(0).time())); }

enum class Intervalo { Anio, Trimestre, Mes, DiaDelAnio, Dia, DiaSemana, Semana, Hora, Minuto, Segundo };

Intervalo LeeIntervalo(const Args& a, int i) {
    struct Fila {
        const char* texto;
        Intervalo intervalo;
    };
    static constexpr Fila filas[] = {
        {"yyyy", Intervalo::Anio},
        {"q", Intervalo::Trimestre},
        {"m", Intervalo::Mes},
        {"y", Intervalo::DiaDelAnio},
        {"d", Intervalo::Dia},
        {"w", Intervalo::DiaSemana},
        {"ww", Intervalo::Semana},
        {"h", Intervalo::Hora},
        {"n", Intervalo::Minuto},
        {"s", Intervalo::Segundo},
    };
    const QString s = a.Texto(i).trimmed();
    for (const auto& f : filas)
        if (s.compare(QLatin1String(f.texto), Qt::CaseInsensitive) == 0) return f.intervalo;
    ArgumentoNoValido();
}

void DateAdd(const Args& a) {
    const Intervalo iv = LeeIntervalo(a, 0);
    const qint64 n = static_cast<qint64>(std::trunc(a.Numero(1)));
    const QDateTime f = a.Fecha(2);
    QDateTime r;
    switch (iv) {
        case Intervalo::Anio: r = QDateTime(f.date().addYears(static_cast<int>(n)), f.time()); break;
        case Intervalo::Trimestre: r = QDateTime(f.date().addMonths(3 * n), f.time()); break;
        case Intervalo::Mes: r = QDateTime(f.date().addMonths(n), f.time()); break;
        case Intervalo::DiaDelAnio:
        case Intervalo::Dia:
        case Intervalo::DiaSemana: r = QDateTime(f.date().addDays(n), f.time()); break;
        case Intervalo::Semana: r = QDateTime(f.date().addDays(7 * n), f.time()); break;
        case Intervalo::Hora:
        case Intervalo::Minuto:
        case Intervalo::Segundo: {
            const qint64 s = iv == Intervalo::Hora ? 3600 : iv == Intervalo::Minuto ? 60 : 1;
            const qint64 total = f.time().msecsSinceStartOfDay() / 1000 + n * s;
            const qint64 dias = total >= 0 ? total / 86400 : -((-total + 86399) / 86400);
            r = QDateTime(f.date().addDays(dias), QTime(0, 0).addSecs(static_cast<int>(total - dias * 86400)));
            break;
        }
    }
    if (!r.isValid() || !FechaDeDia(DiaDeFecha(r))) ArgumentoNoValido();
    a.DevuelveFecha(r);
}

qint64 SegundosDesdeCero(const QDateTime& f) {
    return QDate(1899, 12, 30).daysTo(f.date()) * 86400 + f.time().msecsSinceStartOfDay() / 1000;
}

qint64 Piso(qint64 a, qint64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// DateDiff counts the interval's boundaries crossed from the first date to the second.
void DateDiff(const Args& a) {
    const Intervalo iv = LeeIntervalo(a, 0);
    const QDateTime f1 = a.Fecha(1), f2 = a.Fecha(2);
    const int primero = PrimerDia(a, 3);
    const QDate d1 = f1.date(), d2 = f2.date();
    qint64 r = 0;
    switch (iv) {
        case Intervalo::Anio: r = d2.year() - d1.year(); break;
        case Intervalo::Trimestre:
            r = (d2.year() * 4 + (d2.month() - 1) / 3) - (d1.year() * 4 + (d1.month() - 1) / 3);
            break;
        case Intervalo::Mes: r = (d2.year() * 12 + d2.month()) - (d1.year() * 12 + d1.month()); break;
        case Intervalo::DiaDelAnio:
        case Intervalo::Dia: r = d1.daysTo(d2); break;
        case Intervalo::DiaSemana: r = d1.daysTo(d2) / 7; break;
        case Intervalo::Semana: {
            // Weeks start on the first day of the week: count the starts between the two dates.
            const auto inicio = [primero](const QDate& d) { return d.addDays(1 - DiaSemana(d, primero)); };
            r = inicio(d1).daysTo(inicio(d2)) / 7;
            break;
        }
        case Intervalo::Hora: r = Piso(SegundosDesdeCero(f2), 3600) - Piso(SegundosDesdeCero(f1), 3600); break;
        case Intervalo::Minuto: r = Piso(SegundosDesdeCero(f2), 60) - Piso(SegundosDesdeCero(f1), 60); break;
        case Intervalo::Segundo: r = SegundosDesdeCero(f2) - SegundosDesdeCero(f1); break;
    }
    a.DevuelveEntero(r);
}

void DatePart(const Args& a) {
    const Intervalo iv = LeeIntervalo(a, 0);
    const QDateTime f = a.Fecha(1);
    const QDate d = f.date();
    const int primero = PrimerDia(a, 2);
    qint64 r = 0;
    switch (iv) {
        case Intervalo::Anio: r = d.year(); break;
        case Intervalo::Trimestre: r = (d.month() - 1) / 3 + 1; break;
        case Intervalo::Mes: r = d.month(); break;
        case Intervalo::DiaDelAnio: r = d.dayOfYear(); break;
        case Intervalo::Dia: r = d.day(); break;
        case Intervalo::DiaSemana: r = DiaSemana(d, primero); break;
        case Intervalo::Semana: {
            // The week of 1 January is week 1.
            const QDate enero(d.year(), 1, 1);
            r = (DiaSemana(enero, primero) - 1 + d.dayOfYear() - 1) / 7 + 1;
            break;
        }
        case Intervalo::Hora: r = f.time().hour(); break;
        case Intervalo::Minuto: r = f.time().minute(); break;
        case Intervalo::Segundo: r = f.time().second(); break;
    }
    a.DevuelveEntero(r);
}

// ---- Format ----

const char* const kMeses[] = {"enero",
                              "febrero",
                              "marzo",
                              "abril",
                              "mayo",
                              "junio",
                              "julio",
                              "agosto",
                              "septiembre",
                              "octubre",
                              "noviembre",
                              "diciembre"};
const char* const kDias[] = {"domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"};

QString FormatoConNombre(const QString& f) {
    struct Fila {
        const char* nombre;
        const char* formato;
    };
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
        {"General Number", ""},
    };
    for (const auto& fila : filas)
        if (f.compare(QLatin1String(fila.nombre), Qt::CaseInsensitive) == 0) return QString::fromUtf8(fila.formato);
    return f;
}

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
    const bool ampm = formato.contains(QLatin1String("AM/PM"), Qt::CaseInsensitive) ||
                      formato.contains(QLatin1String("A/P"), Qt::CaseInsensitive);
    QString r;
    bool trasHora = false; // "m" right after an hour is the minute
    for (qsizetype i = 0; i < formato.size();) {
        const QChar c = formato[i];
        const QChar l = c.toLower();
        qsizetype n = 1;
        while (i + n < formato.size() && formato[i + n].toLower() == l) ++n;
        auto dos = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0')); };
        if (c == u'"') {
            const qsizetype cierre = formato.indexOf(u'"', i + 1);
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
            if (trasHora && n <= 2) {
                r += n == 1 ? QString::number(t.minute()) : dos(t.minute());
            } else if (n == 1) {
                r += QString::number(d.month());
            } else if (n == 2) {
                r += dos(d.month());
            } else if (n == 3) {
                r += QString::fromUtf8(kMeses[d.month() - 1]).left(3);
            } else {
                r += QString::fromUtf8(kMeses[d.month() - 1]);
            }
            trasHora = false;
        } else if (l == u'y') {
            if (n >= 3)
                r += QString::number(d.year());
            else if (n == 2)
                r += dos(d.year() % 100);
            else
                r += QString::number(d.dayOfYear());
            trasHora = false;
        } else if (l == u'h') {
            int h = t.hour();
            if (ampm) h = h % 12 == 0 ? 12 : h % 12;
            r += n == 1 ? QString::number(h) : dos(h);
            trasHora = true;
        } else if (l == u'n') {
            r += n == 1 ? QString::number(t.minute()) : dos(t.minute());
        } else if (l == u's') {
            r += n == 1 ? QString::number(t.second()) : dos(t.second());
            trasHora = false;
        } else if (l == u'w' && n == 1) {
            r += QString::number(d.dayOfWeek() % 7 + 1);
        } else if (l == u'q' && n == 1) {
            r += QString::number((d.month() - 1) / 3 + 1);
        } else {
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
    if (v < 0 && secciones.size() > 1 && !secciones[1].isEmpty()) {
        f = secciones[1];
        signo = false;
    } else if (v == 0 && secciones.size() > 2 && !secciones[2].isEmpty()) {
        f = secciones[2];
    }
    if (f.isEmpty()) return TextoNumero(v);
    if (f.contains(u'%')) v *= 100;
    // Where the digits go: the run of placeholders (with "." and ",") in the format.
    const auto esMarca = [](QChar c) { return c == u'0' || c == u'#' || c == u'.' || c == u','; };
    qsizetype ini = 0;
    while (ini < f.size() && !esMarca(f[ini])) ++ini;
    qsizetype fin = ini;
    while (fin < f.size() && esMarca(f[fin])) ++fin;
    const QString mascara = f.mid(ini, fin - ini);
    const qsizetype punto = mascara.indexOf(u'.');
    const QString entera = punto < 0 ? mascara : mascara.left(punto);
    const QString decimal = punto < 0 ? QString() : mascara.mid(punto + 1);
    const int obligatorios = static_cast<int>(decimal.count(u'0'));
    const int maximos = static_cast<int>(decimal.count(u'0') + decimal.count(u'#'));
    const bool miles = entera.contains(u',');
    const int minimosEnteros = static_cast<int>(entera.count(u'0'));
    QString digitos = QString::number(std::fabs(v), 'f', maximos);
    QString parteEntera = digitos.section(u'.', 0, 0);
    QString parteDecimal = maximos > 0 ? digitos.section(u'.', 1, 1) : QString();
    while (parteDecimal.size() > obligatorios && parteDecimal.endsWith(u'0')) parteDecimal.chop(1);
    if (parteEntera == QLatin1String("0") && minimosEnteros == 0) parteEntera.clear();
    while (parteEntera.size() < minimosEnteros) parteEntera.prepend(u'0');
    if (miles)
        for (qsizetype p = parteEntera.size() - 3; p > 0; p -= 3) parteEntera.insert(p, u',');
    QString numero = parteEntera;
    if (punto >= 0 && (!parteDecimal.isEmpty() || obligatorios > 0 || decimal.isEmpty())) numero += u'.' + parteDecimal;
    const QString cifras = parteEntera + parteDecimal;
    const bool negativo =
        signo && v < 0 && std::any_of(cifras.begin(), cifras.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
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

void Format(const Args& a) {
    if (a.Nulo(0)) return a.DevuelveNulo();
    const QString formato = a.Hay(1) ? FormatoConNombre(a.Texto(1)) : QString();
    if (formato.isEmpty()) return a.Devuelve(a.Texto(0));
    for (const auto& [nombre, si, no] : {std::array<const char*, 3>{"Yes/No", "Sí", "No"},
                                         std::array<const char*, 3>{"True/False", "Verdadero", "Falso"},
                                         std::array<const char*, 3>{"On/Off", "Activado", "Desactivado"}})
        if (formato.compare(QLatin1String(nombre), Qt::CaseInsensitive) == 0)
            return a.Devuelve(QString::fromUtf8(a.Numero(0) != 0 ? si : no));
    if (formato.compare(QLatin1String("General Date"), Qt::CaseInsensitive) == 0) {
        const QDateTime f = a.Fecha(0);
        const QString fecha = FormateaFecha(f, QStringLiteral("dd/mm/yyyy"));
        const bool conHora = f.time() != QTime(0, 0);
        if (f.date() == QDate(1899, 12, 30) && conHora) return a.Devuelve(FormateaFecha(f, QStringLiteral("hh:nn:ss")));
        return a.Devuelve(conHora ? fecha + FormateaFecha(f, QStringLiteral(" hh:nn:ss")) : fecha);
    }
    if (EsFormatoFecha(formato)) return a.Devuelve(FormateaFecha(a.Fecha(0), formato));
    if (a.Clase(0) == SQLITE_TEXT && !NumeroDeTexto(a.Texto(0))) return a.Devuelve(a.Texto(0));
    a.Devuelve(FormateaNumero(a.Numero(0), formato));
}

// ---- Aggregates of ours ----

// First and Last: the value of the first and of the last row of the group.
struct Extremo {
    sqlite3_value* valor;
};

void ExtremoPaso(sqlite3_context* ctx, sqlite3_value** v, bool ultimo) {
    auto* e = static_cast<Extremo*>(sqlite3_aggregate_context(ctx, sizeof(Extremo)));
    if (!e) return sqlite3_result_error_nomem(ctx);
    if (e->valor && !ultimo) return;
    sqlite3_value_free(e->valor);
    e->valor = sqlite3_value_dup(v[0]);
    if (!e->valor) sqlite3_result_error_nomem(ctx);
}
void FirstPaso(sqlite3_context* ctx, int, sqlite3_value** v) { ExtremoPaso(ctx, v, false); }
void LastPaso(sqlite3_context* ctx, int, sqlite3_value** v) { ExtremoPaso(ctx, v, true); }
void ExtremoFinal(sqlite3_context* ctx) {
    auto* e = static_cast<Extremo*>(sqlite3_aggregate_context(ctx, 0));
    if (!e || !e->valor) return sqlite3_result_null(ctx);
    sqlite3_result_value(ctx, e->valor);
    sqlite3_value_free(e->valor);
    e->valor = nullptr;
}

// Sum and Avg of currency add the scaled whole numbers: exact, and Avg rounds halves to even.
struct SumaExacta {
    Entero128 suma;
    qint64 n;
    long error;
};

void SumaExactaPaso(sqlite3_context* ctx, int, sqlite3_value** v) {
    if (sqlite3_value_type(v[0]) == SQLITE_NULL) return;
    auto* s = static_cast<SumaExacta*>(sqlite3_aggregate_context(ctx, sizeof(SumaExacta)));
    if (!s) return sqlite3_result_error_nomem(ctx);
    if (s->error) return;
    try {
        s->suma += Args{ctx, 1, v}.Moneda(0);
        ++s->n;
    } catch (const Fallo& f) {
        s->error = f.numero;
    }
}

template <bool kMedia>
void SumaExactaFinal(sqlite3_context* ctx) {
    const auto* s = static_cast<SumaExacta*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || s->n == 0) return sqlite3_result_null(ctx);
    if (s->error) return ErrorJetEn(ctx, s->error);
    try {
        const qint64 r = MonedaEnRango(kMedia ? DivideRedondeando(s->suma, s->n) : s->suma);
        sqlite3_result_double(ctx, ValorMoneda(r));
    } catch (const Fallo& f) {
        ErrorJetEn(ctx, f.numero);
    }
}

// StDev, StDevP, Var, VarP over the non-Null values (Welford's running mean).
struct Dispersion {
    qint64 n;
    double media;
    double m2;
};

void DispersionPaso(sqlite3_context* ctx, int, sqlite3_value** v) {
    if (sqlite3_value_type(v[0]) == SQLITE_NULL) return;
    auto* d = static_cast<Dispersion*>(sqlite3_aggregate_context(ctx, sizeof(Dispersion)));
    if (!d) return sqlite3_result_error_nomem(ctx);
    const Args a{ctx, 1, v};
    double x;
    try {
        x = a.Numero(0);
    } catch (const Fallo& f) {
        return ErrorJetEn(ctx, f.numero);
    }
    ++d->n;
    const double delta = x - d->media;
    d->media += delta / static_cast<double>(d->n);
    d->m2 += delta * (x - d->media);
}

template <bool kMuestra, bool kRaiz>
void DispersionFinal(sqlite3_context* ctx) {
    const auto* d = static_cast<Dispersion*>(sqlite3_aggregate_context(ctx, 0));
    const qint64 n = d ? d->n : 0;
    if (n < (kMuestra ? 2 : 1)) return sqlite3_result_null(ctx);
    const double var = d->m2 / static_cast<double>(kMuestra ? n - 1 : n);
    sqlite3_result_double(ctx, kRaiz ? std::sqrt(var) : var);
}

using C = ClaseFuncion;

// Jet's functions. Operators that Jet means differently from the storage are here too, under
// names that cannot be written in Jet SQL (they start with "jet_" and are not in the Jet column).
constexpr FuncionJet kFunciones[] = {
    // clang-format off
    // nombre       almacen          min max clase               funcion                          final                      determ. antiguo
    {"IIf",         "",               3, 3, C::Condicional,      nullptr,                         nullptr,                   true,  false},
    {"IsNull",      "",               1, 1, C::EsNulo,           nullptr,                         nullptr,                   true,  false},
    {"Nz",          "jet_nz",         1, 2, C::Escalar,          Llama<Nz, false>,                nullptr,                   true,  true, 0, 2},
    {"Len",         "jet_len",        1, 1, C::Escalar,          Llama<Len>,                      nullptr,                   true,  true},
    {"Left",        "jet_left",       2, 2, C::Escalar,          Llama<Left>,                     nullptr,                   true,  true, Tipo::dbText},
    {"Right",       "jet_right",      2, 2, C::Escalar,          Llama<Right>,                    nullptr,                   true,  true, Tipo::dbText},
    {"Mid",         "jet_mid",        2, 3, C::Escalar,          Llama<Mid>,                      nullptr,                   true,  true, Tipo::dbText},
    {"InStr",       "jet_instr",      2, 4, C::Escalar,          Llama<InStr, false>,             nullptr,                   true,  false},
    {"LCase",       "jet_lcase",      1, 1, C::Escalar,          Llama<LCase>,                    nullptr,                   true,  true, Tipo::dbText},
    {"UCase",       "jet_ucase",      1, 1, C::Escalar,          Llama<UCase>,                    nullptr,                   true,  true, Tipo::dbText},
    {"Trim",        "jet_trim",       1, 1, C::Escalar,          Llama<Trim>,                     nullptr,                   true,  false, Tipo::dbText},
    {"LTrim",       "jet_ltrim",      1, 1, C::Escalar,          Llama<LTrim>,                    nullptr,                   true,  false, Tipo::dbText},
    {"RTrim",       "jet_rtrim",      1, 1, C::Escalar,          Llama<RTrim>,                    nullptr,                   true,  false, Tipo::dbText},
    {"Space",       "jet_space",      1, 1, C::Escalar,          Llama<Space>,                    nullptr,                   true,  false, Tipo::dbText},
    {"String",      "jet_string",     2, 2, C::Escalar,          Llama<String>,                   nullptr,                   true,  false, Tipo::dbText},
    {"Replace",     "jet_replace",    3, 6, C::Escalar,          Llama<Replace, false>,           nullptr,                   true,  false, Tipo::dbText},
    {"Val",         "jet_val",        1, 1, C::Escalar,          Llama<Val>,                      nullptr,                   true,  false},
    {"Str",         "jet_str",        1, 1, C::Escalar,          Llama<Str>,                      nullptr,                   true,  false, Tipo::dbText},
    {"CStr",        "jet_cstr",       1, 1, C::Escalar,          Llama<CStr>,                     nullptr,                   true,  false, Tipo::dbText},
    {"CInt",        "jet_cint",       1, 1, C::Escalar,          Llama<CInt>,                     nullptr,                   true,  false, Tipo::dbInteger},
    {"CLng",        "jet_clng",       1, 1, C::Escalar,          Llama<CLng>,                     nullptr,                   true,  false, Tipo::dbLong},
    {"CDbl",        "jet_cdbl",       1, 1, C::Escalar,          Llama<CDbl>,                     nullptr,                   true,  false, Tipo::dbDouble},
    {"CCur",        "jet_ccur",       1, 1, C::Escalar,          Llama<CCur>,                     nullptr,                   true,  false, Tipo::dbCurrency},
    {"CDate",       "jet_cdate",      1, 1, C::EscalarFecha,Llama<CDate>,                    nullptr,                   true,  false},
    {"CBool",       "jet_cbool",      1, 1, C::Escalar,          Llama<CBool>,                    nullptr,                   true,  false, Tipo::dbBoolean},
    {"Int",         "jet_int",        1, 1, C::Escalar,          Llama<Int>,                      nullptr,                   true,  false, 0, 1},
    {"Fix",         "jet_fix",        1, 1, C::Escalar,          Llama<Fix>,                      nullptr,                   true,  false, 0, 1},
    {"Abs",         "jet_abs",        1, 1, C::Escalar,          Llama<Abs>,                      nullptr,                   true,  false, 0, 1},
    {"Round",       "jet_round",      1, 2, C::Escalar,          Llama<Round>,                    nullptr,                   true,  false, 0, 1},
    {"Sgn",         "jet_sgn",        1, 1, C::Escalar,          Llama<Sgn>,                      nullptr,                   true,  false},
    {"Format",      "jet_format",     1, 2, C::Escalar,          Llama<Format, false>,            nullptr,                   true,  false, Tipo::dbText},
    {"Date",        "jet_date",       0, 0, C::EscalarFecha,Llama<Date>,                     nullptr,                   false, true},
    {"Time",        "jet_time",       0, 0, C::EscalarFecha,Llama<Time>,                     nullptr,                   false, false},
    {"Now",         "jet_now",        0, 0, C::EscalarFecha,Llama<Now>,                      nullptr,                   false, true},
    {"Year",        "jet_year",       1, 1, C::Escalar,          Llama<Year>,                     nullptr,                   true,  false},
    {"Month",       "jet_month",      1, 1, C::Escalar,          Llama<Month>,                    nullptr,                   true,  false},
    {"Day",         "jet_day",        1, 1, C::Escalar,          Llama<Day>,                      nullptr,                   true,  false},
    {"Hour",        "jet_hour",       1, 1, C::Escalar,          Llama<Hour>,                     nullptr,                   true,  false},
    {"Minute",      "jet_minute",     1, 1, C::Escalar,          Llama<Minute>,                   nullptr,                   true,  false},
    {"Second",      "jet_second",     1, 1, C::Escalar,          Llama<Second>,                   nullptr,                   true,  false},
    {"Weekday",     "jet_weekday",    1, 2, C::Escalar,          Llama<Weekday>,                  nullptr,                   true,  false},
    {"DateAdd",     "jet_dateadd",    3, 3, C::EscalarFecha,Llama<DateAdd>,                  nullptr,                   true,  false},
    {"DateDiff",    "jet_datediff",   3, 5, C::Escalar,          Llama<DateDiff>,                 nullptr,                   true,  false},
    {"DatePart",    "jet_datepart",   2, 4, C::Escalar,          Llama<DatePart>,                 nullptr,                   true,  false},
    {"DateSerial",  "jet_dateserial", 3, 3, C::EscalarFecha,Llama<DateSerial>,               nullptr,                   true,  false},
    {"TimeSerial",  "jet_timeserial", 3, 3, C::EscalarFecha,Llama<TimeSerial>,               nullptr,                   true,  false},
    {"DateValue",   "jet_datevalue",  1, 1, C::EscalarFecha,Llama<DateValue>,                nullptr,                   true,  false},
    {"TimeValue",   "jet_timevalue",  1, 1, C::EscalarFecha,Llama<TimeValue>,                nullptr,                   true,  false},
    {"Count",       "count",          1, 1, C::Agregado,         nullptr,                         nullptr,                   true,  false, Tipo::dbLong},
    {"Sum",         "sum",            1, 1, C::Agregado,         nullptr,                         nullptr,                   true,  false, 0, 1, "jet_msum"},
    {"Avg",         "avg",            1, 1, C::Agregado,         nullptr,                         nullptr,                   true,  false, 0, 0, "jet_mavg"},
    {"Min",         "min",            1, 1, C::Agregado,         nullptr,                         nullptr,                   true,  false, 0, 1},
    {"Max",         "max",            1, 1, C::Agregado,         nullptr,                         nullptr,                   true,  false, 0, 1},
    {"First",       "jet_first",      1, 1, C::Agregado,         FirstPaso,                       ExtremoFinal,              true,  false, 0, 1},
    {"Last",        "jet_last",       1, 1, C::Agregado,         LastPaso,                        ExtremoFinal,              true,  false, 0, 1},
    {"StDev",       "jet_stdev",      1, 1, C::Agregado,         DispersionPaso,                  DispersionFinal<true, true>,   true, false, Tipo::dbDouble},
    {"StDevP",      "jet_stdevp",     1, 1, C::Agregado,         DispersionPaso,                  DispersionFinal<false, true>,  true, false, Tipo::dbDouble},
    {"Var",         "jet_var",        1, 1, C::Agregado,         DispersionPaso,                  DispersionFinal<true, false>,  true, false, Tipo::dbDouble},
    {"VarP",        "jet_varp",       1, 1, C::Agregado,         DispersionPaso,                  DispersionFinal<false, false>, true, false, Tipo::dbDouble},
    // Operators.
    {nullptr,       "jet_suma",       2, 2, C::Escalar,          Llama<Suma>,                     nullptr,                   true,  false},
    {nullptr,       "jet_msuma",      2, 2, C::Escalar,          Llama<SumaMoneda>,               nullptr,                   true,  false},
    {nullptr,       "jet_mresta",     2, 2, C::Escalar,          Llama<RestaMoneda>,              nullptr,                   true,  false},
    {nullptr,       "jet_mpor",       2, 2, C::Escalar,          Llama<ProductoMoneda>,           nullptr,                   true,  false},
    {nullptr,       "jet_msum",       1, 1, C::Agregado,         SumaExactaPaso,                  SumaExactaFinal<false>,    true,  false},
    {nullptr,       "jet_mavg",       1, 1, C::Agregado,         SumaExactaPaso,                  SumaExactaFinal<true>,     true,  false},
    // Values written into fields of these types.
    {nullptr,       "jet_amoneda",    1, 1, C::Escalar,          Llama<AMoneda>,                  nullptr,                   true,  false},
    {nullptr,       "jet_asino",      1, 1, C::Escalar,          Llama<ASiNo>,                    nullptr,                   true,  false},
    {nullptr,       "jet_une",        2, 2, C::Escalar,          Llama<Une, false>,               nullptr,                   true,  false},
    {nullptr,       "jet_div",        2, 2, C::Escalar,          Llama<Divide>,                   nullptr,                   true,  false},
    {nullptr,       "jet_divent",     2, 2, C::Escalar,          Llama<DivideEntero>,             nullptr,                   true,  false},
    {nullptr,       "jet_mod",        2, 2, C::Escalar,          Llama<Resto>,                    nullptr,                   true,  false},
    {nullptr,       "jet_pot",        2, 2, C::Escalar,          Llama<Potencia>,                 nullptr,                   true,  false},
    {nullptr,       "jet_no",         1, 1, C::Escalar,          Llama<No>,                       nullptr,                   true,  false},
    {nullptr,       "jet_y",          2, 2, C::Escalar,          Llama<Y, false>,                 nullptr,                   true,  false},
    {nullptr,       "jet_o",          2, 2, C::Escalar,          Llama<O, false>,                 nullptr,                   true,  false},
    {nullptr,       "jet_ox",         2, 2, C::Escalar,          Llama<OExclusivo>,               nullptr,                   true,  false},
    // clang-format on
};

} // namespace

std::span<const FuncionJet> FuncionesJet() { return kFunciones; }

const FuncionJet* BuscaFuncionJet(const QString& nombre) {
    for (const auto& f : kFunciones)
        if (f.nombre && nombre.compare(QLatin1String(f.nombre), Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

} // namespace jet
