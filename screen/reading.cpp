#include "screen/reading.h"

#include <algorithm>
#include <optional>

#include "text/cp866.h"

namespace screen::reading {
namespace {

constexpr char32_t marker_right = U'►';
constexpr char32_t marker_left = U'◄';

bool is_drawing(char32_t ch) { return ch >= 0x2500 && ch <= 0x259F; }

bool is_block(char32_t ch) { return ch >= 0x2580 && ch <= 0x259F; }

// A bar chart's label and the height of its bar: the label ends at `after_column`.
struct Bar {
    int after_column;
    int height;
};

// The bars that stand on row `r`'s labels: a label is a word of at most three characters
// with, in the column of its first character, cells of block characters above it (drawing
// between them allowed, as a chart's grid lines); its height is the number of those cells.
// Where a row has a bar over any of its short words, each short word gets its own, 0 for
// an empty one, so that a chart is read with every column. Nothing for an ordinary row.
template <typename Seen>
std::vector<Bar> bars_on(const Display&, int r, const Seen& seen) {
    std::vector<Bar> bars;
    bool any = false;
    for (int c = 1; c <= columns;) {
        const char32_t ch = seen(r, c);
        if (ch == U' ' || is_drawing(ch)) {
            ++c;
            continue;
        }
        const int first = c;
        while (c <= columns && seen(r, c) != U' ' && !is_drawing(seen(r, c))) ++c;
        if (c - first > 3) continue;
        int height = 0;
        for (int above = r - 1; above >= 1; --above) {
            const char32_t up = seen(above, first);
            if (is_block(up)) {
                ++height;
            } else if (!is_drawing(up) || (height > 0 && up == U' ')) {
                break;
            }
        }
        any = any || height > 0;
        bars.push_back({c - 1, height});
    }
    if (!any) bars.clear();
    return bars;
}

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

// The text with every run of digits as one '#', and the numbers in order.
std::string numbers_masked(const std::string& text, std::vector<std::string>& numbers) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (!is_digit(text[i])) {
            out += text[i++];
            continue;
        }
        const std::size_t start = i;
        while (i < text.size() && is_digit(text[i])) ++i;
        numbers.push_back(text.substr(start, i - start));
        out += '#';
    }
    return out;
}

// The number that alone changed from `before` to `after`, if that is all that changed.
std::optional<int> countdown_only(const std::string& before, const std::string& after) {
    std::vector<std::string> a, b;
    if (numbers_masked(before, a) != numbers_masked(after, b) || a.size() != b.size()) return std::nullopt;
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (a[i] != b[i]) return b[i].size() <= 6 ? std::optional<int>(std::stoi(b[i])) : std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::vector<Row> readable_rows(const Display& display) {
    // The characters as seen: a blank where nothing was printed or it was printed in black.
    auto seen = [&](int r, int c) {
        const Cell& cell = display.cell(r, c);
        return cell.used && cell.colour != 0 ? text::cp866_to_unicode(cell.ch) : U' ';
    };
    std::vector<Row> out;
    out.reserve(rows);
    for (int r = 1; r <= rows; ++r) {
        Row row;
        std::string line;
        const std::vector<Bar> bars = bars_on(display, r, seen);
        std::size_t next_bar = 0;
        for (int c = 1; c <= columns; ++c) {
            char32_t ch = seen(r, c);
            if (ch == marker_right || ch == marker_left) {
                row.selected = true;
                ch = U' ';
            }
            if (is_drawing(ch)) ch = U' ';
            text::append_utf8(line, ch);
            if (next_bar < bars.size() && bars[next_bar].after_column == c)
                line += ": " + std::string(bar_word) + " " + std::to_string(bars[next_bar++].height);
        }
        // Words stay apart by one blank, texts that stand apart on the screen (two answers
        // side by side) by three; none at the ends.
        std::string folded;
        std::size_t blanks = 0;
        for (char ch : line + ' ') {
            if (ch == ' ') {
                ++blanks;
                continue;
            }
            if (blanks > 0 && !folded.empty()) folded.append(blanks >= 3 ? 3 : 1, ' ');
            blanks = 0;
            folded += ch;
        }
        row.text = std::move(folded);
        if (row.text.empty()) row.selected = false;
        out.push_back(std::move(row));
    }
    return out;
}

std::string spoken(const Row& row) { return row.selected ? "Выбрано: " + row.text : row.text; }

std::vector<std::string> Reader::settle(const Display& display, bool after_tick) {
    std::vector<Row> now = readable_rows(display);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < now.size(); ++i) {
        const Row& row = now[i];
        const Row before = i < last_.size() ? last_[i] : Row{};
        if (row.text.empty()) continue;
        if (row.text == before.text && (!row.selected || before.selected)) continue;
        if (after_tick && !before.text.empty()) {
            const auto n = countdown_only(before.text, row.text);
            if (n && std::find(std::begin(countdown_read), std::end(countdown_read), *n) == std::end(countdown_read))
                continue;
        }
        out.push_back(spoken(row));
    }
    last_ = std::move(now);
    return out;
}

std::vector<std::string> Reader::whole(const Display& display) {
    std::vector<std::string> out;
    for (const Row& row : readable_rows(display))
        if (!row.text.empty()) out.push_back(spoken(row));
    return out;
}

}  // namespace screen::reading
