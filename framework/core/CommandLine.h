#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Kestrune::Core {

/// The command line of a game on the framework: the framework's own flags, which
/// every game has, and the game's, which it adds before Parse:
///     cmd.AddSwitch("--cheat", "", [&] { cheat = true; });
///     cmd.AddOption("--level", "N", [&](const std::string& v) -> std::string {
///         auto n = CommandLine::Integer(v);
///         if (!n || *n < 1) return "--level takes a level number";
///         level = static_cast<int>(*n);
///         return {};
///     });
class CommandLine {
public:
    /// The framework's flags.
    struct Options {
        bool headless = false;      ///< --headless
        long long frames = 0;       ///< --frames N (0: no limit)
        unsigned seed = 1;          ///< --seed S
        std::string dataDir;        ///< --data-dir DIR
        std::string screenshot;     ///< --screenshot FILE
        bool adsOff = false;        ///< --ads-off
        std::string buildSetting;   ///< --build-setting FILE
        bool startupTiming = false; ///< --startup-timing
    };

    /// `program` names the binary in the usage text.
    explicit CommandLine(std::string program);

    /// A game's flag without a value. False (and nothing added) for a name that is
    /// taken or does not start with "--". `usage` is how the usage text shows it;
    /// empty: "[flag]".
    bool AddSwitch(const std::string& flag, const std::string& usage, std::function<void()> onSeen);
    /// A game's flag with a value. `onValue` gets the text after the flag and gives
    /// the reason it is wrong, or "" when it took it. The usage text shows
    /// "[flag valueName]".
    bool AddOption(const std::string& flag, const std::string& valueName, std::function<std::string(const std::string&)> onValue);

    /// The flags; on an unknown flag, a missing or a bad value, prints the reason and
    /// the usage to stderr and exits with status 2 (also for --help and -h).
    Options Parse(int argc, char** argv) const;
    /// The same without printing or exiting: none, with the reason in `error`.
    std::optional<Options> TryParse(int argc, const char* const* argv, std::string* error = nullptr) const;
    std::string Usage() const;

    /// A whole text read as a number (a sign and digits, nothing after them).
    static std::optional<long long> Integer(const std::string& text);
    static std::optional<float> Float(const std::string& text);

private:
    struct Flag {
        std::string name;
        std::string usage;
        bool takesValue = false;
        std::function<void()> onSeen;
        std::function<std::string(const std::string&)> onValue;
    };
    bool Taken(const std::string& flag) const;

    std::string _program;
    std::vector<Flag> _flags; // the game's
};

} // namespace Kestrune::Core
