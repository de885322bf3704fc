// The engine's error numbers, their Spanish texts, and the exception that carries them.
#include "db/jet/ErrorMotor.h"

#include "db/jet/Dao.h"

namespace jet {

namespace {

// A row of the message table: an engine error number and its message as UTF-8 text, which may hold
// one %1 for TextoError to fill.
struct FilaError {
    long numero;
    // Stored as UTF-8 because the messages carry accented letters; TextoError reads it with
    // QString::fromUtf8.
    const char* texto;
};

// One table for codes and texts, so they cannot drift apart.
constexpr FilaError kErrores[] = {
    {NumeroError::ArchivoNoEncontrado, "No se encuentra el archivo '%1'."},
    {NumeroError::ClaveNoValida, "No es una contraseña válida."},
    {NumeroError::RutaNoValida, "'%1' no es una ruta válida."},
    {NumeroError::TablaYaExiste, "La tabla '%1' ya existe."},
    {NumeroError::ObjetoYaExiste, "El objeto '%1' ya existe."},
    {NumeroError::SinRegistroActual, "No hay un registro activo."},
    {NumeroError::ValoresDuplicados,
     "Los cambios que solicitó en la tabla no se realizaron correctamente porque crearían "
     "valores duplicados en el índice, clave principal o relación."},
    {NumeroError::SoloLectura, "No se puede actualizar. La base de datos o el objeto es de sólo lectura."},
    {NumeroError::ActualizarSinEdicion, "Update o CancelUpdate sin AddNew o Edit."},
    {NumeroError::ParametrosInsuficientes, "Pocos parámetros o nombre desconocido: %1"},
    {NumeroError::SeleccionNoEjecutable, "No se puede ejecutar una consulta de selección."},
    {NumeroError::TablaNoEncontrada,
     "El motor de base de datos no puede encontrar la tabla o consulta de entrada '%1'."},
    {NumeroError::ErrorSintaxis, "Error de sintaxis en la instrucción SQL: %1"},
    {NumeroError::NombreNoValido, "'%1' no es un nombre válido."},
    {NumeroError::InstruccionNoValida,
     "Instrucción SQL no válida; se esperaba 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT' o "
     "'UPDATE'."},
    {NumeroError::CaracteresTrasFin, "Se encontraron caracteres después del final de la instrucción SQL."},
    {NumeroError::CampoPequeno, "El campo es demasiado pequeño para aceptar la cantidad de datos que intentó agregar."},
    {NumeroError::RegistroEliminado, "El registro se ha eliminado."},
    {NumeroError::ElementoNoEncontrado, "Elemento no encontrado en esta colección: '%1'."},
    {NumeroError::ValorNoValido, "Error de conversión de tipo de datos: %1"},
    {NumeroError::FormatoNoReconocido, "Formato de base de datos no reconocido: '%1'."},
    {NumeroError::TablaNoExiste, "La tabla '%1' no existe."},
    {NumeroError::ObjetoNoValido, "Objeto no válido o ya no está establecido."},
    {NumeroError::NoAdmitido, "Operación no admitida: %1"},
    {NumeroError::ErrorDisco, "No se puede abrir o escribir el archivo '%1'."},
    {NumeroError::NuloNoPermitido, "El campo '%1' no puede contener un valor nulo."},
    {NumeroError::Bloqueado, "No se puede actualizar; bloqueado por otro usuario."},
    {NumeroError::Danada, "No se puede abrir la base de datos: está dañada (%1)."},
    {NumeroError::VersionNoLeida, "No se puede abrir una base de datos de este formato: %1."},
    {NumeroError::PropiedadNoModificable, "No se puede cambiar esta propiedad: %1"},
    {NumeroError::ClaveNula, "El índice o la clave principal no puede contener un valor nulo."},
    {NumeroError::NuloNoVariante, "Intentó asignar el valor Null a una variable que no es del tipo de datos Variant."},
    {NumeroError::Desbordamiento, "Desbordamiento del campo numérico."},
    {NumeroError::ConsultaCompleja, "La consulta es demasiado compleja."},
    {NumeroError::FueraDeAgregado,
     "Intentó ejecutar una consulta que no incluye la expresión especificada '%1' como parte de una función "
     "de agregado."},
    {NumeroError::TiposNoCoinciden, "No coinciden los tipos de datos en la expresión de criterios."},
    {NumeroError::FuncionNoDefinida, "Función '%1' no definida en la expresión."},
    {NumeroError::DivisionPorCero, "División por cero."},
    {NumeroError::ArgumentoNoValido, "Llamada a procedimiento o argumento no válido."},
    {NumeroError::UsoNoValidoNulo, "Uso no válido de Null."},
    {NumeroError::EspecificaTabla, "Especifique la tabla que contiene los registros que desea eliminar."},
    {NumeroError::CampoRepetido, "No se puede definir el campo '%1' más de una vez."},
    {NumeroError::CampoEnIndice,
     "No se puede eliminar el campo '%1': forma parte de un índice o lo necesita el sistema."},
};

} // namespace

// Searches kErrores from the top and uses the first row whose number matches. For example,
// TextoError(NumeroError::TablaYaExiste, "Clientes") gives "La tabla 'Clientes' ya existe.".
QString TextoError(long numero, const QString& detalle) {
    for (const auto& fila : kErrores) {
        if (fila.numero == numero) {
            QString texto = QString::fromUtf8(fila.texto);
            // A message without %1 ignores detalle: SinRegistroActual gives its fixed text
            // whatever detail is passed. The contains check keeps arg from running on a text that
            // has no placeholder.
            return texto.contains(QLatin1String("%1")) ? texto.arg(detalle) : texto;
        }
    }
    // A number missing from the table returns the detail as given. With no detail it returns a
    // generic text with the number, e.g. 9999 gives "Error 9999 del motor de base de datos.".
    return detalle.isEmpty() ? QStringLiteral("Error %1 del motor de base de datos.").arg(numero) : detalle;
}

// The base class is built before errores_ is initialised, so errores.back() is read while the
// vector is still whole and only then moved. what() therefore carries the last entry's
// description, the same one Descripcion() returns.
ErrorMotor::ErrorMotor(std::vector<ErrorJet> errores)
    : std::runtime_error(errores.empty() ? std::string("error del motor") : errores.back().Description.toStdString()),
      errores_(std::move(errores)) {
    // An empty list gets one entry numbered 0, so Numero() and Descripcion(), which read back(),
    // always have an entry.
    if (errores_.empty()) errores_.push_back({0, QStringLiteral("error del motor")});
    // The engine's Errors collection lists the errors of the last failed call.
    if (MotorJet* motor = Ambito<MotorJet>::Actual()) motor->AnotaErrores(errores_);
}

// Builds a one-entry list whose text comes from TextoError. It goes through the main constructor,
// so the error is also recorded on the current engine.
ErrorMotor::ErrorMotor(long numero, const QString& detalle)
    : ErrorMotor(std::vector<ErrorJet>{{numero, TextoError(numero, detalle)}}) {}

} // namespace jet
