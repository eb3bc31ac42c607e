#pragma once
// What a terminal cell shows for one 8x8 cell of the display: the character printed there,
// or, where none is, a character drawn from the cell's pixels, so that the lines, circles
// and pixel labels of the picture still show in a terminal.
#include <array>
#include <cstdint>
#include <optional>

#include "screen/display.h"

namespace screen::term {

struct TermCell {
    char32_t ch = U' ';
    std::uint8_t colour = 0;  // palette index; 0 for a blank
    bool operator==(const TermCell&) const = default;
};

using Grid = std::array<TermCell, columns * rows>;

// How pixels become characters. Braille gives 2x4 dots a cell; where the terminal's font
// has no braille (the linux console) blocks stand in for them.
enum class PixelStyle { Braille, Blocks };

// The character for a cell's pixels (64 palette indices, row by row): nothing when all are
// black. One or two clean horizontal or vertical lines (each in at most two adjacent pixel
// rows or columns, across at least 6 of the 8 pixels) are box-drawing lines (─ ═ │ ║), so
// long lines stay unbroken; anything else is braille, one dot for each 4x2-pixel area with
// a lit pixel.
// The colour is the most common non-black colour of the cell (the lower index on a tie).
std::optional<TermCell> pixel_cell(const std::array<std::uint8_t, 64>& pixels, PixelStyle style);

// The whole screen: each cell holding a character (not a blank) shows it in its colour;
// every other cell shows its pixels, or a blank.
Grid compose(const Display& display, PixelStyle style);

}  // namespace screen::term
