#include "backends/term/painter.h"

#include <cstdlib>
#include <string>

#include "screen/palette.h"
#include "text/cp866.h"

namespace screen::term {
namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Characters every terminal font draws one cell wide. After any other character the next
// cell is addressed explicitly, so a terminal that draws it wider cannot shift the row.
bool surely_narrow(char32_t ch) {
    return (ch >= 0x20 && ch < 0x7F) || (ch >= 0xA0 && ch <= 0xFF) || (ch >= 0x400 && ch <= 0x4FF) ||
           (ch >= 0x2500 && ch <= 0x259F) || (ch >= 0x2800 && ch <= 0x28FF);
}

void append_number(std::string& out, int n) { out += std::to_string(n); }

}  // namespace

ColourMode colour_mode_for(const char* term, const char* colorterm) {
    const std::string_view t = term ? term : "";
    const std::string_view ct = colorterm ? colorterm : "";
    if (ct == "truecolor" || ct == "24bit") return ColourMode::Direct;
    if (contains(t, "256color") || contains(t, "direct")) return ColourMode::Colour256;
    if (t.rfind("linux", 0) == 0) return ColourMode::AnsiBold;
    return ColourMode::Ansi;
}

int nearest_256(int colour) {
    const std::uint32_t rgb = palette[static_cast<std::size_t>(colour & 15)];
    const int channel[3] = {static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF),
                            static_cast<int>(rgb & 0xFF)};
    static constexpr int levels[6] = {0, 95, 135, 175, 215, 255};
    int cube = 16;
    int cube_distance = 0;
    for (int i = 0; i < 3; ++i) {
        int best = 0;
        for (int l = 1; l < 6; ++l)
            if (std::abs(levels[l] - channel[i]) < std::abs(levels[best] - channel[i])) best = l;
        cube += best * (i == 0 ? 36 : i == 1 ? 6 : 1);
        cube_distance += (levels[best] - channel[i]) * (levels[best] - channel[i]);
    }
    int grey = 232;
    int grey_distance = -1;
    for (int k = 0; k < 24; ++k) {
        const int v = 8 + 10 * k;
        int d = 0;
        for (int c : channel) d += (v - c) * (v - c);
        if (grey_distance < 0 || d < grey_distance) {
            grey_distance = d;
            grey = 232 + k;
        }
    }
    return grey_distance < cube_distance ? grey : cube;
}

namespace {

// The display's colour order is blue-green-red; ANSI's is red-green-blue.
constexpr int ansi_order[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The foreground parameters of `colour` in the direct and 256-colour modes.
void append_rich_foreground(std::string& out, ColourMode mode, int colour) {
    if (mode == ColourMode::Direct) {
        const std::uint32_t rgb = palette[static_cast<std::size_t>(colour)];
        out += "38;2;";
        append_number(out, static_cast<int>(rgb >> 16 & 0xFF));
        out += ';';
        append_number(out, static_cast<int>(rgb >> 8 & 0xFF));
        out += ';';
        append_number(out, static_cast<int>(rgb & 0xFF));
    } else {
        out += "38;5;";
        append_number(out, nearest_256(colour));
    }
}

}  // namespace

std::string colour_sequence(ColourMode mode, int colour) {
    colour &= 15;
    std::string out = "\x1b[0;";
    switch (mode) {
        case ColourMode::Direct:
            append_rich_foreground(out, mode, colour);
            out += ";48;2;0;0;0m";
            break;
        case ColourMode::Colour256:
            append_rich_foreground(out, mode, colour);
            out += ";48;5;16m";
            break;
        case ColourMode::Ansi:
        case ColourMode::AnsiBold: {
            const int base = ansi_order[colour & 7];
            if (colour >= 8 && mode == ColourMode::AnsiBold) out += "1;";
            append_number(out, (colour >= 8 && mode == ColourMode::Ansi ? 90 : 30) + base);
            out += ";40m";
            break;
        }
    }
    return out;
}

std::string pen_change(ColourMode mode, int from, int to) {
    to &= 15;
    if (from < 0) return colour_sequence(mode, to);
    std::string out = "\x1b[";
    switch (mode) {
        case ColourMode::Direct:
        case ColourMode::Colour256:
            append_rich_foreground(out, mode, to);
            break;
        case ColourMode::Ansi:
        case ColourMode::AnsiBold: {
            const int base = ansi_order[to & 7];
            if (mode == ColourMode::AnsiBold) {
                if (to >= 8 && from < 8) out += "1;";
                if (to < 8 && from >= 8) out += "22;";
                append_number(out, 30 + base);
            } else {
                append_number(out, (to >= 8 ? 90 : 30) + base);
            }
            break;
        }
    }
    out += 'm';
    return out;
}

std::string cursor_to(int row, int column) {
    std::string out = "\x1b[";
    append_number(out, row + 1);
    out += ';';
    append_number(out, column + 1);
    out += 'H';
    return out;
}

std::string Painter::paint(const Grid& grid, int top, int left) {
    std::string out;
    if (!valid_) {
        out += colour_sequence(mode_, 7);
        out += "\x1b[2J";
        pen_ = 7;
        shown_.fill(TermCell{});  // what the clear left: blanks, which need no writing
    }
    for (int r = 0; r < rows; ++r) {
        const std::size_t row_start = static_cast<std::size_t>(r * columns);
        int cursor = -1;  // the column the next character lands in, -1 when unknown
        for (int c = 0; c < columns; ++c) {
            const TermCell& cell = grid[row_start + static_cast<std::size_t>(c)];
            if (cell == shown_[row_start + static_cast<std::size_t>(c)]) continue;
            // To get there: through the cells between, where they show what they should and
            // writing them again costs less than a cursor move; else a move.
            std::string move = cursor_to(top + r, left + c);
            if (cursor >= 0 && cursor < c) {
                std::string through;
                for (int g = cursor; g < c && through.size() < move.size(); ++g) {
                    const TermCell& between = grid[row_start + static_cast<std::size_t>(g)];
                    if ((between.ch != U' ' && between.colour != pen_) || !surely_narrow(between.ch)) {
                        through.assign(move.size(), '\0');  // not this way
                        break;
                    }
                    text::append_utf8(through, between.ch);
                }
                if (through.size() < move.size()) move = through;
            } else if (cursor == c) {
                move.clear();
            }
            out += move;
            // A blank shows no colour: any pen will do, as every pen paints on black.
            if (cell.ch != U' ' && cell.colour != pen_) {
                out += pen_change(mode_, pen_, cell.colour);
                pen_ = cell.colour;
            }
            text::append_utf8(out, cell.ch);
            cursor = surely_narrow(cell.ch) ? c + 1 : -1;
            shown_[row_start + static_cast<std::size_t>(c)] = cell;
        }
    }
    valid_ = true;
    return out;
}

}  // namespace screen::term
