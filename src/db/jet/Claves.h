// The row keys a recordset has reached, in reading order. A table read in key order (the usual
// case) gives runs of consecutive keys, kept as one entry per run: a few bytes for the whole
// read instead of eight per row, and no fresh memory to touch as the rows go by. Once runs stop
// paying (too short on average), the keys are kept one by one.
#pragma once

#include <QtGlobal>
#include <algorithm>
#include <cstddef>
#include <vector>

namespace jet {

class Claves {
public:
    void push_back(qint64 clave) {
        if (sueltas_) {
            claves_.push_back(clave);
        } else if (!Prolonga(clave)) {
            tramos_.push_back({clave, total_});
            if (tramos_.size() >= kMinimoTramos && tramos_.size() * 2 > total_ + 1) Desagrupa();
        }
        ++total_;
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

    // True when clave comes right after the last run's keys (unsigned: no overflow).
    bool Prolonga(qint64 clave) const {
        if (tramos_.empty()) return false;
        const Tramo& t = tramos_.back();
        return clave > t.primera && static_cast<quint64>(clave) - static_cast<quint64>(t.primera) == total_ - t.desde;
    }

    void Desagrupa() {
        const size_t hasta = total_ + 1; // the run just added holds one key
        claves_.reserve(hasta * 2);
        for (size_t i = 0; i < tramos_.size(); ++i) {
            const size_t fin = i + 1 < tramos_.size() ? tramos_[i + 1].desde : hasta;
            for (size_t p = tramos_[i].desde; p < fin; ++p)
                claves_.push_back(tramos_[i].primera + static_cast<qint64>(p - tramos_[i].desde));
        }
        tramos_.clear();
        tramos_.shrink_to_fit();
        sueltas_ = true;
    }

    std::vector<Tramo> tramos_;
    std::vector<qint64> claves_;
    size_t total_ = 0;
    bool sueltas_ = false;
};

} // namespace jet
