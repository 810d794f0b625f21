#include "game/GameManager.h"

#include <locale>
#include <string>

namespace Kestrune::Game {

std::string FormatN0(int value) {
    // The current locale's separator and grouping; a locale without grouping (the
    // bare "C" locale) formats like the invariant culture: "," every three digits.
    const auto& np = std::use_facet<std::numpunct<char>>(std::locale());
    std::string grouping = np.grouping();
    std::string sep(1, np.thousands_sep());
    if (grouping.empty() || grouping[0] <= 0) {
        grouping = "\3";
        sep = ",";
    }
    long long v = value;
    bool negative = v < 0;
    std::string digits = std::to_string(negative ? -v : v);
    std::string out;
    int groupIndex = 0;
    int groupSize = grouping[0];
    int inGroup = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (inGroup == groupSize) {
            out.insert(0, sep);
            inGroup = 0;
            if (groupIndex + 1 < static_cast<int>(grouping.size()) && grouping[groupIndex + 1] > 0)
                groupSize = grouping[++groupIndex];
        }
        out.insert(out.begin(), *it);
        ++inGroup;
    }
    if (negative) out.insert(0, "-");
    return out;
}

} // namespace Kestrune::Game
