// Jet's date and time functions.
#include "db/jet/ArgumentosJet.h"

namespace jet::funciones {

namespace {

// Drops the milliseconds and keeps the date. The milliseconds since midnight are integer-divided
// by 1000 and added back to midnight, so 10:15:30.750 gives 36930750 / 1000 = 36930 s, which is
// 10:15:30.
QDateTime AlSegundo(const QDateTime& f) {
    return QDateTime(f.date(), QTime(0, 0).addSecs(f.time().msecsSinceStartOfDay() / 1000));
}

// The clock's date and time, cut to whole seconds.
void Now(const Args& a) { a.DevuelveFecha(AlSegundo(QDateTime::currentDateTime())); }
// Today at midnight, with no time part.
void Date(const Args& a) { a.DevuelveFecha(QDateTime(QDate::currentDate(), QTime(0, 0))); }
// The current time to the second, put on 30 December 1899. That is the base date TimeValue uses
// and SegundosDesdeCero counts from.
void Time(const Args& a) {
    a.DevuelveFecha(QDateTime(QDate(1899, 12, 30), AlSegundo(QDateTime::currentDateTime()).time()));
}

// Each of these six reads argument 0 through Fecha and returns one of its fields as an integer.
void Year(const Args& a) { a.DevuelveEntero(a.Fecha(0).date().year()); }
void Month(const Args& a) { a.DevuelveEntero(a.Fecha(0).date().month()); }
void Day(const Args& a) { a.DevuelveEntero(a.Fecha(0).date().day()); }
void Hour(const Args& a) { a.DevuelveEntero(a.Fecha(0).time().hour()); }
void Minute(const Args& a) { a.DevuelveEntero(a.Fecha(0).time().minute()); }
void Second(const Args& a) { a.DevuelveEntero(a.Fecha(0).time().second()); }

// The first day of the week: 1 Sunday (Jet's default) ... 7 Saturday.
int PrimerDia(const Args& a, int i) {
    // With no argument i, the week starts on Sunday.
    if (!a.Hay(i)) return 1;
    const qint64 d = a.Entero(i);
    if (d == 0) return 2; // the system's setting: Monday where the products are used
    // Any value other than 0 that lies outside 1 ... 7 is an invalid argument.
    if (d < 1 || d > 7) ArgumentoNoValido();
    return static_cast<int>(d);
}

// Weekday counted from the first day of the week (1 ... 7).
int DiaSemana(const QDate& d, int primero) {
    // Qt numbers Monday 1 ... Sunday 7, so % 7 + 1 sends Sunday 7 to 1, Monday 1 to 2 and Saturday
    // 6 to 7.
    const int domingoUno = d.dayOfWeek() % 7 + 1; // Sunday 1 ... Saturday 7
    // The + 7 keeps the left side non-negative, so % gives 0 ... 6. For a Wednesday (4) with
    // Monday first (2): (4 - 2 + 7) % 7 + 1 = 3.
    return (domingoUno - primero + 7) % 7 + 1;
}

// Reads the first day from optional argument 1, so with none the count is Sunday-based.
void Weekday(const Args& a) { a.DevuelveEntero(DiaSemana(a.Fecha(0).date(), PrimerDia(a, 1))); }

// DateSerial and TimeSerial carry over months, days, hours... out of their range, as Jet does.
void DateSerial(const Args& a) {
    // Two-digit years are widened. 0 ... 29 go to the 2000s and 30 ... 99 to the 1900s (5 gives
    // 2005, 75 gives 1975); negative years and years from 100 up stay as given.
    qint64 anio = a.Entero(0);
    if (anio >= 0 && anio < 30)
        anio += 2000;
    else if (anio >= 30 && anio < 100)
        anio += 1900;
    // Starts on 1 January and adds month - 1, then day - 1, so parts out of range carry over.
    // DateSerial(2020, 14, 0) goes 2020-01-01, then + 13 months to 2021-02-01, then - 1 day to
    // 2021-01-31.
    const QDate d = QDate(static_cast<int>(anio), 1, 1).addMonths(a.Entero(1) - 1).addDays(a.Entero(2) - 1);
    // A date Qt calls invalid, or one whose DiaDeFecha value FechaDeDia takes as false, is an
    // invalid argument.
    if (!d.isValid() || !FechaDeDia(DiaDeFecha(QDateTime(d, QTime(0, 0))))) ArgumentoNoValido();
    a.DevuelveFecha(QDateTime(d, QTime(0, 0)));
}

void TimeSerial(const Args& a) {
    // Hours, minutes and seconds are summed as qint64 seconds, with negatives and totals past a
    // day allowed. The result is a fraction of a day returned as a number: TimeSerial(25, 0, 0)
    // gives 90000 / 86400 = 1.0416...
    const qint64 segundos = a.Entero(0) * 3600 + a.Entero(1) * 60 + a.Entero(2);
    a.Devuelve(static_cast<double>(segundos) / 86400.0);
}

// Keeps the date and sets the time to midnight.
void DateValue(const Args& a) { a.DevuelveFecha(QDateTime(a.Fecha(0).date(), QTime(0, 0))); }
// Keeps the time of day and puts it on the 1899-12-30 base date.
void TimeValue(const Args& a) { a.DevuelveFecha(QDateTime(QDate(1899, 12, 30), a.Fecha(0).time())); }

// The interval codes that DateAdd, DateDiff and DatePart share.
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
    // The argument is trimmed and must equal a code as a whole, in any case. So "ww" never matches
    // "w" and " W " matches "w"; any other text is an invalid argument.
    const QString s = a.Texto(i).trimmed();
    for (const auto& f : filas)
        if (s.compare(QLatin1String(f.texto), Qt::CaseInsensitive) == 0) return f.intervalo;
    ArgumentoNoValido();
}

void DateAdd(const Args& a) {
    const Intervalo iv = LeeIntervalo(a, 0);
    // The count is truncated toward zero: 2.9 adds 2 and -2.9 adds -2.
    const qint64 n = static_cast<qint64>(std::trunc(a.Numero(1)));
    const QDateTime f = a.Fecha(2);
    QDateTime r;
    switch (iv) {
        // Qt's addYears and addMonths move a day past the target month's end back to its last day;
        // for example 31 January plus 1 month is the end of February.
        case Intervalo::Anio: r = QDateTime(f.date().addYears(static_cast<int>(n)), f.time()); break;
        case Intervalo::Trimestre: r = QDateTime(f.date().addMonths(3 * n), f.time()); break;
        case Intervalo::Mes: r = QDateTime(f.date().addMonths(n), f.time()); break;
        // "y", "d" and "w" all add plain days.
        case Intervalo::DiaDelAnio:
        case Intervalo::Dia:
        case Intervalo::DiaSemana: r = QDateTime(f.date().addDays(n), f.time()); break;
        case Intervalo::Semana: r = QDateTime(f.date().addDays(7 * n), f.time()); break;
        case Intervalo::Hora:
        case Intervalo::Minuto:
        case Intervalo::Segundo: {
            // Seconds per unit of the interval.
            const qint64 s = iv == Intervalo::Hora ? 3600 : iv == Intervalo::Minuto ? 60 : 1;
            const qint64 total = f.time().msecsSinceStartOfDay() / 1000 + n * s;
            // Floor division of the seconds since midnight into whole days, with the rest kept as
            // the time. 23:30 + 2 h is 91800 s, which is 1 day and 01:30. 00:30 - 1 h is -1800 s;
            // -((1800 + 86399) / 86400) gives -1 day, and -1800 + 86400 gives 23:30.
            const qint64 dias = total >= 0 ? total / 86400 : -((-total + 86399) / 86400);
            r = QDateTime(f.date().addDays(dias), QTime(0, 0).addSecs(static_cast<int>(total - dias * 86400)));
            break;
        }
    }
    // Applies the same validity check as DateSerial to the result.
    if (!r.isValid() || !FechaDeDia(DiaDeFecha(r))) ArgumentoNoValido();
    a.DevuelveFecha(r);
}

// Whole seconds since 1899-12-30 at midnight, negative before it; milliseconds are dropped.
qint64 SegundosDesdeCero(const QDateTime& f) {
    return QDate(1899, 12, 30).daysTo(f.date()) * 86400 + f.time().msecsSinceStartOfDay() / 1000;
}

// Floor division for a positive b. Plain / truncates -1 / 3600 to 0, but Piso(-1, 3600) = -((1 +
// 3599) / 3600) = -1.
qint64 Piso(qint64 a, qint64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// DateDiff counts the interval's boundaries crossed from the first date to the second.
void DateDiff(const Args& a) {
    const Intervalo iv = LeeIntervalo(a, 0);
    const QDateTime f1 = a.Fecha(1), f2 = a.Fecha(2);
    // The optional fourth argument is the first day of the week, which only "ww" uses.
    const int primero = PrimerDia(a, 3);
    const QDate d1 = f1.date(), d2 = f2.date();
    qint64 r = 0;
    switch (iv) {
        // Only the year numbers are compared, so 31 Dec 2020 to 1 Jan 2021 counts 1.
        case Intervalo::Anio: r = d2.year() - d1.year(); break;
        case Intervalo::Trimestre:
            // Each quarter gets an index of year * 4 + (month - 1) / 3, so March to April of one
            // year is a difference of 1.
            r = (d2.year() * 4 + (d2.month() - 1) / 3) - (d1.year() * 4 + (d1.month() - 1) / 3);
            break;
        case Intervalo::Mes: r = (d2.year() * 12 + d2.month()) - (d1.year() * 12 + d1.month()); break;
        case Intervalo::DiaDelAnio:
        // "y" and "d" count calendar days; times of day are ignored.
        case Intervalo::Dia: r = d1.daysTo(d2); break;
        // Whole spans of 7 days, truncated toward zero: 13 days give 1 and -13 give -1.
        case Intervalo::DiaSemana: r = d1.daysTo(d2) / 7; break;
        case Intervalo::Semana: {
            // Weeks start on the first day of the week: count the starts between the two dates.
            const auto inicio = [primero](const QDate& d) { return d.addDays(1 - DiaSemana(d, primero)); };
            // With Sunday first, a Saturday to the next day's Sunday has week starts 7 days apart,
            // which counts 1.
            r = inicio(d1).daysTo(inicio(d2)) / 7;
            break;
        }
        // Both ends are floored from the same base before subtracting, so 10:59:59 to 11:00:00
        // crosses one hour boundary and gives 1.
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
        // Quarter 1 ... 4 from the month.
        case Intervalo::Trimestre: r = (d.month() - 1) / 3 + 1; break;
        case Intervalo::Mes: r = d.month(); break;
        case Intervalo::DiaDelAnio: r = d.dayOfYear(); break;
        case Intervalo::Dia: r = d.day(); break;
        case Intervalo::DiaSemana: r = DiaSemana(d, primero); break;
        case Intervalo::Semana: {
            // The week of 1 January is week 1.
            const QDate enero(d.year(), 1, 1);
            // The offset of 1 January inside its week (0 ... 6) plus the day of the year - 1, in
            // sevens. With Sunday first and 1 January a Saturday (offset 6), 2 January gives (6 +
            // 1) / 7 + 1 = 2.
            r = (DiaSemana(enero, primero) - 1 + d.dayOfYear() - 1) / 7 + 1;
            break;
        }
        case Intervalo::Hora: r = f.time().hour(); break;
        case Intervalo::Minuto: r = f.time().minute(); break;
        case Intervalo::Segundo: r = f.time().second(); break;
    }
    a.DevuelveEntero(r);
}

// MonthName(month[, abbreviated]) and WeekdayName(day[, abbreviated[, first day]]): the names
// the products' users read; the week starts where the system's setting says unless told.
void MonthName(const Args& a) {
    const qint64 m = a.Entero(0);
    if (m < 1 || m > 12) ArgumentoNoValido();
    // m is 1 ... 12 here, so m - 1 indexes kMeses.
    const QString nombre = QString::fromUtf8(kMeses[m - 1]);
    // A second argument that is present and non-zero shortens the name to its first three
    // characters.
    a.Devuelve(a.Hay(1) && a.Numero(1) != 0 ? nombre.left(3) : nombre);
}

void WeekdayName(const Args& a) {
    const qint64 d = a.Entero(0);
    if (d < 1 || d > 7) ArgumentoNoValido();
    // The default here is Monday (2), while Weekday and DatePart default to Sunday (1).
    const int primero = a.Hay(2) ? PrimerDia(a, 2) : 2; // the system's first day: Monday
    // Day d counted from primero. With Monday first, d 1 reads kDias[1] and d 7 wraps to kDias[0],
    // the name that d 1 reads when Sunday is first.
    const QString nombre = QString::fromUtf8(kDias[(d - 1 + primero - 1) % 7]);
    a.Devuelve(a.Hay(1) && a.Numero(1) != 0 ? nombre.left(3) : nombre);
}

// Timer: the seconds since midnight.
void Timer(const Args& a) { a.Devuelve(QTime::currentTime().msecsSinceStartOfDay() / 1000.0); }

// Each row maps a Jet name to its jet_ storage function, its argument counts and its Llama
// adapter. The clock readers Date, Time, Now and Timer are marked non-deterministic, and Date and
// Now are the only rows here with nombreAntiguo.
constexpr FuncionJet kFunciones[] = {
    // clang-format off
    {.nombre = "Date", .almacen = "jet_date", .minimo = 0, .maximo = 0, .clase = C::EscalarFecha, .funcion = Llama<Date>, .determinista = false, .nombreAntiguo = true},
    {.nombre = "Time", .almacen = "jet_time", .minimo = 0, .maximo = 0, .clase = C::EscalarFecha, .funcion = Llama<Time>, .determinista = false},
    {.nombre = "Now", .almacen = "jet_now", .minimo = 0, .maximo = 0, .clase = C::EscalarFecha, .funcion = Llama<Now>, .determinista = false, .nombreAntiguo = true},
    {.nombre = "Timer", .almacen = "jet_timer", .minimo = 0, .maximo = 0, .funcion = Llama<Timer>, .determinista = false, .tipo = Tipo::dbSingle},
    {.nombre = "MonthName", .almacen = "jet_monthname", .minimo = 1, .maximo = 2, .funcion = Llama<MonthName>, .tipo = Tipo::dbText},
    {.nombre = "WeekdayName", .almacen = "jet_weekdayname", .minimo = 1, .maximo = 3, .funcion = Llama<WeekdayName>, .tipo = Tipo::dbText},
    {.nombre = "Year", .almacen = "jet_year", .minimo = 1, .maximo = 1, .funcion = Llama<Year>},
    {.nombre = "Month", .almacen = "jet_month", .minimo = 1, .maximo = 1, .funcion = Llama<Month>},
    {.nombre = "Day", .almacen = "jet_day", .minimo = 1, .maximo = 1, .funcion = Llama<Day>},
    {.nombre = "Hour", .almacen = "jet_hour", .minimo = 1, .maximo = 1, .funcion = Llama<Hour>},
    {.nombre = "Minute", .almacen = "jet_minute", .minimo = 1, .maximo = 1, .funcion = Llama<Minute>},
    {.nombre = "Second", .almacen = "jet_second", .minimo = 1, .maximo = 1, .funcion = Llama<Second>},
    {.nombre = "Weekday", .almacen = "jet_weekday", .minimo = 1, .maximo = 2, .funcion = Llama<Weekday>},
    {.nombre = "DateAdd", .almacen = "jet_dateadd", .minimo = 3, .maximo = 3, .clase = C::EscalarFecha, .funcion = Llama<DateAdd>},
    {.nombre = "DateDiff", .almacen = "jet_datediff", .minimo = 3, .maximo = 5, .funcion = Llama<DateDiff>},
    {.nombre = "DatePart", .almacen = "jet_datepart", .minimo = 2, .maximo = 4, .funcion = Llama<DatePart>},
    {.nombre = "DateSerial", .almacen = "jet_dateserial", .minimo = 3, .maximo = 3, .clase = C::EscalarFecha, .funcion = Llama<DateSerial>},
    {.nombre = "TimeSerial", .almacen = "jet_timeserial", .minimo = 3, .maximo = 3, .clase = C::EscalarFecha, .funcion = Llama<TimeSerial>},
    {.nombre = "DateValue", .almacen = "jet_datevalue", .minimo = 1, .maximo = 1, .clase = C::EscalarFecha, .funcion = Llama<DateValue>},
    {.nombre = "TimeValue", .almacen = "jet_timevalue", .minimo = 1, .maximo = 1, .clase = C::EscalarFecha, .funcion = Llama<TimeValue>},
    // clang-format on
};

} // namespace

// Hands the static table to FuncionesJet, which joins it to the other families.
std::span<const FuncionJet> FuncionesFecha() { return kFunciones; }

} // namespace jet::funciones
