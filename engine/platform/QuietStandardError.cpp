/*
 * Points the standard error descriptor at /dev/null and restores the saved copy on destruction.
 */
#include "engine/platform/QuietStandardError.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace Kestrune::Engine {

QuietStandardError::QuietStandardError() {
    std::fflush(stderr);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    _saved = ::dup(STDERR_FILENO);
    if (_saved >= 0) ::dup2(null, STDERR_FILENO);
    ::close(null);
}

QuietStandardError::~QuietStandardError() {
    if (_saved < 0) return;
    // Text still buffered from the quiet period must go before the old target returns.
    std::fflush(stderr);
    ::dup2(_saved, STDERR_FILENO);
    ::close(_saved);
}

} // namespace Kestrune::Engine
