/*
 * Maps the event enumerations to fixed texts, one overload per type, so the argument's type picks
 * the table. The enumerations share numbers, and 1 is "Start" for a progression status but
 * "Source" for a resource flow.
 */
#include "sdk/analytics/GameAnalytics.h"

namespace Kestrune::Sdk {

const char* ToString(ProgressionStatus status) {
    switch (status) {
    case ProgressionStatus::Start: return "Start";
    case ProgressionStatus::Complete: return "Complete";
    case ProgressionStatus::Fail: return "Fail";
    }
    // Reached only by a value cast from outside the enumeration; 0 is such a value, since the
    // enumerators start at 1.
    return "Invalid";
}

const char* ToString(ResourceFlow flow) {
    switch (flow) {
    case ResourceFlow::Source: return "Source";
    case ResourceFlow::Sink: return "Sink";
    }
    return "Invalid";
}

const char* ToString(AdAction action) {
    switch (action) {
    case AdAction::Clicked: return "Clicked";
    case AdAction::Show: return "Show";
    case AdAction::FailedShow: return "FailedShow";
    case AdAction::RewardReceived: return "RewardReceived";
    }
    return "Invalid";
}

const char* ToString(AdType type) {
    switch (type) {
    case AdType::RewardedVideo: return "RewardedVideo";
    case AdType::Interstitial: return "Interstitial";
    case AdType::Banner: return "Banner";
    }
    return "Invalid";
}

// "Unknown" is a real reason with the value 1, while "Invalid" means that the value is no reason
// at all.
const char* ToString(NoAdReason reason) {
    switch (reason) {
    case NoAdReason::Unknown: return "Unknown";
    case NoAdReason::Offline: return "Offline";
    case NoAdReason::NoFill: return "NoFill";
    case NoAdReason::InternalError: return "InternalError";
    case NoAdReason::InvalidRequest: return "InvalidRequest";
    case NoAdReason::UnableToPrecache: return "UnableToPrecache";
    }
    return "Invalid";
}

} // namespace Kestrune::Sdk
