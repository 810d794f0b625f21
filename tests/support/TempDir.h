#pragma once
#include <string>

namespace Kestrune::Testing {

/// A new empty folder under the system's temp folder, removed with everything in it
/// when the object goes. Throws when no folder can be made.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// The folder, without a trailing "/".
    const std::string& path() const { return _path; }
    /// A path inside the folder.
    std::string operator/(const std::string& name) const { return _path + "/" + name; }

private:
    std::string _path;
};

/// A TempDir that is the persistent data folder from its start (with prefs read
/// afresh from it), so that nothing a test does reaches the real one.
class TempDataDir : public TempDir {
public:
    TempDataDir();
};

} // namespace Kestrune::Testing
