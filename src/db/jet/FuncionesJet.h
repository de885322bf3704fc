// The functions Jet SQL can call: one table from each Jet name to the storage function that
// implements it. A name outside the table is an engine error; nothing else of the storage's own
// functions can be reached from Jet SQL.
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

using FuncionAlmacen = void (*)(sqlite3_context*, int, sqlite3_value**);
using FinalAlmacen = void (*)(sqlite3_context*);

struct FuncionJet {
    const char* nombre;  // as Jet knows it
    const char* almacen; // the storage function the translation calls
    int minimo;          // arguments
    int maximo;
    ClaseFuncion clase;
    FuncionAlmacen funcion; // scalar, or the step of an aggregate; null: the storage's own aggregate
    FinalAlmacen final;     // aggregates of ours
    bool determinista;
    bool nombreAntiguo; // also registered under its Jet name: files written before keep it in defaults
    // The result's type, for the translation (DAO type codes; 0: not known before it runs).
    int tipo = 0;                        // fixed by the function
    int tipoDeArgumentos = 0;            // 1: the first argument's; 2: the one the first two share
    const char* almacenMoneda = nullptr; // the storage function used when that argument is currency
};

// Every function the storage gets from the engine, Jet's and the operators'.
std::span<const FuncionJet> FuncionesJet();

// The row of a Jet function name (any letter case); nullptr when Jet has no such function.
const FuncionJet* BuscaFuncionJet(const QString& nombre);

// For the storage functions: an argument as text, a text result, a failure with an engine error.
QString TextoAlmacen(sqlite3_value* v);
void DevuelveTextoAlmacen(sqlite3_context* ctx, const QString& s);
void ErrorJetEn(sqlite3_context* ctx, long numero);

} // namespace jet
