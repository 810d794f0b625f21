#pragma once
// Shared pieces of the data-layer tests: a fixed local clock and whole-file reads
// and writes, beside the common temp folder and log capture.
#include "engine/platform/DateTime.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"
#include "support/Files.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kestrune::DataTesting {

using Kestrune::Testing::LogCapture;
using Kestrune::Testing::TempDir;

/// The local clock stands still at a settable time while alive.
class FixedNow {
public:
    explicit FixedNow(Engine::DateTime at) : _now(at) {
        Engine::DateTime::SetNowSource([this] { return _now; });
    }
    ~FixedNow() { Engine::DateTime::SetNowSource({}); }
    void Set(Engine::DateTime at) { _now = at; }
    void Advance(double seconds) { _now = _now.AddSeconds(seconds); }

private:
    Engine::DateTime _now;
};

inline std::string ReadAll(const std::string& path) {
    return Engine::ReadFile(path).value_or(std::string("<missing>"));
}

using Testing::WriteBytes;

} // namespace Kestrune::DataTesting
