// A platform whose single-instance check fails with an exception the wizard does not handle,
// to show that the frontends still end the program visibly.
#pragma once

#include <stdexcept>

#include "platform/PlataformaPosix.h"

class PlataformaSinBloqueo : public PlataformaPosix {
public:
    using PlataformaPosix::PlataformaPosix;
    bool OtraInstanciaEnMarcha() override { throw std::runtime_error("sin bloqueo"); }
};
