/*
 * Converts between calendar parts and a count of microseconds since 0001-01-01. FromParts goes
 * through DaysFromCivil; the date getters come back through CivilFromDays, and the time getters
 * take remainders. Now asks the source function found through gSource and reads the device clock
 * only when there is none.
 */
#include "engine/platform/DateTime.h"

#include "engine/platform/HostContext.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace Kestrune::Engine {

namespace {

struct NowSource {
    std::function<DateTime()> fn;
};
// Per context: a host on its fixed clock sets its own; one set around the hosts
// (a test's fixed "now") holds for those that set none.
constinit ContextLocal<NowSource> gSource;

// Null means the device clock. The pointer leads into the context's own storage, so it is for
// immediate use.
const std::function<DateTime()>* Source() {
    HostContext& here = HostContext::Current();
    if (auto& own = gSource.In(here).fn) return &own;
    if (!here.isEnvironment())
        if (auto& outer = gSource.In(here.environment()).fn) return &outer;
    return nullptr;
}

// Days from 0001-01-01 to the given proleptic Gregorian date.
std::int64_t DaysFromCivil(int y, int m, int d) {
    // Algorithm from H. Hinnant's date library (public domain), shifted to year 1.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted to round down: -1 becomes -400
    // / 400 = -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Years start in March here, which puts the leap day last. 7 March 2021 has era 5, yoe 21 and
    // doy 6, so doe is 7676 and the result is 18693 + 719162 = 737855.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t daysFromUnix = era * 146097 + static_cast<std::int64_t>(doe) - 719468;
    return daysFromUnix + 719162; // 0001-01-01 is 719162 days before 1970-01-01
}

void CivilFromDays(std::int64_t days, int& y, int& m, int& d) {
    std::int64_t z = days - 719162 + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. The last term matters on an era's final day:
    // 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts from March, so 10 and 11 are January and February, which belong to the next
    // calendar year.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

constexpr std::int64_t kMicrosPerDay = 86400LL * 1000000LL;

} // namespace

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second) {
    std::int64_t days = DaysFromCivil(year, month, day);
    return DateTime{days * kMicrosPerDay + ((hour * 60LL + minute) * 60LL + second) * 1000000LL};
}

void DateTime::SetNowSource(std::function<DateTime()> source) { gSource.Get().fn = std::move(source); }

DateTime DateTime::Now() {
    if (const auto* s = Source()) return (*s)();
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    // Fills this call's own buffer; localtime would use one shared between threads.
    localtime_r(&t, &local);
    auto micros = duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000;
    if (micros < 0) micros += 1000000;
    DateTime dt =
        FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    dt.micros += micros;
    return dt;
}

int DateTime::Year() const {
    int y, m, d;
    CivilFromDays(micros / kMicrosPerDay, y, m, d);
    return y;
}
int DateTime::Month() const {
    int y, m, d;
    CivilFromDays(micros / kMicrosPerDay, y, m, d);
    return m;
}
int DateTime::Day() const {
    int y, m, d;
    CivilFromDays(micros / kMicrosPerDay, y, m, d);
    return d;
}
int DateTime::Hour() const { return static_cast<int>((micros % kMicrosPerDay) / 3600000000LL); }
// An hour divides a day evenly, so the full count can be used. At 16:05:09, 57909 s into the day,
// 57909 % 3600 = 309 and 309 / 60 = 5.
int DateTime::Minute() const { return static_cast<int>((micros % 3600000000LL) / 60000000LL); }
int DateTime::Second() const { return static_cast<int>((micros % 60000000LL) / 1000000LL); }

std::string DateTime::ToEnUsString() const {
    int h = Hour();
    const char* tt = h < 12 ? "AM" : "PM";
    int h12 = h % 12;
    // Hours 0 and 12 both leave 0 and are written as 12 (AM and PM).
    if (h12 == 0) h12 = 12;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d/%d/%04d %d:%02d:%02d %s", Month(), Day(), Year(), h12, Minute(), Second(), tt);
    return buf;
}

} // namespace Kestrune::Engine
