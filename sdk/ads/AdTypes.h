#pragma once
#include <string>

namespace Kestrune::Sdk {

/// The placement record that comes with a reward or a click of a rewarded video.
struct AdPlacementInfo {
    std::string rewardName;
    int rewardAmount = 0;
    std::string placementName;
};

/// The error record of a failed load or show. Codes follow the mediation's
/// documented meanings (see AdErrorCode).
struct AdError {
    int code = 0;
    std::string description;
};

/// Error codes that the mediation documents and that the stand-in produces.
namespace AdErrorCode {
inline constexpr int InternalError = 510;        ///< the ad server answered with an error
inline constexpr int NoFill = 509;               ///< no ad to show
inline constexpr int NoConnection = 520;         ///< no internet connection
inline constexpr int PlacementCapped = 524;      ///< the placement reached its cap
inline constexpr int AdUnitCapped = 526;         ///< the ad unit reached its cap for this session
inline constexpr int RewardedShowing = 1022;     ///< a rewarded show while a full-screen ad is showing
inline constexpr int RewardedNoAd = 1023;        ///< a rewarded show with no ad available
inline constexpr int InterstitialShowing = 1036; ///< an interstitial show while a full-screen ad is showing
inline constexpr int InterstitialLoading = 1037; ///< an interstitial load while one is loading
} // namespace AdErrorCode

/// Banner sizes; only the standard one exists.
enum class AdBannerSize { Standard };

/// The edge a banner sits at.
enum class AdBannerPosition { Top, Bottom };

/// The three formats the mediation serves.
enum class AdFormat { Rewarded, Interstitial, Banner };

/// "rewarded", "interstitial" or "banner" (configuration keys, ad unit names).
const char* AdFormatName(AdFormat format);

} // namespace Kestrune::Sdk
