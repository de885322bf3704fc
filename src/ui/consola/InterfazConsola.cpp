// The wizard in a terminal: screens written as text, buttons as numbered choices.
#include "ui/consola/InterfazConsola.h"

#include <QStringList>
#include <istream>
#include <ostream>
#include <string>

#include "engine/mod_Varios.h"
#include "platform/FinPrograma.h"
#include "platform/Plataforma.h"
#include "platform/Textos.h"
#include "wizard/frm_Instalacion.h"

namespace {

QString SinCrLf(const QString& texto)
{
    QString limpio = texto;
    limpio.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return limpio;
}

// "S&alir" -> "Salir"; "&&" stays a literal "&".
QString SinMnemonico(const QString& titulo)
{
    QString limpio;
    for (int i = 0; i < titulo.size(); ++i) {
        if (titulo[i] == QLatin1Char('&') && i + 1 < titulo.size())
            ++i;
        limpio += titulo[i];
    }
    return limpio;
}

QString NombreIcono(Icono icono)
{
    switch (icono) {
    case Icono::Critico: return QStringLiteral("Error");
    case Icono::Pregunta: return QStringLiteral("Pregunta");
    case Icono::Exclamacion: return QStringLiteral("Aviso");
    case Icono::Informacion: return QStringLiteral("Información");
    case Icono::Ninguno: break;
    }
    return {};
}

constexpr int PanelCarpeta = 1;
constexpr int PanelProgreso = 2;
constexpr int PanelFin = 3;

}  // namespace

InterfazConsola::InterfazConsola(Plataforma& plataforma, std::istream& entrada, std::ostream& salida)
    : plataforma_(plataforma), entrada_(entrada), salida_(salida)
{
}

int InterfazConsola::Ejecuta(frm_Instalacion& logica)
{
    try {
        logica.Form_Load();
        // No window has to settle here, so the start-up tick comes at once.
        if (temporizador_ >= 0) {
            temporizador_ = -1;
            logica.Timer1_Timer();
        }
        for (;;) {
            switch (PideAccion()) {
            case Accion::Adelante: logica.SSCommand1_Click(0); break;
            case Accion::Salida: logica.SSCommand1_Click(1); break;
            case Accion::Examinar: logica.cmdExaminar_Click(); break;
            }
        }
    } catch (const FinPrograma& fin) {
        Pinta();
        salida_.flush();
        return fin.Estado();
    } catch (const std::exception& error) {
        // Whatever the wizard leaves unhandled stops the installation visibly.
        Pinta();
        Mensaje(QString::fromUtf8(error.what()), Icono::Critico, Botones::Aceptar);
        return static_cast<int>(CodigoSalida::ErrorInstalacion);
    }
}

void InterfazConsola::Escribe(const QString& texto)
{
    // Texts from the package (Setup.lst) may hold escape sequences or NUL: they are shown, never
    // sent to the terminal to act.
    const QByteArray bytes = SustituyeControles(SinCrLf(texto)).toUtf8();
    salida_.write(bytes.constData(), bytes.size());
}

bool InterfazConsola::LeeLinea(QString& linea)
{
    salida_.flush();
    std::string leida;
    if (!std::getline(entrada_, leida))
        return false;
    if (!leida.empty() && leida.back() == '\r')
        leida.pop_back();
    linea = QString::fromUtf8(leida.data(), qsizetype(leida.size()));
    return true;
}

void InterfazConsola::Pinta()
{
    if (!ventanaVisible_)
        return;
    if (titulo_ != tituloEscrito_) {
        Escribe(QStringLiteral("\n%1\n%2\n").arg(titulo_, QString(titulo_.size(), QLatin1Char('='))));
        tituloEscrito_ = titulo_;
    }
    if (panel_ >= 0 && (panel_ != panelEscrito_ || textos_[panel_] != textoEscrito_)) {
        Escribe(SinCrLf(textos_[panel_]) + QLatin1Char('\n'));
        panelEscrito_ = panel_;
        textoEscrito_ = textos_[panel_];
        copiandoEscrito_.clear();
    }
    if (panel_ == PanelProgreso && barraVisible_ && !copiando_.isEmpty() &&
        copiando_ != copiandoEscrito_) {
        Escribe(QStringLiteral("[%1%] %2\n").arg(porcentaje_, 3).arg(SinCrLf(copiando_)));
        copiandoEscrito_ = copiando_;
    }
}

int InterfazConsola::Elige(const QStringList& opciones)
{
    for (int i = 0; i < opciones.size(); ++i)
        Escribe(QStringLiteral("  %1) %2\n").arg(i + 1).arg(opciones[i]));
    for (;;) {
        Escribe(QStringLiteral("Opción: "));
        QString linea;
        if (!LeeLinea(linea))
            return -1;
        bool esNumero = false;
        const int numero = linea.trimmed().toInt(&esNumero);
        if (esNumero && numero >= 1 && numero <= opciones.size())
            return numero - 1;
        Escribe(QStringLiteral("Opción no válida.\n"));
    }
}

void InterfazConsola::PideCarpeta()
{
    Escribe(QStringLiteral("\nCarpeta de destino: %1\n").arg(carpeta_));
    Escribe(QStringLiteral("Nueva carpeta (Intro para conservarla): "));
    QString linea;
    // Taken as typed: the wizard decides what a blank or partial path means.
    if (LeeLinea(linea) && !linea.isEmpty())
        carpeta_ = linea;
}

