#pragma once
// Text grids as the replay tool's `screen` lines print them: 43 rows of 80 characters in
// UTF-8, read back by 1-based row and column.
#include <string>
#include <string_view>
#include <vector>

#include "screen/display.h"

namespace testing_support {

class Grid {
public:
    Grid() = default;
    explicit Grid(std::vector<std::u32string> rows) : rows_(std::move(rows)) {}

    // `length` characters from row, column on (fewer at the row's end), as UTF-8.
    std::string text(int row, int column, int length) const;
    // The whole row as UTF-8, trailing blanks removed.
    std::string row(int row) const;
    // Whether `length` cells from row, column on are all blanks.
    bool blank(int row, int column, int length) const;
    char32_t at(int row, int column) const;
    // The grid as the replay tool prints it: each row with a line feed.
    std::string utf8() const;
    bool operator==(const Grid&) const = default;

private:
    std::vector<std::u32string> rows_;
};

// The grids that a run's `screen` lines printed, in order. Throws on output that is not
// whole grids of 80-character rows.
std::vector<Grid> grids_of(std::string_view output);
// The display's text grid as it stands.
Grid grid_of(const screen::Display& display);

}  // namespace testing_support
