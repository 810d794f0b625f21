/*
 * Turns the packaged JSON text into an AdNetworkConfig in which a bad value costs a warning and
 * not the rest of the file. LoadPackaged fetches the text and hands it to Parse, which starts from
 * the struct's defaults and lets small readers overwrite one field each, so a missing member
 * simply leaves its default. The readers look members up through Member, and nested objects are
 * reached through Section. The getters at the top pick the matching field for an AdFormat.
 */
#include "sdk/ads/AdNetworkConfig.h"

#include "engine/platform/Log.h"
#include "engine/platform/Product.h"
#include "engine/platform/Resources.h"
#include "engine/platform/SettingsCheck.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace Kestrune::Sdk {

const char* AdFormatName(AdFormat format) {
    switch (format) {
    case AdFormat::Rewarded: return "rewarded";
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Banner: return "banner";
    }
    // With no default label above, compilers that check enum switches can point out a format added
    // later; until it has a case it ends up here.
    return "unknown";
}

double AdNetworkConfig::FillRate(AdFormat format) const {
    switch (format) {
    case AdFormat::Rewarded: return rewardedFillRate;
    case AdFormat::Interstitial: return interstitialFillRate;
    case AdFormat::Banner: return bannerFillRate;
    }
    return 0.0;
}

// Anything but Rewarded, a banner included, gets the interstitial length.
double AdNetworkConfig::VideoSeconds(AdFormat format) const {
    return format == AdFormat::Rewarded ? rewardedSeconds : interstitialSeconds;
}

std::optional<double> AdNetworkConfig::Revenue(AdFormat format) const {
    switch (format) {
    case AdFormat::Rewarded: return rewardedRevenue;
    case AdFormat::Interstitial: return interstitialRevenue;
    case AdFormat::Banner: return bannerRevenue;
    }
    // Empty means the format is not priced, which differs from a revenue of 0.0.
    return std::nullopt;
}

int AdNetworkConfig::SessionCap(AdFormat format) const {
    switch (format) {
    case AdFormat::Rewarded: return rewardedSessionCap;
    case AdFormat::Interstitial: return interstitialSessionCap;
    // Reads as no cap, not as no shows.
    case AdFormat::Banner: return 0;
    }
    return 0;
}

std::string AdNetworkConfig::PackagedFile() { return "Resources/" + Engine::Product::Resource("AdNetwork") + ".json"; }

