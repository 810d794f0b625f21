/*
 * Issues numbered review information and lets each number start one flow, with ReviewPrompt
 * standing in for the store's dialog. Completions are posted to the main thread, so a callback
 * does not run inside the call that asked for it.
 */
#include "sdk/review/LocalReview.h"

#include "engine/platform/Log.h"
#include "engine/platform/MainThread.h"
#include "sdk/review/ReviewPrompt.h"

#include <utility>

namespace Kestrune::Sdk {

LocalReview::LocalReview() = default;

void LocalReview::RequestReviewInfo(InfoCallback done) {
    ++_requests;
    if (_requestError != ReviewErrorCode::NoError) {
        // The error code is copied now, so a later SetRequestError does not change a request
        // already made.
        Engine::MainThread::Post([done = std::move(done), code = _requestError] {
            if (done) done(code, std::nullopt);
        });
        return;
    }
    // Tokens start at 1, so a default ReviewInfo with token 0 is never accepted.
    ReviewInfo info{_nextToken++};
    _unused.insert(info.token);
    Engine::MainThread::Post([done = std::move(done), info] {
        if (done) done(ReviewErrorCode::NoError, info);
    });
}

void LocalReview::LaunchReviewFlow(const ReviewInfo& info, LaunchCallback done) {
    // The completion never touches this object: the service may be replaced while
    // a prompt is still up.
    auto post = [done = std::move(done)](ReviewErrorCode code) {
        Engine::MainThread::Post([done, code] {
            if (done) done(code);
        });
    };
    // One erase both checks the token and spends it.
    if (_unused.erase(info.token) == 0) {
        Engine::Log::Warning("[Review] launch with review information that was not issued or was already used");
        post(ReviewErrorCode::InvalidRequest);
        return;
    }
    ReviewPrompt::Open([post] { post(ReviewErrorCode::NoError); });
}

} // namespace Kestrune::Sdk
