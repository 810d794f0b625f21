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
    /// keeps it (error line, false), unless what holds it is only a default (below),
    /// which gives way; Unregister frees a name. Registering the same pair again is a
    /// no-op that gives true.
    template <class Base, class T>
    static bool Register(const std::string& fullName) {
        return Add(fullName, Entry{typeid(Base), typeid(T), &Make<Base, T>, false});
    }
    /// A library's default for `fullName` (the framework's parser): it takes only a
    /// free name, quietly keeps a game's own type, and gives way to a later Register
    /// of another type. So a game may register its type before or after the library.
    template <class Base, class T>
    static bool RegisterDefault(const std::string& fullName) {
        return Add(fullName, Entry{typeid(Base), typeid(T), &Make<Base, T>, true});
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
        bool isDefault;
    };
    static bool Add(const std::string& fullName, Entry entry) {
        std::lock_guard lock(Mutex());
        auto& entries = Entries();
        auto it = entries.find(fullName);
        if (it == entries.end()) {
            entries.emplace(fullName, entry);
            return true;
        }
        Entry& held = it->second;
        if (held.base == entry.base && held.type == entry.type) {
            held.isDefault = held.isDefault && entry.isDefault;
            return true;
        }
        if (entry.isDefault) return false;
        if (held.isDefault) {
            held = entry;
            return true;
        }
        RefuseTaken(fullName);
        return false;
    }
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
