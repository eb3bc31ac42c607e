#include "backends/sdl/scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "screen/display.h"
#include "screen/palette.h"

namespace screen::sdl {
namespace {

// a blended with b by w 256ths, each channel on its own, rounded.
inline std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    const std::uint32_t v = 256 - w;
    const std::uint32_t rb = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w + 0x800080u) >> 8) & 0xFF00FFu;
    const std::uint32_t g = (((a & 0x00FF00u) * v + (b & 0x00FF00u) * w + 0x008000u) >> 8) & 0x00FF00u;
    return 0xFF000000u | rb | g;
}

inline std::uint32_t colour_of(std::uint8_t index) { return 0xFF000000u | palette[index & 15]; }

}  // namespace

std::vector<Tap> scale_taps(int source, int picture, Scaling scaling) {
    std::vector<Tap> taps(static_cast<std::size_t>(std::max(picture, 0)));
    if (source <= 0 || picture <= 0) return taps;
    const int k = std::max(1, (picture + source - 1) / source);
    const bool exact = picture % source == 0;
    for (int x = 0; x < picture; ++x) {
        Tap& t = taps[static_cast<std::size_t>(x)];
        if (scaling == Scaling::Nearest || exact) {
            const auto index = (2 * static_cast<long long>(x) + 1) * source / (2 * static_cast<long long>(picture));
            t.index = static_cast<std::uint16_t>(std::min<long long>(index, source - 1));
            continue;
        }
        // The sample point in the upscaled picture of k * source pixels, pixel centres at
        // whole numbers, clamped at the edges as a linear filter clamps.
        const int upscaled = k * source;
        double u = (x + 0.5) * upscaled / picture - 0.5;
        u = std::clamp(u, 0.0, static_cast<double>(upscaled - 1));
        const int i = std::min(static_cast<int>(std::floor(u)), upscaled - 1);
        const double f = u - i;
        const int s0 = i / k;
        const int s1 = std::min(i + 1, upscaled - 1) / k;
        const auto weight = static_cast<int>(std::lround(f * 256));
        if (s1 == s0 || weight == 0) {
            t.index = static_cast<std::uint16_t>(s0);
        } else if (weight >= 256) {
            t.index = static_cast<std::uint16_t>(s1);
        } else {
            t.index = static_cast<std::uint16_t>(s0);
            t.weight = static_cast<std::uint16_t>(weight);
        }
    }
    return taps;
}

void Scaler::configure(Size size, Scaling scaling) {
    if (size == size_ && scaling == scaling_ && !columns_.empty()) return;
    size_ = size;
    scaling_ = scaling;
    columns_ = scale_taps(width, size.w, scaling);
    rows_ = scale_taps(height, size.h, scaling);
    for (auto& l : lines_) l.assign(static_cast<std::size_t>(std::max(size.w, 0)), 0);
    line_row_[0] = line_row_[1] = -1;
}

bool Scaler::row_shows(int row, const std::vector<bool>& changed) const {
    const Tap& t = rows_[static_cast<std::size_t>(row)];
    return changed[t.index] || (t.weight != 0 && changed[t.index + 1u]);
}

const std::uint32_t* Scaler::line(const std::uint8_t* frame, int row) {
    for (int i = 0; i < 2; ++i)
        if (line_row_[i] == row) return lines_[i].data();
    // Rows come in order: the older of the two lines goes.
    const int slot = line_row_[0] < line_row_[1] ? 0 : 1;
    std::uint32_t* out = lines_[slot].data();
    const std::uint8_t* src = frame + static_cast<std::ptrdiff_t>(row) * width;
    const std::size_t n = columns_.size();
    for (std::size_t x = 0; x < n; ++x) {
        const Tap t = columns_[x];
        const std::uint8_t i = src[t.index];
        out[x] = t.weight && src[t.index + 1u] != i ? blend(colour_of(i), colour_of(src[t.index + 1u]), t.weight)
                                                     : colour_of(i);
    }
    line_row_[slot] = row;
    return out;
}

void Scaler::draw_rows(const std::uint8_t* frame, int begin, int end, void* pixels, std::ptrdiff_t pitch) {
    line_row_[0] = line_row_[1] = -1;  // the frame may have changed since the last call
    begin = std::max(begin, 0);
    end = std::min(end, size_.h);
    const std::size_t w = columns_.size();
    for (int y = begin; y < end; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
        const Tap t = rows_[static_cast<std::size_t>(y)];
        if (t.weight == 0) {
            std::memcpy(out, line(frame, t.index), w * 4);
        } else {
            const std::uint32_t* a = line(frame, t.index);
            const std::uint32_t* b = line(frame, t.index + 1);
            for (std::size_t x = 0; x < w; ++x) out[x] = a[x] == b[x] ? a[x] : blend(a[x], b[x], t.weight);
        }
    }
}

}  // namespace screen::sdl
