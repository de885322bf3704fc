// Values as Jet keeps them: dates as a day number counted from 30/12/1899 with the time of day
// as its fraction (before that day the number is negative and the fraction still counts
// forward), and the text a value takes when Jet joins it to other text.
#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <optional>

namespace jet {

// The first and last days Jet keeps: 1/1/100 and 31/12/9999.
constexpr double kPrimerDia = -657434.0;
constexpr double kUltimoDia = 2958465.999988426;

double DiaDeFecha(const QDateTime& fecha);
// To the nearest second; nothing when the number is outside Jet's dates.
std::optional<QDateTime> FechaDeDia(double dia);

// A text the user wrote as a date: "2024-01-31", "2024-01-31 10:30[:15]", "31/01/2024" (day
// first, as the products' users write it) with an optional time, or a time alone; nothing when it
// is not one.
std::optional<double> DiaDeTexto(const QString& texto);

// Currency as Jet keeps it: a whole number of ten-thousandths in 64 bits. The stored and
// computed form is the number nearest to that value, which tells every value apart up to about
// 9 * 10^11; arithmetic on it goes through the scaled integer.
constexpr qint64 kEscalaMoneda = 10000;
// The scaled value of a number, rounded as Jet rounds it (halves to the even neighbour);
// nothing when it is outside the currency range.
std::optional<qint64> EscalaMoneda(double valor);
// The number nearest to a scaled currency value.
double ValorMoneda(qint64 escalado);
// A number as currency keeps it (rounded to four decimals); nothing when out of range.
std::optional<double> RedondeaMoneda(double valor);

// Whether a QVariant type holds a whole number (of any width, signed or not).
constexpr bool EsTipoEntero(int tipo) {
    switch (tipo) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar: return true;
        default: return false;
    }
}

// A number as Jet writes it in text: no exponent for ordinary sizes, no trailing zeros.
QString TextoNumero(double valor);

} // namespace jet
