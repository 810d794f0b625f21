#include "sdk/haptics/LocalHaptics.h"

#include "engine/platform/Log.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <mutex>

namespace Kestrune::Sdk {

namespace {
// SDL counts its subsystems' users without a lock: environments on two threads
// start and stop the haptic one in turn.
std::mutex& SubsystemMutex() {
    static std::mutex m;
    return m;
}
} // namespace

LocalHaptics::Pulse LocalHaptics::PulseOf(HapticType type) {
    switch (type) {
    case HapticType::Light: return {0.3f, 20};
    case HapticType::Medium: return {0.5f, 30};
    case HapticType::Heavy: return {0.8f, 40};
    case HapticType::Warning: return {0.7f, 60};
    }
    // Values outside the enum get the Medium pulse here, while Play rejects them earlier.
    return {0.5f, 30};
}

LocalHaptics::~LocalHaptics() {
    std::lock_guard lock(SubsystemMutex());
    // The device must be closed before its subsystem is shut down.
    if (_device) SDL_HapticClose(_device);
    if (_subsystem) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void LocalHaptics::Open() {
    // Set before anything can fail, so a failed opening is not tried again on each pulse.
    _opened = true;
    std::lock_guard lock(SubsystemMutex());
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
        Engine::Log::Info(std::string("[Haptics] no haptic subsystem: ") + SDL_GetError());
        return;
    }
    // Remembered even if no device follows, since the successful start still needs its matching
    // quit.
    _subsystem = true;
    if (SDL_NumHaptics() <= 0) return;
    _device = SDL_HapticOpen(0);
    if (_device == nullptr) return;
    if (SDL_HapticRumbleSupported(_device) != SDL_TRUE || SDL_HapticRumbleInit(_device) != 0) {
        SDL_HapticClose(_device);
        _device = nullptr;
    }
}

void LocalHaptics::Play(HapticType type) {
    const int index = static_cast<int>(type);
    if (index < 0 || index >= static_cast<int>(_byType.size())) return;
    ++_pulses;
    ++_byType[index];
#ifdef __EMSCRIPTEN__
    // A phone's browser vibrates through the page (where it can: not every one does),
    // and only once the player has touched it (before, it refuses with an error line).
    const int millis = static_cast<int>(PulseOf(type).millis);
    // clang-format off
    if (EM_ASM_INT({
            if (!navigator.vibrate) return 0;
            if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return 0;
            return navigator.vibrate($0) ? 1 : 0;
        }, millis))
        ++_played;
    // clang-format on
    return;
#endif
    if (!_opened) Open();
    if (_device == nullptr) return;
    const Pulse pulse = PulseOf(type);
    if (SDL_HapticRumblePlay(_device, pulse.strength, pulse.millis) == 0) ++_played;
}

} // namespace Kestrune::Sdk
