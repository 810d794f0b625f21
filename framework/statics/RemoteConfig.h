#pragma once
#include "framework/statics/Data.h"

#include <string>

namespace Kestrune::Statics {

/// One remote-configuration setting: `key` is one of the constants below and
/// `value` the setting as text, parsed by whoever reads it.
class RemoteConfig : public Data {
public:
    std::string value;

    static inline const std::string INTERSTIAL_START_LEVEL = "INTERSTIAL_START_LEVEL";
    static inline const std::string RANDOM_UNLOCK_COST = "RANDOM_UNLOCK_COST";
    static inline const std::string INTERSTIAL_N_SEC_N_SHOW = "INTERSTIAL_N_SEC_N_SHOW";
    static inline const std::string INTERSTIAL_INTERVAL = "INTERSTIAL_INTERVAL";
};
BOOST_DESCRIBE_STRUCT(RemoteConfig, (Data),
                      (value, INTERSTIAL_START_LEVEL, RANDOM_UNLOCK_COST, INTERSTIAL_N_SEC_N_SHOW, INTERSTIAL_INTERVAL))

} // namespace Kestrune::Statics
