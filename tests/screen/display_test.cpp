#include "screen/display.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "support.h"
#include "text/cp866.h"

namespace {

using screen::Display;

std::string row_text(const Display& d, int row) {
    std::string grid = d.text_grid();
    std::size_t start = 0;
    for (int r = 1; r < row; ++r) start = grid.find('\n', start) + 1;
    return grid.substr(start, grid.find('\n', start) - start);
}

std::string cp(std::string_view utf8) { return *text::utf8_to_cp866(utf8); }

struct PrintCase {
    const char* name;
    int row, column;
    int length;       // printed text of this many 'x'
    bool line_break;
    int first_row, first_column;  // where the first character lands
    int cursor_row, cursor_column;
};

void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }

class PrintRules : public ::testing::TestWithParam<PrintCase> {};

TEST_P(PrintRules, PlacesTextAndCursor) {
    const PrintCase& c = GetParam();
    Display d;
    d.locate(c.row, c.column);
    d.print_text(std::string(static_cast<std::size_t>(c.length), 'x'), c.line_break);
    EXPECT_TRUE(d.cell(c.first_row, c.first_column).used) << c.name;
    EXPECT_EQ(d.cell(c.first_row, c.first_column).ch, 'x') << c.name;
    if (c.first_column > 1) {
        EXPECT_FALSE(d.cell(c.first_row, c.first_column - 1).used) << c.name;
    }
    EXPECT_EQ(d.cursor_row(), c.cursor_row) << c.name;
    EXPECT_EQ(d.cursor_column(), c.cursor_column) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Display, PrintRules,
    ::testing::Values(
        PrintCase{"fits with a line break", 5, 10, 5, true, 5, 10, 6, 1},
        PrintCase{"fits without a line break", 5, 10, 5, false, 5, 10, 5, 15},
        PrintCase{"exactly to column 80", 5, 71, 10, true, 5, 71, 6, 1},
        PrintCase{"too long for the rest starts on the next row", 5, 72, 10, true, 6, 1, 7, 1},
        PrintCase{"longer than a row from column 1 continues", 5, 1, 100, true, 5, 1, 7, 1},
        PrintCase{"longer than a row from column 3 pre-breaks then continues", 5, 3, 131, false, 6, 1, 7, 52}),
    [](const auto& test_info) { return testing_support::test_name(test_info.param.name); });

// What a print covered, as print_text reports it: its row runs, and the rows the picture
// scrolled up meanwhile. The runs stand where the cells are after the print.
struct CoverCase {
    const char* name;
    int row, column;
    int length;  // a text of this many 'x'
    bool line_break;
    std::vector<screen::CellRun> runs;
    int scrolls;
};

void PrintTo(const CoverCase& c, std::ostream* os) { *os << c.name; }

class PrintCovers : public ::testing::TestWithParam<CoverCase> {};

// The cells holding 'x', as row runs.
std::vector<screen::CellRun> runs_of_x(const Display& d) {
    std::vector<screen::CellRun> seen;
    for (int r = 1; r <= screen::rows; ++r)
        for (int col = 1; col <= screen::columns; ++col) {
            if (d.cell(r, col).ch != 'x') continue;
            if (!seen.empty() && seen.back().row == r && seen.back().column + seen.back().length == col)
                ++seen.back().length;
            else
                seen.push_back({r, col, 1});
        }
    return seen;
}

TEST_P(PrintCovers, NameTheCellsPrinted) {
    const CoverCase& c = GetParam();
    Display d;
    d.locate(c.row, c.column);
    const screen::PrintCover cover = d.print_text(std::string(static_cast<std::size_t>(c.length), 'x'), c.line_break);
    EXPECT_EQ(cover.runs(), c.runs);
    EXPECT_EQ(cover.scrolls, c.scrolls);
    EXPECT_EQ(runs_of_x(d), c.runs) << "the display holds other cells";
    // The query gives the same without printing.
    EXPECT_EQ(screen::print_cover(c.row, c.column, static_cast<std::size_t>(c.length), c.line_break), cover);
}

