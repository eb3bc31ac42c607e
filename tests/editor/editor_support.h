#pragma once
// Helpers of the editor's tests: runs of the editor through the replay harness, readers of
// the text grid, key scripts, and the fixture bases.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "backends/replay/harness.h"
#include "bases/bases.h"
#include "grid.h"
#include "support.h"

namespace editor_testing {

using testing_support::Fields;

using testing_support::CaseName;
using testing_support::Grid;

struct EditorRun {
    screen::replay::RunResult result;
    std::vector<Grid> screens;        // one per `screen` line of the script, in order
    Grid last;                        // the screen as the run left it
    std::vector<std::uint8_t> frame;  // its pixels, 640 x 350 palette indices
    std::vector<bool> used;           // its cells that were printed on, row by row
};

// Runs the editor with `script` in the current directory.
EditorRun edit(const std::string& script);
// As edit(), and runs `action` once the program has taken as many keys as `before` holds,
// before it looks at the keys of `after`.
EditorRun edit_with(const std::string& before, const std::function<void()>& action, const std::string& after);

// `length` characters of `grid` from row, column (1-based), as UTF-8.
inline std::string cells(const Grid& grid, int row, int column, int length) { return grid.text(row, column, length); }
// A whole row without its trailing blanks.
inline std::string trimmed(const Grid& grid, int row) { return grid.row(row); }

// Script lines: `n` presses of the key named `name` ("Enter", "Up", "a").
std::string keys(const std::string& name, int n = 1);
// One `type` line.
std::string type(const std::string& text);

// From the start to the editor menu, to the wizard's first field, to the round choice.
inline const std::string to_editor_menu = "key Enter\nkey Enter\n";
inline const std::string to_wizard = to_editor_menu + "key Enter\n";
inline const std::string to_round_choice = to_editor_menu + "key Down\nkey Enter\n";
inline const std::string to_browser = to_round_choice + "key Enter\n";

// Keys that type a text into a field and end it with Enter.
std::string field(const std::string& text);
// The wizard from its first field to the append: the five texts, Right `letter` - 1 times
// on the answer strip, Right `round` - 1 times on the round strip.
std::string whole_question(const Fields& texts, int letter = 1, int round = 1);

// The fixture of most tests: base1.qzb with 4 numbered questions, base2.qzb with 2, an
// empty base3.qzb.
void write_standard_bases();
// A record from UTF-8 texts (converted to code page 866).
bases::Record record(const Fields& texts);

}  // namespace editor_testing
