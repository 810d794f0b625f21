/*
 * Forwards each table's text to the process-wide Tables dispatch, dropping its result, and
 * registers that forwarder as the default parser.
 */
#include "framework/statics/Parser.h"

#include "engine/platform/TypeRegistry.h"
#include "framework/statics/Tables.h"

namespace Kestrune::Statics {

void Parser::ParseStatic(const std::string& key, const std::string& jsonString) { Tables::Parse(key, jsonString); }

void RegisterTypes() { Engine::TypeRegistry::RegisterDefault<IParser, Parser>("Kestrune.Statics.Parser"); }

} // namespace Kestrune::Statics
