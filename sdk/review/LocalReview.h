#pragma once
#include "sdk/review/Review.h"

#include <cstdint>
#include <memory>
#include <set>

namespace Kestrune::Sdk {

/// The store review on the device. A request completes at the next drain of
/// Engine::MainThread with fresh information (or with `requestError` when that is
/// set); a launch shows the ReviewPrompt and completes once it is closed, or at
/// once when headless. Each piece of information launches one flow: a second
/// launch with it, or one with information this service never gave, completes with
/// InvalidRequest and a warning.
class LocalReview : public Review {
public:
    LocalReview();
    void RequestReviewInfo(InfoCallback done) override;
    void LaunchReviewFlow(const ReviewInfo& info, LaunchCallback done) override;

    /// Makes every following request fail with this code (NoError: succeed).
    void SetRequestError(ReviewErrorCode code) { _requestError = code; }
    int requests() const { return _requests; }

private:
    ReviewErrorCode _requestError = ReviewErrorCode::NoError;
    std::uint64_t _nextToken = 1;
    std::set<std::uint64_t> _unused;
    int _requests = 0;
};

} // namespace Kestrune::Sdk
