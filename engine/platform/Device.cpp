/*
 * Asks the operating system about the machine, with a fallback where a call fails.
 */
#include "engine/platform/Device.h"

#include <SDL.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <thread>

namespace Kestrune::Engine {

std::string Device::Name() {
    char host[256] = {0};
    // The last byte is held back and stays zero, so a cut name still ends.
    if (gethostname(host, sizeof host - 1) != 0) return {};
    return host;
}

std::string Device::Model() {
    std::ifstream in("/sys/devices/virtual/dmi/id/product_name");
    std::string model;
    // Without a usable DMI name, uname's hardware name (such as x86_64) is given.
    if (in && std::getline(in, model) && !model.empty()) return model;
    struct utsname u {};
    if (uname(&u) == 0) return u.machine;
    return {};
}

std::string Device::OperatingSystem() {
    struct utsname u {};
    std::string platform = SDL_GetPlatform();
    if (uname(&u) == 0) return platform + " " + u.release;
    return platform;
}

int Device::ProcessorCount() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return 1; // a page without threads: work that would be split runs on the caller
#endif
    unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency gives 0 when the count is unknown.
    return n == 0 ? 1 : static_cast<int>(n);
}

} // namespace Kestrune::Engine
