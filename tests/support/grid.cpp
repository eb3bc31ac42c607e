#include "grid.h"

#include <stdexcept>

#include "text/cp866.h"

namespace testing_support {
namespace {

std::u32string decode(std::string_view utf8) {
    std::u32string out;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        auto ch = text::next_utf8(utf8, pos);
        if (!ch) throw std::runtime_error("grid is not UTF-8");
        out += *ch;
    }
    return out;
}

std::string encode(std::u32string_view text) {
    std::string out;
    for (char32_t ch : text) text::append_utf8(out, ch);
    return out;
}

}  // namespace

std::string Grid::text(int row, int column, int length) const {
    return encode(std::u32string_view(rows_.at(static_cast<std::size_t>(row - 1)))
                      .substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(length)));
}

std::string Grid::row(int row) const {
    std::u32string r = rows_.at(static_cast<std::size_t>(row - 1));
    while (!r.empty() && r.back() == U' ') r.pop_back();
    return encode(r);
}

bool Grid::blank(int row, int column, int length) const {
    for (int c = column; c < column + length; ++c)
        if (at(row, c) != U' ') return false;
    return true;
}

char32_t Grid::at(int row, int column) const {
    return rows_.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(column - 1));
}

std::string Grid::utf8() const {
    std::string out;
    for (const auto& r : rows_) out += encode(r) + "\n";
    return out;
}

std::vector<Grid> grids_of(std::string_view output) {
    std::vector<Grid> grids;
    std::vector<std::u32string> rows;
    std::size_t start = 0;
    while (start < output.size()) {
        const std::size_t end = output.find('\n', start);
        if (end == std::string_view::npos) throw std::runtime_error("grid line without its line feed");
        rows.push_back(decode(output.substr(start, end - start)));
        if (rows.back().size() != static_cast<std::size_t>(screen::columns))
            throw std::runtime_error("grid line not 80 characters");
        start = end + 1;
        if (rows.size() == static_cast<std::size_t>(screen::rows)) grids.emplace_back(std::move(rows)), rows.clear();
    }
    if (!rows.empty()) throw std::runtime_error("grid cut short");
    return grids;
}

Grid grid_of(const screen::Display& display) { return grids_of(display.text_grid()).at(0); }

}  // namespace testing_support