INSTANTIATE_TEST_SUITE_P(
    Display, PrintCovers,
    ::testing::Values(
        CoverCase{"fits", 35, 3, 10, true, {{35, 3, 10}}, 0},
        CoverCase{"to_column_80_exactly", 35, 3, 78, false, {{35, 3, 78}}, 0},
        CoverCase{"pre_breaks_to_column_1_of_the_next_row", 41, 44, 38, true, {{42, 1, 38}}, 0},
        CoverCase{"pre_breaks_then_wraps", 35, 3, 200, true, {{36, 1, 80}, {37, 1, 80}, {38, 1, 40}}, 0},
        CoverCase{"wraps_from_column_1", 20, 1, 81, false, {{20, 1, 80}, {21, 1, 1}}, 0},
        CoverCase{"line_break_on_row_43_scrolls", 43, 1, 80, true, {{42, 1, 80}}, 1},
        CoverCase{"row_43_without_a_line_break_stays", 43, 1, 80, false, {{43, 1, 80}}, 0},
        CoverCase{"pre_break_on_row_43_scrolls", 43, 80, 2, false, {{43, 1, 2}}, 1},
        CoverCase{"pre_breaks_onto_row_43_and_its_line_break_scrolls", 42, 5, 77, true, {{42, 1, 77}}, 1},
        CoverCase{"wraps_past_row_43_twice", 42, 1, 200, true, {{40, 1, 80}, {41, 1, 80}, {42, 1, 40}}, 2},
        CoverCase{"rows_scrolled_off_the_top_are_gone", 1, 1, 3600, true,
                  {{1, 1, 80}, {2, 1, 80}, {3, 1, 80}, {4, 1, 80}, {5, 1, 80}, {6, 1, 80}, {7, 1, 80}, {8, 1, 80},
                   {9, 1, 80}, {10, 1, 80}, {11, 1, 80}, {12, 1, 80}, {13, 1, 80}, {14, 1, 80}, {15, 1, 80},
                   {16, 1, 80}, {17, 1, 80}, {18, 1, 80}, {19, 1, 80}, {20, 1, 80}, {21, 1, 80}, {22, 1, 80},
                   {23, 1, 80}, {24, 1, 80}, {25, 1, 80}, {26, 1, 80}, {27, 1, 80}, {28, 1, 80}, {29, 1, 80},
                   {30, 1, 80}, {31, 1, 80}, {32, 1, 80}, {33, 1, 80}, {34, 1, 80}, {35, 1, 80}, {36, 1, 80},
                   {37, 1, 80}, {38, 1, 80}, {39, 1, 80}, {40, 1, 80}, {41, 1, 80}, {42, 1, 80}},
                  3},
        CoverCase{"empty", 10, 10, 0, true, {}, 0}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(Display, CoverMovesUpWithTheScrollOfALaterPrint) {
    Display d;
    d.locate(41, 70);
    screen::PrintCover first = d.print_text(std::string(20, 'x'));  // row 42, columns 1 to 20
    d.locate(43, 1);
    const screen::PrintCover second = d.print_text("y");  // its line break scrolls
    first.move_up(second.scrolls);
    EXPECT_EQ(first.runs(), (std::vector<screen::CellRun>{{41, 1, 20}}));
    EXPECT_EQ(runs_of_x(d), first.runs());
    first.move_up(41);
    EXPECT_TRUE(first.runs().empty());
}

TEST(Display, EmptyTextOnlyBreaksTheLine) {
    Display d;
    d.locate(5, 10);
    d.print_text("", true);
    EXPECT_FALSE(d.cell(5, 10).used);
    EXPECT_EQ(d.cursor_row(), 6);
    EXPECT_EQ(d.cursor_column(), 1);
}

TEST(Display, LineBreakOnTheLastRowScrollsPixelsAndCells) {
    Display d;
    d.locate(43, 1);
    d.set_colour(14);
    d.print_text("A", false);
    d.set_pixel(100, 349, 12);
    d.print_text("", true);  // line break on row 43
    EXPECT_EQ(d.cursor_row(), 43);
    EXPECT_EQ(d.cursor_column(), 1);
    EXPECT_EQ(d.cell(42, 1).ch, 'A');
    EXPECT_EQ(d.cell(42, 1).colour, 14);
    EXPECT_FALSE(d.cell(43, 1).used);
    EXPECT_EQ(d.get_pixel(100, 341), 12);
    EXPECT_EQ(d.get_pixel(100, 349), 0);
}

TEST(Display, TextPastColumn80OnTheLastRowScrolls) {
    Display d;
    d.locate(43, 1);
    d.print_text(std::string(85, 'y'), false);
    EXPECT_EQ(d.cell(42, 80).ch, 'y');
    EXPECT_EQ(d.cell(43, 5).ch, 'y');
    EXPECT_FALSE(d.cell(43, 6).used);
}

TEST(Display, PrintNumberForms) {
    const std::vector<std::pair<double, std::string>> cases = {
        {1000, " 1000 "}, {0, " 0 "}, {-5, "-5 "}, {1000000, " 1000000 "}, {0.5, " .5 "}};
    for (const auto& [value, text] : cases) {
        Display d;
        d.print_number(value, false);
        EXPECT_EQ(row_text(d, 1).substr(0, text.size()), text) << value;
        EXPECT_EQ(d.cursor_column(), static_cast<int>(text.size()) + 1) << value;
    }
}

TEST(Display, CharacterReplacesItsCellInTheTextColour) {
    Display d;
    d.set_pixel(3, 3, 9);  // inside cell 1,1, not part of the glyph of a blank
    d.set_colour(12);
    d.print_text(std::string(1, '\xDB'), false);  // full block
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(d.get_pixel(x, y), 12);
    d.locate(1, 1);
    d.print_text(" ", false);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(d.get_pixel(x, y), 0);
    EXPECT_EQ(d.colour_grid().substr(0, 2), "c0");
}

TEST(Display, TextGridShowsCodePageAndSymbols) {
    Display d;
    d.print_text(cp("Привет ╔═╗") + "\x10\x11\x04\x17\x19" + std::string(1, '\0'), false);
    EXPECT_EQ(row_text(d, 1).substr(0, std::string("Привет ╔═╗►◄♦↨↓ ").size()), "Привет ╔═╗►◄♦↨↓ ");
}

TEST(Display, ClearScreenResetsEverything) {
    Display d;
    d.locate(10, 10);
    d.print_text("abc");
    d.draw_line(0, 0, 639, 349, 15);
    d.clear_screen();
    EXPECT_EQ(d.cursor_row(), 1);
    EXPECT_EQ(d.cursor_column(), 1);
    EXPECT_FALSE(d.cell(10, 10).used);
    EXPECT_EQ(d.get_pixel(320, 175), 0);
}

// Renders a small window of the frame as text, '.' for black and a hex digit otherwise.
std::string window(const Display& d, int x0, int y0, int w, int h) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            int p = d.get_pixel(x, y);
            out += p ? hex[p] : '.';
        }
        out += '\n';
    }
    return out;
}

