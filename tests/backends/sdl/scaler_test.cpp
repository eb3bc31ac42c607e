// Scaling the frame straight into the window's picture: nearest stays exact, sharp matches
// an integer upscale followed by a linear filter (computed here in floating point) within a
// blend step, and drawing only some rows gives the rows a whole drawing gives.
#include "backends/sdl/scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "screen/display.h"
#include "screen/palette.h"

namespace {

using screen::sdl::Scaler;
using screen::sdl::Scaling;
using screen::sdl::Size;
using screen::sdl::Tap;
using screen::sdl::scale_taps;

constexpr int W = screen::width;
constexpr int H = screen::height;

// A frame with fine detail everywhere: a one-pixel checkerboard in two colours, stripes,
// and every colour next to every other.
std::vector<std::uint8_t> busy_frame() {
    std::vector<std::uint8_t> f(static_cast<std::size_t>(W * H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            std::uint8_t c = static_cast<std::uint8_t>((x / 3 + y / 5) % 16);
            if (y < 40) c = static_cast<std::uint8_t>((x + y) % 2 ? 15 : 1);
            if (x < 30) c = static_cast<std::uint8_t>(x % 3 == 0 ? 14 : 0);
            f[static_cast<std::size_t>(y * W + x)] = c;
        }
    return f;
}

std::vector<std::uint32_t> draw(Scaler& scaler, const std::vector<std::uint8_t>& frame) {
    const Size s = scaler.size();
    std::vector<std::uint32_t> out(static_cast<std::size_t>(s.w * s.h), 0x12345678u);
    scaler.draw_rows(frame.data(), 0, s.h, out.data(), s.w * 4);
    return out;
}

int channel(std::uint32_t c, int i) { return static_cast<int>(c >> (8 * i) & 0xFF); }

// The sharp picture as the two passes make it: nearest to k times the frame, then a
// linear filter with clamped edges, pixel centres at half pixels.
double reference(const std::vector<std::uint8_t>& frame, Size picture, int x, int y, int ch) {
    const int kx = (picture.w + W - 1) / W, ky = (picture.h + H - 1) / H;
    auto axis = [](int p, int picture_n, int n, int k, int& i0, int& i1, double& f) {
        const int up = k * n;
        if (picture_n % n == 0) {  // an exact multiple: nearest
            i0 = i1 = static_cast<int>((2LL * p + 1) * n / (2LL * picture_n));
            f = 0;
            return;
        }
        double u = std::clamp((p + 0.5) * up / picture_n - 0.5, 0.0, up - 1.0);
        const int i = static_cast<int>(std::floor(u));
        f = u - i;
        i0 = i / k;
        i1 = std::min(i + 1, up - 1) / k;
    };
    int x0, x1, y0, y1;
    double fx, fy;
    axis(x, picture.w, W, kx, x0, x1, fx);
    axis(y, picture.h, H, ky, y0, y1, fy);
    auto at = [&](int sx, int sy) {
        return static_cast<double>(channel(screen::palette[frame[static_cast<std::size_t>(sy * W + sx)]], ch));
    };
    const double top = at(x0, y0) * (1 - fx) + at(x1, y0) * fx;
    const double bottom = at(x0, y1) * (1 - fx) + at(x1, y1) * fx;
    return top * (1 - fy) + bottom * fy;
}

TEST(Scaler, NearestIsExactAtEverySize) {
    const auto frame = busy_frame();
    for (const Size s : {Size{640, 350}, Size{1296, 972}, Size{921, 691}, Size{320, 175}, Size{1920, 1050}}) {
        Scaler scaler;
        scaler.configure(s, Scaling::Nearest);
        const auto out = draw(scaler, frame);
        long wrong = 0;
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                const int sx = static_cast<int>((2LL * x + 1) * W / (2LL * s.w));
                const int sy = static_cast<int>((2LL * y + 1) * H / (2LL * s.h));
                const std::uint32_t want = 0xFF000000u | screen::palette[frame[static_cast<std::size_t>(sy * W + sx)]];
                wrong += out[static_cast<std::size_t>(y * s.w + x)] != want;
            }
        EXPECT_EQ(wrong, 0) << s.w << "x" << s.h;
    }
}

TEST(Scaler, SharpMatchesTheUpscaleAndLinearFilterWithinABlendStep) {
    const auto frame = busy_frame();
    for (const Size s : {Size{1296, 972}, Size{921, 691}, Size{1000, 400}, Size{500, 700}, Size{1300, 700},
                         Size{2560, 1920}}) {
        Scaler scaler;
        scaler.configure(s, Scaling::Sharp);
        const auto out = draw(scaler, frame);
        int worst = 0;
        long blended = 0;
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                const std::uint32_t got = out[static_cast<std::size_t>(y * s.w + x)];
                ASSERT_EQ(got >> 24, 0xFFu);
                bool mixed = false;
                for (int ch = 0; ch < 3; ++ch) {
                    const double want = reference(frame, s, x, y, ch);
                    mixed = mixed || want != std::floor(want);
                    worst = std::max(worst, static_cast<int>(std::ceil(std::fabs(channel(got, ch) - want))));
                }
                blended += mixed;
            }
        // Two blends (across, then down), each rounded to a 256th.
        EXPECT_LE(worst, 2) << s.w << "x" << s.h;
        // The sizes above are no whole multiples: some pixels must be blends.
        EXPECT_GT(blended, 0) << s.w << "x" << s.h;
    }
}

TEST(Scaler, SharpAtAWholeMultipleIsNearest) {
    EXPECT_EQ(scale_taps(W, 2 * W, Scaling::Sharp), scale_taps(W, 2 * W, Scaling::Nearest));
    EXPECT_EQ(scale_taps(H, 3 * H, Scaling::Sharp), scale_taps(H, 3 * H, Scaling::Nearest));
    // Elsewhere only the pixels at a source pixel's edge blend, at most one in each.
    const auto taps = scale_taps(W, 1296, Scaling::Sharp);
    int blends = 0;
    for (const Tap& t : taps) blends += t.weight != 0;
    EXPECT_GT(blends, 0);
    EXPECT_LE(blends, W);
}

TEST(Scaler, DrawingTheChangedRowsGivesTheWholeDrawing) {
    auto frame = busy_frame();
    for (const auto scaling : {Scaling::Sharp, Scaling::Nearest}) {
        Scaler scaler;
        scaler.configure({921, 691}, scaling);
        auto shown = draw(scaler, frame);
        // A marker in one text row, a digit, and a single pixel at the bottom edge.
        std::vector<bool> changed(static_cast<std::size_t>(H), false);
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{{480, 296}, {485, 301}, {8, 9}, {639, 349}}) {
            frame[static_cast<std::size_t>(y * W + x)] ^= 7;
            changed[static_cast<std::size_t>(y)] = true;
        }
        int rows_drawn = 0;
        for (int y = 0; y < 691; ++y)
            if (scaler.row_shows(y, changed)) {
                scaler.draw_rows(frame.data(), y, y + 1, shown.data(), 921 * 4);
                ++rows_drawn;
            }
        EXPECT_EQ(shown, draw(scaler, frame));
        EXPECT_GT(rows_drawn, 0);
        EXPECT_LT(rows_drawn, 40);  // a few rows per changed source row, not the picture
    }
}

}  // namespace
