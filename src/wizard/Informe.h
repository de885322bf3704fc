// Public address request and installation report: the pieces the wizard's methods use, and the
// wiring that main calls once.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

#include "red/ClienteRedCurl.h"

class frm_Instalacion;
struct ResultadoInstalacion;
class Plataforma;

// Path of the address service on the maker's server.
inline const QString RutaServicioIP = QStringLiteral("/ZazuziIP.asp");

// Short date and time of the report: dd/MM/yyyy and HH:mm:ss (Spanish order, 24 hours).
QString FechaCorta(const QDateTime& momento);
QString HoraCorta(const QDateTime& momento);

// Message token: year, month, day and whole seconds since midnight as decimal text without
// leading zeros, then "Halcon"; 5 March 2027 at 01:00:00 gives "2027353600Halcon".
QString TokenMensaje(const QDateTime& momento);

// The five body lines of the report, numbered 0 to 4.
QStringList LineasInforme(const QDateTime& momento, const QString& ipPublica, const QString& codigoPrograma,
                          const QString& tituloActualizacion, const QString& versionActual);

// The body line added to the report of a run that did not succeed: CR LF, "Resultado:" padded
// to 19 characters, what happened and the failed steps.
QString LineaResultado(const ResultadoInstalacion& resultado);

// Reads the settings INSTALADOR_SERVICIO_IP, INSTALADOR_SMTP, INSTALADOR_BUZON_SOPORTE and
// INSTALADOR_BUZON_REMITENTE (environment first; an empty one takes the build's default of the
// same name), creates the libcurl client with the given limits and wires both into the wizard.
// The caller keeps the client alive as long as the wizard.
[[nodiscard]] std::unique_ptr<ClienteRed> ConfiguraInforme(frm_Instalacion& asistente, Plataforma& plataforma,
                                                           ConfiguracionRed limites = {});
