#pragma once
#include <cstdint>
#include <random>

namespace Kestrune::Engine {

/// The shared, seedable random generator of the running host (run state of the
/// current context: each host draws from its own, seeded by its configuration).
class Random {
public:
    static void InitState(std::uint32_t seed);
    /// Uniform float in [a, b], both ends included.
    static float Range(float a, float b);
    /// Uniform int in [a, b), the upper end excluded; gives a when b <= a.
    static int Range(int a, int b);
    /// Uniform float in [0, 1], both ends included.
    static float Value();
    static std::mt19937& Generator();
};

} // namespace Kestrune::Engine
