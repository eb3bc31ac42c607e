#include "backends/sdl/geometry.h"

#include <algorithm>
#include <cstdint>

#include "screen/display.h"

namespace screen::sdl {
namespace {

// a * b / c rounded to the nearest whole number, without overflow for window sizes.
int scale_round(int a, int b, int c) {
    const std::int64_t num = static_cast<std::int64_t>(a) * b;
    return static_cast<int>((2 * num + c) / (2 * static_cast<std::int64_t>(c)));
}

int ceil_div(int a, int b) { return (a + b - 1) / b; }

}  // namespace

Size picture_shape(Aspect aspect) {
    return aspect == Aspect::FourThree ? Size{width, width * 3 / 4} : Size{width, height};
}

Rect picture_rect(Size output, Aspect aspect) {
    if (output.w <= 0 || output.h <= 0) return {};
    const Size shape = picture_shape(aspect);
    Rect r;
    // Compare output.w / output.h with shape.w / shape.h without division.
    if (static_cast<std::int64_t>(output.w) * shape.h >= static_cast<std::int64_t>(output.h) * shape.w) {
        r.h = output.h;  // wider than the picture: bars left and right
        r.w = std::clamp(scale_round(output.h, shape.w, shape.h), 1, output.w);
    } else {
        r.w = output.w;  // taller: bars above and below
        r.h = std::clamp(scale_round(output.w, shape.h, shape.w), 1, output.h);
    }
    r.x = (output.w - r.w) / 2;
    r.y = (output.h - r.h) / 2;
    return r;
}

Size sharp_factors(Size dest, int max_texture) {
    Size k{std::max(1, ceil_div(dest.w, width)), std::max(1, ceil_div(dest.h, height))};
    if (max_texture > 0) {
        k.w = std::clamp(k.w, 1, std::max(1, max_texture / width));
        k.h = std::clamp(k.h, 1, std::max(1, max_texture / height));
    }
    return k;
}

Size initial_window_size(Size usable_desktop, Aspect aspect) {
    const Size shape = picture_shape(aspect);
    const Size room{usable_desktop.w * 9 / 10, usable_desktop.h * 9 / 10};
    Rect r = picture_rect(room, aspect);
    if (r.w < shape.w / 2) return {shape.w / 2, shape.h / 2};
    return {r.w, r.h};
}

}  // namespace screen::sdl
