#pragma once
#include "framework/statics/IParser.h"

namespace Kestrune::Statics {

/// This game's table dispatch: "RemoteConfig" (exact case) becomes RemoteConfig
/// records; every other table name is ignored. A game adds a table type here.
class Parser : public IParser {
public:
    void ParseStatic(const std::string& key, const std::string& jsonString) override;
};

/// Registers the types of this folder that are created by name, so far the parser
/// as "Kestrune.Statics.Parser". The app calls it once at start-up.
void RegisterTypes();

} // namespace Kestrune::Statics
