// The engine error number an operation raises; 0 when it raises nothing.
#pragma once

#include "db/jet/ErrorMotor.h"

template <typename F>
long NumeroDe(F&& f) {
    try {
        f();
    } catch (const jet::ErrorMotor& e) {
        return e.Numero();
    }
    return 0;
}
