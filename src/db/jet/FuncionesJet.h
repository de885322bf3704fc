// The functions Jet SQL can call: one table from each Jet name to the storage function that
// implements it, kept as one table per family (text, number, date and time, conversion,
// aggregate, financial, domain) and the operators the translation writes. A name outside the table is
// an engine error; nothing else of the storage's own functions can be reached from Jet SQL.
#pragma once

#include <QString>
#include <span>

struct sqlite3_context;
struct sqlite3_value;

namespace jet {

enum class ClaseFuncion {
    Escalar,
    EscalarFecha, // its result is a date
    Agregado,
    Condicional, // IIf: written as the storage's CASE so only the branch taken is evaluated
    EsNulo,      // IsNull: written as IS NULL
};

// The most arguments a call can carry (the storage's own limit): a function with this maximum
// takes any number of them and is registered once for all.
constexpr int kArgumentosSinLimite = 127;

using FuncionAlmacen = void (*)(sqlite3_context*, int, sqlite3_value**);
using FinalAlmacen = void (*)(sqlite3_context*);

// One row of the table. Rows are written with designated initialisers: nombre, almacen, the
// argument counts, clase and funcion at least; the rest take the defaults below.
struct FuncionJet {
    const char* nombre = nullptr;  // as Jet knows it; null for an operator of the translation
    const char* almacen = nullptr; // the storage function the translation calls
    int minimo = 0;                // arguments
    int maximo = 0;
    ClaseFuncion clase = ClaseFuncion::Escalar;
    FuncionAlmacen funcion = nullptr; // scalar, or the step of an aggregate; null: the storage's own aggregate
    FinalAlmacen final = nullptr;     // aggregates of ours
    bool determinista = true;
    bool nombreAntiguo = false; // also registered under its Jet name: files written before keep it in defaults
    // The result's type, for the translation (DAO type codes; 0: not known before it runs).
    int tipo = 0;                        // fixed by the function
    int tipoDeArgumentos = 0;            // 1: the first argument's; 2: the one the first two share
    const char* almacenMoneda = nullptr; // the storage function used when that argument is currency
    // The translation passes the first argument's DAO type code (0: not known) as one more,
    // last, argument: the answer depends on the type, not only on the stored value.
    bool pideTipo = false;
};

// Every function the storage gets from the engine, Jet's and the operators', every family in turn.
std::span<const FuncionJet> FuncionesJet();

// The row of a Jet function name (any letter case); nullptr when Jet has no such function. The
// text forms (Left$, Mid$, ...) give their function's row.
const FuncionJet* BuscaFuncionJet(const QString& nombre);
// Left$, Mid$, ...: a function's text form, whose Null is an error (94) and whose answer is a text.
bool EsFormaDeTexto(const QString& nombre);

// The slot beside a storage connection where the engine's own functions leave the number of
// the error they fail with: the statement fails in the storage, and the engine reads the number
// here rather than from the storage's message.
struct ErrorFuncion {
    long numero = 0;            // 0: none
    QString texto;              // the engine's text for it, naming what failed; empty: the number's own
    int consultasDeDominio = 0; // domain aggregates running one inside another (bounded)
};

// For the storage functions: an argument as text, a text result, a failure with an engine error
// (into the connection's slot, and the engine's Spanish text as the storage's message; the
// number's own text unless one naming what failed is given).
QString TextoAlmacen(sqlite3_value* v);
void DevuelveTextoAlmacen(sqlite3_context* ctx, const QString& s);
void ErrorJetEn(sqlite3_context* ctx, long numero, const QString& texto = {});

// Two texts in the database's sort order (the JET collation): negative, zero or positive.
int ComparaTextoJet(const QString& a, const QString& b);

} // namespace jet
