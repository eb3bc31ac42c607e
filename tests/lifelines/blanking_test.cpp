// Each way out of a lifeline box blanks exactly its rectangle: a board filled with "x"
// around and under the box keeps every "x" outside the rectangle and none inside.
#include <gtest/gtest.h>

#include "fixture.h"

namespace {

using namespace lifelines_test;

struct Case {
    const char* name;
    ScreenFunction screen;
    // Every step ends in a newline, because the test appends its own "screen" step directly to
    // this text.
    std::string script;
    // Both ends are inclusive. The test also fills and reads one cell beyond each, so that margin
    // must lie on the screen.
    int first_row, last_row, first_column, last_column;
};

TEST(Blanking, EveryExitBlanksExactlyItsRectangle) {
    const std::vector<Case> cases = {
        {"notice", game::show_used_notice, "key a\n", 20, 23, 20, 64},
        {"phone, Esc", game::run_phone_a_friend, "key Esc\n", 8, 31, 20, 60},
        {"phone, after the conversation", game::run_phone_a_friend, "type 517093\nkey Enter\nkey a\n", 8, 31, 20, 60},
        {"phone, time-out", game::run_phone_a_friend, "type 12\nkey Enter\nwait 31\n", 8, 31, 20, 60},
        {"audience", game::run_ask_the_audience, "key a\n", 5, 27, 54, 74},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = state_with("a");
        // Filling inside the run puts the "x" on the same display the box is then drawn over.
        auto fill_then_run = [&](screen::Services& s, game::GameState& state) {
            for (int row = c.first_row - 1; row <= c.last_row + 1; ++row) {
                s.locate(row, c.first_column - 1);
                // The width counts both end columns plus a margin cell on each side: for the
                // notice, 64 - 20 + 3 = 47 cells, columns 19 to 65.
                s.print_text(std::string(static_cast<std::size_t>(c.last_column - c.first_column + 3), 'x'), false);
            }
            return c.screen(s, state);
        };
        const LifelineRun run = run_lifeline(fill_then_run, g, c.script + "screen\n");
        ASSERT_TRUE(run.returned);
        // No case's script takes a grid itself, so the first one is the board after the box has
        // closed.
        const Grid& grid = run.grids.at(0);
        for (int row = c.first_row - 1; row <= c.last_row + 1; ++row)
            for (int column = c.first_column - 1; column <= c.last_column + 1; ++column) {
                const bool inside = row >= c.first_row && row <= c.last_row && column >= c.first_column &&
                                    column <= c.last_column;
                ASSERT_EQ(grid.at(row, column), inside ? U' ' : U'x') << row << ", " << column;
            }
    }
}

}  // namespace
