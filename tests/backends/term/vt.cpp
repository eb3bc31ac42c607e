#include "vt.h"

#include <algorithm>
#include <sstream>

#include "screen/palette.h"
#include "text/cp866.h"

namespace termtest {

std::uint32_t rgb_256(int index) {
    if (index < 16) {
        static constexpr int from_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        return screen::palette[static_cast<std::size_t>(from_ansi[index & 7] + (index & 8))];
    }
    if (index >= 232) {
        const auto v = static_cast<std::uint32_t>(8 + 10 * (index - 232));
        return v << 16 | v << 8 | v;
    }
    static constexpr std::uint32_t levels[6] = {0, 95, 135, 175, 215, 255};
    const int i = index - 16;
    return levels[i / 36] << 16 | levels[i / 6 % 6] << 8 | levels[i % 6];
}

Vt::Vt(int width, int height)
    : width_(width), height_(height), cells_(static_cast<std::size_t>(width * height)) {}

std::string Vt::line(int row) const {
    std::string out;
    for (int c = 0; c < width_; ++c) text::append_utf8(out, at(row, c).ch);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

void Vt::put(char32_t ch) {
    if (row_ >= height_) return;
    if (column_ >= width_) column_ = width_ - 1;  // no automatic wrap: the last cell is overwritten
    cells_[static_cast<std::size_t>(row_ * width_ + column_)] = {ch, fg_, bg_};
    ++column_;
}

void Vt::feed(std::string_view bytes, bool lines) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            std::size_t j = i + 2;
            std::string params;
            while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) >= 0x20 &&
                   static_cast<unsigned char>(bytes[j]) <= 0x3F)
                params += bytes[j++];
            if (j >= bytes.size()) return;
            control(bytes[j], params);
            i = j + 1;
        } else if (b == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == ']') {
            // Operating system command: up to BEL or ST.
            std::size_t j = i + 2;
            while (j < bytes.size() && bytes[j] != '\x07' && !(bytes[j] == '\x1b' && j + 1 < bytes.size() && bytes[j + 1] == '\\'))
                ++j;
            i = j < bytes.size() && bytes[j] == '\x07' ? j + 1 : j + 2;
        } else if (b == 0x1b) {
            i += 2;  // two-byte escapes (charset choices and the like)
        } else if (b == '\n') {
            if (lines) {
                ++row_;
                column_ = 0;
            }
            ++i;
        } else if (b == '\r') {
            column_ = 0;
            ++i;
        } else if (b < 0x20) {
            ++i;
        } else {
            std::size_t pos = i;
            auto ch = text::next_utf8(bytes, pos);
            if (!ch) {
                put(U'\uFFFD');
                ++i;
            } else {
                put(*ch);
                i = pos;
            }
        }
    }
}

void Vt::control(char final, const std::string& params) {
    std::vector<int> n;
    if (!params.empty() && params[0] != '?') {
        std::stringstream in(params);
        std::string part;
        while (std::getline(in, part, ';')) n.push_back(part.empty() ? 0 : std::stoi(part));
    }
    auto arg = [&](std::size_t k, int fallback) { return k < n.size() && n[k] > 0 ? n[k] : fallback; };
    switch (final) {
        case 'H':
            row_ = std::clamp(arg(0, 1) - 1, 0, height_ - 1);
            column_ = std::clamp(arg(1, 1) - 1, 0, width_ - 1);
            break;
        case 'J':
            if (arg(0, 0) == 2)
                for (auto& c : cells_) c = {U' ', fg_, bg_};
            break;
        case 'm':
            if (params.empty() || params[0] != '?') sgr(params);
            break;
        default:
            break;  // modes and the title stack
    }
}

void Vt::sgr(const std::string& params) {
    std::vector<int> n;
    std::stringstream in(params);
    std::string part;
    while (std::getline(in, part, ';')) n.push_back(part.empty() ? 0 : std::stoi(part));
    if (n.empty()) n.push_back(0);
    auto refresh = [&] {
        if (ansi_fg_ >= 0) fg_ = rgb_256(ansi_fg_ + (bold_ ? 8 : 0));
    };
    for (std::size_t k = 0; k < n.size(); ++k) {
        const int v = n[k];
        if (v == 0) {
            fg_ = 0xAAAAAA;
            bg_ = 0;
            bold_ = false;
            ansi_fg_ = -1;
        } else if (v == 1) {
            bold_ = true;
            refresh();
        } else if (v == 22) {
            bold_ = false;
            refresh();
        } else if (v >= 30 && v <= 37) {
            ansi_fg_ = v - 30;
            refresh();
        } else if (v >= 90 && v <= 97) {
            ansi_fg_ = -1;
            fg_ = rgb_256(v - 90 + 8);
        } else if (v == 39) {
            ansi_fg_ = -1;
            fg_ = 0xAAAAAA;
        } else if (v >= 40 && v <= 47) {
            bg_ = rgb_256(v - 40);
        } else if (v == 49) {
            bg_ = 0;
        } else if ((v == 38 || v == 48) && k + 1 < n.size()) {
            std::uint32_t colour = 0;
            if (n[k + 1] == 5 && k + 2 < n.size()) {
                colour = rgb_256(n[k + 2]);
                k += 2;
            } else if (n[k + 1] == 2 && k + 4 < n.size()) {
                colour = static_cast<std::uint32_t>(n[k + 2]) << 16 | static_cast<std::uint32_t>(n[k + 3]) << 8 |
                         static_cast<std::uint32_t>(n[k + 4]);
                k += 4;
            } else {
                break;
            }
            if (v == 38) {
                ansi_fg_ = -1;
                fg_ = colour;
            } else {
                bg_ = colour;
            }
        }
    }
}

}  // namespace termtest
