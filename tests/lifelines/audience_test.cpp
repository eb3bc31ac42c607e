// The audience chart, run on its own over the replay harness.
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "fixture.h"
#include "game/lifeline_rules.h"
#include "support.h"

namespace {

using namespace lifelines_test;
using game::Screen;

const std::string empty_cells = "║    │    │    │    ║";
const std::string separators = "╟────┼────┼────┼────╢";
const std::string bar = "▓▓▓▓";

// The top row of the bar over each answer as the grid shows it; no_bar where none. Fails
// the test where a bar does not reach down to row 24 or a cell holds anything else.
std::array<int, 4> bar_tops(const Grid& grid) {
    std::array<int, 4> tops{};
    for (int n = 1; n <= 4; ++n) {
        const int column = game::bar_column(n);
        int top = game::no_bar;
        for (int row = 6; row <= game::chart_bottom_row; ++row) {
            const std::string cells = grid.text(row, column, 4);
            if (cells == bar) {
                if (top == game::no_bar) top = row;
            } else {
                EXPECT_EQ(top, game::no_bar) << "a gap in bar " << n << " at row " << row;
                EXPECT_EQ(cells, row % 2 == 0 ? "    " : "────") << "bar " << n << " row " << row;
            }
        }
        tops[static_cast<std::size_t>(n - 1)] = top;
    }
    // The frame and the separators between the columns stay.
    for (int row = 5; row <= 27; ++row)
        for (int c : {54, 59, 64, 69, 74}) EXPECT_NE(grid.at(row, c), U' ') << row << ", " << c;
    EXPECT_EQ(grid.text(5, 54, 21), "╔════╤════╤════╤════╗");
    EXPECT_EQ(grid.text(25, 54, 21), separators);
    EXPECT_EQ(grid.text(26, 54, 21), "║ A  │ B  │ C  │ D  ║");
    EXPECT_EQ(grid.text(27, 54, 21), "╚════╧════╧════╧════╝");
    return tops;
}

TEST(Audience, HeightsRangesAndCyclicOrderOverManySeeds) {
    for (const std::string letter : {"a", "b", "c", "d"}) {
        SCOPED_TRACE(letter);
        const int correct = letter[0] - 'a' + 1;
        // Index of the answer that gets bar k (0..3): the correct one, then the letters
        // after it in the cycle a, b, c, d, a.
        auto answer_of_bar = [&](int k) { return static_cast<std::size_t>((correct - 1 + k) % 4); };
        std::array<std::set<int>, 4> tops_seen;
        for (int seed = 1; seed <= 300; ++seed) {
            auto g = state_with(letter);
            const LifelineRun run = run_lifeline(game::run_ask_the_audience, g, "screen\nkey a\nscreen\n", seed);
            ASSERT_TRUE(run.returned);
            ASSERT_EQ(run.grids.size(), 2u);
            const auto tops = bar_tops(run.grids[0]);
            const int t1 = tops[answer_of_bar(0)], t2 = tops[answer_of_bar(1)], t3 = tops[answer_of_bar(2)],
                      t4 = tops[answer_of_bar(3)];
            ASSERT_EQ(t4, 40 + t1 - t2 - t3) << "seed " << seed;
            for (int k = 0; k < 4; ++k) tops_seen[static_cast<std::size_t>(k)].insert(tops[answer_of_bar(k)]);
            // The correct bar is the tallest by at least 3 rows.
            for (int k = 1; k < 4; ++k) ASSERT_GE(tops[answer_of_bar(k)] - t1, 3) << "seed " << seed;
            // Rows 6 and 7 always show their empty cells.
            ASSERT_EQ(run.grids[0].text(6, 54, 21), empty_cells);
            ASSERT_EQ(run.grids[0].text(7, 54, 21), separators);
        }
        EXPECT_EQ(tops_seen[0], (std::set<int>{8, 9, 10, 11, 12}));
        EXPECT_EQ(tops_seen[1], (std::set<int>{16, 17}));
        EXPECT_EQ(tops_seen[2], (std::set<int>{18, 19, 20}));
        EXPECT_EQ(tops_seen[3], (std::set<int>{11, 12, 13, 14, 15, 16, 17, 18}));
    }
}

TEST(Audience, GoldenChart) {
    auto g = state_with("c");
    const LifelineRun run = run_lifeline(game::run_ask_the_audience, g, "screen\nkey a\n", 2);
    testing_support::expect_golden("lifelines/golden/audience_chart.txt", run.grids.at(0).utf8());
}

TEST(Audience, AnyKeyClosesTheChartAndLeavesItsPlaceBlank) {
    for (const std::string key : {"key a", "key e", "key Esc", "key Up", "key F10", "key Enter"}) {
        auto g = state_with("b");
        const LifelineRun run = run_lifeline(game::run_ask_the_audience, g, "screen\n" + key + "\nscreen\n");
        ASSERT_TRUE(run.returned) << key;
        EXPECT_EQ(run.next, Screen::QuestionWait);
        const Grid& after = run.grids.at(1);
        for (int row = 5; row <= 27; ++row) EXPECT_TRUE(after.blank(row, 54, 21)) << key << " row " << row;
        for (int row = 28; row <= 43; ++row) EXPECT_EQ(after.row(row), run.grids[0].row(row)) << key << " row " << row;
        EXPECT_TRUE(g.audience_used);
    }
}

TEST(Audience, UnlimitedLifelinesLeaveTheFlag) {
    auto g = state_with("d");
    g.unlimited_lifelines = true;
    for (int seed = 1; seed <= 3; ++seed) {
        const LifelineRun run = run_lifeline(game::run_ask_the_audience, g, "key a\n", seed);
        ASSERT_TRUE(run.returned);
        EXPECT_FALSE(g.audience_used);
    }
}

// No column belongs to a damaged letter: the box shows no bars.
TEST(Audience, DamagedLetterShowsNoBars) {
    for (const std::string letter : {"A", "e", "", "ab"}) {
        auto g = state_with(letter);
        const LifelineRun run = run_lifeline(game::run_ask_the_audience, g, "screen\nkey a\nscreen\n");
        ASSERT_TRUE(run.returned) << letter;
        EXPECT_EQ(bar_tops(run.grids.at(0)), (std::array<int, 4>{game::no_bar, game::no_bar, game::no_bar, game::no_bar}))
            << letter;
        for (int row = 5; row <= 27; ++row) EXPECT_TRUE(run.grids.at(1).blank(row, 54, 21)) << letter;
        EXPECT_TRUE(g.audience_used);
    }
}

}  // namespace
