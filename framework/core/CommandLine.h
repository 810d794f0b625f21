#pragma once
#include "engine/platform/Input.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Kestrune::Core {

/// The command line of a game on the framework: the framework's own flags, which
/// every game has, and the game's, which it adds before Parse:
///     cmd.AddSwitch("--cheat", "start with every level open", [&] { cheat = true; });
///     cmd.AddOption("--level", "N", "start at level N", [&](const std::string& v) -> std::string {
///         auto n = CommandLine::Integer(v, 1, 99);
///         if (!n) return "--level takes a whole number from 1 to 99, not \"" + v + "\"";
///         level = static_cast<int>(*n);
///         return {};
///     });
/// Values are checked strictly: a number is the whole text, in range; a folder or
/// a file the run needs is checked before anything starts.
class CommandLine {
public:
    /// The framework's flags.
    struct Options {
        bool headless = false;  ///< --headless
        long long frames = 0;   ///< --frames N (0: no limit)
        unsigned seed = 1;      ///< --seed S (0 to 4294967295)
        std::string dataDir;    ///< --data-dir DIR (not empty)
        std::string screenshot; ///< --screenshot FILE (in a folder that exists)
        /// --keys LIST: keys pressed on given frames (FRAME:KEY items, e.g. 400:Escape).
        std::vector<std::pair<long long, Engine::KeyCode>> keys;
        bool fullscreen = false;    ///< --fullscreen
        bool fixedClock = false;    ///< --fixed-clock
        bool touchScreen = false;   ///< --touch-screen (the page gives it on a touch device)
        bool adsOff = false;        ///< --ads-off
        std::string buildSetting;   ///< --build-setting FILE (a readable JSON object)
        bool startupTiming = false; ///< --startup-timing
        bool help = false;          ///< --help, -h
    };

    /// `program` names the binary in the usage text and in error lines;
    /// `description` opens the --help text ("Falling Targets, a tapping game.").
    explicit CommandLine(std::string program, std::string description = {}, std::string helpFooter = {});

    /// A game's flag without a value, with its meaning for --help (a line break
    /// continues it on the next line). False (and nothing added) for a name that is
    /// taken or does not start with "--".
    bool AddSwitch(const std::string& flag, const std::string& meaning, std::function<void()> onSeen);
    /// A game's flag with a value. `onValue` gets the text after the flag and gives
    /// the reason it is wrong, or "" when it took it. The usage text shows
    /// "[flag valueName]".
    bool AddOption(const std::string& flag, const std::string& valueName, const std::string& meaning,
                   std::function<std::string(const std::string&)> onValue);

    /// The flags. On an unknown flag, a missing or a bad value: the reason and the
    /// usage on stderr, exit status 2. On --help: Help() on stdout, exit status 0.
    Options Parse(int argc, char** argv) const;
    /// The same without printing or exiting: none, with the reason in `error`.
    std::optional<Options> TryParse(int argc, const char* const* argv, std::string* error = nullptr) const;
    /// The flags in one block under "usage: <program>".
    std::string Usage() const;
    /// The description, every flag with its meaning, the footer and the usage.
    std::string Help() const;
    const std::string& program() const { return _program; }

    /// The whole text as a decimal integer in [low, high]: no sign where low is 0, no
    /// blanks, no wrap-around.
    static std::optional<long long> Integer(const std::string& text, long long low, long long high);
    /// The whole text as a finite number in [low, high] ("nan" and "inf" are not).
    static std::optional<float> Number(const std::string& text, float low, float high);

private:
    struct Flag {
        std::string name;
        std::string valueName; ///< empty: a switch
        std::string meaning;
        std::function<void()> onSeen;
        std::function<std::string(const std::string&)> onValue;
    };
    bool Taken(const std::string& flag) const;

    std::string _program;
    std::string _description;
    std::string _helpFooter;
    std::vector<Flag> _flags; // the game's
};

} // namespace Kestrune::Core
