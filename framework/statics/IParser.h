#pragma once
#include <string>

namespace Kestrune::Statics {

/// Receives every static-data table the loader obtains, by table name.
class IParser {
public:
    virtual ~IParser() = default;
    virtual void ParseStatic(const std::string& key, const std::string& jsonString) = 0;
};

} // namespace Kestrune::Statics
