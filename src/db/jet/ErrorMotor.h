// The engine's errors: every failed call raises ErrorMotor carrying the whole error collection
// (lowest level first, as the engine's Errors collection lists them); the number and text of
// the last entry are what a caller that catches "the error" sees.
#pragma once

#include <QString>
#include <stdexcept>
#include <vector>

namespace jet {

struct ErrorJet {
    long Number = 0;
    QString Description;
};

// Error numbers of the engine, each with its Spanish text in one table (ErrorMotor.cpp).
namespace NumeroError {
constexpr long SinAlmacen = 3000;          // storage detail comes as its own entry below this
constexpr long ArchivoNoEncontrado = 3024; // %1 = path
constexpr long ClaveNoValida = 3031;
constexpr long RutaNoValida = 3044;   // %1 = path
constexpr long TablaYaExiste = 3010;  // %1 = name
constexpr long ObjetoYaExiste = 3012; // %1 = name
constexpr long SinRegistroActual = 3021;
constexpr long ValoresDuplicados = 3022;
constexpr long SoloLectura = 3027;
constexpr long ActualizarSinEdicion = 3020;
constexpr long ParametrosInsuficientes = 3061; // %1 = storage detail
constexpr long SeleccionNoEjecutable = 3065;
constexpr long TablaNoEncontrada = 3078; // %1 = name
constexpr long ErrorSintaxis = 3075;     // %1 = detail
constexpr long NombreNoValido = 3125;    // %1 = name
constexpr long InstruccionNoValida = 3129;
constexpr long CaracteresTrasFin = 3142;
constexpr long CampoPequeno = 3163;
constexpr long RegistroEliminado = 3167;
constexpr long ElementoNoEncontrado = 3265;
constexpr long ValorNoValido = 3421;       // %1 = detail
constexpr long FormatoNoReconocido = 3343; // %1 = path
constexpr long TablaNoExiste = 3376;       // %1 = name
constexpr long ObjetoNoValido = 3420;
constexpr long NoAdmitido = 3251; // %1 = what
constexpr long ErrorDisco = 3051; // %1 = path
constexpr long PropiedadNoModificable = 3219;
constexpr long NuloNoPermitido = 3314; // %1 = field
constexpr long Bloqueado = 3260;
constexpr long Danada = 3049;            // %1 = path and damage
constexpr long ClaveNula = 3058;         // a primary-key field without a value
constexpr long NuloNoVariante = 3162;    // Null into a field that cannot hold it (Yes/No)
constexpr long Desbordamiento = 3349;    // a number outside the field's range
constexpr long TiposNoCoinciden = 3464;  // a value that does not convert to the field's type
constexpr long FuncionNoDefinida = 3085; // %1 = function name
constexpr long DivisionPorCero = 11;
constexpr long ArgumentoNoValido = 5;   // a function given an argument out of its domain
constexpr long UsoNoValidoNulo = 94;    // Null where a function needs a value
constexpr long VersionNoLeida = 3041;   // %1 = path and format
constexpr long EspecificaTabla = 3128;  // DELETE on joined tables without saying whose rows
constexpr long CampoRepetido = 3191;    // %1 = field
constexpr long CampoEnIndice = 3280;    // %1 = field
constexpr long ConsultaCompleja = 3360; // expressions or subqueries nested too deep
constexpr long FueraDeAgregado = 3122;  // %1 = a field shown outside GROUP BY and every aggregate
} // namespace NumeroError

// The text of an engine error number, with %1 filled.
QString TextoError(long numero, const QString& detalle = {});

class ErrorMotor : public std::runtime_error {
public:
    explicit ErrorMotor(std::vector<ErrorJet> errores);
    ErrorMotor(long numero, const QString& detalle = {});

    // Number and description of the last entry: the error a caller catches.
    long Numero() const { return errores_.back().Number; }
    const QString& Descripcion() const { return errores_.back().Description; }
    const std::vector<ErrorJet>& Errores() const { return errores_; }

    // The storage's extended result code behind the error; 0 for the engine's own.
    int CodigoAlmacen() const { return codigoAlmacen_; }
    ErrorMotor& DelAlmacen(int codigo) {
        codigoAlmacen_ = codigo;
        return *this;
    }

private:
    std::vector<ErrorJet> errores_;
    int codigoAlmacen_ = 0;
};

} // namespace jet
