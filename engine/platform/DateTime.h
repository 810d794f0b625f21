#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace Kestrune::Engine {

/// A local date and time with microsecond resolution, counted from 0001-01-01 00:00.
/// `Now()` is the device's local time, or, when the host runs on its fixed clock,
/// the local time at start-up advanced by the simulated seconds (so a headless run
/// sees time pass as its frames do, and tests control it).
struct DateTime {
    std::int64_t micros = 0;

    static DateTime MinValue() { return DateTime{0}; }
    static DateTime Now();
    static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    /// Overrides the source of `Now()` in the current context (see HostContext); an
    /// empty function restores the device clock. A host's context without a source
    /// of its own uses the one of the environment it was made in.
    static void SetNowSource(std::function<DateTime()> source);

    /// Seconds from `earlier` to this (with fraction).
    double SecondsSince(const DateTime& earlier) const { return static_cast<double>(micros - earlier.micros) / 1e6; }
    DateTime AddSeconds(double seconds) const { return DateTime{micros + static_cast<std::int64_t>(seconds * 1e6)}; }

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;

    /// The "en-US" general pattern "M/d/yyyy h:mm:ss tt", for example "3/7/2021 4:05:09 PM".
    std::string ToEnUsString() const;

    bool operator==(const DateTime&) const = default;
    auto operator<=>(const DateTime&) const = default;
};

} // namespace Kestrune::Engine
