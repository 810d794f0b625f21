// Table parsing: any text registers rows or nothing, and every lookup afterwards
// gives records that are really there.
#include "engine/platform/Log.h"
#include "framework/statics/DataBase.h"
#include "framework/statics/Locale.h"
#include "framework/statics/RemoteConfig.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Kestrune::Statics;

// The lists from GetIds and GetKeys must match GetValues and GetValuesToList position by position.
// A count that disagrees, a missing or different record, an id below 1 or an empty key aborts,
// which is how the fuzzer learns of a failure.
template <class T>
static void CheckLookups() {
    const auto ids = DataBase::GetIds<T>();
    if (static_cast<int>(ids.size()) != DataBase::GetCount<T>()) std::abort();
    const auto byId = DataBase::GetValues<T>(DataBase::TYPE_BY::ID);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        T* record = DataBase::Get<T>(ids[i]);
        if (!record || record != byId[i] || ids[i] < 1) std::abort();
    }
    const auto keys = DataBase::GetKeys<T>();
    const auto byKey = DataBase::GetValuesToList<T>(DataBase::TYPE_BY::KEY);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        T* record = DataBase::Get<T>(keys[i]);
        if (!record || record != byKey[i] || keys[i].empty()) std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The initializer of a function-local static runs on the first call only, so logging is muted
    // once for the whole fuzzing process.
    static bool muted = (Kestrune::Engine::Log::SetMuted(true), true);
    (void)muted;
    const std::string text(reinterpret_cast<const char*>(data), size);
    DataBase::Parse<RemoteConfig>(text);
    DataBase::Parse<Locale>(text);
    DataBase::Parse<RemoteConfig>(text); // a second parse of the same type adds to it
    CheckLookups<RemoteConfig>();
    CheckLookups<Locale>();
    // The tables outlive this call, so rows must be dropped here or the next input would be
    // checked together with them.
    DataBase::ResetForTests();
    return 0;
}
