// Profile decoding: any file content either gives a record or is refused, never a
// crash; a record that loads writes back to a text that loads to the same record.
#include "engine/platform/Log.h"
#include "framework/core/ExtensionMethod.h"
#include "framework/core/User.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using Kestrune::Core::User;

static void CheckRoundTrip(std::string_view fileText) {
    auto record = User::UserData::FromFileText(fileText);
    if (!record) return;
    const std::string json = record->ToJson();
    auto again = User::UserData::FromFileText(Kestrune::Core::ExtensionMethod::EncodeToBase64(json));
    if (!again || again->ToJson() != json) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool muted = (Kestrune::Engine::Log::SetMuted(true), true);
    (void)muted;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The bytes as a stored file, and as the JSON inside one.
    CheckRoundTrip(input);
    CheckRoundTrip(Kestrune::Core::ExtensionMethod::EncodeToBase64(input));
    Kestrune::Core::ExtensionMethod::DecodeFromBase64(input);
    return 0;
}
