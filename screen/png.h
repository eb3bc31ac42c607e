#pragma once
// Writing frames as PNG files.
#include <cstdint>
#include <filesystem>

namespace screen {

class Display;

// Writes the 640x350 frame as an 8-bit paletted PNG in the 16 colours. False on failure.
bool write_png(const std::filesystem::path& path, const Display& display);
// Writes an RGB image (row-major, 3 bytes a pixel). False on failure.
bool write_png_rgb(const std::filesystem::path& path, const std::uint8_t* rgb, int w, int h);

}  // namespace screen
