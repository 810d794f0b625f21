#pragma once
#include "engine/platform/Log.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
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
        std::lock_guard lock(Mutex());
        auto& entries = Entries();
        if (auto it = entries.find(fullName); it != entries.end()) {
            if (it->second.base == base && it->second.type == type) return true;
            RefuseTaken(fullName);
            return false;
        }
        entries.emplace(fullName, Entry{base, type, &Make<Base, T>});
        return true;
    }

    template <class Base>
    static std::unique_ptr<Base> Create(const std::string& fullName) {
        void* (*make)() = nullptr;
        {
            std::lock_guard lock(Mutex());
            auto it = Entries().find(fullName);
            if (it == Entries().end() || it->second.base != std::type_index(typeid(Base))) return nullptr;
            make = it->second.make;
        }
        return std::unique_ptr<Base>(static_cast<Base*>(make()));
    }

    static bool Contains(const std::string& fullName) {
        std::lock_guard lock(Mutex());
        return Entries().count(fullName) != 0;
    }
    static void Unregister(const std::string& fullName) {
        std::lock_guard lock(Mutex());
        Entries().erase(fullName);
    }

private:
    // One registry for the process: the types a program knows do not depend on
    // the host. Hosts on several threads register and create at once.
    struct Entry {
        std::type_index base;
        std::type_index type;
        void* (*make)();
    };
    template <class Base, class T>
    static void* Make() {
        return static_cast<void*>(static_cast<Base*>(new T()));
    }
    static void RefuseTaken(const std::string& fullName) {
        Log::Error("[TypeRegistry.Register] " + fullName + " is taken by another type; it is kept");
    }
    static std::map<std::string, Entry>& Entries() {
        static std::map<std::string, Entry> entries;
        return entries;
    }
    static std::mutex& Mutex() {
        static std::mutex m;
        return m;
    }
};

} // namespace Kestrune::Engine
