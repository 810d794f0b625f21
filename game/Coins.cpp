#include "game/Coins.h"

#include "engine/platform/Log.h"
#include "engine/platform/Resources.h"
#include "framework/core/Analytics.h"
#include "framework/core/AnalyticsString.h"
#include "framework/core/User.h"
#include "framework/statics/DataBase.h"
#include "framework/statics/RemoteConfig.h"
#include "framework/statics/Tables.h"
#include "framework/util/NumberText.h"

#include <limits>

namespace Kestrune::Game {

using Core::Analytics;
using Core::AnalyticsString;
using Core::User;

void Coins::RegisterTable() { Statics::Tables::Add<CoinRule>(kTable); }

CoinRule Coins::Rule() {
    // A scene opened without the loader (a test, a tool) reads the packaged table
    // itself, so the rule still comes from the data and not from here.
    if (Statics::DataBase::GetValues<CoinRule>(Statics::DataBase::TYPE_BY::KEY).empty())
        if (auto text = Engine::Resources::LoadText(std::string("text/statics/") + kTable + "_1"))
            Statics::DataBase::Parse<CoinRule>(*text);
    const CoinRule* row = Statics::DataBase::Get<CoinRule>(std::string_view(kRuleKey));
    if (row && row->perPoint >= 0 && row->newBestBonus >= 0 && row->videoMultiplier >= 1) return *row;
    // Logged once per game over at most: the caller asks once per payout.
    Engine::Log::Error(std::string("[Coins] no usable ") + kTable + " row \"" + kRuleKey +
                       "\"; a game pays a coin a point");
    return CoinRule{};
}

int Coins::ForGame(int points, bool newBest) {
    if (points <= 0) return 0;
    const CoinRule rule = Rule();
    const long long coins =
        static_cast<long long>(points) * rule.perPoint + (newBest ? static_cast<long long>(rule.newBestBonus) : 0);
    return static_cast<int>(std::min<long long>(coins, std::numeric_limits<int>::max()));
}

void Coins::Pay(int amount, const std::string& itemID) {
    if (amount <= 0) return;
    const long long total = static_cast<long long>(User::Coin()) + amount;
    User::SetCoin(static_cast<int>(std::min<long long>(total, std::numeric_limits<int>::max())));
    Analytics::Event_GetCoin(AnalyticsString::COIN, amount, Core::ToString(AnalyticsString::ItemType::reward), itemID);
}

bool Coins::Spend(int cost, const std::string& itemID) {
    if (cost < 0 || User::Coin() < cost) return false;
    User::SetCoin(User::Coin() - cost);
    Analytics::Event_UseCoin(AnalyticsString::COIN, cost, Core::ToString(AnalyticsString::ItemType::buy), itemID);
    return true;
}

int Coins::ConfigInt(const std::string& key, int fallback) {
    const auto* record = Statics::DataBase::Get<Statics::RemoteConfig>(std::string_view(key));
    if (!record) return fallback;
    auto v = Util::NumberText::ParseInt32(record->value);
    return v && *v >= 0 ? *v : fallback;
}

int Coins::RandomUnlockCost() {
    // Without the setting the shop still sells; the shipped table holds the price.
    return ConfigInt(Statics::RemoteConfig::RANDOM_UNLOCK_COST, 100);
}

} // namespace Kestrune::Game
