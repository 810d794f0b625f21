// A placement that the ad manager is asked to show, or that the ad network's
// settings cap, and that neither the catalogue nor the game declared: one warning
// the first time, naming the placement and where it came from.
#include "engine/loop/Host.h"
#include "engine/platform/MainThread.h"
#include "framework/ads/AdManager.h"
#include "framework/core/GameEvents.h"
#include "sdk/Services.h"
#include "sdk/ads/AdMediation.h"
#include "sdk/ads/SimulatedAdNetwork.h"
#include "sdk/analytics/RecordingAppAnalytics.h"
#include "sdk/analytics/RecordingGameAnalytics.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Kestrune::Ads {
namespace {

using Core::GameEvents;

TEST(AdPlacements, AnUndeclaredPlacementIsWarnedAboutOnceNamingWhereItCameFrom) {
    Engine::MainThread::Clear();
    Sdk::Services::SetAppAnalytics(std::make_unique<Sdk::RecordingAppAnalytics>());
    Sdk::Services::SetGameAnalytics(std::make_unique<Sdk::RecordingGameAnalytics>());
    GameEvents::ResetForTests();
    ASSERT_TRUE(GameEvents::DeclarePlacement("after_wave"));
    Sdk::AdNetworkConfig config;
    config.placementCaps = {{"levelend", 2}, {"after_wave", 1}, {"aftr_wave", 1}};
    Sdk::SimulatedAdNetwork network(config);
    Sdk::AdMediation::Install(&network);
    Testing::LogCapture log;
    {
        Engine::Host host(Engine::HostConfig{});
        AdManager::Init();
        struct Use {
            std::string placement;
            bool interstitial;
        };
        const Use uses[] = {
            {"levelend", false},           // the catalogue's
            {"levelend_ad3x", true},       // the catalogue's
            {"after_wave", false},         // declared
            {"bonus_round", false},        // undeclared
            {"bonus_round", false},        // again: no second warning
            {"bonus_round", true},         // nor from the other format
            {"shop_refill", true},         // undeclared
            {std::string(70, 'x'), false}, // too long to declare, so undeclared
        };
        for (const Use& u : uses) {
            if (u.interstitial)
                AdManager::ShowInterstitial({}, u.placement, false, 0.f);
            else
                AdManager::ShowRewardedVideo({}, u.placement, false, 0.f);
        }
    }
    std::vector<std::string> warnings;
    for (const std::string& w : log.Warnings())
        if (w.rfind("[GameEvents] ", 0) == 0) warnings.push_back(w.substr(w.find('"')));
    const std::string tail = " is neither the framework's catalogue's nor declared by the game "
                             "(GameEvents::DeclarePlacement): its ads are counted and reported apart";
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "\"aftr_wave\" (" + Sdk::AdNetworkConfig::PackagedFile() +
                                ", key \"placementCaps.aftr_wave\")" + tail,
                            "\"bonus_round\" (AdManager::ShowRewardedVideo)" + tail,
                            "\"shop_refill\" (AdManager::ShowInterstitial)" + tail,
                            "\"" + std::string(70, 'x') + "\" (AdManager::ShowRewardedVideo)" + tail,
                        }));

    Sdk::AdMediation::Install(nullptr);
    GameEvents::ResetForTests();
    Sdk::Services::Reset();
    Engine::MainThread::Clear();
}

} // namespace
} // namespace Kestrune::Ads
