/*
 * Moves raw bytes to and from disk in binary mode, so line endings are not translated.
 */
#include "support/Files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace Kestrune::Testing {

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Closing flushes the buffer, so a write that fails late still shows in the check below.
    out.close();
    if (!out) ADD_FAILURE() << "could not write " << path;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace Kestrune::Testing
