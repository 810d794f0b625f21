#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace Kestrune::Engine::SettingsCheck {

/// The one way every settings file (docs/SETTINGS.md) reports what it cannot use, so
/// that a misspelt key or a file left out of the package never goes unnoticed:
/// each is one warning that names the file and the key, and the run goes on with
/// the defaults.

/// "[Settings] <file>: unknown key "<key>" (ignored)".
void UnknownKey(std::string_view file, std::string_view key);
/// "[Settings] <file>: "<key>" <what> (the default is kept)", e.g. "is not a number".
void WrongValue(std::string_view file, std::string_view key, std::string_view what);
/// "[Settings] <file> is missing (the defaults are used)".
void Missing(std::string_view file);
/// "[Settings] <file> is not a JSON object (the defaults are used)".
void NotAnObject(std::string_view file);

/// An UnknownKey warning for every member of `object` (a JSON object) that is not
/// among `known`; `prefix` ("impression.") goes before the key in the warning.
template <class Json>
void UnknownKeys(const Json& object, std::initializer_list<std::string_view> known, std::string_view file,
                 std::string_view prefix = {}) {
    if (!object.is_object()) return;
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool ok = false;
        for (std::string_view k : known) ok = ok || it.key() == k;
        if (!ok) UnknownKey(file, std::string(prefix) + it.key());
    }
}

} // namespace Kestrune::Engine::SettingsCheck
