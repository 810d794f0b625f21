#pragma once
#include "framework/statics/Data.h"

#include <boost/describe/class.hpp>

#include <string>

namespace Kestrune::Game {

/// How a finished game pays, one row of the static table "CoinRule" (key
/// "LevelEnd"): `perPoint` coins for each point, `newBestBonus` more when the game
/// beat the best, and the factor of the video at game over (3: the game's coins
/// three times over).
class CoinRule : public Statics::Data {
public:
    int perPoint = 1;
    int newBestBonus = 0;
    int videoMultiplier = 3;
};
BOOST_DESCRIBE_STRUCT(CoinRule, (Statics::Data), (perPoint, newBestBonus, videoMultiplier))

/// The coin side of the profile: what a game earns, paying and spending, each
/// reported to the analytics as it happens. The balance itself is User::Coin.
class Coins {
public:
    static constexpr const char* kTable = "CoinRule";
    static constexpr const char* kRuleKey = "LevelEnd";

    /// Maps the table name to CoinRule (once per process; harmless again).
    static void RegisterTable();
    /// The rule of the loaded table. Without a usable row (no table, negative
    /// values) a plain one (a coin a point, no bonus, ×3) with one error line.
    static CoinRule Rule();
    /// Coins for `points` points, with the bonus when `newBest`; never negative,
    /// saturated at the largest int.
    static int ForGame(int points, bool newBest);
    /// Adds `amount` (> 0) to the balance and reports it as a reward under
    /// `itemID` ("LevelEnd", "LevelendAd3x"). The caller saves.
    static void Pay(int amount, const std::string& itemID);
    /// Takes `cost` from the balance when it holds enough, reporting the spend as a
    /// buy under `itemID`; false (and nothing changes) when it does not.
    static bool Spend(int cost, const std::string& itemID);
    /// A remote-configuration value read as a whole number >= 0, or `fallback`.
    static int ConfigInt(const std::string& key, int fallback);
    /// The price of a random skin (RANDOM_UNLOCK_COST).
    static int RandomUnlockCost();
};

} // namespace Kestrune::Game
