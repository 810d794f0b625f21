#pragma once
#include "framework/statics/DataBase.h"

#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Kestrune::Statics {

/// The table dispatch of the framework's parser (Parser): which record type each
/// table name becomes. "RemoteConfig" (exact case) is there from the start; a game
/// adds its own tables before the loading scene runs:
///     Statics::Tables::Add<Level>("Level");
/// Names compare exactly. One dispatch for the process, like Engine::TypeRegistry
/// (the records themselves are per environment, in DataBase); locked.
class Tables {
public:
    /// Maps table `name` to records of T. A name that already maps to another type
    /// keeps it (error line, false): one game's table never silently replaces
    /// another's. Adding the same name and type again is a no-op that gives true.
    template <class T>
    static bool Add(const std::string& name) {
        return AddEntry(name, std::type_index(typeid(T)), Util::ExtensionMethod::RecordDetail::TypeName(typeid(T)),
                        [](std::string_view text) { DataBase::Parse<T>(text); });
    }
    /// Parses a table's text as the records its name maps to; false, with nothing
    /// parsed and no message, for a name that maps to nothing.
    static bool Parse(const std::string& name, std::string_view jsonString);
    static bool Contains(const std::string& name);
    /// Registered names, in the order they were added.
    static std::vector<std::string> Names();
    /// Drops a name (a game that does not want the framework's table, tests).
    static void Remove(const std::string& name);

private:
    static bool AddEntry(const std::string& name, std::type_index type, std::string typeName,
                         std::function<void(std::string_view)> parse);
};

} // namespace Kestrune::Statics
