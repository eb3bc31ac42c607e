#include "backends/term/cell_art.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "screen/display.h"
#include "text/cp866.h"

namespace {

using screen::term::PixelStyle;
using screen::term::pixel_cell;

// An 8x8 cell from 8 strings: '.' black, a hexadecimal digit a colour.
std::array<std::uint8_t, 64> cell_of(const std::vector<std::string>& rows) {
    std::array<std::uint8_t, 64> out{};
    for (std::size_t y = 0; y < 8; ++y)
        for (std::size_t x = 0; x < 8; ++x) {
            const char c = rows[y][x];
            out[y * 8 + x] = c == '.' ? 0 : static_cast<std::uint8_t>(std::stoi(std::string(1, c), nullptr, 16));
        }
    return out;
}

std::string utf8(char32_t ch) {
    std::string s;
    text::append_utf8(s, ch);
    return s;
}

struct Case {
    const char* what;
    std::vector<std::string> pixels;
    PixelStyle style;
    const char* ch;
    int colour;
};

TEST(PixelCell, ChoosesFromTheCellsPixels) {
    const std::vector<Case> cases = {
        {"a horizontal line", {"........", "........", "99999999", "........", "........", "........", "........", "........"},
         PixelStyle::Braille, "─", 9},
        {"a two-pixel thick line", {"........", "........", "........", "cccccccc", "cccccccc", "........", "........", "........"},
         PixelStyle::Braille, "─", 12},
        {"a line across most of the cell", {"........", "........", "........", "........", "........", "..999999", "........", "........"},
         PixelStyle::Braille, "─", 9},
        {"a vertical line", {"....f...", "....f...", "....f...", "....f...", "....f...", "....f...", "....f...", "....f..."},
         PixelStyle::Braille, "│", 15},
        {"two lines", {"........", "99999999", "........", "........", "........", "........", "99999999", "........"},
         PixelStyle::Braille, "═", 9},
        {"two vertical lines", {".f....f.", ".f....f.", ".f....f.", ".f....f.", ".f....f.", ".f....f.", ".f....f.", ".f....f."},
         PixelStyle::Braille, "║", 15},
        {"three lines are braille", {"99999999", "........", "........", "99999999", "........", "........", "99999999", "........"},
         PixelStyle::Braille, "⣛", 9},
        {"a line with a pixel beside it is braille", {"........", "........", "99999999", "........", "........", "....9...", "........", "........"},
         PixelStyle::Braille, "⠲", 9},
        {"a line's end is braille", {"........", "........", "9999....", "........", "........", "........", "........", "........"},
         PixelStyle::Braille, "⠂", 9},
        {"a diagonal", {"f.......", ".f......", "..f.....", "...f....", "....f...", ".....f..", "......f.", ".......f"},
         PixelStyle::Braille, "⢣", 15},
        {"every dot", {"f......f", "........", "f......f", "........", "f......f", ".......f", "........", "f......f"},
         PixelStyle::Braille, "⣿", 15},
        {"one pixel", {"........", "........", "........", "........", "........", "........", "........", ".......b"},
         PixelStyle::Braille, "⢀", 11},
        {"the most common colour", {"ff......", "bbb.....", "........", "........", "........", "........", "........", "........"},
         PixelStyle::Braille, "⠁", 11},
        {"a tie takes the lower colour", {"ff......", "bb......", "........", "........", "........", "........", "........", "........"},
         PixelStyle::Braille, "⠁", 11},
        {"blocks: top half", {"ffffffff", "f......f", "f......f", "........", "........", "........", "........", "........"},
         PixelStyle::Blocks, "▀", 15},
        {"blocks: right half", {"......ff", "......ff", ".....f..", "......f.", "......ff", "........", "......ff", "......ff"},
         PixelStyle::Blocks, "▐", 15},
        {"blocks: a few pixels", {"f.......", "........", "........", "........", "........", "........", "........", ".......f"},
         PixelStyle::Blocks, "·", 15},
        {"blocks: lines stay lines", {"........", "........", "99999999", "........", "........", "........", "........", "........"},
         PixelStyle::Blocks, "─", 9},
    };
    for (const auto& c : cases) {
        const auto cell = pixel_cell(cell_of(c.pixels), c.style);
        ASSERT_TRUE(cell) << c.what;
        EXPECT_EQ(utf8(cell->ch), c.ch) << c.what;
        EXPECT_EQ(cell->colour, c.colour) << c.what;
    }
    EXPECT_FALSE(pixel_cell(std::array<std::uint8_t, 64>{}, PixelStyle::Braille));
}

TEST(Compose, TextWinsOverPixelsAndBlanksShowThem) {
    screen::Display d;
    d.set_colour(14);
    d.locate(1, 1);
    d.print_text("A", false);
    d.draw_line(0, 3, 639, 3, 9);  // across row 1: under the A, over the rest
    d.locate(2, 1);
    d.print_text("  ", false);     // printed blanks
    d.set_pixel(1, 9, 12);         // a pixel in the first of them
    const auto grid = screen::term::compose(d, PixelStyle::Braille);
    EXPECT_EQ(grid[0], (screen::term::TermCell{U'A', 14}));
    EXPECT_EQ(grid[1], (screen::term::TermCell{U'─', 9}));
    EXPECT_EQ(grid[79], (screen::term::TermCell{U'─', 9}));
    EXPECT_EQ(grid[80], (screen::term::TermCell{U'⠁', 12}));
    EXPECT_EQ(grid[81], (screen::term::TermCell{}));
    EXPECT_EQ(grid[static_cast<std::size_t>(42 * 80 + 79)], (screen::term::TermCell{}));
}

}  // namespace
