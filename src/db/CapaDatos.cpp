// The database layer's state and its installation for a scope.
#include "db/CapaDatos.h"

#include <stdexcept>

#include "db/mod_SQL_COMUN.h"
#include "platform/Plataforma.h"

CapaDatos::CapaDatos(Plataforma& plataforma_, Interfaz& interfaz_) : plataforma(plataforma_), interfaz(interfaz_) {
    // The lambda keeps a reference to the platform member, so the engine turns each database path
    // into a host path through the platform that outlives this layer.
    motor.PonTraductorRutas([&p = plataforma](const QString& ruta) { return p.RutaHost(ruta); });
    motor.PonClaveMarcada(SQL_MarcaClave(), [] { return SQL_ClaveBaseDatos(); });
    // Seconds, possibly with decimals; anything else keeps the engine's 30 s.
    bool valido = false;
    // For example, "2.5" gives 2500 ms. Unparsable text, a negative value or more than 3600 s
    // leave the engine's default, and the upper bound also keeps the milliseconds well within int.
    const double segundos =
        plataforma.VariableEntorno(QStringLiteral("INSTALADOR_ESPERA_BLOQUEO")).trimmed().toDouble(&valido);
    if (valido && segundos >= 0 && segundos <= 3600) motor.PonEsperaBloqueo(static_cast<int>(segundos * 1000));
}

std::unique_ptr<CapaDatos> SQL_CapaInicia(Plataforma& plataforma, Interfaz& interfaz) {
    return std::make_unique<CapaDatos>(plataforma, interfaz);
}

CapaDatos& SQL_Capa() {
    // It is null when no CapaDatos is alive, because each layer makes itself current through its
    // ambito_ member.
    CapaDatos* capa = jet::Ambito<CapaDatos>::Actual();
    if (!capa) throw std::logic_error("SQL_CapaInicia no se ha llamado");
    return *capa;
}

Plataforma& SQL_CapaPlataforma() { return SQL_Capa().plataforma; }
Interfaz& SQL_CapaInterfaz() { return SQL_Capa().interfaz; }
