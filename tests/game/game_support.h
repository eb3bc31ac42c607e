#pragma once
// Helpers of the game's tests: fixture bases, runs of the game through the replay harness
// with the game state and the last screen at hand, and readers of the text grid.
#include <functional>
#include <string>
#include <vector>

#include "backends/replay/harness.h"
#include "game/game.h"
#include "game/screens.h"
#include "game/state.h"
#include "grid.h"
#include "support.h"

namespace game_testing {

using testing_support::Fields;

// Writes base1.qzb to base3.qzb in the current directory: `count` questions each, named
// "Первый N", "Второй N", "Третий N", with the correct letter `letter`.
void write_bases(int count = 10, const std::string& letter = "a");

struct GameRun {
    screen::replay::RunResult result;
    game::GameState state;      // as the game left it (also when the script ran out)
    testing_support::Grid grid;     // the last screen
    std::string colours;            // the last screen's colour grid
    std::vector<std::uint8_t> frame;  // the last screen's pixels
};

// Called before each screen runs, with the state as it stands then (a test may change it).
using Observer = std::function<void(game::Screen, game::GameState&)>;

// Runs the game (game::run_watched, watched before each screen by `observe`) with `script` in the
// current directory, until the program ends or the screen `stop_at` is next.
GameRun play(const std::string& script, double clock = 43200.0, const Observer& observe = {},
             game::Screen stop_at = game::Screen::Exit);

// Runs only the start-up, the welcome box and the rules screen, then stops, so that the
// last screen is the rules screen as the key found it.
inline GameRun play_intro(const std::string& script, double clock = 43200.0) {
    return play(script, clock, {}, game::Screen::DrawBoard);
}

// Row `row` (1-based) of a grid, or the characters from `column` on, `length` of them.
std::string row_text(const GameRun& run, int row);
std::string cells(const GameRun& run, int row, int column, int length);
// The row with trailing blanks removed.
std::string trimmed(const GameRun& run, int row);

// The keys that start a game: any key at the welcome box, any key on the rules screen.
inline const std::string to_first_question = "key x\nkey x\n";

// `n` lines "key K".
std::string keys(const std::string& key, int n);

// The lit pixels of pixel rows `first_y` to `last_y` as runs "y: x1-x2:c ...", one line a
// pixel row, for golden files of line drawings.
std::string pixel_runs(const std::vector<std::uint8_t>& frame, int first_y, int last_y);
// FNV-1a of the frame, in hexadecimal.
std::string frame_hash(const std::vector<std::uint8_t>& frame);

}  // namespace game_testing
