/*
 * Maps review error codes to their names for readable output; a number outside the enum, such as
 * 9, falls through the switch and gives "Invalid".
 */
#include "sdk/review/Review.h"

namespace Kestrune::Sdk {

const char* ToString(ReviewErrorCode code) {
    switch (code) {
    case ReviewErrorCode::NoError: return "NoError";
    case ReviewErrorCode::ServiceUnavailable: return "ServiceUnavailable";
    case ReviewErrorCode::NotInstalledFromStore: return "NotInstalledFromStore";
    case ReviewErrorCode::InvalidRequest: return "InvalidRequest";
    case ReviewErrorCode::InternalError: return "InternalError";
    }
    return "Invalid";
}

} // namespace Kestrune::Sdk
