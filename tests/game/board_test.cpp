// The board without the game around it: the answer frame, and the clearing of the
// question area after texts of every length.
#include "game/board.h"

#include <gtest/gtest.h>

#include "backends/replay/harness.h"
#include "board/answer_frame.h"
#include "board/question_area.h"
#include "screen/menu.h"
#include "game/screens.h"
#include "game_support.h"
#include "text/cp866.h"

namespace {

using namespace game;
using namespace board;
using namespace game_testing;

TEST(Board, AnswerFrameIsTheThirtyEightLinesOnly) {
    std::vector<std::uint8_t> frame;
    std::string grid;
    screen::replay::run_script(
        [&](screen::Services& s) {
            s.set_colour(4);
            draw_answer_frame(s);
            EXPECT_EQ(s.display().colour(), 4);  // the text colour is left alone
            frame.assign(s.display().frame(), s.display().frame() + screen::width * screen::height);
            grid = s.display().text_grid();
            return 0;
        },
        "");
    // Nothing outside pixel rows 258 to 330, and nothing but light blue.
    for (int y = 0; y < screen::height; ++y)
        for (int x = 0; x < screen::width; ++x) {
            const int c = frame[static_cast<std::size_t>(y * screen::width + x)];
            if (c == 0) continue;
            ASSERT_EQ(c, 9) << x << "," << y;
            ASSERT_TRUE(y >= 258 && y <= 330) << x << "," << y;
        }
    EXPECT_EQ(grid.find_first_not_of(" \n"), std::string::npos);
    testing_support::expect_golden("game/golden/answer_frame.txt", pixel_runs(frame, 256, 331));
}

TEST(Board, LabelsAreYellowAtTheirPlaces) {
    std::string grid, colours;
    screen::replay::run_script(
        [&](screen::Services& s) {
            print_answer_labels(s);
            EXPECT_EQ(s.display().colour(), 14);
            grid = s.display().text_grid();
            colours = s.display().colour_grid();
            return 0;
        },
        "");
    for (const auto& [row, column, label] : std::vector<std::tuple<int, int, std::string>>{
             {39, 3, "A:"}, {39, 40, "B:"}, {41, 3, "C:"}, {41, 40, "D:"}}) {
        const std::size_t at = static_cast<std::size_t>((row - 1) * 81 + column - 1);
        EXPECT_EQ(grid.substr(at, 2), label);
        EXPECT_EQ(colours.substr(at, 2), "ee");
    }
}

// Runs next_question on a board holding `fields`, then clear_question_area; returns the
// display before and after the clearing.
struct Cleared {
    screen::Display before, after;
};
Cleared show_and_clear(const std::vector<std::string>& fields) {
    Cleared out;
    GameState g;
    bases::Record record;
    for (std::size_t i = 0; i < 6; ++i) record.fields[i] = *text::utf8_to_cp866(fields[i]);
    g.questions[0] = std::vector<bases::Record>(6, record);
    g.loaded_count = {6, 6, 6};
    screen::replay::run_script(
        [&](screen::Services& s) {
            draw_board(s, g);
            next_question(s, g);
            out.before = s.display();
            clear_question_area(s, g);
            out.after = s.display();
            return 0;
        },
        "");
    return out;
}

char shown(const screen::Display& d, int row, int column) {
    const auto ch = d.cell(row, column).ch;
    return ch == 0 ? ' ' : static_cast<char>(ch);
}

// Rows 4 to 43 as text, with the four labels taken out.
std::string rows_below_the_header(const screen::Display& d) {
    std::string out;
    for (int r = 4; r <= 43; ++r) {
        for (int c = 1; c <= 80; ++c) {
            const bool label = (r == 39 || r == 41) && (c == 3 || c == 4 || c == 40 || c == 41);
            out += label ? ' ' : shown(d, r, c);
        }
        out += '\n';
    }
    return out;
}

TEST(Board, ClearingLeavesNothingOfTextsOfAnyLength) {
    const std::string blank_rows = [] {
        std::string s;
        for (int r = 4; r <= 43; ++r) s += std::string(80, ' ') + "\n";
        return s;
    }();
    auto x = [](int n) { return std::string(static_cast<std::size_t>(n), 'x'); };
    struct Case {
        std::vector<std::string> fields;
        bool scrolls;  // a text reaches row 43 and its line break scrolls the picture
    };
    const std::vector<Case> cases = {
        {{"Короткий вопрос x", "Один x", "Два", "Три", "Четыре", "a"}, false},
        {{x(69), x(31), x(35), x(31), x(35), "a"}, false},  // the editor's limits
        {{x(200), "A", "B", "C", "D", "a"}, false},         // wraps onto rows 36 to 38
        {{"Q", x(40), "B", x(74), x(37), "a"}, false},      // A runs under B's label
        {{"Q", "A", x(38), x(75), x(38), "a"}, false},      // B, C and D start again a row below
        {{"Q", "A", "B", "C", x(81), "a"}, true},
        {{x(700), x(100), x(100), x(100), x(200), "a"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields[0].substr(0, 10) + " / " + std::to_string(c.fields[4].size()));
        const Cleared cleared = show_and_clear(c.fields);
        bool shown_before = false, left_after = false;
        for (int r = 1; r <= 43; ++r)
            for (int col = 1; col <= 80; ++col) {
                shown_before |= shown(cleared.before, r, col) == 'x' || shown(cleared.before, r, col) == 'Q';
                left_after |= shown(cleared.after, r, col) == 'x';
            }
        EXPECT_TRUE(shown_before);
        EXPECT_FALSE(left_after);
        if (c.scrolls) continue;
        EXPECT_EQ(rows_below_the_header(cleared.after), blank_rows);
        // The labels stand again, in yellow.
        for (const auto& p : answer_positions) {
            EXPECT_EQ(cleared.after.cell(p.row, p.label_column).colour, 14);
            EXPECT_EQ(shown(cleared.after, p.row, p.label_column + 1), ':');
        }
    }
}

TEST(Board, ClearingWithinTheLimitsIsTheFixedRuns) {
    const Cleared c = show_and_clear({"Вопрос", "Один", "Два", "Три", "Четыре", "a"});
    const auto colour_row = [&](int row) {
        std::string out;
        for (int col = 1; col <= 80; ++col) out += "0123456789abcdef"[c.after.cell(row, col).colour];
        return out;
    };
    // Row 35: 67 blanks from column 3 in the colour in force (white); the answers: labels
    // in yellow, then 29 blanks in light blue from the text's column.
    EXPECT_EQ(colour_row(35), "00" + std::string(67, 'f') + std::string(11, '0'));
    EXPECT_EQ(colour_row(39), "00ee00" + std::string(29, '9') + "0000ee00" + std::string(29, '9') + std::string(8, '0'));
    EXPECT_EQ(colour_row(41), colour_row(39));
    EXPECT_EQ(c.after.colour(), 15);
}

}  // namespace

// What a touch stands for: each answer's hexagon covers its label and the whole width of its
// text, the two rows of hexagons share no cell, and the menus' lines lead to the marked one.
TEST(TouchOffer, AnswerHexagonsAndMenuLines) {
    for (int answer = 1; answer <= 4; ++answer) {
        const screen::Place p = board::answer_place(answer);
        const board::AnswerPosition& at = board::answer_position(answer);
        EXPECT_TRUE(p.row <= at.row && at.row < p.row + p.rows) << answer;
        EXPECT_LE(p.column, at.label_column) << answer;
        EXPECT_GE(p.column + p.columns, at.text_column + board::answer_blank_width) << answer;
        EXPECT_EQ(p.keys, std::vector<std::string>{std::string(1, static_cast<char>('a' + answer - 1))});
    }
    EXPECT_LT(board::answer_place(1).row + board::answer_place(1).rows, board::answer_place(3).row + 1);
    EXPECT_LE(board::answer_place(1).column + board::answer_place(1).columns, board::answer_place(2).column);
    namespace keys = screen::keys;
    const screen::Offer menu = screen::menu::offer(1, 3, 2);
    ASSERT_EQ(menu.places.size(), 3u);
    const std::vector<std::vector<std::string>> wanted{{keys::up}, {keys::enter}, {keys::down}};
    for (int line = 1; line <= 3; ++line) {
        EXPECT_EQ(menu.places[static_cast<std::size_t>(line - 1)].row, screen::menu::row_of_line(line));
        EXPECT_EQ(menu.places[static_cast<std::size_t>(line - 1)].keys, wanted[static_cast<std::size_t>(line - 1)]);
    }
    EXPECT_EQ(screen::menu::offer(4, 5, 4).places[1].keys, std::vector<std::string>{keys::down});
    EXPECT_FALSE(game::question_offer().any_key);
    EXPECT_TRUE(game::question_offer().question);
}
