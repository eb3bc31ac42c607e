#include "screen/png.h"

#include <png.h>

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "screen/display.h"
#include "screen/palette.h"

namespace screen {
namespace {

// libpng's output: every byte to the file, or the write ends through png_error.
void write_to_fd(png_structp png, png_bytep data, png_size_t n) {
    const int fd = *static_cast<const int*>(png_get_io_ptr(png));
    while (n > 0) {
        const ssize_t done = ::write(fd, data, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) png_error(png, "write failed");
        data += done;
        n -= static_cast<png_size_t>(done);
    }
}

void no_flush(png_structp) {}

// A failure ends the write with a false result, not with a message of libpng's own.
[[noreturn]] void on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_warning(png_structp, png_const_charp) {}

// Writes rows with libpng; `setup` sets the header and palette.
template <class Setup>
bool write_rows(int fd, int h, const std::uint8_t* pixels, std::size_t row_bytes, Setup setup) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_bytep> row_pointers(static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        row_pointers[static_cast<std::size_t>(y)] = const_cast<png_bytep>(pixels + static_cast<std::size_t>(y) * row_bytes);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &fd, write_to_fd, no_flush);
    setup(png, info);
    png_write_info(png, info);
    png_write_image(png, row_pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool write_png(int fd, const Display& display, bool tall_pixels) {
    return write_rows(fd, height, display.frame(), width, [tall_pixels](png_structp png, png_infop info) {
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_color colours[16];
        for (std::size_t i = 0; i < 16; ++i) {
            colours[i].red = static_cast<png_byte>(palette[i] >> 16);
            colours[i].green = static_cast<png_byte>(palette[i] >> 8);
            colours[i].blue = static_cast<png_byte>(palette[i]);
        }
        png_set_PLTE(png, info, colours, 16);
        // 640 pixels across and 350 down fill a 4:3 screen: 48 pixels across take the
        // room of 35 down.
        if (tall_pixels) png_set_pHYs(png, info, 48, 35, PNG_RESOLUTION_UNKNOWN);
    });
}

bool write_png_rgb(int fd, const std::uint8_t* rgb, int w, int h) {
    return write_rows(fd, h, rgb, static_cast<std::size_t>(w) * 3, [w, h](png_structp png, png_infop info) {
        png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    });
}

}  // namespace screen
