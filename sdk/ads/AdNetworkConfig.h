#pragma once
#include "sdk/ads/AdTypes.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace Kestrune::Sdk {

/// Settings of the simulated mediation network, read from the packaged resource
/// "<product>/AdNetwork". Every field has a default, so a missing or broken file
/// gives a working network (and a log line saying what was wrong).
struct AdNetworkConfig {
    /// Seed of the network's own random source (fill, errors); the game's shared
    /// generator is never touched, so ads do not change a seeded game.
    std::uint32_t seed = 1;
    /// No connection: loads fail with 520 and shows are refused with 520.
    bool offline = false;
    /// The reward report of a rewarded video comes after its close report.
    bool rewardAfterClose = false;
    /// Seconds between a load request (or an automatic rewarded load) and its result.
    double loadLatencySeconds = 1.0;
    /// Seconds before a rewarded video that failed to load is tried again.
    double retrySeconds = 10.0;
    /// Length of a full-screen ad before its close control appears.
    double rewardedSeconds = 10.0;
    double interstitialSeconds = 5.0;
    /// Chance, 0..1, that a load brings an ad.
    double rewardedFillRate = 1.0;
    double interstitialFillRate = 1.0;
    double bannerFillRate = 1.0;
    /// Chance, 0..1, that a load that would fill fails with an internal error (510).
    double internalErrorRate = 0.0;
    /// Shows allowed per placement name in one session (missing: no cap); 524 beyond.
    std::map<std::string, int> placementCaps;
    /// Full-screen shows allowed per format in one session (0: no cap); 526 beyond.
    int rewardedSessionCap = 0;
    int interstitialSessionCap = 0;
    /// What a rewarded video grants.
    std::string rewardName = "Virtual Item";
    int rewardAmount = 1;
    /// The impression record's fields; a format without a revenue figure reports none.
    std::string adNetwork = "simulated";
    std::string instanceName = "Simulated";
    std::optional<double> rewardedRevenue = 0.012;
    std::optional<double> interstitialRevenue = 0.006;
    std::optional<double> bannerRevenue = 0.0004;

    double FillRate(AdFormat format) const;
    double VideoSeconds(AdFormat format) const;
    std::optional<double> Revenue(AdFormat format) const;
    int SessionCap(AdFormat format) const;

    /// Reads the JSON text; fields that are missing keep their defaults, fields of
    /// the wrong type or out of range are logged as warnings and ignored or clamped.
    static AdNetworkConfig Parse(const std::string& jsonText);
    /// The packaged settings, or the defaults (with a warning) when there are none.
    static AdNetworkConfig LoadPackaged();
    /// The packaged settings' file as warnings name it ("Resources/<product>/AdNetwork.json").
    static std::string PackagedFile();
};

} // namespace Kestrune::Sdk
