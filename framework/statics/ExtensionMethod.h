#pragma once
#include <string>
#include <string_view>

namespace Kestrune::Statics::ExtensionMethod {

/// The localised text for key `o`: the English text of its Locale record, with every
/// backslash-n pair turned into a line feed. Without a record it logs
/// "<color=#FF0000>Not Found : " + o + "</color>" (information) and gives `o`.
std::string Locale(std::string_view o);

} // namespace Kestrune::Statics::ExtensionMethod
