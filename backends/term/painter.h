#pragma once
// Drawing a grid of cells in a terminal with escape sequences: the colours the terminal
// can show, and only the cells that changed since the last picture.
#include <string>
#include <string_view>

#include "backends/term/cell_art.h"

namespace screen::term {

enum class ColourMode {
    Ansi,       // 8 colours and their bright forms (SGR 30-37, 90-97)
    AnsiBold,   // 8 colours, bright as bold (the linux console)
    Colour256,  // the 256-colour palette, from its colour cube and grey ramp
    Direct,     // 24-bit colour
};

// From the TERM and COLORTERM variables (either may be null).
ColourMode colour_mode_for(const char* term, const char* colorterm);

// The SGR sequence for text in palette colour `colour` on black.
std::string colour_sequence(ColourMode mode, int colour);

// The shortest SGR sequence that changes the text colour from palette colour `from` to
// `to` when the terminal's other attributes are as colour_sequence left them; the whole
// colour_sequence when `from` is unknown (-1).
std::string pen_change(ColourMode mode, int from, int to);

// The cursor movement to the 0-based terminal row and column.
std::string cursor_to(int row, int column);

// The 256-colour palette entry nearest to palette colour `colour` (from the cube and the
// grey ramp only: entries 0-15 are whatever the terminal's theme makes them).
int nearest_256(int colour);

class Painter {
public:
    explicit Painter(ColourMode mode) : mode_(mode) {}

    // The bytes that turn the terminal's picture into `grid`, its top left cell at the
    // 0-based terminal row `top` and column `left`: after invalidate() (and at first) the
    // whole terminal is cleared and every cell that is not blank drawn, else only the cells
    // that changed. The text colour is remembered from one picture to the next; a short gap
    // between changes on a row is written through rather than jumped.
    std::string paint(const Grid& grid, int top, int left);
    // The next picture is drawn whole, on a cleared terminal.
    void invalidate() { valid_ = false; }
    // Someone else wrote to the terminal and may have changed its colours.
    void forget_colour() { pen_ = -1; }

private:
    ColourMode mode_;
    Grid shown_{};
    bool valid_ = false;
    int pen_ = -1;  // the text colour in force; -1 when unknown
};

}  // namespace screen::term
