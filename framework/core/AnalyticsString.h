#pragma once
#include <boost/describe/enum.hpp>
#include <boost/describe/enum_to_string.hpp>

#include <cstdint>
#include <string>

namespace Kestrune::Core {

/// The vocabulary that callers pass to the analytics facade: placements, item
/// types and item ids. Each member goes out as its own name, so the names below
/// are data; the trailing underscores of shopopen_cool_ and unlock_cool_ belong
/// to them.
class AnalyticsString {
public:
    AnalyticsString() = default;

    static constexpr const char* COIN = "coin";

    enum class AD_Placement : std::int32_t {
        none = 0,
        flag = 1,
        shopcoin = 2,
        shopopen_cool_ = 3,
        levelend = 4,
        unlock_cool_ = 5,
        treasurebox = 6,
        colorchange = 7,
    };
    BOOST_DESCRIBE_NESTED_ENUM(AD_Placement, none, flag, shopcoin, shopopen_cool_, levelend, unlock_cool_, treasurebox,
                               colorchange)

    enum class ItemType : std::int32_t { buy = 0, reward = 1 };
    BOOST_DESCRIBE_NESTED_ENUM(ItemType, buy, reward)

    enum class ItemID : std::int32_t {
        LevelEnd = 0,
        LevelendAd3x = 1,
        Shop = 2,
        LevelendPlay = 3,
        RandomUnlock = 4,
        TreasureShop = 5,
    };
    BOOST_DESCRIBE_NESTED_ENUM(ItemID, LevelEnd, LevelendAd3x, Shop, LevelendPlay, RandomUnlock, TreasureShop)

    enum class FB_Placement : std::int32_t {
        flag = 0,
        shopcoin = 1,
        shopopen_cool_ = 2,
        levelend = 3,
        unlock_cool_ = 4,
        levelend_ad3x = 5,
        skinshop = 6,
        levelend_play = 7,
        skinshop_cute = 8,
        random_unlock = 9,
    };
    BOOST_DESCRIBE_NESTED_ENUM(FB_Placement, flag, shopcoin, shopopen_cool_, levelend, unlock_cool_, levelend_ad3x,
                               skinshop, levelend_play, skinshop_cute, random_unlock)
};

namespace AnalyticsNames {
/// The described enumerator's name; a value that names no member gives its number
/// in decimal, as the services have always received such values.
template <class E>
std::string NameOf(E value) {
    if (const char* name = boost::describe::enum_to_string(value, nullptr)) return name;
    return std::to_string(static_cast<long long>(value));
}
} // namespace AnalyticsNames

/// The member's name ("levelend", "shopopen_cool_"); a value that names no member
/// gives its number in decimal.
std::string ToString(AnalyticsString::AD_Placement value);
std::string ToString(AnalyticsString::ItemType value);
std::string ToString(AnalyticsString::ItemID value);
std::string ToString(AnalyticsString::FB_Placement value);

} // namespace Kestrune::Core
