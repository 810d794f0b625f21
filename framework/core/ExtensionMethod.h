#pragma once
#include <optional>
#include <string>
#include <string_view>

/// The Base64 text pair of the profile store. The one implementation lives in
/// Kestrune::Util::ExtensionMethod; these forward to it, so both give the same text.
namespace Kestrune::Core::ExtensionMethod {

/// Standard Base64 (with padding, no line breaks) of the text's UTF-16
/// little-endian bytes, without a byte-order mark.
std::string EncodeToBase64(std::string_view txt);
/// The reverse; text that is not Base64 logs an error and gives the empty text.
std::string DecodeFromBase64(std::string_view base64);
/// The strict reverse: none (with the reason) for text that is not Base64 or bytes
/// that are not UTF-16LE text.
std::optional<std::string> TryDecodeFromBase64(std::string_view base64, std::string* whyNot = nullptr);

} // namespace Kestrune::Core::ExtensionMethod
