/*
 * Turns finished games into lines of text and back, reads a list of gauges from text, and prints
 * results as Markdown tables. A run becomes a sample through SampleOf, travels as one line from
 * Encode to Decode, and is grouped by gauge for the printing functions. Encode and Decode must
 * keep the same field order, as PrintHeader and PrintRow must keep the same columns. Nothing is
 * stored between calls.
 */
#include "tools/balance/BalanceReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace Kestrune::Balance {

namespace {

double Percentile(std::vector<int> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    double idx = p * static_cast<double>(v.size() - 1);
    std::size_t lo = static_cast<std::size_t>(idx);
    std::size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (idx - static_cast<double>(lo));
}

// stof stops at the first character it cannot use, so "0.5abc" would pass as 0.5 without the
// length check. It also reads "inf" and "nan", which isfinite refuses, and throws on empty or
// out-of-range text.
std::optional<float> Number(const std::string& item) {
    try {
        std::size_t used = 0;
        float v = std::stof(item, &used);
        if (used != item.size() || !std::isfinite(v)) return std::nullopt;
        return v;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

GameSample SampleOf(const Game::RunResult& result) { return {result.point, result.seconds, result.field}; }

std::string Encode(const GameSample& s) {
    std::ostringstream out;
    const Game::FieldReport& f = s.field;
    out << s.points << ' ' << s.seconds << ' ' << f.timedOut << ' ' << f.escaped << ' ' << f.maxStill << ' '
        << f.peakBalls << ' ' << f.peakSpeed << ' ' << f.overlaps << ' ' << f.longestOverlap << ' ' << f.restPushes
        << ' ' << f.byTemplate.size();
    for (const auto& t : f.byTemplate) out << ' ' << t.points << ' ' << t.launches << ' ' << t.seconds;
    out << '\n';
    return out.str();
}

// Takes one whole line whatever it holds, so a bad line does not spill into the next call. On
// false, s may be partly overwritten and is not to be used.
bool Decode(std::istream& in, GameSample& s) {
    std::string line;
    if (!std::getline(in, line)) return false;
    std::istringstream row(line);
    Game::FieldReport& f = s.field;
    std::size_t templates = 0;
    if (!(row >> s.points >> s.seconds >> f.timedOut >> f.escaped >> f.maxStill >> f.peakBalls >> f.peakSpeed >>
          f.overlaps >> f.longestOverlap >> f.restPushes >> templates))
        return false;
    // Checked before the list is sized, so a garbled count cannot ask for a huge allocation.
    if (templates > 64) return false;
    f.byTemplate.assign(templates, {});
    for (auto& t : f.byTemplate)
        if (!(row >> t.points >> t.launches >> t.seconds)) return false;
    return true;
}

// "..." continues the step between the two values before it towards the one after it:
// "0.2,0.5,0.6,...,0.8" has a = 0.5, b = 0.6 and 3 steps, which adds 0.7 and 0.8. One bad item
// refuses the whole list.
std::optional<std::vector<float>> ParseGauges(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream ss(text);
    for (std::string item; std::getline(ss, item, ',');) items.push_back(item);
    std::vector<float> out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] != "...") {
            auto v = Number(items[i]);
            if (!v) return std::nullopt;
            out.push_back(*v);
            continue;
        }
        if (out.size() < 2 || i + 1 >= items.size()) return std::nullopt;
        auto last = Number(items[i + 1]);
        const float a = out[out.size() - 2], b = out.back();
        const float step = b - a;
        if (!last || !(step > 0.f) || *last < b) return std::nullopt;
        // Counted from the first value, so that rounding does not pile up.
        const double steps = std::round((static_cast<double>(*last) - a) / step);
        // A step so fine that the list would outgrow any run is no list.
        if (!(steps <= static_cast<double>(MaxGauges))) return std::nullopt;
        // The bound above has to come before this cast, as an int could not hold the ten billion
        // steps of "0,0.0000000001,...,1".
        const int n = static_cast<int>(steps);
        // Steps 0 and 1 are a and b, already in the list.
        for (int j = 2; j <= n; ++j) out.push_back(a + step * static_cast<float>(j));
        ++i; // the value after "..." is the last one made
        // The hundredth of a step absorbs float rounding. For "0,0.3,...,1" the run ends at 0.9,
        // which is 0.1 short against a tolerance of 0.003, so 1 is added.
        if (std::fabs(out.back() - *last) > step * 0.01f) out.push_back(*last);
    }
    // Several runs may stand in one list, so the total is checked as well as each run.
    if (out.empty() || out.size() > MaxGauges) return std::nullopt;
    return out;
}