TEST(Display, LinesDrawBothEnds) {
    Display d;
    d.draw_line(1, 1, 6, 3, 9);
    d.draw_line(7, 0, 7, 0, 14);  // a single point
    EXPECT_EQ(window(d, 0, 0, 8, 5),
              ".......e\n"
              ".99.....\n"
              "...99...\n"
              ".....99.\n"
              "........\n");
    Display r;
    r.draw_line(6, 3, 1, 1, 9);  // the same line drawn backwards covers its ends too
    EXPECT_EQ(r.get_pixel(1, 1), 9);
    EXPECT_EQ(r.get_pixel(6, 3), 9);
}

TEST(Display, CircleIsAThinClosedOutline) {
    Display d;
    d.draw_circle(8, 5, 6, 15, std::nullopt, std::nullopt, 0.5);
    EXPECT_EQ(window(d, 0, 0, 17, 11),
              ".................\n"
              ".................\n"
              ".....fffffff.....\n"
              "....f.......f....\n"
              "...f.........f...\n"
              "..f...........f..\n"
              "...f.........f...\n"
              "....f.......f....\n"
              ".....fffffff.....\n"
              ".................\n"
              ".................\n");
}

TEST(Display, ArcRunsCounterClockwiseFromStartToEnd) {
    Display d;
    // The lower half: from pi (left) through 3pi/2 (down) to 2pi (right).
    d.draw_circle(8, 5, 6, 15, std::numbers::pi, 2 * std::numbers::pi, 0.5);
    const std::string w = window(d, 0, 0, 17, 11);
    EXPECT_EQ(w.substr(0, 18 * 5), std::string(
              ".................\n"
              ".................\n"
              ".................\n"
              ".................\n"
              ".................\n"));
    EXPECT_EQ(d.get_pixel(8, 8), 15);  // the bottom
    EXPECT_EQ(d.get_pixel(2, 5), 15);
    EXPECT_EQ(d.get_pixel(14, 5), 15);
    // An end below the start wraps through angle 0: the upper half.
    Display u;
    u.draw_circle(8, 5, 6, 15, 0.0, std::numbers::pi, 0.5);
    EXPECT_EQ(u.get_pixel(8, 2), 15);
    EXPECT_EQ(u.get_pixel(8, 8), 0);
}

TEST(Display, DefaultAspectFlattensTheCircle) {
    Display d;
    d.draw_circle(100, 100, 20, 15);
    EXPECT_EQ(d.get_pixel(120, 100), 15);
    EXPECT_EQ(d.get_pixel(80, 100), 15);
    EXPECT_EQ(d.get_pixel(100, 100 - 15), 15);  // 20 * 187/256 = 14.6
    EXPECT_EQ(d.get_pixel(100, 100 + 15), 15);
    EXPECT_EQ(d.get_pixel(100, 80), 0);
}

TEST(Display, TinyCirclesAndClipping) {
    Display d;
    d.draw_circle(70, 44, 0.6, 15);
    EXPECT_EQ(d.get_pixel(70, 44), 15);
    d.draw_circle(0, 0, 50, 14);             // mostly off the screen: clipped, no crash
    d.draw_line(-100, -100, 1000, 1000, 3);  // clipped
    d.set_pixel(-1, 400, 3);
    EXPECT_EQ(d.get_pixel(-1, 400), 0);
    EXPECT_EQ(d.get_pixel(10, 10), 3);
}

TEST(Display, GenerationGrowsOnChange) {
    Display d;
    auto g = d.generation();
    d.print_text("a");
    EXPECT_GT(d.generation(), g);
}

}  // namespace
