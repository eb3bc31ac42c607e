#pragma once
// The screen as text to be read: for screen readers and braille displays (the terminal's
// line mode, the page's live region). Generic, from the display's text grid: whatever a
// program prints is read, and only the drawing is left out.
#include <string>
#include <string_view>
#include <vector>

#include "screen/display.h"

namespace screen::reading {

// A bar chart is read by its labels: each short label (at most three characters) that has
// a bar of block characters standing above it is read as "A: столбик 7", the bar's height
// in cells.
inline constexpr std::string_view bar_word = "столбик";

// What stands between two texts of one row that stand apart on the screen.
inline constexpr std::string_view part_gap = "   ";

// One row as read: its text (UTF-8) and whether it carries a menu's markers ► ◄, which
// stand on the selected line.
struct Row {
    std::string text;
    bool selected = false;
    bool operator==(const Row&) const = default;
};

// The 43 rows as read: each cell's last printed character, but for the ones printed in
// black (not seen); box drawing, block elements and the markers left out (a bar chart read
// by its labels, bar_word); words apart by
// one blank and texts that stand apart on the screen by three (`part_gap`); no blanks at
// the ends.
std::vector<Row> readable_rows(const Display& display);

// A row as said: its text, with "Выбрано: " before the selected line's.
std::string spoken(const Row& row);

// A countdown is read at these numbers only, not at every tick.
inline constexpr int countdown_read[] = {30, 20, 10, 5};

// Follows what was said of a program's settled screens.
class Reader {
public:
    // The rows to say for a settled screen, in reading order: those with text that differ
    // from what was said of the last one (a line newly selected counts), every row with
    // text the first time. With `after_tick` (the one-second tick changed the screen, not a
    // key), a row whose only change is a number is said only when the number is one of
    // countdown_read.
    std::vector<std::string> settle(const Display& display, bool after_tick);

    // The whole screen, every row with text.
    static std::vector<std::string> whole(const Display& display);

private:
    std::vector<Row> last_;
};

}  // namespace screen::reading
