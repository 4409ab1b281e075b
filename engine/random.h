#pragma once
// The game's uniform 32-bit random source. Seeded, so that the same seed gives the same game.
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    static Random& shared();
    void seed(uint32_t s) { gen_.seed(s); }
    uint32_t next_u32() { return static_cast<uint32_t>(gen_()); }
    // Uniform in [0, 1).
    float next_float() { return static_cast<float>(next_u32() >> 8) * (1.0f / 16777216.0f); }
    // Uniform in [-1, 1).
    float next_minus1_1() { return next_float() * 2.0f - 1.0f; }

private:
    std::mt19937 gen_{5489u};
};

}  // namespace engine
