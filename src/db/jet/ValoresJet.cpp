/*
 * Converts between dates and Jet day numbers, whose whole part counts days from 1899-12-30 and
 * whose fraction is the time of day. It also reads date text into such a number and scales
 * currency to a whole count of kEscalaMoneda units with a range check. DiaDeTexto parses text and
 * hands the result to DiaDeFecha, and FechaDeDia undoes DiaDeFecha to the nearest second.
 * RedondeaMoneda is EscalaMoneda followed by ValorMoneda, and TextoNumero prints whole values
 * without decimals.
 */
#include "db/jet/ValoresJet.h"

#include <QRegularExpression>
#include <cmath>

namespace jet {

namespace {

const QDate kDiaCero(1899, 12, 30);
constexpr qint64 kMsDia = 86400000;

} // namespace

double DiaDeFecha(const QDateTime& fecha) {
    const double dias = static_cast<double>(kDiaCero.daysTo(fecha.date()));
    const double fraccion = static_cast<double>(fecha.time().msecsSinceStartOfDay()) / kMsDia;
    // Before day zero the time is subtracted rather than added: 1899-12-29 06:00 gives -1 - 0.25 =
    // -1.25, and FechaDeDia reads the fraction's magnitude back as 06:00.
    return dias >= 0 ? dias + fraccion : dias - fraccion;
}

std::optional<QDateTime> FechaDeDia(double dia) {
    if (!std::isfinite(dia) || dia < kPrimerDia || dia > kUltimoDia + 1e-6) return std::nullopt;
    double entero = std::trunc(dia);
    // Milliseconds are rounded to whole seconds.
    qint64 segundos = std::llround(std::fabs(dia - entero) * 86400.0);
    // A fraction that rounds to a full day carries over: 2.999999999 gives day 3 at 00:00:00, and
    // -2.999999999 gives day -3.
    if (segundos >= 86400) {
        segundos -= 86400;
        entero += dia >= 0 ? 1 : -1;
    }
    const QDate d = kDiaCero.addDays(static_cast<qint64>(entero));
    return QDateTime(d, QTime(0, 0).addSecs(static_cast<int>(segundos)));
}

// Unlike FechaJet, the slash form here is day/month/year, a T may separate date and time, and
// AM/PM is not read. For example, "31/1/2024" is 2024-01-31.
std::optional<double> DiaDeTexto(const QString& texto) {
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:(\\d{4})-(\\d{1,2})-(\\d{1,2})|(\\d{1,2})/(\\d{1,2})/(\\d{2,4}))?"
                       "(?:\\s*(?:T|\\s)\\s*|\\s*)(?:(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    const auto m = re.match(texto);
    if (!m.hasMatch() || texto.trimmed().isEmpty()) return std::nullopt;
    QDate fecha = kDiaCero;
    if (m.capturedLength(1)) {
        fecha = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    } else if (m.capturedLength(4)) {
        int anio = m.captured(6).toInt();
        if (m.capturedLength(6) == 2) anio += anio < 30 ? 2000 : 1900;
        fecha = QDate(anio, m.captured(5).toInt(), m.captured(4).toInt());
    }
    QTime hora(0, 0);
    if (m.capturedLength(7)) hora = QTime(m.captured(7).toInt(), m.captured(8).toInt(), m.captured(9).toInt());
    if (!fecha.isValid() || !hora.isValid()) return std::nullopt;
    // Text with neither a date nor a time, such as a lone T, matches the optional pattern but is
    // rejected here.
    if (!m.capturedLength(1) && !m.capturedLength(4) && !m.capturedLength(7)) return std::nullopt;
    return DiaDeFecha(QDateTime(fecha, hora));
}

std::optional<qint64> EscalaMoneda(double valor) {
    // nearbyint follows the current rounding mode, which by default rounds ties to even.
    const double escalado = std::nearbyint(valor * static_cast<double>(kEscalaMoneda));
    // 2^63 is exact as a double; anything at or beyond it does not fit.
    if (!(escalado >= -9223372036854775808.0 && escalado < 9223372036854775808.0)) return std::nullopt;
    return static_cast<qint64>(escalado);
}

double ValorMoneda(qint64 escalado) { return static_cast<double>(escalado) / static_cast<double>(kEscalaMoneda); }

std::optional<double> RedondeaMoneda(double valor) {
    const auto escalado = EscalaMoneda(valor);
    if (!escalado) return std::nullopt;
    return ValorMoneda(*escalado);
}

QString TextoNumero(double valor) {
    // Whole values under 1e15 in magnitude print as integers, so 3.0 gives "3". Other values use
    // up to 15 significant digits, so 0.1 gives "0.1".
    if (std::isfinite(valor) && valor == std::trunc(valor) && std::fabs(valor) < 1e15)
        return QString::number(static_cast<qint64>(valor));
    QString s = QString::number(valor, 'g', 15);
    return s;
}

} // namespace jet
