#pragma once
#include <optional>
#include <string>

namespace Kestrune::Engine {

/// Packaged resources under the assets folder's "Resources/". A resource path has no
/// extension ("text/statics/versions"); the loader takes the first file that carries
/// one of the known extensions (.json, .txt, .bytes, .png), or none. A file on the
/// file system is read only when it is a regular file within its kind's cap (text
/// and tables 32 MiB, images 64 MiB, sounds 64 MiB), without ever waiting on a pipe
/// or a device; anything else gives none and one error line naming the file. A file
/// the file system does not hold is read through SDL_RWops (an APK's assets).
class Resources {
public:
    static std::optional<std::string> LoadText(const std::string& path);
    static std::optional<std::string> LoadBytes(const std::string& path);
    /// The file that a resource path resolves to, or none.
    static std::optional<std::string> Resolve(const std::string& path);
    /// Reads any packaged file by its path relative to the assets folder.
    static std::optional<std::string> ReadAsset(const std::string& relativePath);
};

} // namespace Kestrune::Engine
