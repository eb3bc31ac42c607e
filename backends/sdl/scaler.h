#pragma once
// Scaling the 640x350 frame of palette indices straight into the window's picture of
// 0xAARRGGBB pixels, in one pass and without an intermediate picture. The taps (which
// source pixels a picture pixel takes, and with what weight) are worked out once per
// picture size. Pure arithmetic, shared by the window and its tests.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "backends/sdl/geometry.h"

namespace screen::sdl {

// One picture column (or row): the source pixel `index`, blended with the next one by
// `weight` 256ths (0: the source pixel alone).
struct Tap {
    std::uint16_t index = 0;
    std::uint16_t weight = 0;
    bool operator==(const Tap&) const = default;
};

// The taps of `picture` pixels along an axis of `source` pixels.
// Nearest: the source pixel under each picture pixel's centre.
// Sharp: as an integer nearest-neighbour upscale by the smallest whole factor k that covers
// the picture, then a linear filter down to the picture: a picture pixel whose sample falls
// inside one source pixel's k copies takes that pixel alone, one that falls between two
// source pixels blends them by the fraction. An exact multiple of the source is nearest.
std::vector<Tap> scale_taps(int source, int picture, Scaling scaling);

// Which picture rows show a source row.
struct RowSpan {
    int begin = 0;
    int end = 0;  // one past the last
};

class Scaler {
public:
    // Works out the taps for a picture of `size` (nothing is done when neither changed).
    void configure(Size size, Scaling scaling);
    Size size() const { return size_; }

    // Writes picture rows [begin, end) of `frame` (640x350 palette indices) into `pixels`,
    // the picture's top row, `pitch` bytes a row.
    void draw_rows(const std::uint8_t* frame, int begin, int end, void* pixels, std::ptrdiff_t pitch);
    // True where picture row `row` shows a source row marked in `changed` (350 flags).
    bool row_shows(int row, const std::vector<bool>& changed) const;

private:
    // The picture's width of pixels for source row `row`, in a cache of two lines.
    const std::uint32_t* line(const std::uint8_t* frame, int row);

    Size size_{};
    Scaling scaling_ = Scaling::Sharp;
    std::vector<Tap> columns_;
    std::vector<Tap> rows_;
    std::vector<std::uint32_t> lines_[2];
    int line_row_[2] = {-1, -1};
    const std::uint8_t* line_frame_ = nullptr;
};

}  // namespace screen::sdl
