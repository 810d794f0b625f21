#pragma once
#include "engine/platform/Log.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

namespace Kestrune::Engine {

/// Creates objects from their full type name ("Kestrune.Statics.Parser").
/// A type is registered under a name together with the interface it is created as;
/// `Create<Base>(name)` gives none for an unknown name or for a type registered as
/// another interface. Registration is explicit (a library's Register function), so
/// nothing depends on static initialisers surviving the linker.
class TypeRegistry {
public:
    /// Registers T, created as Base, under `fullName`. A name taken by another type
    /// keeps it (error line, false), so a library registering its defaults never
    /// replaces a game's own type, nor the other way round; Unregister frees a
    /// name. Registering the same pair again is a no-op that gives true.
    template <class Base, class T>
    static bool Register(const std::string& fullName) {
        const std::type_index base(typeid(Base)), type(typeid(T));
        auto& entries = Entries();
        if (auto it = entries.find(fullName); it != entries.end()) {
            if (it->second.base == base && it->second.type == type) return true;
            RefuseTaken(fullName);
            return false;
        }
        entries.emplace(fullName, Entry{base, type, [] { return static_cast<void*>(static_cast<Base*>(new T())); }});
        return true;
    }

    template <class Base>
    static std::unique_ptr<Base> Create(const std::string& fullName) {
        auto it = Entries().find(fullName);
        if (it == Entries().end() || it->second.base != std::type_index(typeid(Base))) return nullptr;
        return std::unique_ptr<Base>(static_cast<Base*>(it->second.make()));
    }

    static bool Contains(const std::string& fullName) { return Entries().count(fullName) != 0; }
    static void Unregister(const std::string& fullName) { Entries().erase(fullName); }

private:
    struct Entry {
        std::type_index base;
        std::type_index type;
        std::function<void*()> make;
    };
    static void RefuseTaken(const std::string& fullName) {
        Log::Error("[TypeRegistry.Register] " + fullName + " is taken by another type; it is kept");
    }
    static std::map<std::string, Entry>& Entries() {
        static std::map<std::string, Entry> entries;
        return entries;
    }
};

} // namespace Kestrune::Engine
