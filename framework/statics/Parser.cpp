#include "framework/statics/Parser.h"

#include "engine/platform/TypeRegistry.h"
#include "framework/statics/DataBase.h"
#include "framework/statics/RemoteConfig.h"

namespace Kestrune::Statics {

void Parser::ParseStatic(const std::string& key, const std::string& jsonString) {
    if (key == "RemoteConfig") DataBase::Parse<RemoteConfig>(jsonString);
}

void RegisterTypes() { Engine::TypeRegistry::Register<IParser, Parser>("Kestrune.Statics.Parser"); }

} // namespace Kestrune::Statics
