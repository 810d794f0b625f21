#include "framework/statics/DataBase.h"

namespace Kestrune::Statics {

std::unordered_map<std::type_index, std::unique_ptr<DataBase::TableBase>>& DataBase::Tables() {
    static std::unordered_map<std::type_index, std::unique_ptr<TableBase>> tables;
    return tables;
}

void DataBase::LogDuplicate(const char* column, const std::string& value, const std::string& typeName) {
    Engine::Log::Error("[DataBase.Parse] " + typeName + "의 " + column + " '" + value + "'이(가) 중복되었습니다. 첫 행을 유지합니다.");
}

void DataBase::ResetForTests() { Tables().clear(); }

} // namespace Kestrune::Statics
