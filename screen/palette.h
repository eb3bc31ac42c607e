#pragma once
// The 16 fixed colours: their names, and their values as 0xRRGGBB. A screen names each
// colour it uses for what it is used for (`frame_colour = Colour::LightBlue`).
#include <array>
#include <cstdint>

namespace screen {

enum class Colour : std::uint8_t {
    Black,
    Blue,
    Green,
    Cyan,
    Red,
    Magenta,
    Brown,
    LightGrey,
    DarkGrey,
    LightBlue,
    LightGreen,
    LightCyan,
    LightRed,
    LightMagenta,
    Yellow,
    White,
};

// The palette index of a colour (0 to 15), as the frame and the cells hold it.
constexpr int index_of(Colour colour) { return static_cast<int>(colour); }

inline constexpr std::array<std::uint32_t, 16> palette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The 0xRRGGBB of a colour.
constexpr std::uint32_t rgb_of(Colour colour) { return palette[static_cast<std::size_t>(colour)]; }

}  // namespace screen
