#pragma once
// The 8x8 code page 866 font, embedded at build time. Row 0 is the top; bit 7 is the
// leftmost pixel.
#include <array>
#include <cstdint>

namespace screen {
extern const std::array<std::array<std::uint8_t, 8>, 256> font_glyphs;
}
