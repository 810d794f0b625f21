#include "engine/platform/Random.h"

namespace Kestrune::Engine {

namespace {
std::mt19937& Gen() {
    static std::mt19937 gen(12345u);
    return gen;
}
} // namespace

void Random::InitState(std::uint32_t seed) { Gen().seed(seed); }
std::mt19937& Random::Generator() { return Gen(); }

float Random::Value() {
    // 24 random bits over 2^24 - 1 steps, so both 0 and 1 are reachable.
    std::uint32_t bits = Gen()() >> 8;
    return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1u);
}

float Random::Range(float a, float b) { return a + (b - a) * Value(); }

int Random::Range(int a, int b) {
    if (b <= a) return a;
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
    std::uniform_int_distribution<std::uint64_t> dist(0, span - 1);
    return static_cast<int>(a + static_cast<std::int64_t>(dist(Gen())));
}

} // namespace Kestrune::Engine
