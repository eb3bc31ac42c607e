#pragma once
// Small printing helpers of the lifeline screens.
#include <string_view>

#include "game/text.h"
#include "screen/services.h"

namespace game::lifeline_text {

// Prints `text` at row, column with a line break after it.
inline void print_at(screen::Services& s, int row, int column, std::string_view text) {
    s.locate(row, column);
    s.print_text(text);
}

// Prints `width` blanks at `column` of each row from `first` to `last`.
inline void blank_rows(screen::Services& s, int first, int last, int column, int width) {
    const std::string run = text::blanks(width);
    for (int row = first; row <= last; ++row) print_at(s, row, column, run);
}

}  // namespace game::lifeline_text
