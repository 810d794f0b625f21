#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace Kestrune::Util::Base64 {

/// Standard Base64 (A-Z, a-z, 0-9, "+", "/", "=" padding, no line breaks).
std::string Encode(std::string_view bytes);
/// The bytes of a standard Base64 text, or none when it is not one. White space is
/// skipped (a file that ends in a line break still decodes); the length must then be
/// a multiple of 4 and "=" may only pad the end.
std::optional<std::string> Decode(std::string_view text);

} // namespace Kestrune::Util::Base64
