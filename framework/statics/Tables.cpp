#include "framework/statics/Tables.h"

#include "engine/platform/Log.h"
#include "framework/statics/RemoteConfig.h"

#include <algorithm>
#include <mutex>

namespace Kestrune::Statics {

namespace {
struct Entry {
    std::string name;
    std::type_index type;
    std::string typeName;
    std::function<void(std::string_view)> parse;
};
std::vector<Entry>& Entries() {
    // The framework's own table; a game's are added to it.
    static std::vector<Entry> entries{{"RemoteConfig", std::type_index(typeid(RemoteConfig)),
                                       Util::ExtensionMethod::RecordDetail::TypeName(typeid(RemoteConfig)),
                                       [](std::string_view text) { DataBase::Parse<RemoteConfig>(text); }}};
    return entries;
}
// One dispatch for the process, like the type registry: which record type a table
// name means does not depend on the host. Hosts on several threads read it at once.
std::mutex& Mutex() {
    static std::mutex m;
    return m;
}
Entry* Find(const std::string& name) {
    auto& e = Entries();
    auto it = std::find_if(e.begin(), e.end(), [&](const Entry& x) { return x.name == name; });
    return it == e.end() ? nullptr : &*it;
}
} // namespace

bool Tables::AddEntry(const std::string& name, std::type_index type, std::string typeName,
                      std::function<void(std::string_view)> parse) {
    std::string kept;
    {
        std::lock_guard lock(Mutex());
        if (Entry* e = Find(name)) {
            if (e->type == type) return true;
            kept = e->typeName;
        } else {
            Entries().push_back({name, type, std::move(typeName), std::move(parse)});
            return true;
        }
    }
    // Logged outside the lock: a log listener may do anything.
    Engine::Log::Error("[Tables.Add] " + name + " 테이블은 이미 " + kept + "(으)로 등록되어 있습니다. " + typeName +
                       "(으)로 바꾸지 않습니다.");
    return false;
}

bool Tables::Parse(const std::string& name, std::string_view jsonString) {
    std::function<void(std::string_view)> parse;
    {
        std::lock_guard lock(Mutex());
        if (Entry* e = Find(name)) parse = e->parse;
    }
    if (!parse) return false;
    parse(jsonString);
    return true;
}

bool Tables::Contains(const std::string& name) {
    std::lock_guard lock(Mutex());
    return Find(name) != nullptr;
}

std::vector<std::string> Tables::Names() {
    std::lock_guard lock(Mutex());
    std::vector<std::string> out;
    for (const Entry& e : Entries()) out.push_back(e.name);
    return out;
}

void Tables::Remove(const std::string& name) {
    std::lock_guard lock(Mutex());
    std::erase_if(Entries(), [&](const Entry& e) { return e.name == name; });
}

} // namespace Kestrune::Statics
