#pragma once
#include "engine/platform/Log.h"
#include "framework/statics/Data.h"
#include "framework/statics/OrderedIndex.h"
#include "framework/util/ExtensionMethod.h"
#include "framework/util/JsonNode.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Kestrune::Statics {

/// The registry of static-table records of the environment (see Engine::HostContext), per record type (the exact
/// type, never its bases), by id and by key, each in the order the records were
/// added. Records are owned here for the life of the environment; lookups hand out
/// shared pointers into it and never fail: they give null, 0 or an empty list.
/// Main thread only.
class DataBase {
public:
    enum class TYPE_BY : int { ID = 0, KEY = 1 };

    /// Read by nothing; kept as part of the registry's surface.
    static inline bool initialized = false;

    /// Adds the rows of a table text as records of type T. The text is a JSON array:
    /// element 0 a header object whose members "id" and "key" announce the columns,
    /// then one object per row. A row is registered under its id when the id column is
    /// announced and the id is 1 or more, under its key when the key column is
    /// announced and the key is not empty; then its fields are filled (DecodeTo) and,
    /// for a Data, ParseJson() is called. Rows that are not objects are skipped. Text
    /// that is not an array of at least two elements logs "!!!" (error) and adds
    /// nothing. An id or key already registered for T keeps its first record (error
    /// line); the later row can still be reached by its other column. A text already
    /// parsed as T adds nothing and logs nothing: the records live for the process,
    /// so a second session in it that loads the same tables finds them there.
    template <class T>
    static void Parse(std::string_view jsonString);
    /// The same; a null text does nothing.
    template <class T>
    static void Parse(const std::string* jsonString) {
        if (jsonString) Parse<T>(std::string_view(*jsonString));
    }

    /// Records in T's id map; 0 without one (a table with keys only counts 0).
    template <class T>
    static int GetCount() {
        const Table<T>* t = Find<T>();
        return t ? static_cast<int>(t->byId.size()) : 0;
    }
    template <class T>
    static T* Get(int id) {
        const Table<T>* t = Find<T>();
        if (!t) return nullptr;
        T* const* found = t->byId.Find(id);
        return found ? *found : nullptr;
    }
    /// Keys compare exactly (case-sensitive).
    template <class T>
    static T* Get(std::string_view key) {
        const Table<T>* t = Find<T>();
        if (!t) return nullptr;
        T* const* found = t->byKey.Find(key);
        return found ? *found : nullptr;
    }
    template <class T>
    static std::vector<int> GetIds() {
        std::vector<int> out;
        if (const Table<T>* t = Find<T>())
            for (const auto& [id, record] : t->byId.entries()) out.push_back(id);
        return out;
    }
    template <class T>
    static std::vector<std::string> GetKeys() {
        std::vector<std::string> out;
        if (const Table<T>* t = Find<T>())
            for (const auto& [key, record] : t->byKey.entries()) out.push_back(key);
        return out;
    }
    /// The records of the id map (ID) or the key map (KEY) in the order they were
    /// added; empty without that map or for another `by`. A new list each time.
    template <class T>
    static std::vector<T*> GetValues(TYPE_BY by) {
        std::vector<T*> out;
        const Table<T>* t = Find<T>();
        if (!t) return out;
        if (by == TYPE_BY::ID)
            for (const auto& entry : t->byId.entries()) out.push_back(entry.second);
        else if (by == TYPE_BY::KEY)
            for (const auto& entry : t->byKey.entries()) out.push_back(entry.second);
        return out;
    }
    template <class T>
    static std::vector<T*> GetValuesToList(TYPE_BY by) {
        return GetValues<T>(by);
    }

    /// Forgets every table (a process restart, in tests). Pointers handed out before
    /// dangle afterwards.
    static void ResetForTests();

private:
    struct TableBase {
        virtual ~TableBase() = default;
    };

    template <class T>
    struct Table : TableBase {
        // A deque keeps its elements in place as it grows, and allocates them in blocks.
        std::deque<T> records;
        // Empty until a table of T announces the column, and never removed.
        OrderedIndex<int, T*> byId;
        OrderedIndex<std::string, T*> byKey;
        /// Hash and length of each text parsed into this table.
        std::vector<std::pair<std::size_t, std::size_t>> parsed;
    };

    static std::unordered_map<std::type_index, std::unique_ptr<TableBase>>& Tables();
    static void LogDuplicate(const char* column, const std::string& value, const std::string& typeName);

    template <class T>
    static Table<T>* Find() {
        auto& tables = Tables();
        auto it = tables.find(std::type_index(typeid(T)));
        return it == tables.end() ? nullptr : static_cast<Table<T>*>(it->second.get());
    }
    template <class T>
    static Table<T>& FindOrCreate() {
        auto& slot = Tables()[std::type_index(typeid(T))];
        if (!slot) slot = std::make_unique<Table<T>>();
        return *static_cast<Table<T>*>(slot.get());
    }
};

template <class T>
void DataBase::Parse(std::string_view jsonString) {
    static_assert(std::is_default_constructible_v<T>, "a record type needs a parameterless constructor");
    const Util::JsonNode root = Util::JsonNode::Parse(jsonString);
    if (!root.IsArray() || root.size() < 2) {
        Engine::Log::Error("!!!");
        return;
    }
    const Util::JsonNode header = root.at(0);
    const bool byId = header.Has("id");
    const bool byKey = header.Has("key");

    Table<T>& table = FindOrCreate<T>();
    const std::pair<std::size_t, std::size_t> seen{std::hash<std::string_view>{}(jsonString), jsonString.size()};
    if (std::find(table.parsed.begin(), table.parsed.end(), seen) != table.parsed.end()) return;
    table.parsed.push_back(seen);
    const std::size_t count = root.size();
    if (byId) table.byId.Reserve(count - 1);
    if (byKey) table.byKey.Reserve(count - 1);
    for (std::size_t i = 1; i < count; ++i) {
        const Util::JsonNode row = root.at(i);
        if (!row.IsObject()) continue;
        T* raw = &table.records.emplace_back();
        bool reachable = false;
        if (byId) {
            const int id = row.MemberInt("id");
            if (id >= 1) {
                if (table.byId.Insert(id, raw)) {
                    reachable = true;
                } else {
                    LogDuplicate("id", std::to_string(id), Util::ExtensionMethod::RecordDetail::TypeName(typeid(T)));
                }
            }
        }
        if (byKey) {
            std::string key = row.MemberValue("key");
            if (!key.empty()) {
                if (table.byKey.Insert(key, raw)) {
                    reachable = true;
                } else {
                    LogDuplicate("key", key, Util::ExtensionMethod::RecordDetail::TypeName(typeid(T)));
                }
            }
        }
        Util::ExtensionMethod::DecodeTo(row, *raw);
        if constexpr (std::is_base_of_v<Data, T>) static_cast<Data*>(raw)->ParseJson();
        // A row in neither map can never be read, so it is not kept.
        if (!reachable) table.records.pop_back();
    }
}

} // namespace Kestrune::Statics
