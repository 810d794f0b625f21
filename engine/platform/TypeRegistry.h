#pragma once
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
    template <class Base, class T>
    static void Register(const std::string& fullName) {
        // insert_or_assign, not operator[]: an Entry has no empty state to start from.
        Entries().insert_or_assign(fullName,
                                   Entry{std::type_index(typeid(Base)), [] { return static_cast<void*>(static_cast<Base*>(new T())); }});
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
        std::function<void*()> make;
    };
    static std::map<std::string, Entry>& Entries() {
        static std::map<std::string, Entry> entries;
        return entries;
    }
};

} // namespace Kestrune::Engine
