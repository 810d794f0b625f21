#pragma once
#include <optional>
#include <string>
#include <vector>

namespace Kestrune::Sdk {

/// What game analytics must know before it starts: the currencies and item types
/// that resource events may use. Packaged as the JSON resource
/// "<product>/GameAnalyticsSettings": {"currencies": [...], "itemTypes": [...]}.
struct GameAnalyticsSettings {
    /// "<product>/GameAnalyticsSettings", the product being Application's identity.
    static std::string ResourcePath();

    std::vector<std::string> currencies;
    std::vector<std::string> itemTypes;

    /// None, with the reason in `error`, for text that is not such an object.
    static std::optional<GameAnalyticsSettings> Parse(const std::string& json, std::string* error = nullptr);
    /// The packaged resource; none (and an error line) when it is missing or broken.
    static std::optional<GameAnalyticsSettings> LoadPackaged();
};

} // namespace Kestrune::Sdk
