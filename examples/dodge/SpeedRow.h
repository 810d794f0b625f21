#pragma once
#include "framework/statics/Data.h"

namespace Dodge {

/// One row of the "Speeds" table (assets/Resources/text/statics/Speeds_1.json):
/// from `after` seconds into a run, a block drops every `every` seconds at `speed`
/// metres a second.
class SpeedRow : public Kestrune::Statics::Data {
public:
    float after = 0.f;
    float every = 1.f;
    float speed = 6.f;
};
BOOST_DESCRIBE_STRUCT(SpeedRow, (Kestrune::Statics::Data), (after, every, speed))

} // namespace Dodge
