/*
 * Words the settings warnings and logs them through Log::Warning; nothing is returned or changed
 * here, so falling back to a default is up to the caller.
 */
#include "engine/platform/SettingsCheck.h"

#include "engine/platform/Log.h"

namespace Kestrune::Engine::SettingsCheck {

namespace {
// The view is copied into a string first, since `+` does not join a literal and a string_view.
std::string Head(std::string_view file) { return "[Settings] " + std::string(file); }
} // namespace

void UnknownKey(std::string_view file, std::string_view key) {
    Log::Warning(Head(file) + ": unknown key \"" + std::string(key) + "\" (ignored)");
}

void WrongValue(std::string_view file, std::string_view key, std::string_view what) {
    Log::Warning(Head(file) + ": \"" + std::string(key) + "\" " + std::string(what) + " (the default is kept)");
}

void Missing(std::string_view file) { Log::Warning(Head(file) + " is missing (the defaults are used)"); }

void NotAnObject(std::string_view file) { Log::Warning(Head(file) + " is not a JSON object (the defaults are used)"); }

} // namespace Kestrune::Engine::SettingsCheck
