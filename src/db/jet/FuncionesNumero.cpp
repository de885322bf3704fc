// Jet's number functions.
#include <QRandomGenerator>
#include <cstring>
#include <limits>

#include "db/jet/ArgumentosJet.h"

namespace jet::funciones {

namespace {

double Redondea(double d, int decimales) {
    const double escala = std::pow(10.0, decimales);
    return std::nearbyint(d * escala) / escala;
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

// Atn, Cos, Sin, Tan, Exp: the plain functions of a Double; a result that is no number overflows.
template <double (*F)(double)>
void Matematica(const Args& a) {
    a.Devuelve(F(a.Numero(0)));
}

void Log(const Args& a) {
    const double x = a.Numero(0);
    if (x <= 0) ArgumentoNoValido();
    a.Devuelve(std::log(x));
}

void Sqr(const Args& a) {
    const double x = a.Numero(0);
    if (x < 0) ArgumentoNoValido();
    a.Devuelve(std::sqrt(x));
}

// Rnd([n]): a number in [0, 1); a negative n gives the same number every time for that n.
void Rnd(const Args& a) {
    if (a.n > 0 && a.Numero(0) < 0) {
        const double n = a.Numero(0);
        quint64 semilla;
        static_assert(sizeof semilla == sizeof n);
        std::memcpy(&semilla, &n, sizeof n);
        return a.Devuelve(QRandomGenerator(static_cast<quint32>(semilla ^ (semilla >> 32))).generateDouble());
    }
    a.Devuelve(QRandomGenerator::global()->generateDouble());
}

// Partition(number, start, stop, interval): the range "lower:upper" that holds the number, both
// ends padded with blanks to the width of stop + 1 so that the texts sort as the numbers do.
void Partition(const Args& a) {
    const qint64 n = a.Entero(0), inicio = a.Entero(1), fin = a.Entero(2), paso = a.Entero(3);
    if (inicio < 0 || fin <= inicio || paso < 1 || fin > 2147483646) ArgumentoNoValido();
    const int ancho = static_cast<int>(QString::number(fin + 1).size());
    const auto lado = [&](std::optional<qint64> v) {
        return v ? QStringLiteral("%1").arg(*v, ancho) : QString(ancho, u' ');
    };
    if (n < inicio) return a.Devuelve(lado({}) + u':' + lado(inicio - 1));
    if (n > fin) return a.Devuelve(lado(fin + 1) + u':' + lado({}));
    const qint64 bajo = inicio + (n - inicio) / paso * paso;
    a.Devuelve(lado(bajo) + u':' + lado(std::min(bajo + paso - 1, fin)));
}

// RGB(red, green, blue): a colour as Windows keeps it, red in the low byte; above 255 is 255.
void RGB(const Args& a) {
    qint64 color = 0;
    for (int i = 2; i >= 0; --i) {
        const qint64 v = a.Entero(i);
        if (v < 0) ArgumentoNoValido();
        color = color * 256 + std::min<qint64>(v, 255);
    }
    a.DevuelveEntero(color);
}

// QBColor(n): the sixteen colours of the old console palette, as RGB values.
void QBColor(const Args& a) {
    static constexpr qint64 kColores[] = {0x000000,
                                          0x800000,
                                          0x008000,
                                          0x808000,
                                          0x000080,
                                          0x800080,
                                          0x008080,
                                          0xC0C0C0,
                                          0x808080,
                                          0xFF0000,
                                          0x00FF00,
                                          0xFFFF00,
                                          0x0000FF,
                                          0xFF00FF,
                                          0x00FFFF,
                                          0xFFFFFF};
    const qint64 n = a.Entero(0);
    if (n < 0 || n > 15) ArgumentoNoValido();
    a.DevuelveEntero(kColores[n]);
}

constexpr FuncionJet kFunciones[] = {
    // clang-format off
    {.nombre = "Int", .almacen = "jet_int", .minimo = 1, .maximo = 1, .funcion = Llama<Int>, .tipoDeArgumentos = 1},
    {.nombre = "Fix", .almacen = "jet_fix", .minimo = 1, .maximo = 1, .funcion = Llama<Fix>, .tipoDeArgumentos = 1},
    {.nombre = "Abs", .almacen = "jet_abs", .minimo = 1, .maximo = 1, .funcion = Llama<Abs>, .tipoDeArgumentos = 1},
    {.nombre = "Round", .almacen = "jet_round", .minimo = 1, .maximo = 2, .funcion = Llama<Round>, .tipoDeArgumentos = 1},
    {.nombre = "Sgn", .almacen = "jet_sgn", .minimo = 1, .maximo = 1, .funcion = Llama<Sgn>},
    {.nombre = "Atn", .almacen = "jet_atn", .minimo = 1, .maximo = 1, .funcion = Llama<Matematica<std::atan>>, .tipo = Tipo::dbDouble},
    {.nombre = "Cos", .almacen = "jet_cos", .minimo = 1, .maximo = 1, .funcion = Llama<Matematica<std::cos>>, .tipo = Tipo::dbDouble},
    {.nombre = "Sin", .almacen = "jet_sin", .minimo = 1, .maximo = 1, .funcion = Llama<Matematica<std::sin>>, .tipo = Tipo::dbDouble},
    {.nombre = "Tan", .almacen = "jet_tan", .minimo = 1, .maximo = 1, .funcion = Llama<Matematica<std::tan>>, .tipo = Tipo::dbDouble},
    {.nombre = "Exp", .almacen = "jet_exp", .minimo = 1, .maximo = 1, .funcion = Llama<Matematica<std::exp>>, .tipo = Tipo::dbDouble},
    {.nombre = "Log", .almacen = "jet_log", .minimo = 1, .maximo = 1, .funcion = Llama<Log>, .tipo = Tipo::dbDouble},
    {.nombre = "Sqr", .almacen = "jet_sqr", .minimo = 1, .maximo = 1, .funcion = Llama<Sqr>, .tipo = Tipo::dbDouble},
    {.nombre = "Partition", .almacen = "jet_partition", .minimo = 4, .maximo = 4, .funcion = Llama<Partition>, .tipo = Tipo::dbText},
    {.nombre = "RGB", .almacen = "jet_rgb", .minimo = 3, .maximo = 3, .funcion = Llama<RGB>, .tipo = Tipo::dbLong},
    {.nombre = "QBColor", .almacen = "jet_qbcolor", .minimo = 1, .maximo = 1, .funcion = Llama<QBColor>, .tipo = Tipo::dbLong},
    {.nombre = "Rnd", .almacen = "jet_rnd", .minimo = 0, .maximo = 1, .funcion = Llama<Rnd>, .determinista = false, .tipo = Tipo::dbSingle},
    // clang-format on
};

} // namespace

std::span<const FuncionJet> FuncionesNumero() { return kFunciones; }

} // namespace jet::funciones
