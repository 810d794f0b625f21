#pragma once
#include <boost/describe/class.hpp>

#include <string>

namespace Kestrune::Statics {

/// Base of every static-table record: one row, found by `id` (1 or more) and/or by
/// `key` (non-empty) in DataBase.
class Data {
public:
    virtual ~Data() = default;

    int id = 0;
    std::string key;

    /// Called once on every record right after its fields were filled from its row,
    /// so a record type can derive further values from them.
    virtual void ParseJson() {}
};
BOOST_DESCRIBE_STRUCT(Data, (), (id, key))

} // namespace Kestrune::Statics
