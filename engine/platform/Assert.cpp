#include "engine/platform/Assert.h"

#include "engine/platform/Log.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace Kestrune::Engine {

void AssertionFailed(std::string_view condition, std::string_view why, const char* file, int line) {
    std::string message = "engine invariant broken: ";
    message += why;
    message += " (" + std::string(condition) + ", " + file + ":" + std::to_string(line) + ")";
    const std::string trace = Log::CaptureStackTrace(2);
    // Straight to stderr as well: a test that mutes the log must still show why it stopped.
    std::fprintf(stderr, "[Assert] %s\n%s", message.c_str(), trace.c_str());
    Log::Write(LogType::Assert, message, trace);
    std::abort();
}

} // namespace Kestrune::Engine
