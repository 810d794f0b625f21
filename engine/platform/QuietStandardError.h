#pragma once

namespace Kestrune::Engine {

/// While it lives, what the process writes to standard error goes nowhere. For
/// the calls of system libraries that print their own lines while they probe (the
/// sound system looking for a device), so that a failure is reported once, in our
/// own words. Nothing of ours should log while it lives. Main thread only.
class QuietStandardError {
public:
    QuietStandardError();
    ~QuietStandardError();
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int _saved = -1;
};

} // namespace Kestrune::Engine
