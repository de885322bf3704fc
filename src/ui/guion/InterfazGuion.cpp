#include "ui/guion/InterfazGuion.h"

QStringList InterfazGuion::TextosMensajes() const {
    QStringList textos;
    for (const auto& m : mensajes) textos << m.texto;
    return textos;
}

void InterfazGuion::OcultaVentana() { ventanaVisible = false; eventos << "OcultaVentana"; }
void InterfazGuion::ActivaTemporizador(int ms) { temporizadorMs = ms; eventos << QString("ActivaTemporizador %1").arg(ms); }
void InterfazGuion::MuestraVentana() { ventanaVisible = true; eventos << "MuestraVentana"; }
void InterfazGuion::ColocaPantallas() { eventos << "ColocaPantallas"; }
void InterfazGuion::PonTitulo(const QString& texto) { titulo = texto; eventos << "PonTitulo " + texto; }
void InterfazGuion::OcultaPantallas() { panelVisible = -1; eventos << "OcultaPantallas"; }
void InterfazGuion::MuestraPanel(int i) { panelVisible = i; eventos << QString("MuestraPanel %1").arg(i); }

void InterfazGuion::PonTextoPantalla(int i, const QString& texto) {
    textosPantalla[i] = texto;
    eventos << QString("PonTextoPantalla %1").arg(i);
}

void InterfazGuion::PonTituloBoton(int i, const QString& t) { titulosBoton[i] = t; eventos << QString("PonTituloBoton %1 %2").arg(i).arg(t); }
void InterfazGuion::PonBotonVisible(int i, bool v) { botonVisible[i] = v; eventos << QString("PonBotonVisible %1 %2").arg(i).arg(v); }
void InterfazGuion::PonBotonActivo(int i, bool a) { botonActivo[i] = a; eventos << QString("PonBotonActivo %1 %2").arg(i).arg(a); }
QString InterfazGuion::TextoCarpeta() { return textoCarpeta; }
void InterfazGuion::PonTextoCarpeta(const QString& t) { textoCarpeta = t; eventos << "PonTextoCarpeta " + t; }
void InterfazGuion::FocoCarpeta() { ++focoCarpeta; eventos << "FocoCarpeta"; }

QString InterfazGuion::BuscaCarpeta() {
    eventos << "BuscaCarpeta";
    return std::exchange(seleccionCarpeta_, QString());
}

void InterfazGuion::PonBarraVisible(bool v) { barraVisible = v; eventos << QString("PonBarraVisible %1").arg(v); }

void InterfazGuion::PonValorBarra(double v) {
    valorBarra = v;
    valoresBarra.push_back(v);
    eventos << QString("PonValorBarra %1").arg(v);
}

void InterfazGuion::PonTextoCopiando(const QString& t) {
    textoCopiando = t;
    textosCopiando << t;
    eventos << "PonTextoCopiando " + t;
}

void InterfazGuion::PonCursorEspera(bool e) { cursorEspera = e; eventos << QString("PonCursorEspera %1").arg(e); }

void InterfazGuion::Cede() {
    ++cesiones;
    if (alCeder) alCeder();
}

Respuesta InterfazGuion::Mensaje(const QString& texto, Icono icono, Botones botones, IdMensaje id) {
    Respuesta respuesta = Respuesta::Aceptar;
    if (botones == Botones::SiNo) {
        respuesta = Respuesta::No;
        auto& cola = respuestas_[id];
        if (!cola.empty()) {
            respuesta = cola.front();
            cola.pop_front();
        }
    }
    mensajes.push_back({texto, icono, botones, id, respuesta});
    eventos << "Mensaje " + texto;
    return respuesta;
}
