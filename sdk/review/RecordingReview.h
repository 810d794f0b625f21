/*
 * Answers review calls inside the call itself, without the main-thread queue, and keeps what a
 * test needs to inspect. Launches succeed whatever information they carry, even if it is repeated.
 */
#pragma once
#include "sdk/review/Review.h"

#include <vector>

namespace Kestrune::Sdk {

/// Test double: completes requests at once with `requestError` and counts launches.
class RecordingReview : public Review {
public:
    ReviewErrorCode requestError = ReviewErrorCode::NoError;
    int requests = 0;
    std::vector<ReviewInfo> launches;

    void RequestReviewInfo(InfoCallback done) override {
        ++requests;
        if (!done) return;
        // The running count serves as the token: the first request gets 1 and the second 2, with
        // failed requests counted too.
        if (requestError == ReviewErrorCode::NoError)
            done(ReviewErrorCode::NoError, ReviewInfo{static_cast<std::uint64_t>(requests)});
        else
            done(requestError, std::nullopt);
    }
    void LaunchReviewFlow(const ReviewInfo& info, LaunchCallback done) override {
        launches.push_back(info);
        if (done) done(ReviewErrorCode::NoError);
    }
};

} // namespace Kestrune::Sdk
