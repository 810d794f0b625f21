#pragma once
#include <string>

namespace Kestrune::Testing {

/// Writes `bytes` to `path` as they are, replacing the file, with the C++ library
/// rather than the engine's file calls (which are what many tests check). A file
/// that cannot be written fails the test.
void WriteBytes(const std::string& path, const std::string& bytes);

/// The whole file as it is on disk, read the same independent way; empty when it
/// cannot be read.
std::string ReadBytes(const std::string& path);

} // namespace Kestrune::Testing
