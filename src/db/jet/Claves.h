// The row keys a recordset has reached, in reading order. A table read in key order (the usual
// case) gives runs of consecutive keys, kept as one entry per run: a few bytes for the whole
// read instead of eight per row, and no fresh memory to touch as the rows go by. Once runs stop
// paying (too short on average), the keys are kept one by one.
#pragma once

#include <QtGlobal>
#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

namespace jet {

class Claves {
public:
    void push_back(qint64 clave) {
        // The usual case, inline: the key right after the last one goes on with the last run.
        if (prolongable_ && clave == siguiente_) {
            ++total_;
            Espera(clave);
            return;
        }
        Agrega(clave);
    }

    qint64 operator[](size_t posicion) const {
        if (sueltas_) return claves_[posicion];
        // The last run that starts at or before posicion.
        const auto it = std::upper_bound(
            tramos_.begin(), tramos_.end(), posicion, [](size_t p, const Tramo& t) { return p < t.desde; });
        const Tramo& t = *(it - 1);
        return t.primera + static_cast<qint64>(posicion - t.desde);
    }

    size_t size() const { return total_; }

private:
    struct Tramo {
        qint64 primera; // key at position desde; the run goes on with primera + 1, + 2...
        size_t desde;
    };
    static constexpr size_t kMinimoTramos = 64;

    // The key that would go on with the last run, when runs are kept and one can follow.
    void Espera(qint64 clave) {
        prolongable_ = !sueltas_ && clave < std::numeric_limits<qint64>::max();
        if (prolongable_) siguiente_ = clave + 1;
    }

    void Agrega(qint64 clave);
    void Desagrupa();

    std::vector<Tramo> tramos_;
    std::vector<qint64> claves_;
    size_t total_ = 0;
    bool sueltas_ = false;
    bool prolongable_ = false;
    qint64 siguiente_ = 0;
};

} // namespace jet
