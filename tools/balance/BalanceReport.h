#pragma once
// The balance tool's figures: one sample per game, the tables made from them, and
// the gauge list of the command line.
#include "game/GameRuntime.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace Kestrune::Balance {

/// What one game gave.
struct GameSample {
    int points = 0;
    double seconds = 0.0;
    Game::FieldReport field;
};

GameSample SampleOf(const Game::RunResult& result);

/// One line of text per sample (the children of the tool send their games this way).
std::string Encode(const GameSample& sample);
/// Reads the next line written by Encode; false at the end or on a malformed line.
bool Decode(std::istream& in, GameSample& sample);

/// "0,0.5,1"; an item "..." continues the step of the two values before it up to
/// the value after it ("0,0.1,...,1" is eleven values). Empty on a malformed list,
/// and on one of more than MaxGauges values.
inline constexpr std::size_t MaxGauges = 1000;
std::optional<std::vector<float>> ParseGauges(const std::string& text);

/// The main table: a header, then one row per gauge value.
void PrintHeader();
void PrintRow(float gauge, const std::vector<GameSample>& games);

/// Points by the template in the top slot when they were scored, per gauge value:
/// points per 100 launches made under that template, and its share of the points.
void PrintByTemplate(const std::vector<float>& gauges, const std::vector<std::vector<GameSample>>& games,
                     const std::vector<std::string>& templateNames);

} // namespace Kestrune::Balance
