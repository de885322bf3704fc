// Jet's financial functions: annuities (Pmt, PV, FV, NPer, IPmt, PPmt, Rate) and depreciation
// (SLN, SYD, DDB). Payments due at the end of each period unless the type says 1 (the start);
// money paid out is negative. The functions over a list of cash flows (IRR, MIRR, NPV) take an
// array, which no query can give them, and are not in the table.
#include "db/jet/ArgumentosJet.h"

namespace jet::funciones {

namespace {

double Opcional(const Args& a, int i, double predeterminado) { return a.Hay(i) ? a.Numero(i) : predeterminado; }

// The type of an annuity: 0 payments at the end of each period, 1 at the start.
double TipoPago(const Args& a, int i) { return Opcional(a, i, 0) != 0 ? 1.0 : 0.0; }

double PagoDe(double tasa, double nper, double pv, double fv, double tipo) {
    if (nper == 0) ArgumentoNoValido();
    if (tasa == 0) return -(pv + fv) / nper;
    const double f = std::pow(1 + tasa, nper);
    return -(fv + pv * f) * tasa / ((1 + tasa * tipo) * (f - 1));
}

double ValorFuturo(double tasa, double nper, double pago, double pv, double tipo) {
    if (tasa == 0) return -(pv + pago * nper);
    const double f = std::pow(1 + tasa, nper);
    return -(pv * f + pago * (1 + tasa * tipo) * (f - 1) / tasa);
}

// Pmt(rate, nper, pv[, fv[, type]])
void Pmt(const Args& a) {
    a.Devuelve(PagoDe(a.Numero(0), a.Numero(1), a.Numero(2), Opcional(a, 3, 0), TipoPago(a, 4)));
}

// FV(rate, nper, pmt[, pv[, type]])
void FV(const Args& a) {
    a.Devuelve(ValorFuturo(a.Numero(0), a.Numero(1), a.Numero(2), Opcional(a, 3, 0), TipoPago(a, 4)));
}

// PV(rate, nper, pmt[, fv[, type]])
void PV(const Args& a) {
    const double tasa = a.Numero(0), nper = a.Numero(1), pago = a.Numero(2), fv = Opcional(a, 3, 0);
    const double tipo = TipoPago(a, 4);
    if (tasa == 0) return a.Devuelve(-(fv + pago * nper));
    const double f = std::pow(1 + tasa, nper);
    a.Devuelve(-(fv + pago * (1 + tasa * tipo) * (f - 1) / tasa) / f);
}

// NPer(rate, pmt, pv[, fv[, type]])
void NPer(const Args& a) {
    const double tasa = a.Numero(0), pago = a.Numero(1), pv = a.Numero(2), fv = Opcional(a, 3, 0);
    const double tipo = TipoPago(a, 4);
    if (tasa == 0) {
        if (pago == 0) ArgumentoNoValido();
        return a.Devuelve(-(pv + fv) / pago);
    }
    const double p = pago * (1 + tasa * tipo);
    const double cociente = (p - fv * tasa) / (p + pv * tasa);
    if (!(cociente > 0) || tasa <= -1) ArgumentoNoValido();
    a.Devuelve(std::log(cociente) / std::log(1 + tasa));
}

// The interest part of payment number per.
double Interes(double tasa, double per, double nper, double pv, double fv, double tipo) {
    if (per < 1 || per > nper) ArgumentoNoValido();
    const double pago = PagoDe(tasa, nper, pv, fv, tipo);
    if (tipo == 1 && per == 1) return 0;
    const double interes = ValorFuturo(tasa, per - 1, pago, pv, tipo) * tasa;
    return tipo == 1 ? interes / (1 + tasa) : interes;
}

// IPmt and PPmt(rate, per, nper, pv[, fv[, type]])
void IPmt(const Args& a) {
    a.Devuelve(Interes(a.Numero(0), a.Numero(1), a.Numero(2), a.Numero(3), Opcional(a, 4, 0), TipoPago(a, 5)));
}

void PPmt(const Args& a) {
    const double tasa = a.Numero(0), per = a.Numero(1), nper = a.Numero(2), pv = a.Numero(3);
    const double fv = Opcional(a, 4, 0), tipo = TipoPago(a, 5);
    const double interes = Interes(tasa, per, nper, pv, fv, tipo);
    a.Devuelve(PagoDe(tasa, nper, pv, fv, tipo) - interes);
}

// Rate(nper, pmt, pv[, fv[, type[, guess]]]): found by Newton's method from the guess (10%);
// no answer within 20 steps is an invalid argument, as in Jet.
void Rate(const Args& a) {
    const double nper = a.Numero(0), pago = a.Numero(1), pv = a.Numero(2), fv = Opcional(a, 3, 0);
    const double tipo = TipoPago(a, 4);
    double tasa = Opcional(a, 5, 0.1);
    if (nper <= 0) ArgumentoNoValido();
    const auto resto = [&](double r) {
        if (r == 0) return pv + pago * nper + fv;
        const double f = std::pow(1 + r, nper);
        return pv * f + pago * (1 + r * tipo) * (f - 1) / r + fv;
    };
    for (int paso = 0; paso < 20; ++paso) {
        const double y = resto(tasa);
        const double h = std::max(1e-7, std::fabs(tasa) * 1e-6);
        const double derivada = (resto(tasa + h) - resto(tasa - h)) / (2 * h);
        if (!std::isfinite(y) || !std::isfinite(derivada) || derivada == 0) break;
        const double siguiente = tasa - y / derivada;
        if (std::fabs(siguiente - tasa) < 1e-7) return a.Devuelve(siguiente);
        tasa = siguiente;
        if (tasa <= -1) break;
    }
    ArgumentoNoValido();
}

// SLN(cost, salvage, life): the same depreciation every period.
void SLN(const Args& a) {
    const double vida = a.Numero(2);
    if (vida == 0) ArgumentoNoValido();
    a.Devuelve((a.Numero(0) - a.Numero(1)) / vida);
}

// SYD(cost, salvage, life, period): sum-of-years' digits.
void SYD(const Args& a) {
    const double coste = a.Numero(0), residual = a.Numero(1), vida = a.Numero(2), periodo = a.Numero(3);
    if (vida <= 0 || periodo < 1 || periodo > vida) ArgumentoNoValido();
    a.Devuelve((coste - residual) * (vida - periodo + 1) * 2 / (vida * (vida + 1)));
}

// DDB(cost, salvage, life, period[, factor]): declining balance, never below the salvage value.
void DDB(const Args& a) {
    const double coste = a.Numero(0), residual = a.Numero(1), vida = a.Numero(2), periodo = a.Numero(3);
    const double factor = Opcional(a, 4, 2);
    if (coste < 0 || residual < 0 || vida <= 0 || periodo < 1 || periodo > vida || factor <= 0) ArgumentoNoValido();
    double valor = coste, amortizacion = 0;
    for (qint64 p = 1; p <= static_cast<qint64>(std::ceil(periodo)); ++p) {
        amortizacion = std::min(valor * factor / vida, std::max(0.0, valor - residual));
        valor -= amortizacion;
    }
    a.Devuelve(amortizacion);
}

constexpr FuncionJet kFunciones[] = {
    // clang-format off
    {.nombre = "Pmt", .almacen = "jet_pmt", .minimo = 3, .maximo = 5, .funcion = Llama<Pmt>, .tipo = Tipo::dbDouble},
    {.nombre = "FV", .almacen = "jet_fv", .minimo = 3, .maximo = 5, .funcion = Llama<FV>, .tipo = Tipo::dbDouble},
    {.nombre = "PV", .almacen = "jet_pv", .minimo = 3, .maximo = 5, .funcion = Llama<PV>, .tipo = Tipo::dbDouble},
    {.nombre = "NPer", .almacen = "jet_nper", .minimo = 3, .maximo = 5, .funcion = Llama<NPer>, .tipo = Tipo::dbDouble},
    {.nombre = "IPmt", .almacen = "jet_ipmt", .minimo = 4, .maximo = 6, .funcion = Llama<IPmt>, .tipo = Tipo::dbDouble},
    {.nombre = "PPmt", .almacen = "jet_ppmt", .minimo = 4, .maximo = 6, .funcion = Llama<PPmt>, .tipo = Tipo::dbDouble},
    {.nombre = "Rate", .almacen = "jet_rate", .minimo = 3, .maximo = 6, .funcion = Llama<Rate>, .tipo = Tipo::dbDouble},
    {.nombre = "SLN", .almacen = "jet_sln", .minimo = 3, .maximo = 3, .funcion = Llama<SLN>, .tipo = Tipo::dbDouble},
    {.nombre = "SYD", .almacen = "jet_syd", .minimo = 4, .maximo = 4, .funcion = Llama<SYD>, .tipo = Tipo::dbDouble},
    {.nombre = "DDB", .almacen = "jet_ddb", .minimo = 4, .maximo = 5, .funcion = Llama<DDB>, .tipo = Tipo::dbDouble},
    // clang-format on
};

} // namespace

std::span<const FuncionJet> FuncionesFinancieras() { return kFunciones; }

} // namespace jet::funciones
