#pragma once
// Screen texts: the programs write them in the source as UTF-8 and print them as code page
// 866, with a few helpers for boxes and blank runs.
#include <stdexcept>
#include <string>
#include <string_view>

#include "screen/services.h"
#include "text/cp866.h"

namespace screen::text {

// The code page 866 bytes of a UTF-8 text of the source. Every screen text exists in the
// code page; one that does not is a fault of the program, not of its input.
inline std::string cp(std::u8string_view utf8) {
    auto converted = ::text::utf8_to_cp866(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
    if (!converted) throw std::logic_error("a screen text is missing from code page 866");
    return *converted;
}

// `count` copies of a one-character UTF-8 text (a box-drawing character, a blank).
inline std::string repeat(std::u8string_view utf8, int count) {
    const std::string one = cp(utf8);
    std::string out;
    for (int i = 0; i < count; ++i) out += one;
    return out;
}

inline std::string blanks(int count) { return std::string(static_cast<std::size_t>(count > 0 ? count : 0), ' '); }

// `left`, `count` copies of `fill`, `right`: one row of a box.
inline std::string box_row(std::u8string_view left, std::u8string_view fill, std::u8string_view right, int count) {
    return cp(left) + repeat(fill, count) + cp(right);
}

// Prints a code page 866 text (or a UTF-8 text of the source) at row, column, with a line
// break after it.
inline void print_at(Services& s, int row, int column, std::string_view cp866) {
    s.locate(row, column);
    s.print_text(cp866);
}
inline void print_at(Services& s, int row, int column, std::u8string_view utf8) { print_at(s, row, column, cp(utf8)); }

// Prints blanks over every cell of `cover` still on the screen, in the colour in force,
// run by run without line breaks, so that nothing wraps or scrolls.
inline void blank_cover(Services& s, const PrintCover& cover) {
    for (const CellRun& run : cover.runs()) {
        s.locate(run.row, run.column);
        s.print_text(blanks(run.length), false);
    }
}

// Prints `width` blanks at `column` of each row from `first` to `last`.
inline void blank_rows(Services& s, int first, int last, int column, int width) {
    const std::string run = blanks(width);
    for (int row = first; row <= last; ++row) print_at(s, row, column, run);
}

}  // namespace screen::text
