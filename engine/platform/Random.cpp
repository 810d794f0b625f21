#include "engine/platform/Random.h"

#include "engine/platform/HostContext.h"

#include <algorithm>

namespace Kestrune::Engine {

namespace {
struct Generator {
    std::mt19937 gen{12345u};
};
constinit ContextLocal<Generator> gRandom;
std::mt19937& Gen() { return gRandom.Get().gen; }
} // namespace

void Random::InitState(std::uint32_t seed) { Gen().seed(seed); }
std::mt19937& Random::Generator() { return Gen(); }

float Random::Value() {
    // 24 random bits over 2^24 - 1 steps, so both 0 and 1 are reachable.
    std::uint32_t bits = Gen()() >> 8;
    return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1u);
}

float Random::Range(float a, float b) {
    const float v = Value();
    // a + (b - a) * 1 can round past b; the ends are returned as given and the
    // rest is held inside them, whichever of the two is larger.
    if (v >= 1.f) return b;
    if (v <= 0.f) return a;
    const float r = a + (b - a) * v;
    return std::clamp(r, std::min(a, b), std::max(a, b));
}

int Random::Range(int a, int b) {
    if (b <= a) return a;
    // Plain rejection sampling on the engine's 32-bit draws rather than
    // std::uniform_int_distribution, whose algorithm differs between standard
    // libraries: a seed gives the same game on the desktop and on the phone.
    const std::uint32_t span = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) - a);
    const std::uint32_t threshold = (0u - span) % span; // 2^32 mod span
    for (;;) {
        const std::uint32_t r = static_cast<std::uint32_t>(Gen()());
        if (r >= threshold) return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(r % span));
    }
}

} // namespace Kestrune::Engine
