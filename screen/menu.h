#pragma once
// The look that the menus of both programs share: a boxed list whose line k stands on row
// 12 + 2k, the markers ► at column 25 and ◄ at column 54 beside the selected line, and the
// selected line's number in the small window of the caption (row 11, column 49).
#include <cstdlib>
#include <string_view>

#include "screen/keys.h"
#include "screen/offer.h"
#include "screen/services.h"

namespace screen::menu {

inline constexpr int list_column = 25;  // the first character of the boxed list
inline constexpr int left_marker_column = list_column;
inline constexpr int right_marker_column = 54;
inline constexpr std::string_view left_marker = "\x10";   // ►
inline constexpr std::string_view right_marker = "\x11";  // ◄

inline constexpr int row_of_line(int line) { return 12 + 2 * line; }

// Prints ► and ◄ beside line `line`, each with a line break.
inline void show_markers(Services& s, int line) {
    s.locate(row_of_line(line), left_marker_column);
    s.print_text(left_marker);
    s.locate(row_of_line(line), right_marker_column);
    s.print_text(right_marker);
}

// Prints a blank in both marker cells of line `line`, each with a line break.
inline void erase_markers(Services& s, int line) {
    s.locate(row_of_line(line), left_marker_column);
    s.print_text(" ");
    s.locate(row_of_line(line), right_marker_column);
    s.print_text(" ");
}

// The selected line's number, by print_number at row 11, column 49.
inline void show_counter(Services& s, int selection) {
    s.locate(11, 49);
    s.print_number(selection);
}

// What the menu offers a touch while lines `first` to `last` are listed and `selection`
// is marked: each line, from marker to marker, stands for the Up or Down presses that move
// the markers there, and the marked line for Enter, which chooses it.
inline Offer offer(int first, int last, int selection) {
    Offer o;
    for (int line = first; line <= last; ++line) {
        Place place{row_of_line(line), left_marker_column, 1, right_marker_column - left_marker_column + 1, {}};
        if (line == selection) place.keys.push_back(keys::enter);
        for (int step = 0; step < std::abs(line - selection); ++step)
            place.keys.push_back(line < selection ? keys::up : keys::down);
        o.places.push_back(std::move(place));
    }
    return o;
}

}  // namespace screen::menu
