#include "backends/term/painter.h"

#include <gtest/gtest.h>

#include <random>

#include "screen/palette.h"
#include "vt.h"

namespace {

using screen::columns;
using screen::rows;
using screen::term::ColourMode;
using screen::term::Grid;
using screen::term::Painter;
using screen::term::TermCell;
using termtest::Vt;

// What a terminal shows for palette colour `colour` in `mode`.
std::uint32_t shown_rgb(ColourMode mode, int colour) {
    if (mode == ColourMode::Colour256) return termtest::rgb_256(screen::term::nearest_256(colour));
    return screen::palette[static_cast<std::size_t>(colour)];
}

// Checks that `vt` shows `grid` with its top left cell at (top, left), on black.
void expect_shows(const Vt& vt, const Grid& grid, ColourMode mode, int top = 0, int left = 0) {
    int wrong = 0;
    for (int r = 0; r < rows && wrong < 5; ++r)
        for (int c = 0; c < columns && wrong < 5; ++c) {
            const TermCell& want = grid[static_cast<std::size_t>(r * columns + c)];
            const int vr = top + r, vc = left + c;
            if (vt.ch(vr, vc) != want.ch || vt.bg(vr, vc) != 0 ||
                (want.ch != U' ' && vt.fg(vr, vc) != shown_rgb(mode, want.colour))) {
                ++wrong;
                ADD_FAILURE() << "cell " << r << "," << c << ": shows U+" << std::hex << static_cast<unsigned>(vt.ch(vr, vc))
                              << " in " << vt.fg(vr, vc) << " on " << vt.bg(vr, vc) << ", wants U+"
                              << static_cast<unsigned>(want.ch) << " in colour " << std::dec << int(want.colour);
            }
        }
}

// A grid of varied cells: letters, Cyrillic, braille, box drawing, symbols, blanks.
Grid varied_grid(std::mt19937& random) {
    static const char32_t chars[] = {U' ', U' ', U' ', U'a', U'Z', U'Ж', U'ё', U'─', U'║', U'⣿', U'⠁', U'►', U'♦', U'№', U'·'};
    Grid g;
    for (auto& cell : g) {
        cell.ch = chars[random() % std::size(chars)];
        cell.colour = cell.ch == U' ' ? 0 : static_cast<std::uint8_t>(random() % 16);
    }
    return g;
}

class PainterModes : public ::testing::TestWithParam<ColourMode> {};

std::string mode_name(const ::testing::TestParamInfo<ColourMode>& mode) {
    static const char* const names[] = {"Ansi", "AnsiBold", "Colour256", "Direct"};
    return names[static_cast<int>(mode.param)];
}

TEST_P(PainterModes, EveryPictureInTurnShowsExactly) {
    std::mt19937 random(7);
    Painter painter(GetParam());
    Vt vt(columns, rows);
    Grid grid = varied_grid(random);
    vt.feed(painter.paint(grid, 0, 0));
    expect_shows(vt, grid, GetParam());
    // Changes of a few cells, of whole rows and of colours only: the terminal follows.
    for (int step = 0; step < 30; ++step) {
        const int changes = step % 3 == 0 ? 400 : 1 + step;
        for (int k = 0; k < changes; ++k) {
            TermCell& cell = grid[random() % grid.size()];
            if (step % 5 == 4 && cell.ch != U' ') cell.colour = static_cast<std::uint8_t>((cell.colour + 1) % 16);
            else cell = varied_grid(random)[0];
        }
        vt.feed(painter.paint(grid, 0, 0));
        expect_shows(vt, grid, GetParam());
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, PainterModes,
                         ::testing::Values(ColourMode::Ansi, ColourMode::AnsiBold, ColourMode::Colour256,
                                           ColourMode::Direct),
                         mode_name);

TEST(Painter, WritesOnlyWhatChanged) {
    Painter painter(ColourMode::Colour256);
    Grid grid{};
    const std::string first = painter.paint(grid, 0, 0);
    EXPECT_EQ(first, "\x1b[0;38;5;248;48;5;16m\x1b[2J");  // blanks need no writing after a clear
    EXPECT_EQ(painter.paint(grid, 0, 0), "");
    grid[static_cast<std::size_t>(4 * columns + 9)] = {U'Ж', 14};
    EXPECT_EQ(painter.paint(grid, 0, 0), "\x1b[5;10H\x1b[38;5;227mЖ");
    // A blank needs no colour; the next letter in the same colour needs none either.
    grid[static_cast<std::size_t>(4 * columns + 9)] = {};
    EXPECT_EQ(painter.paint(grid, 0, 0), "\x1b[5;10H ");
    grid[static_cast<std::size_t>(7 * columns)] = {U'a', 14};
    EXPECT_EQ(painter.paint(grid, 0, 0), "\x1b[8;1Ha");
    painter.invalidate();
    EXPECT_EQ(painter.paint(grid, 0, 0), "\x1b[0;38;5;248;48;5;16m\x1b[2J\x1b[8;1H\x1b[38;5;227ma");
}

TEST(Painter, WritesShortGapsThroughAndJumpsLongOnes) {
    Painter painter(ColourMode::Direct);
    Grid grid{};
    auto at = [&](int r, int c) -> TermCell& { return grid[static_cast<std::size_t>(r * columns + c)]; };
    at(0, 0) = {U'a', 15};
    at(0, 3) = {U'b', 15};   // two blanks between: written through
    at(0, 40) = {U'c', 15};  // far: a cursor move
    at(1, 0) = {U'd', 4};
    at(1, 1) = {U'e', 15};
    at(1, 3) = {U'f', 15};   // a red letter between would need two colour changes: jumped
    const std::string out = painter.paint(grid, 0, 0);
    EXPECT_EQ(out,
              "\x1b[0;38;2;170;170;170;48;2;0;0;0m\x1b[2J"
              "\x1b[1;1H\x1b[38;2;255;255;255ma  b\x1b[1;41Hc"
              "\x1b[2;1H\x1b[38;2;170;0;0md\x1b[38;2;255;255;255me f");
    // A change beside unchanged letters of the colour in force writes them through.
    at(0, 1) = {U'x', 15};
    at(0, 3) = {U'y', 15};
    EXPECT_EQ(painter.paint(grid, 0, 0), "\x1b[1;2Hx y");
}

TEST(Painter, ShortestColourChanges) {
    using screen::term::pen_change;
    EXPECT_EQ(pen_change(ColourMode::Ansi, 7, 12), "\x1b[91m");
    EXPECT_EQ(pen_change(ColourMode::Ansi, 12, 1), "\x1b[34m");
    EXPECT_EQ(pen_change(ColourMode::AnsiBold, 7, 12), "\x1b[1;31m");
    EXPECT_EQ(pen_change(ColourMode::AnsiBold, 12, 14), "\x1b[33m");
    EXPECT_EQ(pen_change(ColourMode::AnsiBold, 14, 2), "\x1b[22;32m");
    EXPECT_EQ(pen_change(ColourMode::Colour256, 7, 14), "\x1b[38;5;227m");
    EXPECT_EQ(pen_change(ColourMode::Direct, 7, 1), "\x1b[38;2;0;0;170m");
    EXPECT_EQ(pen_change(ColourMode::Ansi, -1, 1), screen::term::colour_sequence(ColourMode::Ansi, 1));
}

TEST(Painter, PlacesThePictureInALargerTerminal) {
    std::mt19937 random(3);
    Painter painter(ColourMode::Direct);
    Vt vt(columns + 11, rows + 5);
    const Grid grid = varied_grid(random);
    vt.feed(painter.paint(grid, 2, 5));
    expect_shows(vt, grid, ColourMode::Direct, 2, 5);
    for (int c = 0; c < vt.width(); ++c) EXPECT_EQ(vt.ch(1, c), U' ');
    for (int r = 0; r < vt.height(); ++r) EXPECT_EQ(vt.ch(r, 4), U' ');
}

TEST(Painter, AddressesTheCellAfterASymbolThatMayBeWide) {
    Painter painter(ColourMode::Direct);
    Grid grid{};
    painter.paint(grid, 0, 0);
    grid[0] = {U'►', 15};
    grid[1] = {U'x', 15};
    grid[2] = {U'y', 15};
    const std::string out = painter.paint(grid, 0, 0);
    EXPECT_NE(out.find("►\x1b[1;2Hxy"), std::string::npos) << out;
}

TEST(Colours, NearestOfThe256) {
    const int expected[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
    for (int c = 0; c < 16; ++c) EXPECT_EQ(screen::term::nearest_256(c), expected[c]) << c;
}

TEST(Colours, ModeFromTheEnvironment) {
    using screen::term::colour_mode_for;
    EXPECT_EQ(colour_mode_for("xterm-256color", "truecolor"), ColourMode::Direct);
    EXPECT_EQ(colour_mode_for("xterm", "24bit"), ColourMode::Direct);
    EXPECT_EQ(colour_mode_for("tmux-256color", nullptr), ColourMode::Colour256);
    EXPECT_EQ(colour_mode_for("xterm", ""), ColourMode::Ansi);
    EXPECT_EQ(colour_mode_for("linux", nullptr), ColourMode::AnsiBold);
    EXPECT_EQ(colour_mode_for(nullptr, nullptr), ColourMode::Ansi);
}

}  // namespace
