// Where a key does not go on with the last run: a new run, or the keys kept one by one.
#include "db/jet/Claves.h"

namespace jet {

void Claves::Agrega(qint64 clave) {
    if (sueltas_) {
        claves_.push_back(clave);
    } else {
        tramos_.push_back({clave, total_});
        if (tramos_.size() >= kMinimoTramos && tramos_.size() * 2 > total_ + 1) Desagrupa();
    }
    ++total_;
    Espera(clave);
}

void Claves::Desagrupa() {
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

} // namespace jet
