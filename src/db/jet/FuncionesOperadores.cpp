// Operators that Jet means differently from the storage, under names that cannot be written in
// Jet SQL (they start with "jet_" and have no Jet name): the translation writes them.
#include "db/jet/ArgumentosJet.h"

#include <limits>

namespace jet::funciones {

namespace {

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

// The text form of a function (Left$, ...): its answer as a text; Null cannot be one.
void Cadena(const Args& a) {
    if (a.Nulo(0)) throw Fallo{NumeroError::UsoNoValidoNulo};
    a.Devuelve(a.Texto(0));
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

constexpr FuncionJet kFunciones[] = {
    // clang-format off
    {.almacen = "jet_suma", .minimo = 2, .maximo = 2, .funcion = Llama<Suma>},
    {.almacen = "jet_msuma", .minimo = 2, .maximo = 2, .funcion = Llama<SumaMoneda>},
    {.almacen = "jet_mresta", .minimo = 2, .maximo = 2, .funcion = Llama<RestaMoneda>},
    {.almacen = "jet_mpor", .minimo = 2, .maximo = 2, .funcion = Llama<ProductoMoneda>},
    {.almacen = "jet_amoneda", .minimo = 1, .maximo = 1, .funcion = Llama<AMoneda>},
    {.almacen = "jet_asino", .minimo = 1, .maximo = 1, .funcion = Llama<ASiNo>},
    {.almacen = "jet_une", .minimo = 2, .maximo = 2, .funcion = Llama<Une, false>},
    {.almacen = "jet_cadena", .minimo = 1, .maximo = 1, .funcion = Llama<Cadena, false>},
    {.almacen = "jet_div", .minimo = 2, .maximo = 2, .funcion = Llama<Divide>},
    {.almacen = "jet_divent", .minimo = 2, .maximo = 2, .funcion = Llama<DivideEntero>},
    {.almacen = "jet_mod", .minimo = 2, .maximo = 2, .funcion = Llama<Resto>},
    {.almacen = "jet_pot", .minimo = 2, .maximo = 2, .funcion = Llama<Potencia>},
    {.almacen = "jet_no", .minimo = 1, .maximo = 1, .funcion = Llama<No>},
    {.almacen = "jet_y", .minimo = 2, .maximo = 2, .funcion = Llama<Y, false>},
    {.almacen = "jet_o", .minimo = 2, .maximo = 2, .funcion = Llama<O, false>},
    {.almacen = "jet_ox", .minimo = 2, .maximo = 2, .funcion = Llama<OExclusivo>},
    // clang-format on
};

} // namespace

std::span<const FuncionJet> FuncionesOperadores() { return kFunciones; }

} // namespace jet::funciones
