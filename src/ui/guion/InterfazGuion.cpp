#include "ui/guion/InterfazGuion.h"

#include <utility>

QStringList InterfazGuion::TextosMensajes() const {
    QStringList textos;
    for (const auto& m : mensajes) textos << m.texto;
    return textos;
}

// Records, for tests, each state the wizard shows as a diff against the previous one. Muestra
// appends one readable event per changed field and keeps the lists and counters a test reads.
// MuestraMensaje answers yes/no boxes from per-identifier queues and logs every box. BuscaCarpeta
// hands back a prepared selection once, and Cede calls the test's hook. The first Muestra reports
// only the fields that differ from a default EstadoVentana.
void InterfazGuion::Muestra(const EstadoVentana& nuevo) {
    ++muestras;
    // viejo refers to the member estado, which is overwritten only at the end, so every comparison
    // sees the previously shown state.
    const EstadoVentana& viejo = estado;
    if (nuevo.visible != viejo.visible) eventos << (nuevo.visible ? "MuestraVentana" : "OcultaVentana");
    if (nuevo.titulo != viejo.titulo) eventos << "PonTitulo " + nuevo.titulo;
    if (nuevo.pantalla != viejo.pantalla) {
        const int panel = IndicePanel(nuevo.pantalla);
        eventos << (panel < 0 ? QStringLiteral("OcultaPantallas") : QStringLiteral("MuestraPanel %1").arg(panel));
    }
    // The four screen texts and the two buttons are compared one by one. For example, a new
    // caption on button 0 logs "PonTituloBoton 0 <caption>".
    for (int i = 0; i < 4; ++i)
        if (nuevo.textos[i] != viejo.textos[i]) eventos << QStringLiteral("PonTextoPantalla %1").arg(i);
    for (int i = 0; i < 2; ++i) {
        const EstadoBoton& b = nuevo.botones[i];
        const EstadoBoton& a = viejo.botones[i];
        if (b.visible != a.visible) eventos << QStringLiteral("PonBotonVisible %1 %2").arg(i).arg(b.visible);
        if (b.titulo != a.titulo) eventos << QStringLiteral("PonTituloBoton %1 %2").arg(i).arg(b.titulo);
        if (b.activo != a.activo) eventos << QStringLiteral("PonBotonActivo %1 %2").arg(i).arg(b.activo);
    }
    // The write counter is compared rather than the text, so a rewrite with the same folder still
    // replaces whatever the test typed into textoCarpeta.
    if (nuevo.escriturasCarpeta != viejo.escriturasCarpeta) {
        textoCarpeta = nuevo.carpeta;
        eventos << "PonTextoCarpeta " + nuevo.carpeta;
    }
    if (nuevo.barraVisible != viejo.barraVisible)
        eventos << QStringLiteral("PonBarraVisible %1").arg(nuevo.barraVisible);
    if (nuevo.copiando != viejo.copiando) {
        textosCopiando << nuevo.copiando;
        eventos << "PonTextoCopiando " + nuevo.copiando;
    }
    if (nuevo.valorBarra != viejo.valorBarra) {
        valoresBarra.push_back(nuevo.valorBarra);
        eventos << QStringLiteral("PonValorBarra %1").arg(nuevo.valorBarra);
    }
    if (nuevo.cursorEspera != viejo.cursorEspera)
        eventos << QStringLiteral("PonCursorEspera %1").arg(nuevo.cursorEspera);
    if (nuevo.temporizadorMs != viejo.temporizadorMs) {
        temporizadorMs = nuevo.temporizadorMs;
        eventos << (nuevo.temporizadorMs ? QStringLiteral("ActivaTemporizador %1").arg(nuevo.temporizadorMs)
                                         : QStringLiteral("DesactivaTemporizador"));
    }
    // One increment per Muestra in which the focus counter changed, even if that counter jumped by
    // more than one.
    if (nuevo.focosCarpeta != viejo.focosCarpeta) {
        ++focoCarpeta;
        eventos << "FocoCarpeta";
    }
    estado = nuevo;
}

QString InterfazGuion::TextoCarpeta() { return textoCarpeta; }

QString InterfazGuion::BuscaCarpeta() {
    eventos << "BuscaCarpeta";
    // std::exchange returns the prepared selection and clears it, so a second opening without a
    // new PreparaBuscaCarpeta returns empty, meaning cancelled.
    return std::exchange(seleccionCarpeta_, QString());
}

void InterfazGuion::Cede() {
    ++cesiones;
    if (alCeder) alCeder();
}

Respuesta InterfazGuion::MuestraMensaje(const QString& texto, Icono icono, Botones botones, IdMensaje id) {
    Respuesta respuesta = Respuesta::Aceptar;
    // OK boxes always answer Aceptar and consume no queue entry. A yes/no box takes the front of
    // its identifier's queue; map::operator[] creates an empty queue when there is none, and the
    // answer stays No.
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
