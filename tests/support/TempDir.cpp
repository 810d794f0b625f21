/*
 * Makes a scratch folder for a test and deletes it with the object, and can point the engine's
 * persistent data there.
 */
#include "support/TempDir.h"

#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace Kestrune::Testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrune-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters in place.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
    _path = pattern;
}

TempDir::~TempDir() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
}

TempDataDir::TempDataDir() {
    // The path comes first, so that Reload reads from the new folder.
    Engine::Paths::SetPersistentDataPath(path());
    Engine::Prefs::Reload();
}

} // namespace Kestrune::Testing