namespace {

using Json = nlohmann::json;

void Warn(const std::string& key, const char* what) {
    Engine::SettingsCheck::WrongValue(AdNetworkConfig::PackagedFile(), key, what);
}

// The pointer refers into `object` and is good only as long as that JSON tree. Null means the key
// is absent; a member holding JSON null still gives a pointer, which is how ReadRevenue tells the
// two apart.
const Json* Member(const Json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

void ReadBool(const Json& object, const char* key, bool& out) {
    const Json* v = Member(object, key);
    if (!v) return;
    if (v->is_boolean())
        out = v->get<bool>();
    else
        Warn(key, "is not true or false");
}

/// A number in [lo, hi]; values outside are clamped with a warning.
void ReadNumber(const Json& object, const std::string& path, const char* key, double& out, double lo, double hi) {
    const Json* v = Member(object, key);
    if (!v) return;
    if (!v->is_number()) {
        Warn(path, "is not a number");
        return;
    }
    // Whole numbers pass the check above too, so 10 and 10.0 read alike. A fill rate of 1.5 is
    // logged and becomes 1.0; it does not fall back to the default.
    double d = v->get<double>();
    if (d < lo || d > hi) {
        Engine::Log::Warning("[AdNetworkConfig] \"" + path + "\" is out of range and was clamped");
        d = std::clamp(d, lo, hi);
    }
    out = d;
}

// Unlike ReadNumber, this drops a value out of range instead of clamping it, so `out` keeps what
// it had. 3.0 is refused as well, because the library parses it as a floating-point number.
void ReadInt(const Json& object, const std::string& path, const char* key, int& out, int lo) {
    const Json* v = Member(object, key);
    if (!v) return;
    // The range is checked as long long, before the cast narrows the value, so 3000000000 is
    // refused and cannot wrap into a negative int.
    if (!v->is_number_integer() || v->get<long long>() < lo || v->get<long long>() > std::numeric_limits<int>::max()) {
        Warn(path, "is not a whole number in range");
        return;
    }
    out = static_cast<int>(v->get<long long>());
}

void ReadText(const Json& object, const std::string& path, const char* key, std::string& out) {
    const Json* v = Member(object, key);
    if (!v) return;
    if (v->is_string())
        out = v->get<std::string>();
    else
        Warn(path, "is not text");
}

/// A revenue figure: a non-negative number, or null for "this format is not priced".
void ReadRevenue(const Json& object, const char* key, std::optional<double>& out) {
    // A missing figure keeps the default price, while an explicit null clears it. A negative
    // number does neither: it is logged and the default stays.
    const Json* v = Member(object, key);
    if (!v) return;
    if (v->is_null())
        out.reset();
    else if (v->is_number() && v->get<double>() >= 0.0)
        out = v->get<double>();
    else
        Warn(std::string("impression.revenue.") + key, "is not a non-negative number or null");
}

/// A nested object, or null (with a warning) when the member is there but is not one.
const Json* Section(const Json& root, const char* key) {
    // Absent and malformed both come back null, so callers need one test, but only the malformed
    // one is logged. A section set to JSON null counts as malformed.
    const Json* v = Member(root, key);
    if (v && !v->is_object()) {
        Warn(key, "is not an object");
        return nullptr;
    }
    return v;
}

} // namespace

AdNetworkConfig AdNetworkConfig::Parse(const std::string& jsonText) {
    AdNetworkConfig c;
    const std::string kFile = PackagedFile();
    // The last argument turns exceptions off: broken text gives a discarded value, which is not an
    // object. Syntax errors and a top-level array or number therefore share the exit below, which
    // returns the defaults.
    Json root = Json::parse(jsonText, nullptr, false);
    if (!root.is_object()) {
        Engine::SettingsCheck::NotAnObject(kFile);
        return c;
    }
    using Engine::SettingsCheck::UnknownKeys;
    // A setting added to the readers below belongs in this list too, or its key counts as unknown.
    UnknownKeys(root,
                {"seed", "offline", "rewardAfterClose", "loadLatencySeconds", "retrySeconds", "videoLengthSeconds",
                 "fillRate", "internalErrorRate", "sessionCaps", "placementCaps", "reward", "impression"},
                kFile);
    constexpr double kMaxSeconds = 24.0 * 3600.0;

    if (const Json* v = Member(root, "seed")) {
        // The library stores a whole number as unsigned only when it has no minus sign, so -1 is
        // refused and cannot wrap into a huge seed. 4294967295 passes, 4294967296 does not.
        if (v->is_number_unsigned() && v->get<unsigned long long>() <= std::numeric_limits<std::uint32_t>::max())
            c.seed = static_cast<std::uint32_t>(v->get<unsigned long long>());
        else
            Warn("seed", "is not a whole number from 0 to 4294967295");
    }
    ReadBool(root, "offline", c.offline);
    ReadBool(root, "rewardAfterClose", c.rewardAfterClose);
    ReadNumber(root, "loadLatencySeconds", "loadLatencySeconds", c.loadLatencySeconds, 0.0, kMaxSeconds);
    // The lower limit is 0.1 and not 0, so the wait before a retry can never vanish.
    ReadNumber(root, "retrySeconds", "retrySeconds", c.retrySeconds, 0.1, kMaxSeconds);
    ReadNumber(root, "internalErrorRate", "internalErrorRate", c.internalErrorRate, 0.0, 1.0);

    if (const Json* s = Section(root, "videoLengthSeconds")) {
        UnknownKeys(*s, {"rewarded", "interstitial"}, kFile, "videoLengthSeconds.");
        ReadNumber(*s, "videoLengthSeconds.rewarded", "rewarded", c.rewardedSeconds, 0.0, kMaxSeconds);
        ReadNumber(*s, "videoLengthSeconds.interstitial", "interstitial", c.interstitialSeconds, 0.0, kMaxSeconds);
    }
    if (const Json* s = Section(root, "fillRate")) {
        UnknownKeys(*s, {"rewarded", "interstitial", "banner"}, kFile, "fillRate.");
        ReadNumber(*s, "fillRate.rewarded", "rewarded", c.rewardedFillRate, 0.0, 1.0);
        ReadNumber(*s, "fillRate.interstitial", "interstitial", c.interstitialFillRate, 0.0, 1.0);
        ReadNumber(*s, "fillRate.banner", "banner", c.bannerFillRate, 0.0, 1.0);
    }
    if (const Json* s = Section(root, "sessionCaps")) {
        UnknownKeys(*s, {"rewarded", "interstitial"}, kFile, "sessionCaps.");
        ReadInt(*s, "sessionCaps.rewarded", "rewarded", c.rewardedSessionCap, 0);
        ReadInt(*s, "sessionCaps.interstitial", "interstitial", c.interstitialSessionCap, 0);
    }
    // The keys are placement names chosen by the file, so there is no fixed list to check them
    // against. A bad entry is skipped alone. A 0 is stored as a real entry, unlike in sessionCaps,
    // where 0 stands for no cap.
    if (const Json* s = Section(root, "placementCaps")) {
        for (auto it = s->begin(); it != s->end(); ++it) {
            if (it->is_number_integer() && it->get<long long>() >= 0 &&
                it->get<long long>() <= std::numeric_limits<int>::max())
                c.placementCaps[it.key()] = static_cast<int>(it->get<long long>());
            else
                Warn("placementCaps." + it.key(), "is not a whole number in range");
        }
    }
    if (const Json* s = Section(root, "reward")) {
        UnknownKeys(*s, {"name", "amount"}, kFile, "reward.");
        ReadText(*s, "reward.name", "name", c.rewardName);
        ReadInt(*s, "reward.amount", "amount", c.rewardAmount, 0);
    }
    if (const Json* s = Section(root, "impression")) {
        UnknownKeys(*s, {"adNetwork", "instanceName", "revenue"}, kFile, "impression.");
        ReadText(*s, "impression.adNetwork", "adNetwork", c.adNetwork);
        ReadText(*s, "impression.instanceName", "instanceName", c.instanceName);
        // A malformed revenue object loses only the prices; the two texts above are already set.
        if (const Json* r = Section(*s, "revenue")) {
            UnknownKeys(*r, {"rewarded", "interstitial", "banner"}, kFile, "impression.revenue.");
            ReadRevenue(*r, "rewarded", c.rewardedRevenue);
            ReadRevenue(*r, "interstitial", c.interstitialRevenue);
            ReadRevenue(*r, "banner", c.bannerRevenue);
        }
    }
    return c;
}

AdNetworkConfig AdNetworkConfig::LoadPackaged() {
    // The loader gets the bare resource name; PackagedFile adds the folder and the ending for the
    // log.
    const std::string path = Engine::Product::Resource("AdNetwork");
    auto text = Engine::Resources::LoadText(path);
    // Only text that could not be loaded counts as missing. Text that loads but is empty goes on
    // to Parse, which reports it as not an object.
    if (!text) {
        Engine::SettingsCheck::Missing(PackagedFile());
        return AdNetworkConfig{};
    }
    return Parse(*text);
}

} // namespace Kestrune::Sdk
