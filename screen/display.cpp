#include "screen/display.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

#include "screen/font.h"
#include "text/cp866.h"

namespace screen {
namespace {

int round_coordinate(double v) {
    if (!std::isfinite(v)) return v > 0 ? 1 << 20 : -(1 << 20);
    v = std::clamp(v, -1e6, 1e6);
    return static_cast<int>(std::lround(v));
}

// How a number prints between its sign and its trailing blank: whole numbers as digits,
// others with up to seven significant digits and no leading zero (".5").
std::string number_digits(double magnitude) {
    char buf[64];
    if (magnitude == std::floor(magnitude) && magnitude < 1e15) {
        std::snprintf(buf, sizeof buf, "%.0f", magnitude);
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%.7g", magnitude);
    std::string s = buf;
    if (s.size() > 1 && s[0] == '0' && s[1] == '.') s.erase(0, 1);
    return s;
}

// For each glyph row (bit 7 leftmost), the eight pixels as a mask of 0xFF bytes in memory
// order, so a row of a character is one 8-byte store.
const std::array<std::uint64_t, 256>& row_masks() {
    static const std::array<std::uint64_t, 256> masks = [] {
        std::array<std::uint64_t, 256> out{};
        for (std::size_t bits = 0; bits < 256; ++bits) {
            std::array<std::uint8_t, 8> bytes{};
            for (std::size_t x = 0; x < 8; ++x) bytes[x] = (bits & (0x80u >> x)) ? 0xFF : 0x00;
            std::memcpy(&out[bits], bytes.data(), 8);
        }
        return out;
    }();
    return masks;
}

// Where a print of `length` characters from (row, column) puts them and the cursor, with
// rows counted on past row 43 as if the screen went on: the rows beyond are the scrolls.
struct Placement {
    int first_row, first_column;  // of the first character
    int end_row, end_column;      // the cursor after the print (column 81 after a full row)
};

Placement place(int row, int column, std::size_t length, bool line_break) {
    if (length == 0) return {row, column, line_break ? row + 1 : row, line_break ? 1 : column};
    const auto count = static_cast<long long>(length);
    // A text too long for the rest of its row starts at column 1 of the next one.
    if (column != 1 && column + count - 1 > columns) {
        ++row;
        column = 1;
    }
    if (column + count - 1 <= columns) {  // the text fits in its row
        if (line_break) return {row, column, row + 1, 1};
        return {row, column, row, column + static_cast<int>(count)};
    }
    // Past column 80 it goes on at column 1 of the next row: here column is 1.
    const long long last = count - 1;  // cell of the last character, from the first row's start
    const int last_row = row + static_cast<int>(last / columns);
    if (line_break) return {row, column, last_row + 1, 1};
    return {row, column, last_row, static_cast<int>(last % columns) + 2};
}

// Calls `each(row, column, offset, count)` for each text row of `length` characters placed
// from (row, column) on: `count` characters of the text from `offset` on.
template <class Each>
void for_each_run(int row, int column, std::size_t length, Each&& each) {
    std::size_t offset = 0;
    while (offset < length) {
        if (column > columns) {
            ++row;
            column = 1;
        }
        const std::size_t count = std::min(length - offset, static_cast<std::size_t>(columns - column + 1));
        each(row, column, offset, static_cast<int>(count));
        offset += count;
        column += static_cast<int>(count);
    }
}

}  // namespace

std::vector<CellRun> PrintCover::runs() const {
    std::vector<CellRun> out;
    for_each_run(row, column, length, [&](int r, int c, std::size_t, int count) {
        if (r >= 1) out.push_back({r, c, count});
    });
    return out;
}

PrintCover print_cover(int row, int column, std::size_t length, bool line_break) {
    const Placement p = place(row, column, length, line_break);
    const int scrolls = std::max(0, p.end_row - rows);
    return {p.first_row - scrolls, p.first_column, length, scrolls};
}

Display::Display() { clear_screen(); }

void Display::locate(int row, int column) {
    row_ = std::clamp(row, 1, rows);
    column_ = std::clamp(column, 1, columns);
}

void Display::set_colour(int colour) { colour_ = colour & 15; }

const Cell& Display::cell(int row, int column) const {
    row = std::clamp(row, 1, rows);
    column = std::clamp(column, 1, columns);
    return cells_[static_cast<std::size_t>((row - 1) * columns + (column - 1))];
}

PrintCover Display::print_text(std::string_view text, bool line_break) {
    const Placement p = place(row_, column_, text.size(), line_break);
    // The picture scrolls up whenever the text, or the line break after it, goes on below
    // row 43: before the first character of such a row.
    int scrolled = 0;
    for_each_run(p.first_row, p.first_column, text.size(), [&](int row, int column, std::size_t offset, int count) {
        for (; row - scrolled > rows; ++scrolled) scroll_up();
        for (int i = 0; i < count; ++i)
            put_char(row - scrolled, column + i, static_cast<std::uint8_t>(text[offset + static_cast<std::size_t>(i)]));
    });
    if (!text.empty()) ++generation_;
    for (; p.end_row - scrolled > rows; ++scrolled) scroll_up();
    row_ = p.end_row - scrolled;
    column_ = p.end_column;
    return {p.first_row - scrolled, p.first_column, text.size(), scrolled};
}

PrintCover Display::print_number(double value, bool line_break) {
    std::string text = value < 0 ? "-" : " ";
    text += number_digits(std::fabs(value));
    text += ' ';
    return print_text(text, line_break);
}

void Display::clear_screen() {
    frame_.fill(0);
    cells_.fill(Cell{});
    row_ = 1;
    column_ = 1;
    ++generation_;
}

void Display::put_char(int row, int column, std::uint8_t ch) {
    const auto& glyph = font_glyphs[ch];
    const int x0 = (column - 1) * cell_size;
    const int y0 = (row - 1) * cell_size;
    const auto& masks = row_masks();
    const std::uint64_t fill = static_cast<std::uint64_t>(colour_) * 0x0101010101010101ull;
    for (int y = 0; y < cell_size; ++y) {
        const std::uint64_t pixels = masks[glyph[static_cast<std::size_t>(y)]] & fill;
        std::memcpy(&frame_[static_cast<std::size_t>((y0 + y) * width + x0)], &pixels, 8);
    }
    Cell& c = cells_[static_cast<std::size_t>((row - 1) * columns + (column - 1))];
    c.ch = ch;
    c.colour = static_cast<std::uint8_t>(colour_);
    c.used = true;
}

void Display::scroll_up() {
    const std::size_t band = static_cast<std::size_t>(width * cell_size);
    std::memmove(frame_.data(), frame_.data() + band, frame_.size() - band);
    std::fill(frame_.end() - static_cast<std::ptrdiff_t>(band), frame_.end(), std::uint8_t{0});
    std::move(cells_.begin() + columns, cells_.end(), cells_.begin());
    std::fill(cells_.end() - columns, cells_.end(), Cell{});
    ++generation_;
}

void Display::plot(int x, int y, int colour) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    frame_[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>(colour & 15);
}

void Display::set_pixel(double x, double y, int colour) {
    plot(round_coordinate(x), round_coordinate(y), colour);
    ++generation_;
}

int Display::get_pixel(double x, double y) const {
    const int px = round_coordinate(x), py = round_coordinate(y);
    if (px < 0 || py < 0 || px >= width || py >= height) return 0;
    return frame_[static_cast<std::size_t>(py * width + px)];
}

void Display::draw_line(double x1, double y1, double x2, double y2, int colour) {
    int x = round_coordinate(x1), y = round_coordinate(y1);
    const int xe = round_coordinate(x2), ye = round_coordinate(y2);
    const int dx = std::abs(xe - x), dy = -std::abs(ye - y);
    const int sx = x < xe ? 1 : -1, sy = y < ye ? 1 : -1;
    int err = dx + dy;
    while (true) {
        plot(x, y, colour);
        if (x == xe && y == ye) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    ++generation_;
}

void Display::draw_circle(double cx, double cy, double r, int colour, std::optional<double> start,
                          std::optional<double> end, double aspect) {
    constexpr double full_turn = 2 * std::numbers::pi;
    const double rx = std::fabs(r), ry = std::fabs(r * aspect);
    if (!std::isfinite(rx) || !std::isfinite(ry) || rx > 4096 || ry > 4096) return;
    double a = start ? std::fabs(*start) : 0.0;
    double b = end ? std::fabs(*end) : full_turn;
    if (!std::isfinite(a) || !std::isfinite(b)) return;
    a = std::fmod(a, full_turn);
    if (b > full_turn) b = std::fmod(b, full_turn);
    if (b < a) b += full_turn;

    // One quadrant is sampled densely, thinned (a pixel whose neighbours on the curve
    // already touch each other is dropped) and mirrored, so the outline is one pixel thin
    // and symmetric; each point keeps its angle for the arc test.
    struct Point {
        int x, y;
        double t;
    };
    const double step = 0.2 / std::max({rx, ry, 1.0});
    std::vector<std::pair<int, int>> quadrant;
    std::vector<double> quadrant_t;
    for (double t = 0;; t += step) {
        const double u = std::min(t, std::numbers::pi / 2);
        const std::pair<int, int> p{static_cast<int>(std::lround(rx * std::cos(u))),
                                    static_cast<int>(std::lround(ry * std::sin(u)))};
        if (quadrant.empty() || quadrant.back() != p) {
            quadrant.push_back(p);
            quadrant_t.push_back(u);
        }
        if (u >= std::numbers::pi / 2) break;
    }
    {
        // Thin the quadrant: drop a pixel when the kept one before it touches the next one.
        std::vector<std::pair<int, int>> thin;
        std::vector<double> thin_t;
        for (std::size_t i = 0; i < quadrant.size(); ++i) {
            if (!thin.empty() && i + 1 < quadrant.size() && std::abs(thin.back().first - quadrant[i + 1].first) <= 1 &&
                std::abs(thin.back().second - quadrant[i + 1].second) <= 1)
                continue;
            thin.push_back(quadrant[i]);
            thin_t.push_back(quadrant_t[i]);
        }
        quadrant.swap(thin);
        quadrant_t.swap(thin_t);
    }
    const int ox = round_coordinate(cx), oy = round_coordinate(cy);
    std::vector<Point> curve;
    const std::size_t n = quadrant.size();
    auto add = [&](int dx, int dy, double t) {
        if (!curve.empty() && curve.back().x == ox + dx && curve.back().y == oy + dy) return;
        curve.push_back({ox + dx, oy + dy, t});
    };
    for (std::size_t i = 0; i < n; ++i) add(quadrant[i].first, -quadrant[i].second, quadrant_t[i]);
    for (std::size_t i = n; i-- > 0;) add(-quadrant[i].first, -quadrant[i].second, std::numbers::pi - quadrant_t[i]);
    for (std::size_t i = 0; i < n; ++i) add(-quadrant[i].first, quadrant[i].second, std::numbers::pi + quadrant_t[i]);
    for (std::size_t i = n; i-- > 0;) add(quadrant[i].first, quadrant[i].second, full_turn - quadrant_t[i]);
    const bool closed = !start && !end;
    if (closed && curve.size() > 1 && curve.front().x == curve.back().x && curve.front().y == curve.back().y)
        curve.pop_back();
    std::vector<Point> points;
    if (closed) {
        points = curve;
    } else {
        // The arc from a to b (b may pass 2 pi): points in angle order starting at a.
        for (int turn = 0; turn < 2; ++turn)
            for (const Point& p : curve) {
                const double t = p.t + turn * full_turn;
                if (t >= a - 1e-9 && t <= b + 1e-9 &&
                    (points.empty() || points.back().x != p.x || points.back().y != p.y))
                    points.push_back({p.x, p.y, t});
            }
    }
    for (const Point& p : points) plot(p.x, p.y, colour);
    ++generation_;
}

std::string Display::text_grid() const {
    std::string out;
    out.reserve(rows * (columns * 3 + 1));
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            const Cell& cl = cell(r, c);
            text::append_utf8(out, cl.used ? text::cp866_to_unicode(cl.ch) : U' ');
        }
        out += '\n';
    }
    return out;
}

std::string Display::colour_grid() const {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(rows * (columns + 1));
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            const Cell& cl = cell(r, c);
            out += hex[cl.used ? cl.colour : 0];
        }
        out += '\n';
    }
    return out;
}

}  // namespace screen
