#include "backends/term/cell_art.h"

#include <bit>

#include "text/cp866.h"

namespace screen::term {
namespace {

// Codes whose glyph is empty: the character of code 0, the blank and the no-break blank.
bool blank_code(std::uint8_t code) { return code == 0 || code == 32 || code == 255; }

// Braille dot bits by dot row (0..3) and dot column (0..1).
constexpr std::uint8_t braille_bit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

int bits(unsigned mask) { return std::popcount(mask); }

// How many straight lines the lit pixels make along one direction: `masks[i]` holds the
// lit pixels of pixel row (or column) i across the other direction. The lit rows must fall
// into one or two runs of at most two rows each, and each run must cross at least 6 of the
// 8 pixels; else 0.
int straight_lines(const std::array<unsigned, 8>& masks) {
    int lines = 0;
    for (int i = 0; i < 8;) {
        if (masks[static_cast<std::size_t>(i)] == 0) {
            ++i;
            continue;
        }
        unsigned across = 0;
        int length = 0;
        for (; i < 8 && masks[static_cast<std::size_t>(i)] != 0; ++i, ++length) across |= masks[static_cast<std::size_t>(i)];
        if (length > 2 || bits(across) < 6 || ++lines > 2) return 0;
    }
    return lines;
}

}  // namespace

std::optional<TermCell> pixel_cell(const std::array<std::uint8_t, 64>& pixels, PixelStyle style) {
    std::array<int, 16> tally{};
    std::array<unsigned, 8> by_row{};     // lit columns of each pixel row
    std::array<unsigned, 8> by_column{};  // lit rows of each pixel column
    std::uint8_t dots = 0;
    bool top = false, bottom = false, left = false, right = false;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const std::uint8_t p = pixels[static_cast<std::size_t>(y * 8 + x)] & 15;
            if (p == 0) continue;
            ++tally[p];
            by_row[static_cast<std::size_t>(y)] |= 1u << x;
            by_column[static_cast<std::size_t>(x)] |= 1u << y;
            dots |= braille_bit[y / 2][x / 4];
            (y < 4 ? top : bottom) = true;
            (x < 4 ? left : right) = true;
        }
    if (dots == 0) return std::nullopt;

    TermCell cell;
    for (std::uint8_t c = 1; c < 16; ++c)
        if (tally[c] > tally[cell.colour]) cell.colour = c;

    const int horizontal = straight_lines(by_row);
    const int vertical = straight_lines(by_column);
    if (horizontal > 0) {
        cell.ch = horizontal == 1 ? U'─' : U'═';
    } else if (vertical > 0) {
        cell.ch = vertical == 1 ? U'│' : U'║';
    } else if (style == PixelStyle::Braille) {
        cell.ch = 0x2800 + dots;
    } else if ((top != bottom) && left && right) {
        cell.ch = top ? U'▀' : U'▄';
    } else if ((left != right) && top && bottom) {
        cell.ch = left ? U'▌' : U'▐';
    } else if (tally[cell.colour] <= 4) {
        cell.ch = U'·';  // a few pixels: a dot rather than a block
    } else {
        cell.ch = U'▒';
    }
    return cell;
}

Grid compose(const Display& display, PixelStyle style) {
    Grid grid;
    const std::uint8_t* frame = display.frame();
    std::array<std::uint8_t, 64> pixels{};
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c) {
            TermCell& out = grid[static_cast<std::size_t>((r - 1) * columns + (c - 1))];
            const Cell& cell = display.cell(r, c);
            if (cell.used && !blank_code(cell.ch)) {
                out = {text::cp866_to_unicode(cell.ch), cell.colour};
                continue;
            }
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    pixels[static_cast<std::size_t>(y * 8 + x)] =
                        frame[static_cast<std::size_t>(((r - 1) * 8 + y) * width + (c - 1) * 8 + x)];
            if (auto art = pixel_cell(pixels, style)) out = *art;
        }
    return grid;
}

}  // namespace screen::term
