#pragma once
#include "sdk/haptics/Haptics.h"

#include <array>
#include <cstdint>

struct _SDL_Haptic;

namespace Kestrune::Sdk {

/// Pulses through SDL's haptic rumble on the first haptic device, when there is
/// one; otherwise (desktop without a pad, headless) a pulse does nothing but is
/// still counted. The haptic subsystem is opened on the first pulse, so services
/// that never vibrate never touch it.
class LocalHaptics : public Haptics {
public:
    struct Pulse {
        float strength;       ///< 0..1
        std::uint32_t millis; ///< length
    };
    /// Strength and length of each kind of pulse.
    static Pulse PulseOf(HapticType type);

    LocalHaptics() = default;
    ~LocalHaptics() override;
    LocalHaptics(const LocalHaptics&) = delete;
    LocalHaptics& operator=(const LocalHaptics&) = delete;

    void Play(HapticType type) override;

    int pulses() const { return _pulses; }
    int pulses(HapticType type) const { return _byType[static_cast<int>(type)]; }
    /// Pulses that a device actually played.
    int played() const { return _played; }
    bool hasDevice() const { return _device != nullptr; }

private:
    void Open();

    bool _opened = false;
    bool _subsystem = false;
    _SDL_Haptic* _device = nullptr;
    int _pulses = 0;
    int _played = 0;
    std::array<int, 4> _byType{};
};

} // namespace Kestrune::Sdk
