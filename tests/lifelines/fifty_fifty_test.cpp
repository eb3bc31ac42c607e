// The 50:50 and the already-used notice, run on their own over the replay harness.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "fixture.h"
#include "game/lifeline_rules.h"
#include "screen/display.h"
#include "support.h"

namespace {

using namespace lifelines_test;
using game::Screen;

const std::vector<std::string> letters = {"a", "b", "c", "d"};

// Where the board shows answers A to D.
struct Place {
    int row;
    int column;
};
const Place places[4] = {{39, 7}, {39, 44}, {41, 7}, {41, 44}};
const Place& place_of(int n) { return places[n - 1]; }
const std::vector<std::string> answers = {"Ответ A", "Ответ B", "Ответ C", "Ответ D"};

// Which answers the grid shows in full at their places; every other answer place must be
// blank for its 29 cells.
std::vector<int> shown_answers(const Grid& grid, const std::vector<std::string>& texts) {
    std::vector<int> shown;
    for (int n = 1; n <= 4; ++n) {
        const auto at = place_of(n);
        const std::string& text = texts[static_cast<std::size_t>(n - 1)];
        if (grid.text(at.row, at.column, 29).rfind(text, 0) == 0)
            shown.push_back(n);
        else
            EXPECT_TRUE(grid.blank(at.row, at.column, 29)) << "answer " << n;
    }
    return shown;
}

TEST(FiftyFifty, KeepsTheCorrectAnswerAndEachWrongOneEquallyOften) {
    constexpr int seeds = 600;
    for (const std::string& letter : letters) {
        const int correct = letter[0] - 'a' + 1;
        std::array<int, 4> wrong_kept{};
        for (int seed = 1; seed <= seeds; ++seed) {
            auto g = state_with(letter);
            const LifelineRun run = run_lifeline(game::run_fifty_fifty, g, "screen\n", seed);
            ASSERT_TRUE(run.returned);
            ASSERT_EQ(run.next, Screen::QuestionWait);
            ASSERT_TRUE(g.fifty_used);
            const Grid& grid = run.grids.at(0);
            const auto shown = shown_answers(grid, answers);
            ASSERT_EQ(shown.size(), 2u) << letter << " seed " << seed;
            ASSERT_TRUE(shown[0] == correct || shown[1] == correct) << letter << " seed " << seed;
            ++wrong_kept[static_cast<std::size_t>((shown[0] == correct ? shown[1] : shown[0]) - 1)];
            // The labels and the question stay.
            ASSERT_EQ(grid.text(39, 3, 2) + grid.text(39, 40, 2) + grid.text(41, 3, 2) + grid.text(41, 40, 2),
                      "A:B:C:D:");
            ASSERT_EQ(grid.row(35), "  Сколько будет дважды два?");
        }
        for (int n = 1; n <= 4; ++n) {
            const int count = wrong_kept[static_cast<std::size_t>(n - 1)];
            if (n == correct)
                EXPECT_EQ(count, 0) << letter;
            else  // 200 expected; 60 is more than five standard deviations
                EXPECT_NEAR(count, seeds / 3, 60) << letter << " keeps " << n;
        }
    }
}

TEST(FiftyFifty, GoldenBoardAfterwards) {
    auto g = state_with("c");
    const LifelineRun run = run_lifeline(game::run_fifty_fifty, g, "screen\ncolours\n", 3);
    testing_support::expect_golden("lifelines/golden/fifty_fifty.txt", run.grids.at(0).utf8());
    // The answers left are white.
    const std::string& out = run.result.output;
    const std::string colours = out.substr(out.size() - 43 * 81);
    for (int n : shown_answers(run.grids.at(0), answers)) {
        const auto at = place_of(n);
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(colours.at(static_cast<std::size_t>((at.row - 1) * 81 + at.column - 1 + c)), 'f') << n;
    }
}

// The board's rows 34 to 43 with only the answers of `kept` (empty: taken away).
Grid board_with(const std::vector<std::string>& kept) {
    screen::Display board;
    board.locate(35, 3);
    board.print_text(cp("Сколько будет дважды два?"));
    const int label_columns[] = {3, 40, 3, 40};
    for (int n = 1; n <= 4; ++n) {
        board.locate(place_of(n).row, label_columns[n - 1]);
        board.print_text(std::string(1, static_cast<char>('A' + n - 1)) + ":");
        board.locate(place_of(n).row, place_of(n).column);
        board.print_text(kept[static_cast<std::size_t>(n - 1)]);
    }
    return grids_of(board.text_grid()).at(0);
}

// Answers longer than the 29 cells of the board's erase, some too long for the rest of
// their row (printed from column 1 of the row below), one running over its neighbour's
// label: whatever is taken away leaves no character behind, and the answers that stay
// stand in the same cells as on the whole board. Also without the board's record of the
// cells each answer covers.
TEST(FiftyFifty, LongAnswersAreTakenAwayInFull) {
    const std::vector<std::vector<std::string>> answer_sets = {
        {std::string(33, 'a'),    // A: columns 7 to 39
         std::string(37, 'b'),    // B: columns 44 to 80
         std::string(33, 'c'),    // C: columns 7 to 39
         std::string(50, 'd')},   // D: too long for columns 44 to 80: row 42, columns 1 to 50
        {std::string(45, 'a'),    // A: columns 7 to 51, under B's label and the start of B
         std::string(29, 'b'),    // B: columns 44 to 72
         std::string(29, 'c'),    // C: columns 7 to 35
         std::string(35, 'd')},   // D: columns 44 to 78
        {std::string(29, 'a'),    // A: columns 7 to 35
         std::string(38, 'b'),    // B: row 40, columns 1 to 38
         std::string(74, 'c'),    // C: columns 7 to 80, under D's label and all of D
         std::string(29, 'd')},   // D: columns 44 to 72
    };
    for (const auto& long_answers : answer_sets)
        for (const bool recorded : {true, false})
            for (const std::string& letter : letters)
                for (int seed = 1; seed <= 8; ++seed) {
                    SCOPED_TRACE(letter + " seed " + std::to_string(seed) + (recorded ? "" : " unrecorded"));
                    auto g = state_with(letter, long_answers);
                    auto fifty_fifty = [recorded](screen::Services& s, game::GameState& state) {
                        if (!recorded) state.question_cells.clear();
                        return game::run_fifty_fifty(s, state);
                    };
                    const Grid grid = run_lifeline(fifty_fifty, g, "screen\n", seed).grids.at(0);
                    // Which answers stayed: those with a character where the whole board shows one.
                    const Grid whole = board_with(long_answers);
                    std::vector<std::string> kept(4);
                    for (int n = 1; n <= 4; ++n) {
                        const char32_t mark = static_cast<char32_t>('a' + n - 1);
                        for (int row = 39; row <= 42; ++row)
                            for (int column = 1; column <= 80; ++column)
                                if (whole.at(row, column) == mark && grid.at(row, column) == mark)
                                    kept[static_cast<std::size_t>(n - 1)] = long_answers[static_cast<std::size_t>(n - 1)];
                    }
                    EXPECT_EQ(std::count_if(kept.begin(), kept.end(), [](const std::string& k) { return !k.empty(); }),
                              2);
                    EXPECT_FALSE(kept[static_cast<std::size_t>(letter[0] - 'a')].empty());
                    const Grid want = board_with(kept);
                    for (int row = 34; row <= 43; ++row) EXPECT_EQ(grid.row(row), want.row(row)) << "row " << row;
                }
}

TEST(FiftyFifty, UnlimitedLifelinesLeaveTheFlagAndDrawAgainEachTime) {
    auto g = state_with("a");
    g.unlimited_lifelines = true;
    std::set<int> wrong_seen;
    for (int seed = 1; seed <= 30; ++seed) {
        const LifelineRun run = run_lifeline(game::run_fifty_fifty, g, "screen\n", seed);
        EXPECT_FALSE(g.fifty_used);
        const auto shown = shown_answers(run.grids.at(0), answers);
        ASSERT_EQ(shown.size(), 2u);
        wrong_seen.insert(shown[1]);
    }
    EXPECT_EQ(wrong_seen, (std::set<int>{2, 3, 4}));
}

// A stored letter other than a to d: two different answers stay, nothing is printed
// outside the four answer places.
TEST(FiftyFifty, DamagedLetterKeepsTwoAnswers) {
    for (const std::string letter : {"A", "e", "", "ab", "dd"})
        for (int seed = 1; seed <= 20; ++seed) {
            auto g = state_with(letter);
            const LifelineRun run = run_lifeline(game::run_fifty_fifty, g, "screen\n", seed);
            ASSERT_TRUE(run.returned);
            EXPECT_EQ(shown_answers(run.grids.at(0), answers).size(), 2u) << "[" << letter << "] seed " << seed;
        }
}

// The notice: the same box for every lifeline, closed by any key, extended keys included.
TEST(UsedNotice, AnyKeyClosesItAndItsRowsAreBlankAfterwards) {
    const std::vector<std::string> closing = {"key a", "key q", "key Esc", "key Enter", "key Up", "key F5",
                                              "key F10", "code 0", "key Ж"};
    for (const std::string& key : closing) {
        auto g = state_with("b");
        g.fifty_used = g.phone_used = g.audience_used = true;
        const LifelineRun run = run_lifeline(game::show_used_notice, g, "screen\n" + key + "\nscreen\n");
        ASSERT_TRUE(run.returned) << key;
        EXPECT_EQ(run.next, Screen::QuestionWait);
        ASSERT_EQ(run.grids.size(), 2u);
        testing_support::expect_golden("lifelines/golden/used_notice.txt", run.grids[0].utf8());
        const Grid& after = run.grids[1];
        for (int row = 20; row <= 23; ++row) EXPECT_TRUE(after.blank(row, 20, 45)) << key << " row " << row;
        // The rest of the board is as it was, the flags too.
        for (int row = 1; row <= 43; ++row)
            if (row < 20 || row > 23) {
                EXPECT_EQ(after.row(row), run.grids[0].row(row)) << key << " row " << row;
            }
        EXPECT_TRUE(g.fifty_used && g.phone_used && g.audience_used);
    }
}

}  // namespace
