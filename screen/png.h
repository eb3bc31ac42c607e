#pragma once
// Writing frames as PNG files.
#include <cstdint>

namespace screen {

class Display;

// Writes the 640x350 frame as an 8-bit paletted PNG in the 16 colours to the open file `fd`,
// from its current position; the caller opens and closes it. With `tall_pixels` the file says
// that its pixels are 48:35 as tall as wide (a pHYs chunk), as the display showed them, so that
// viewers that honour it show the picture at 4:3. False on failure.
bool write_png(int fd, const Display& display, bool tall_pixels = false);
// Writes an RGB image (row-major, 3 bytes a pixel) in the same way. False on failure.
bool write_png_rgb(int fd, const std::uint8_t* rgb, int w, int h);

}  // namespace screen
