#pragma once
#include "sdk/analytics/GameAnalytics.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace Kestrune::Sdk {

/// Test double: keeps every call as it came, checks nothing, writes nothing.
class RecordingGameAnalytics : public GameAnalytics {
public:
    enum class Kind {
        Initialize,
        Subscribe,
        Progression,
        Resource,
        Ad,
        StartTimer,
        PauseTimer,
        ResumeTimer,
        StopTimer
    };

    struct Call {
        Kind kind = Kind::Initialize;
        ProgressionStatus progressionStatus = ProgressionStatus::Start;
        ResourceFlow flow = ResourceFlow::Source;
        AdAction adAction = AdAction::Show;
        AdType adType = AdType::RewardedVideo;
        std::string name; ///< progression name, currency, timer key, or ad SDK name
        std::string placement;
        std::string itemType;
        std::string itemId;
        float amount = 0.f;
        std::optional<int> score;
        std::optional<std::int64_t> duration;
        std::optional<NoAdReason> noAdReason;
        /// "game: progression Complete level_1 score=12", "game: ad FailedShow Banner
        /// ironsource \"\" reason=NoFill", "game: stopTimer levelend -> 1500".
        std::string Describe() const;
    };

    /// `journal`, when given, also receives the Describe() text of every call.
    explicit RecordingGameAnalytics(std::vector<std::string>* journal = nullptr) : _journal(journal) {}

    void Initialize() override;
    void SubscribeAdImpressions() override;
    void AddProgressionEvent(ProgressionStatus status, const std::string& progression) override;
    void AddProgressionEvent(ProgressionStatus status, const std::string& progression, int score) override;
    void AddResourceEvent(ResourceFlow flow, const std::string& currency, float amount, const std::string& itemType,
                          const std::string& itemId) override;
    void AddAdEvent(AdAction action, AdType type, const std::string& sdkName, const std::string& placement) override;
    void AddAdEvent(AdAction action, AdType type, const std::string& sdkName, const std::string& placement,
                    std::int64_t duration) override;
    void AddAdEvent(AdAction action, AdType type, const std::string& sdkName, const std::string& placement,
                    NoAdReason noAdReason) override;
    void StartTimer(const std::string& key) override;
    void PauseTimer(const std::string& key) override;
    void ResumeTimer(const std::string& key) override;
    /// Returns the next of `stopDurations` (0 when empty).
    std::int64_t StopTimer(const std::string& key) override;

    std::deque<std::int64_t> stopDurations;
    const std::vector<Call>& calls() const { return _calls; }
    void Clear() { _calls.clear(); }

private:
    void Record(Call call);

    std::vector<std::string>* _journal;
    std::vector<Call> _calls;
};

} // namespace Kestrune::Sdk