void PrintHeader() {
    std::printf("| gauge | games | median points | p90 points | reach 30 | mean length (s) | 15 s removals / 100 games "
                "| escaped balls "
                "| longest still (s) | peak balls | peak speed (m/s) | overlaps / game | longest overlap (s) | rest "
                "pushes |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
}

void PrintRow(float gauge, const std::vector<GameSample>& games) {
    std::vector<int> pts;
    double secs = 0.0, still = 0.0;
    int reach = 0, timedOut = 0, escaped = 0, peakBalls = 0;
    long long overlaps = 0, pushes = 0;
    double longestOverlap = 0.0;
    float peakSpeed = 0.f;
    for (const auto& s : games) {
        pts.push_back(s.points);
        secs += s.seconds;
        reach += s.points >= 30 ? 1 : 0;
        timedOut += s.field.timedOut;
        escaped += s.field.escaped;
        still = std::max(still, s.field.maxStill);
        peakBalls = std::max(peakBalls, s.field.peakBalls);
        peakSpeed = std::max(peakSpeed, s.field.peakSpeed);
        overlaps += s.field.overlaps;
        longestOverlap = std::max(longestOverlap, s.field.longestOverlap);
        pushes += s.field.restPushes;
    }
    // Without games the sums are zero, and dividing by 1 prints zeros instead of NaN.
    const double n = games.empty() ? 1.0 : static_cast<double>(games.size());
    std::printf("| %.2f | %zu | %.1f | %.1f | %.1f%% | %.1f | %.1f | %d | %.2f | %d | %.1f | %.2f | %.2f | %lld |\n",
                gauge, games.size(), Percentile(pts, 0.5), Percentile(pts, 0.9), 100.0 * reach / n, secs / n,
                100.0 * timedOut / n, escaped, still, peakBalls, peakSpeed, static_cast<double>(overlaps) / n,
                longestOverlap, pushes);
    std::fflush(stdout);
}

void PrintByTemplate(const std::vector<float>& gauges, const std::vector<std::vector<GameSample>>& games,
                     const std::vector<std::string>& templateNames) {
    // Columns cover the longest list in any sample, so the sums per template below stay in range;
    // a column past the given names reads "template 3" or the like.
    std::size_t templates = templateNames.size();
    for (const auto& g : games)
        for (const auto& s : g) templates = std::max(templates, s.field.byTemplate.size());
    if (templates == 0) return;
    auto name = [&](std::size_t t) {
        return t < templateNames.size() ? templateNames[t] : "template " + std::to_string(t);
    };
    std::printf("\nPoints per 100 launches by the template in the top slot when they were scored (share of all "
                "points):\n\n| gauge |");
    for (std::size_t t = 0; t < templates; ++t) std::printf(" %s |", name(t).c_str());
    std::printf("\n|---|");
    for (std::size_t t = 0; t < templates; ++t) std::printf("---|");
    std::printf("\n");
    // -1 marks a template without launches, which the last line leaves out; one launched without
    // scoring has a yield of 0 and is still listed.
    std::vector<double> best(templates, -1.0);
    std::vector<float> bestGauge(templates, 0.f);
    for (std::size_t i = 0; i < gauges.size() && i < games.size(); ++i) {
        std::vector<long long> points(templates, 0), launches(templates, 0);
        long long total = 0;
        for (const auto& s : games[i])
            for (std::size_t t = 0; t < s.field.byTemplate.size(); ++t) {
                points[t] += s.field.byTemplate[t].points;
                launches[t] += s.field.byTemplate[t].launches;
                total += s.field.byTemplate[t].points;
            }
        std::printf("| %.2f |", gauges[i]);
        for (std::size_t t = 0; t < templates; ++t) {
            const double yield =
                launches[t] > 0 ? 100.0 * static_cast<double>(points[t]) / static_cast<double>(launches[t]) : 0.0;
            const double share = total > 0 ? 100.0 * static_cast<double>(points[t]) / static_cast<double>(total) : 0.0;
            std::printf(" %.1f (%.0f%%) |", yield, share);
            // Strictly greater, so on a tie the earlier gauge stays. 10 points from 40 launches
            // are a yield of 25.
            if (launches[t] > 0 && yield > best[t]) {
                best[t] = yield;
                bestGauge[t] = gauges[i];
            }
        }
        std::printf("\n");
    }
    std::printf("\nBest gauge per template:");
    for (std::size_t t = 0; t < templates; ++t)
        if (best[t] >= 0.0) std::printf(" %s %.2f (%.1f);", name(t).c_str(), bestGauge[t], best[t]);
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace Kestrune::Balance
