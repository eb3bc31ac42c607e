#pragma once
// The editor's screen texts are written in the source as UTF-8 and printed as code page 866.
#include <stdexcept>
#include <string>
#include <string_view>

#include "screen/cp866.h"
#include "screen/services.h"

namespace editor::text {

// The code page 866 bytes of a UTF-8 text of the source. Every text of the editor exists in
// the code page; one that does not is a fault of the program, not of its input.
inline std::string cp(std::u8string_view utf8) {
    auto converted = screen::utf8_to_cp866(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
    if (!converted) throw std::logic_error("an editor text is missing from code page 866");
    return *converted;
}

// `left`, `count` copies of `fill`, `right`: one row of a box.
inline std::string box_row(std::u8string_view left, std::u8string_view fill, std::u8string_view right, int count) {
    std::string out = cp(left);
    const std::string one = cp(fill);
    for (int i = 0; i < count; ++i) out += one;
    return out + cp(right);
}

inline std::string blanks(int count) { return std::string(static_cast<std::size_t>(count > 0 ? count : 0), ' '); }

// Prints a code page 866 text at row, column, with a line break after it.
inline void print_at(screen::Services& s, int row, int column, std::string_view cp866) {
    s.locate(row, column);
    s.print_text(cp866);
}
inline void print_at(screen::Services& s, int row, int column, std::u8string_view utf8) {
    print_at(s, row, column, cp(utf8));
}

}  // namespace editor::text
