#pragma once
#include "engine/physics/NarrowPhase.h"

namespace Kestrune::Engine::NarrowPhase::Detail {

/// This thread's counts of the distance queries (NarrowPhaseDistance.cpp) and of
/// the time-of-impact queries (NarrowPhaseTimeOfImpact.cpp). Each lives in the file
/// of its query, so the linker takes both files wherever ThisThread() is used.
extern thread_local Counts distanceCounts;
extern thread_local Counts impactCounts;

} // namespace Kestrune::Engine::NarrowPhase::Detail
