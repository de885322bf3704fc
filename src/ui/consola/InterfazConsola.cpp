// The wizard in a terminal: screens written as text, buttons as numbered choices.
#include "ui/consola/InterfazConsola.h"

#include <QStringList>
#include <istream>
#include <ostream>
#include <string>

#include "engine/mod_Ficheros.h"
#include "platform/FinPrograma.h"
#include "platform/Plataforma.h"
#include "platform/Textos.h"
#include "wizard/frm_Instalacion.h"

namespace {

// "S&alir" -> "Salir"; "&&" stays a literal "&".
QString SinMnemonico(const QString& titulo) {
    QString limpio;
    for (int i = 0; i < titulo.size(); ++i) {
        if (titulo[i] == QLatin1Char('&') && i + 1 < titulo.size()) ++i;
        limpio += titulo[i];
    }
    return limpio;
}

QString NombreIcono(Icono icono) {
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

} // namespace

InterfazConsola::InterfazConsola(Plataforma& plataforma, std::istream& entrada, std::ostream& salida)
    : plataforma_(plataforma), entrada_(entrada), salida_(salida) {}

int InterfazConsola::Ejecuta(frm_Instalacion& logica) {
    const auto fin = EjecutaEvento(*this, [&] {
        logica.Form_Load();
        // No window has to settle here, so the start-up tick comes at once.
        if (estado_.temporizadorMs != 0) logica.Timer1_Timer();
        for (;;) {
            switch (PideAccion()) {
                case Accion::Adelante: logica.SSCommand1_Click(0); break;
                case Accion::Salida: logica.SSCommand1_Click(1); break;
                case Accion::Examinar: logica.cmdExaminar_Click(); break;
            }
        }
    });
    Pinta();
    salida_.flush();
    return fin.value_or(static_cast<int>(CodigoSalida::ErrorInstalacion));
}

void InterfazConsola::Escribe(const QString& texto) {
    // Texts from the package (Setup.lst) may hold escape sequences or NUL: they are shown, never
    // sent to the terminal to act.
    const QByteArray bytes = SustituyeControles(ConLineasLocales(texto)).toUtf8();
    salida_.write(bytes.constData(), bytes.size());
}

bool InterfazConsola::LeeLinea(QString& linea) {
    salida_.flush();
    std::string leida;
    if (!std::getline(entrada_, leida)) return false;
    if (!leida.empty() && leida.back() == '\r') leida.pop_back();
    linea = QString::fromUtf8(leida.data(), qsizetype(leida.size()));
    return true;
}

void InterfazConsola::Pinta() {
    if (!estado_.visible) return;
    if (estado_.titulo != tituloEscrito_) {
        Escribe(QStringLiteral("\n%1\n%2\n").arg(estado_.titulo, QString(estado_.titulo.size(), QLatin1Char('='))));
        tituloEscrito_ = estado_.titulo;
    }
    const int panel = IndicePanel(estado_.pantalla);
    if (panel >= 0 && (panel != panelEscrito_ || estado_.textos[panel] != textoEscrito_)) {
        // Progress lines still waiting belong to the screen written before.
        for (const QString& linea : std::as_const(lineasProgreso_)) Escribe(linea);
        lineasProgreso_.clear();
        Escribe(ConLineasLocales(estado_.textos[panel]) + QLatin1Char('\n'));
        panelEscrito_ = panel;
        textoEscrito_ = estado_.textos[panel];
    }
    for (const QString& linea : std::as_const(lineasProgreso_)) Escribe(linea);
    lineasProgreso_.clear();
}

int InterfazConsola::Elige(const QStringList& opciones) {
    for (int i = 0; i < opciones.size(); ++i) Escribe(QStringLiteral("  %1) %2\n").arg(i + 1).arg(opciones[i]));
    for (;;) {
        Escribe(QStringLiteral("Opción: "));
        QString linea;
        if (!LeeLinea(linea)) return -1;
        bool esNumero = false;
        const int numero = linea.trimmed().toInt(&esNumero);
        if (esNumero && numero >= 1 && numero <= opciones.size()) return numero - 1;
        Escribe(QStringLiteral("Opción no válida.\n"));
    }
}

void InterfazConsola::PideCarpeta() {
    Escribe(QStringLiteral("\nCarpeta de destino: %1\n").arg(carpeta_));
    Escribe(QStringLiteral("Nueva carpeta (Intro para conservarla): "));
    QString linea;
    // Taken as typed: the wizard decides what a blank or partial path means.
    if (LeeLinea(linea) && !linea.isEmpty()) carpeta_ = linea;
}

InterfazConsola::Accion InterfazConsola::PideAccion() {
    Pinta();
    const int panel = IndicePanel(estado_.pantalla);
    if (panel == PanelCarpeta) PideCarpeta();
    QStringList opciones;
    std::vector<Accion> acciones;
    for (int i = 0; i < 2; ++i) {
        const EstadoBoton& boton = estado_.botones[i];
        if (boton.visible && boton.activo) {
            opciones << SinMnemonico(boton.titulo);
            acciones.push_back(i == 0 ? Accion::Adelante : Accion::Salida);
        }
    }
    if (panel == PanelCarpeta) {
        opciones << QStringLiteral("Examinar...");
        acciones.push_back(Accion::Examinar);
    }
    if (acciones.empty()) {
        Escribe(QStringLiteral("No hay ninguna opción disponible.\n"));
        throw FinPrograma(CodigoSalida::ErrorInstalacion);
    }
    Escribe(QStringLiteral("\n"));
    const int elegida = Elige(opciones);
    if (elegida >= 0) return acciones[elegida];
    // End of the input: the finish screen closes as its button would; elsewhere nobody is
    // left to answer, so the installation is abandoned.
    if (panel == PanelFin && estado_.botones[1].visible && estado_.botones[1].activo) return Accion::Salida;
    Escribe(QStringLiteral("\nFin de la entrada: instalación cancelada.\n"));
    throw FinPrograma(CodigoSalida::CanceladaUsuario);
}

QString InterfazConsola::LineaProgreso(const QString& texto, bool conPorcentaje) const {
    const QString barra = conPorcentaje ? QStringLiteral("[%1%]").arg(qRound(qBound(0.0, estado_.valorBarra, 100.0)), 3)
                                        : QStringLiteral("[    ]");
    return texto.isEmpty() ? barra + QLatin1Char('\n')
                           : barra + QLatin1Char(' ') + ConLineasLocales(texto) + QLatin1Char('\n');
}

void InterfazConsola::Muestra(const EstadoVentana& estado) {
    if (estado.escriturasCarpeta != estado_.escriturasCarpeta) carpeta_ = estado.carpeta;
    const bool barraCambia = estado.valorBarra != estado_.valorBarra;
    const bool enProgreso = IndicePanel(estado.pantalla) == PanelProgreso && estado.barraVisible;
    // A caption waits for its step's bar value: the next value shown, or the same one when the
    // next caption (or the end of the bar) comes first.
    if (!copiandoPendiente_.isEmpty() && !barraCambia && (estado.copiando != estado_.copiando || !enProgreso)) {
        lineasProgreso_ << LineaProgreso(copiandoPendiente_, true);
        copiandoPendiente_.clear();
    }
    const QString pendiente = copiandoPendiente_;
    if (estado.copiando != estado_.copiando) copiandoPendiente_ = enProgreso ? estado.copiando : QString();
    estado_ = estado;
    if (barraCambia && enProgreso) {
        lineasProgreso_ << LineaProgreso(pendiente, true);
        if (!pendiente.isEmpty() && copiandoPendiente_ == pendiente) copiandoPendiente_.clear();
    }
}

QString InterfazConsola::TextoCarpeta() { return carpeta_; }

QString InterfazConsola::BuscaCarpeta() {
    Pinta();
    QStringList unidades;
    for (QChar unidad : plataforma_.Unidades()) unidades << QString(unidad) + QLatin1Char(':');
    Escribe(QStringLiteral("\nBuscar Carpeta (unidades: %1)\n").arg(unidades.join(QLatin1Char(' '))));
    for (;;) {
        Escribe(QStringLiteral("Carpeta existente (Intro para cancelar): "));
        QString linea;
        if (!LeeLinea(linea) || linea.isEmpty()) return {};
        try {
            // A path that does not exist is refused without a message, as in the window.
            if (ExisteDirectorio(plataforma_, linea)) return linea;
        } catch (const ErrorPlataforma& error) {
            // A drive that is not there says so, as the window's drive list does; a malformed
            // name is just a folder that does not exist.
            if (error.Numero() == ErrorPlataforma::DispositivoNoDisponible ||
                error.Numero() == ErrorPlataforma::RutaNoEncontrada)
                Mensaje(QStringLiteral("El dispositivo no está listo,"), Icono::Critico, Botones::Aceptar);
        }
    }
}

void InterfazConsola::Cede() {
    Pinta();
    salida_.flush();
}

Respuesta InterfazConsola::MuestraMensaje(const QString& texto, Icono icono, Botones botones, IdMensaje) {
    // A box in the middle of a file: its caption first, its bar value when it comes.
    if (!copiandoPendiente_.isEmpty()) {
        lineasProgreso_ << LineaProgreso(copiandoPendiente_, false);
        copiandoPendiente_.clear();
    }
    Pinta();
    const QString tipo = NombreIcono(icono);
    Escribe(QStringLiteral("\n---- Instalación%1 ----\n%2\n")
                .arg(tipo.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(tipo), ConLineasLocales(texto)));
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
