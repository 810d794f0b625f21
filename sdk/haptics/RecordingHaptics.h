#pragma once
#include "sdk/haptics/Haptics.h"

#include <vector>

namespace Kestrune::Sdk {

/// Test double: remembers every pulse in order.
class RecordingHaptics : public Haptics {
public:
    std::vector<HapticType> played;
    void Play(HapticType type) override { played.push_back(type); }
};

} // namespace Kestrune::Sdk
