#pragma once

namespace Kestrune::Sdk {

/// Kinds of one-shot pulse; each has its own strength and length.
enum class HapticType { Light, Medium, Heavy, Warning };

const char* ToString(HapticType type);

/// One-shot haptic pulses. Main thread only.
class Haptics {
public:
    /// The implementation in use (Services::Haptics()).
    static Haptics& Get();

    virtual ~Haptics() = default;
    virtual void Play(HapticType type) = 0;
    /// The one-shot warning pulse, with the defaults of its kind.
    void PlayWarning() { Play(HapticType::Warning); }
};

} // namespace Kestrune::Sdk
