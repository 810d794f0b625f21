#pragma once
#include <cstdint>
#include <functional>
#include <optional>

namespace Kestrune::Sdk {

enum class ReviewErrorCode {
    NoError = 0,
    ServiceUnavailable = 1,
    NotInstalledFromStore = 2,
    InvalidRequest = 3,
    InternalError = 4
};

/// The enumerator's name ("NoError", "InvalidRequest", ...); "Invalid" outside it.
const char* ToString(ReviewErrorCode code);

/// What a review request hands back; good for one launch of the review flow.
struct ReviewInfo {
    std::uint64_t token = 0;
};

/// The store's in-app review: ask for review information, then launch the review
/// flow with it. Completions arrive on the main thread. Main thread only.
class Review {
public:
    using InfoCallback = std::function<void(ReviewErrorCode, std::optional<ReviewInfo>)>;
    using LaunchCallback = std::function<void(ReviewErrorCode)>;

    virtual ~Review() = default;
    /// `done` gets NoError with the information, or an error code and none.
    virtual void RequestReviewInfo(InfoCallback done) = 0;
    /// `done` runs when the flow is over; the store never says whether the user rated.
    virtual void LaunchReviewFlow(const ReviewInfo& info, LaunchCallback done) = 0;
};

} // namespace Kestrune::Sdk
