#include "screen/menu.h"

#include <gtest/gtest.h>

#include <string>

#include "backends/replay/harness.h"

namespace {

using screen::Services;
using screen::menu::Selection;

// One run of a menu's keys: the line Enter chose, and where the markers stand then.
struct MenuCase {
    const char* name;
    Selection menu;
    int start;
    const char* keys;  // script lines
    int chosen;
};

class Menus : public testing::TestWithParam<MenuCase> {};

TEST_P(Menus, MoveWithoutWrappingAroundAndChooseWithEnter) {
    const MenuCase& c = GetParam();
    int chosen = 0;
    const auto run = screen::replay::run_script(
        [&](Services& s) {
            chosen = screen::menu::run_selection(s, c.menu, c.start);
            return 0;
        },
        c.keys, 43200.0, [&](Services& s) {
            for (int line = c.menu.blank_first; line <= c.menu.blank_last; ++line) {
                const int row = screen::menu::row_of_line(line);
                const bool marked = line == c.chosen;
                EXPECT_EQ(s.display().cell(row, 25).ch, marked ? 0x10 : ' ') << "line " << line;
                EXPECT_EQ(s.display().cell(row, 54).ch, marked ? 0x11 : ' ') << "line " << line;
            }
        });
    ASSERT_FALSE(run.still_waiting);
    EXPECT_EQ(chosen, c.chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Screen, Menus,
    testing::Values(MenuCase{"first_line_at_once", {1, 3, 1, 3}, 1, "key Enter\n", 1},
                    MenuCase{"down_stops_at_the_last", {1, 3, 1, 3}, 1, "key Down\nkey Down\nkey Down\nkey Enter\n", 3},
                    MenuCase{"up_stops_at_the_first", {1, 3, 1, 3}, 1, "key Down\nkey Up\nkey Up\nkey Enter\n", 1},
                    // Coming back to a menu, it starts on the line above the one left selected.
                    MenuCase{"starts_one_above", {1, 5, 1, 5}, 5, "key Enter\n", 4},
                    MenuCase{"other_keys_are_ignored", {1, 2, 1, 3}, 1, "key Down\nkey a\nkey Esc\nkey Left\nkey Enter\n", 2},
                    MenuCase{"lines_that_do_not_start_at_one", {4, 5, 4, 5}, 4, "key Down\nkey Down\nkey Enter\n", 5}),
    [](const testing::TestParamInfo<MenuCase>& param) { return std::string(param.param.name); });

TEST(Menus, TheCounterShowsTheSelectedLine) {
    const auto run = screen::replay::run_script(
        [](Services& s) { return screen::menu::run_selection(s, {1, 3, 1, 3}, 1); }, "key Down\nscreen\nkey Enter\n");
    EXPECT_EQ(run.status, 2);
    const std::string row11 = run.output.substr(10 * 81, 80);
    EXPECT_EQ(row11.substr(48, 3), " 2 ");
}

}  // namespace
