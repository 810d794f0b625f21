#include "framework/statics/DataBase.h"

#include "engine/platform/HostContext.h"

namespace Kestrune::Statics {

namespace {
template <class Map>
struct TableSet {
    Map tables;
};
} // namespace

std::unordered_map<std::type_index, std::unique_ptr<DataBase::TableBase>>& DataBase::Tables() {
    // The loaded tables belong to the environment, like the data folder they came from.
    static constinit Engine::ContextLocal<TableSet<std::unordered_map<std::type_index, std::unique_ptr<TableBase>>>,
                                          Engine::ContextScope::Environment>
        tables;
    return tables.Get().tables;
}

void DataBase::LogDuplicate(const char* column, const std::string& value, const std::string& typeName) {
    Engine::Log::Error("[DataBase.Parse] " + typeName + "의 " + column + " '" + value +
                       "'이(가) 중복되었습니다. 첫 행을 유지합니다.");
}

void DataBase::ResetForTests() { Tables().clear(); }

} // namespace Kestrune::Statics
