#include "engine/platform/SharedLibraries.h"

namespace Kestrune::Engine::SharedLibraries {

std::span<const char* const> Curl() {
#if defined(__ANDROID__)
    // Packaged with the app: the loader finds it by its plain name.
    static constexpr const char* kNames[] = {"libcurl.so"};
#elif defined(__APPLE__)
    static constexpr const char* kNames[] = {"libcurl.4.dylib", "libcurl.dylib"};
#elif defined(_WIN32)
    static constexpr const char* kNames[] = {"libcurl-4.dll", "libcurl.dll"};
#else
    // ELF systems: the ABI's soname, then the development link.
    static constexpr const char* kNames[] = {"libcurl.so.4", "libcurl.so"};
#endif
    return kNames;
}

} // namespace Kestrune::Engine::SharedLibraries
