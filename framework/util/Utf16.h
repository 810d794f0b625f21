#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace Kestrune::Util::Utf16 {

/// Our texts are UTF-8; these convert to and from UTF-16 code units, the unit in
/// which lengths and escapes of the framework's text utilities are counted.

/// Invalid UTF-8 sequences become U+FFFD.
std::u16string FromUtf8(std::string_view text);
/// An unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view units);
/// None when `units` holds an unpaired surrogate.
std::optional<std::string> ToUtf8Strict(std::u16string_view units);

/// The UTF-16 little-endian bytes of `text`, without a byte-order mark.
std::string ToLittleEndianBytes(std::string_view text);
/// Code units read from little-endian byte pairs; none for an odd byte count.
std::optional<std::u16string> FromLittleEndianBytes(std::string_view bytes);

} // namespace Kestrune::Util::Utf16
