#pragma once
#include "engine/core/Component.h"
#include "framework/statics/Data.h"

#include <string>

namespace Minimal {

/// One row of the "Targets" table (assets/Resources/text/statics/Targets_1.json):
/// where a ball drops from, how big it is, what it is worth and its colour.
class TargetRow : public Kestrune::Statics::Data {
public:
    float x = 0.f;
    float radius = 0.5f;
    int points = 1;
    std::string color = "FFFFFF";
};
BOOST_DESCRIBE_STRUCT(TargetRow, (Kestrune::Statics::Data), (x, radius, points, color))

/// Marks a ball that can be popped, and what it is worth.
class Target : public Kestrune::Engine::Behaviour {
public:
    int points = 1;
};

} // namespace Minimal
