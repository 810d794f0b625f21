#pragma once
#include "framework/statics/IParser.h"

namespace Kestrune::Statics {

/// The framework's parser: each table becomes the records that Tables maps its
/// name to ("RemoteConfig", exact case, from the start); every other table name is
/// ignored without a message. A game adds a table type with Tables::Add<T>(name),
/// or gives the Loader a parser of its own.
class Parser : public IParser {
public:
    void ParseStatic(const std::string& key, const std::string& jsonString) override;
};

/// Registers the types of this folder that are created by name, so far the parser
/// as "Kestrune.Statics.Parser", as a default: a game's own parser under that name
/// wins, registered before or after. The runtime calls it at start-up; calling it
/// again is harmless.
void RegisterTypes();

} // namespace Kestrune::Statics