InterfazConsola::Accion InterfazConsola::PideAccion()
{
    Pinta();
    if (panel_ == PanelCarpeta)
        PideCarpeta();
    QStringList opciones;
    std::vector<Accion> acciones;
    for (int i = 0; i < 2; ++i) {
        if (botonVisible_[i] && botonActivo_[i]) {
            opciones << SinMnemonico(titulosBoton_[i]);
            acciones.push_back(i == 0 ? Accion::Adelante : Accion::Salida);
        }
    }
    if (panel_ == PanelCarpeta) {
        opciones << QStringLiteral("Examinar...");
        acciones.push_back(Accion::Examinar);
    }
    if (acciones.empty()) {
        Escribe(QStringLiteral("No hay ninguna opción disponible.\n"));
        throw FinPrograma(CodigoSalida::ErrorInstalacion);
    }
    Escribe(QStringLiteral("\n"));
    const int elegida = Elige(opciones);
    if (elegida >= 0)
        return acciones[elegida];
    // End of the input: the finish screen closes as its button would; elsewhere nobody is
    // left to answer, so the installation is abandoned.
    if (panel_ == PanelFin && botonVisible_[1] && botonActivo_[1])
        return Accion::Salida;
    Escribe(QStringLiteral("\nFin de la entrada: instalación cancelada.\n"));
    throw FinPrograma(CodigoSalida::CanceladaUsuario);
}

void InterfazConsola::OcultaVentana() { ventanaVisible_ = false; }

void InterfazConsola::ActivaTemporizador(int milisegundos) { temporizador_ = milisegundos; }

void InterfazConsola::MuestraVentana() { ventanaVisible_ = true; }

void InterfazConsola::ColocaPantallas() {}

void InterfazConsola::PonTitulo(const QString& texto) { titulo_ = texto; }

void InterfazConsola::OcultaPantallas() { panel_ = -1; }

void InterfazConsola::MuestraPanel(int indice)
{
    if (indice >= 0 && indice < 4)
        panel_ = indice;
}

void InterfazConsola::PonTextoPantalla(int indice, const QString& texto)
{
    if (indice >= 0 && indice < 4)
        textos_[indice] = texto;
}

void InterfazConsola::PonTituloBoton(int indice, const QString& titulo)
{
    if (indice >= 0 && indice < 2)
        titulosBoton_[indice] = titulo;
}

void InterfazConsola::PonBotonVisible(int indice, bool visible)
{
    if (indice >= 0 && indice < 2)
        botonVisible_[indice] = visible;
}

void InterfazConsola::PonBotonActivo(int indice, bool activo)
{
    if (indice >= 0 && indice < 2)
        botonActivo_[indice] = activo;
}

QString InterfazConsola::TextoCarpeta() { return carpeta_; }

void InterfazConsola::PonTextoCarpeta(const QString& texto) { carpeta_ = texto; }

// The folder screen asks for the folder every time it is on view, which is where the focus
// would take the user.
void InterfazConsola::FocoCarpeta() {}

QString InterfazConsola::BuscaCarpeta()
{
    Pinta();
    QStringList unidades;
    for (QChar unidad : plataforma_.Unidades())
        unidades << QString(unidad) + QLatin1Char(':');
    Escribe(QStringLiteral("\nBuscar Carpeta (unidades: %1)\n").arg(unidades.join(QLatin1Char(' '))));
    for (;;) {
        Escribe(QStringLiteral("Carpeta existente (Intro para cancelar): "));
        QString linea;
        if (!LeeLinea(linea) || linea.isEmpty())
            return {};
        // A path that does not exist is refused without a message, as in the window.
        if (ExisteDirectorio(plataforma_, linea))
            return linea;
    }
}

void InterfazConsola::PonBarraVisible(bool visible) { barraVisible_ = visible; }

void InterfazConsola::PonValorBarra(double valor)
{
    porcentaje_ = qRound(qBound(0.0, valor, 100.0));
}

void InterfazConsola::PonTextoCopiando(const QString& texto) { copiando_ = texto; }

void InterfazConsola::PonCursorEspera(bool) {}

void InterfazConsola::Cede()
{
    Pinta();
    salida_.flush();
}

Respuesta InterfazConsola::Mensaje(const QString& texto, Icono icono, Botones botones, IdMensaje)
{
    Pinta();
    const QString tipo = NombreIcono(icono);
    Escribe(QStringLiteral("\n---- Instalación%1 ----\n%2\n")
                .arg(tipo.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(tipo), SinCrLf(texto)));
    if (botones == Botones::Aceptar) {
        Escribe(QStringLiteral("[Aceptar] Pulse Intro para continuar. "));
        QString linea;
        LeeLinea(linea);
        Escribe(QStringLiteral("\n"));
        return Respuesta::Aceptar;
    }
    // End of the input answers No: nothing is created or cancelled without a Yes.
    const int elegida = Elige({QStringLiteral("Sí"), QStringLiteral("No")});
    return elegida == 0 ? Respuesta::Si : Respuesta::No;
}
