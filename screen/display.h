#pragma once
// The emulated display: a 640x350 frame of palette indices and the 80x43 grid of text
// cells above it, with the cursor, the text colour and the printing rules.
// Plain code with no back end in it: the window, the terminal and the replay tool all
// present the same Display.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace screen {

inline constexpr int width = 640;
inline constexpr int height = 350;
inline constexpr int columns = 80;
inline constexpr int rows = 43;
inline constexpr int cell_size = 8;
inline constexpr double default_aspect = 187.0 / 256.0;

// What the text grid remembers of a cell: the last character printed there since the
// last clear, and its colour. `used` is false where nothing was printed.
struct Cell {
    std::uint8_t ch = 0;
    std::uint8_t colour = 0;
    bool used = false;
};

// A run of cells on one text row: 1-based row, first column and number of cells.
struct CellRun {
    int row = 0;
    int column = 0;
    int length = 0;
    bool operator==(const CellRun&) const = default;
};

// The cells one print covers: `length` characters in order from (row, column), each text
// row filled to column 80 before the next row goes on at column 1. `row` counts as the
// picture stands after the print, so after a scroll it may lie above row 1: the rows
// above the screen have gone. `scrolls` is how many rows the picture scrolled up during
// the print (a line break on row 43, or a text going on below it).
struct PrintCover {
    int row = 1;
    int column = 1;
    std::size_t length = 0;
    int scrolls = 0;

    bool empty() const { return length == 0; }
    // The covered cells still on the screen, one run per text row, in print order.
    std::vector<CellRun> runs() const;
    // The same cells once the picture has scrolled up `scrolled` more rows.
    void move_up(int scrolled) { row -= scrolled; }
    bool operator==(const PrintCover&) const = default;
};

// What print_text covers when it prints `length` characters from (row, column) with or
// without a line break, by the printing rules of Display::print_text; nothing is printed.
PrintCover print_cover(int row, int column, std::size_t length, bool line_break);

class Display {
public:
    Display();

    // 1-based row (1..43) and column (1..80); values outside are clamped.
    void locate(int row, int column);
    void set_colour(int colour);
    int colour() const { return colour_; }
    int cursor_row() const { return row_; }
    int cursor_column() const { return column_; }

    // Prints code page 866 text at the cursor. Each character replaces its cell (glyph in
    // the text colour, the rest of the cell black). A text too long for the rest of the row
    // starts at column 1 of the next row unless the cursor is already at column 1; past
    // column 80 it continues on the next row. With a line break the cursor goes to column 1
    // of the next row, and on row 43 the whole picture scrolls up one text row. Returns
    // the cells the text covered.
    PrintCover print_text(std::string_view text, bool line_break = true);
    // Prints a number as a text: "-" or a blank, the digits, a blank (" 1000 ").
    PrintCover print_number(double value, bool line_break = true);
    // All black, every cell unused, cursor at 1, 1.
    void clear_screen();

    // Pixel coordinates are rounded to the nearest pixel; pixels off the screen are clipped.
    void draw_line(double x1, double y1, double x2, double y2, int colour);
    void set_pixel(double x, double y, int colour);
    int get_pixel(double x, double y) const;  // 0 off the screen
    // Outline of an ellipse with horizontal radius r and vertical radius r * aspect. With
    // angles (radians, 0 right, pi/2 up) only the arc counter-clockwise from start to end.
    void draw_circle(double cx, double cy, double r, int colour,
                     std::optional<double> start = std::nullopt,
                     std::optional<double> end = std::nullopt,
                     double aspect = default_aspect);

    const std::uint8_t* frame() const { return frame_.data(); }
    const Cell& cell(int row, int column) const;  // 1-based
    // Grows by one at every change of the picture, so a presenter can skip unchanged frames.
    std::uint64_t generation() const { return generation_; }

    // The text grid as UTF-8: 43 lines of 80 characters, each with a line feed.
    std::string text_grid() const;
    // 43 lines of 80 lower-case hexadecimal colour digits, each with a line feed.
    std::string colour_grid() const;

private:
    void put_char(int row, int column, std::uint8_t ch);
    void scroll_up();
    void plot(int x, int y, int colour);

    std::array<std::uint8_t, width * height> frame_{};
    std::array<Cell, columns * rows> cells_{};
    int row_ = 1;
    int column_ = 1;  // 81 after a text that filled the row without a line break
    int colour_ = 7;
    std::uint64_t generation_ = 0;
};

}  // namespace screen
