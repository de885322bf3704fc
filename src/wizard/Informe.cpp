// Public address request and installation report. Without a network client there is no
// address, and without an address no report is sent.
#include "wizard/frm_Instalacion.h"

void frm_Instalacion::ConsultaIPPublica() {
    if (red == nullptr) LbIPPublica.clear();
}

void frm_Instalacion::EnviaInforme(const QString&) {
    if (LbIPPublica.isEmpty()) return;
}

void frm_Instalacion::Mail1_Done() {}
