// Jet's aggregates: the storage's own where they agree with Jet, ours where they do not.
#include <cstddef>
#include <memory>

#include "db/jet/ArgumentosJet.h"

namespace jet::funciones {

namespace {

// First and Last: the value of the first and of the last row of the group.
struct Extremo {
    // A copy of one row's value owned by this group's context, or null before the first row.
    // sqlite3_aggregate_context zero-fills the block it allocates, so the pointer starts null.
    sqlite3_value* valor;
};

// First keeps the value of the first row stepped and ignores the rest; Last replaces it on every
// row. Null values are kept like any other. Rows 5, 7, 9 give First 5 and Last 9.
void ExtremoPaso(sqlite3_context* ctx, sqlite3_value** v, bool ultimo) {
    auto* e = static_cast<Extremo*>(sqlite3_aggregate_context(ctx, sizeof(Extremo)));
    if (!e) return sqlite3_result_error_nomem(ctx);
    if (e->valor && !ultimo) return;
    // Freeing the previous copy before taking the new one keeps Last from holding one copy per
    // row. sqlite3_value_free on null does nothing.
    sqlite3_value_free(e->valor);
    e->valor = sqlite3_value_dup(v[0]);
    // A failed copy is reported as out of memory.
    if (!e->valor) sqlite3_result_error_nomem(ctx);
}
void FirstPaso(sqlite3_context* ctx, int, sqlite3_value** v) { ExtremoPaso(ctx, v, false); }
void LastPaso(sqlite3_context* ctx, int, sqlite3_value** v) { ExtremoPaso(ctx, v, true); }
// Asking for 0 bytes returns null when no row was ever stepped, so an empty group gives Null.
// sqlite3_result_value copies the value, so the stored copy can be freed here and its pointer
// cleared so it is not freed twice.
void ExtremoFinal(sqlite3_context* ctx) {
    auto* e = static_cast<Extremo*>(sqlite3_aggregate_context(ctx, 0));
    if (!e || !e->valor) return sqlite3_result_null(ctx);
    sqlite3_result_value(ctx, e->valor);
    sqlite3_value_free(e->valor);
    e->valor = nullptr;
}

// Sum and Avg of currency add the scaled whole numbers: exact, and Avg rounds halves to even.
struct SumaExacta {
    // The running total of the currency values as scaled whole numbers. It is held in 128 bits so
    // a long group cannot overflow before the range check in SumaExactaFinal.
    Entero128 suma;
    // How many non-Null values were added; it is Avg's divisor, and 0 means the result is Null.
    qint64 n;
    // The number of the first conversion failure, or 0. Once it is set, later rows are skipped.
    long error;
};

// The storage hands out aggregate memory aligned for 8 bytes; the 128-bit sum needs 16, so the
// block is asked one alignment larger and the sum placed on its first suitable address.
SumaExacta* ContextoSuma(sqlite3_context* ctx, bool crea) {
    // Asks alignof-1 extra bytes so that an aligned address always fits inside the block. If
    // alignment is 16 and the block starts 8 bytes past a boundary, the sum starts 8 bytes in and
    // still fits.
    constexpr std::size_t kTamano = sizeof(SumaExacta) + alignof(SumaExacta) - 1;
    // With crea false it asks for 0 bytes, so SumaExactaFinal gets the existing block or null and
    // never allocates. The block's start does not change between calls, so the same aligned
    // address is found each time.
    void* p = sqlite3_aggregate_context(ctx, crea ? static_cast<int>(kTamano) : 0);
    if (!p) return nullptr;
    std::size_t espacio = kTamano;
    return static_cast<SumaExacta*>(std::align(alignof(SumaExacta), sizeof(SumaExacta), p, espacio));
}

// Null rows return before any allocation, so an all-Null group leaves no context and
// SumaExactaFinal gives Null.
void SumaExactaPaso(sqlite3_context* ctx, int, sqlite3_value** v) {
    if (sqlite3_value_type(v[0]) == SQLITE_NULL) return;
    auto* s = ContextoSuma(ctx, true);
    if (!s) return sqlite3_result_error_nomem(ctx);
    if (s->error) return;
    try {
        // Moneda throws Fallo for a value it does not convert. n is counted only after the
        // addition succeeds.
        s->suma += Args{ctx, 1, v}.Moneda(0);
        ++s->n;
    } catch (const Fallo& f) {
        // The failure's number is kept for SumaExactaFinal to report, and later rows are skipped.
        s->error = f.numero;
    }
}

// kMedia selects Avg, which divides the sum by n rounding halves to even, over Sum. MonedaEnRango
// throws when the result falls outside the currency range, and the result is handed back as a
// double through ValorMoneda.
template <bool kMedia>
void SumaExactaFinal(sqlite3_context* ctx) {
    const auto* s = ContextoSuma(ctx, false);
    if (!s || s->n == 0) return sqlite3_result_null(ctx);
    // ErrorJetEn fails the statement with the engine error number kept during the steps.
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
    // Count of non-Null values seen.
    qint64 n;
    // Running mean of those values.
    double media;
    // Running sum of squared deviations from the mean; the variance is m2 divided by n or by n-1.
    double m2;
};

// Welford step. For 2 then 4: after 2, n=1, media=2, m2=0. After 4, delta=2, media=3, and m2 grows
// by 2*(4-3)=2. Var is then 2/1=2, VarP is 2/2=1, and StDev is sqrt(2).
void DispersionPaso(sqlite3_context* ctx, int, sqlite3_value** v) {
    if (sqlite3_value_type(v[0]) == SQLITE_NULL) return;
    auto* d = static_cast<Dispersion*>(sqlite3_aggregate_context(ctx, sizeof(Dispersion)));
    if (!d) return sqlite3_result_error_nomem(ctx);
    const Args a{ctx, 1, v};
    double x;
    try {
        // A value that does not read as a number fails the statement at once, unlike Sum and Avg,
        // which keep the error until the end.
        x = a.Numero(0);
    } catch (const Fallo& f) {
        return ErrorJetEn(ctx, f.numero);
    }
    // The order matters: n grows before the division, delta uses the old mean, and m2 uses the new
    // one.
    ++d->n;
    const double delta = x - d->media;
    d->media += delta / static_cast<double>(d->n);
    d->m2 += delta * (x - d->media);
}

// kMuestra divides by n-1 and needs at least two values (Var, StDev); otherwise it divides by n
// and needs one (VarP, StDevP). kRaiz takes the square root.
template <bool kMuestra, bool kRaiz>
void DispersionFinal(sqlite3_context* ctx) {
    const auto* d = static_cast<Dispersion*>(sqlite3_aggregate_context(ctx, 0));
    // d is null when no non-Null row was stepped.
    const qint64 n = d ? d->n : 0;
    if (n < (kMuestra ? 2 : 1)) return sqlite3_result_null(ctx);
    const double var = d->m2 / static_cast<double>(kMuestra ? n - 1 : n);
    sqlite3_result_double(ctx, kRaiz ? std::sqrt(var) : var);
}

// Rows without funcion name the storage's own aggregate. The last two rows carry no Jet name;
// their storage names are the ones Sum and Avg give as almacenMoneda.
constexpr FuncionJet kFunciones[] = {
    // clang-format off
    {.nombre = "Count", .almacen = "count", .minimo = 1, .maximo = 1, .clase = C::Agregado, .tipo = Tipo::dbLong},
    {.nombre = "Sum", .almacen = "sum", .minimo = 1, .maximo = 1, .clase = C::Agregado, .tipoDeArgumentos = 1, .almacenMoneda = "jet_msum"},
    {.nombre = "Avg", .almacen = "avg", .minimo = 1, .maximo = 1, .clase = C::Agregado, .almacenMoneda = "jet_mavg"},
    {.nombre = "Min", .almacen = "min", .minimo = 1, .maximo = 1, .clase = C::Agregado, .tipoDeArgumentos = 1},
    {.nombre = "Max", .almacen = "max", .minimo = 1, .maximo = 1, .clase = C::Agregado, .tipoDeArgumentos = 1},
    {.nombre = "First", .almacen = "jet_first", .minimo = 1, .maximo = 1, .clase = C::Agregado, .funcion = FirstPaso, .final = ExtremoFinal, .tipoDeArgumentos = 1},
    {.nombre = "Last", .almacen = "jet_last", .minimo = 1, .maximo = 1, .clase = C::Agregado, .funcion = LastPaso, .final = ExtremoFinal, .tipoDeArgumentos = 1},
    {.nombre = "StDev", .almacen = "jet_stdev", .minimo = 1, .maximo = 1, .clase = C::Agregado, .funcion = DispersionPaso, .final = DispersionFinal<true, true>, .tipo = Tipo::dbDouble},
    {.nombre = "StDevP", .almacen = "jet_stdevp", .minimo = 1, .maximo = 1, .clase = C::Agregado, .funcion = DispersionPaso, .final = DispersionFinal<false, true>, .tipo = Tipo::dbDouble},
    {.nombre = "Var", .almacen = "jet_var", .minimo = 1, .maximo = 1, .clase = C::Agregado, .funcion = DispersionPaso, .final = DispersionFinal<true, false>, .tipo = Tipo::dbDouble},
    {.nombre = "VarP", .almacen = "jet_varp", .minimo = 1, .maximo = 1, .clase = C::Agregado, .funcion = DispersionPaso, .final = DispersionFinal<false, false>, .tipo = Tipo::dbDouble},
    {.almacen = "jet_msum", .minimo = 1, .maximo = 1, .clase = C::Agregado, .funcion = SumaExactaPaso, .final = SumaExactaFinal<false>},
    {.almacen = "jet_mavg", .minimo = 1, .maximo = 1, .clase = C::Agregado, .funcion = SumaExactaPaso, .final = SumaExactaFinal<true>},
    // clang-format on
};

} // namespace

// The span points at a static array, so it stays valid for the whole program.
std::span<const FuncionJet> FuncionesAgregado() { return kFunciones; }

} // namespace jet::funciones
