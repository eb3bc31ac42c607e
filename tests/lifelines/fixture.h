#pragma once
// Running a lifeline screen on its own over the replay harness: a hand-made game state, the
// answers drawn where the board draws them, and the printed screens read back as grids.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/replay/harness.h"
#include "game/screens.h"
#include "game/state.h"
#include "grid.h"

namespace lifelines_test {

using testing_support::Grid;
using testing_support::grids_of;
inline Grid grid_of(const screen::Services& s) { return testing_support::grid_of(s.display()); }

// The number of characters of a UTF-8 text.
int length_of(std::string_view utf8);

// Code page 866 bytes of a UTF-8 text.
std::string cp(std::string_view utf8);

// A game state at the first question, whose record holds `answers` (UTF-8) and `letter`
// as the sixth field; `correct_letter` is fetched as the question wait does.
game::GameState state_with(const std::string& letter,
                           const std::vector<std::string>& answers = {"Ответ A", "Ответ B", "Ответ C", "Ответ D"});

// Draws the board and shows the question on it (draw_board, next_question), and fetches
// `correct_letter` as the question wait does before it starts a lifeline.
void show_question(screen::Services& s, game::GameState& g);

using ScreenFunction = std::function<game::Screen(screen::Services&, game::GameState&)>;

struct LifelineRun {
    screen::replay::RunResult result;
    std::vector<Grid> grids;  // the script's screen lines
    bool returned = false;    // the lifeline came back
    game::Screen next = game::Screen::Exit;  // the screen it came back with
    double seconds = 0;       // virtual seconds from the start to its return
};

// Shows the question, reseeds the generator with `seed`, runs `screen` once on `g` with
// the keys of `script`, and keeps what it printed. Screen lines after the lifeline has
// returned show the screen it left.
LifelineRun run_lifeline(const ScreenFunction& screen, game::GameState& g, std::string_view script, double seed = 1);

}  // namespace lifelines_test
