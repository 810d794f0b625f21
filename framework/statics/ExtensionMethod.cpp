/*
 * Looks up the Locale record for a key and copies its English text in one pass, unescaping line
 * breaks.
 */
#include "framework/statics/ExtensionMethod.h"

#include "engine/platform/Log.h"
#include "framework/statics/DataBase.h"
#include "framework/statics/Locale.h"

namespace Kestrune::Statics::ExtensionMethod {

std::string Locale(std::string_view o) {
    const Statics::Locale* record = DataBase::Get<Statics::Locale>(o);
    if (record == nullptr) {
        Engine::Log::Info("<color=#FF0000>Not Found : " + std::string(o) + "</color>");
        return std::string(o);
    }
    std::string out;
    out.reserve(record->en.size());
    for (std::size_t i = 0; i < record->en.size(); ++i) {
        // The bounds test comes before the look-ahead, so a backslash ending the text is copied as
        // is.
        if (record->en[i] == '\\' && i + 1 < record->en.size() && record->en[i + 1] == 'n') {
            out.push_back('\n');
            // Steps over the n too, so the four characters a\nb become three.
            ++i;
        } else {
            out.push_back(record->en[i]);
        }
    }
    return out;
}

} // namespace Kestrune::Statics::ExtensionMethod
