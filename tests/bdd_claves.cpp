// The row keys a recordset keeps: every position must give back the key read there, whether
// the keys came in runs, scattered, or first one way and then the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

#include "db/jet/Claves.h"

using jet::Claves;

namespace {

// Builds cuantas consecutive keys upward from desde; Seguidas(1, 3) gives 1, 2, 3.
std::vector<qint64> Seguidas(qint64 desde, int cuantas) {
    std::vector<qint64> v;
    for (int i = 0; i < cuantas; ++i) v.push_back(desde + i);
    return v;
}

// The keys 1..cuantas, shuffled by a generator with the fixed seed 7, so every run gets the same
// order and a failing position can be repeated.
std::vector<qint64> Barajadas(int cuantas) {
    std::vector<qint64> v = Seguidas(1, cuantas);
    std::shuffle(v.begin(), v.end(), std::mt19937(7));
    return v;
}

// Takes a by value so it can append b to that copy and return it; nesting two calls joins three
// lists.
std::vector<qint64> Une(std::vector<qint64> a, const std::vector<qint64>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Caso {
    const char* nombre;
    std::vector<qint64> claves;
};

TEST(BddClaves, CadaPosicionDevuelveSuClave) {
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    // "en orden con huecos" is 1..100, then 500..599, then 101..150: a jump forward and then a run
    // that resumes below the last key. The last case runs up to kMax and then gives kMin, which
    // must not count as the next key of that run.
    const Caso casos[] = {
        {"una sola", {42}},
        {"en orden de clave", Seguidas(1, 5000)},
        {"en orden con huecos", Une(Une(Seguidas(1, 100), Seguidas(500, 100)), Seguidas(101, 50))},
        {"descendentes", {9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"repetida no alarga el tramo", {5, 5, 6, 6}},
        {"barajadas: pasan a guardarse sueltas", Barajadas(3000)},
        {"tramos largos y luego barajadas", Une(Seguidas(1000, 4000), Barajadas(2000))},
        {"barajadas y luego tramos largos", Une(Barajadas(2000), Seguidas(10000, 4000))},
        {"extremos sin desbordar", {kMin, kMax, kMax - 1, kMin + 1, -1, 0, 1}},
        {"tramo que llega al máximo", {kMax - 2, kMax - 1, kMax, kMin}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Claves claves;
        // ASSERT_EQ leaves the whole test at the first wrong position, so the cases after it are
        // skipped.
        for (const qint64 k : c.claves) claves.push_back(k);
        ASSERT_EQ(claves.size(), c.claves.size());
        for (size_t p = 0; p < c.claves.size(); ++p) ASSERT_EQ(claves[p], c.claves[p]) << "posición " << p;
    }
}

} // namespace
