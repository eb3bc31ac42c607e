#pragma once
// Just enough of a terminal to check what the painter writes, and to read tmux's
// capture-pane -e output: cursor positioning, erase display, SGR colours, UTF-8 text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace termtest {

class Vt {
public:
    Vt(int width, int height);

    // Bytes written to the terminal. With `lines`, a line feed starts the next line (as in
    // a capture), else it is ignored.
    void feed(std::string_view bytes, bool lines = false);

    char32_t ch(int row, int column) const { return at(row, column).ch; }          // 0-based
    std::uint32_t fg(int row, int column) const { return at(row, column).fg; }     // 0xRRGGBB
    std::uint32_t bg(int row, int column) const { return at(row, column).bg; }
    // Row `row` as UTF-8, trailing blanks removed.
    std::string line(int row) const;
    int width() const { return width_; }
    int height() const { return height_; }

private:
    struct Cell {
        char32_t ch = U' ';
        std::uint32_t fg = 0xAAAAAA;
        std::uint32_t bg = 0;
    };
    const Cell& at(int r, int c) const { return cells_[static_cast<std::size_t>(r * width_ + c)]; }
    void control(char final, const std::string& params);
    void sgr(const std::string& params);
    void put(char32_t ch);

    int width_;
    int height_;
    std::vector<Cell> cells_;
    int row_ = 0;
    int column_ = 0;
    std::uint32_t fg_ = 0xAAAAAA;
    std::uint32_t bg_ = 0;
    bool bold_ = false;
    int ansi_fg_ = -1;  // the ANSI colour (0-7) in force, which bold brightens
};

// The RGB of a 256-colour palette entry (16 and up) or of an ANSI colour 0-15, taken to
// show the display's palette in ANSI order (ANSI 1 red is the display's 4, and so on).
std::uint32_t rgb_256(int index);

}  // namespace termtest
