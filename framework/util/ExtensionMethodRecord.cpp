// The parts of the record mapping that do not depend on the record type.
#include "framework/util/RecordMapping.h"

#include "engine/platform/Demangle.h"
#include "engine/platform/Log.h"

namespace Kestrune::Util::ExtensionMethod {

namespace RecordDetail {

void LogNotJsonClass() { Engine::Log::Info("Not JsonClass!!!"); }

// Rewrites each "::" of the readable type name as a single ".", so "A::B" becomes "A.B". A lone
// colon is copied.
std::string TypeName(const std::type_info& type) {
    std::string name = Engine::TypeName(type);
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            out.push_back('.');
            ++i;
        } else {
            out.push_back(name[i]);
        }
    }
    return out;
}

// Without a format or precision, to_chars writes the shortest text that reads back as the same
// value of the same type, whatever the locale: 0.1f gives "0.1". Hence the template, since
// widening a float to double first would give more digits.
template <class Real>
static std::string Shortest(Real value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

std::string FloatText(float value) { return Shortest(value); }
std::string FloatText(double value) { return Shortest(value); }

} // namespace RecordDetail

// Turns "user_name" into "UserName". The first character is kept even when it is an underscore, so
// "_id" becomes "_Id". Several underscores in a row vanish together, and only ASCII letters change
// case.
std::string ConvertClassString(std::string_view inValue) {
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    std::string out;
    out.reserve(inValue.size());
    for (std::size_t i = 0; i < inValue.size(); ++i) {
        const char c = inValue[i];
        if (i == 0)
            out.push_back(upper(c));
        else if (c == '_')
            continue;
        else
            out.push_back(inValue[i - 1] == '_' ? upper(c) : c);
    }
    return out;
}

} // namespace Kestrune::Util::ExtensionMethod
