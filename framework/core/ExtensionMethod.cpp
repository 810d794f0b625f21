/*
 * Passes arguments and results straight through, whyNot included, without testing it for null;
 * Util is found through the enclosing Kestrune namespace, so encoding changes belong there.
 */
#include "framework/core/ExtensionMethod.h"

#include "framework/util/ExtensionMethod.h"

namespace Kestrune::Core::ExtensionMethod {

std::string EncodeToBase64(std::string_view txt) { return Util::ExtensionMethod::EncodeToBase64(txt); }
std::string DecodeFromBase64(std::string_view base64) { return Util::ExtensionMethod::DecodeFromBase64(base64); }
std::optional<std::string> TryDecodeFromBase64(std::string_view base64, std::string* whyNot) {
    return Util::ExtensionMethod::TryDecodeFromBase64(base64, whyNot);
}

} // namespace Kestrune::Core::ExtensionMethod
