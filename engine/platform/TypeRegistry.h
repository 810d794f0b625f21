#pragma once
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
    template <class Base, class T>
    static void Register(const std::string& fullName) {
        std::lock_guard lock(Mutex());
        // insert_or_assign, not operator[]: an Entry has no empty state to start from.
        Entries().insert_or_assign(fullName, Entry{std::type_index(typeid(Base)), &Make<Base, T>});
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
        void* (*make)();
    };
    template <class Base, class T>
    static void* Make() {
        return static_cast<void*>(static_cast<Base*>(new T()));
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
