#pragma once
// MD5 (RFC 1321) over a byte string. Kept in the tree because one checksum is all the
// framework needs, and a crypto library is a large dependency to cross-build for the web.
// MD5 is not a security measure here: it names and checks data, nothing more.

#include <array>
#include <cstdint>
#include <string_view>

namespace Kestrune::Util::Md5 {

using Digest = std::array<std::uint8_t, 16>;

Digest Of(std::string_view bytes);

} // namespace Kestrune::Util::Md5
