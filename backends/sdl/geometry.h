#pragma once
// Where the 640x350 picture goes in a window, and how it is scaled there. Pure
// arithmetic, shared by the window and its tests.

namespace screen::sdl {

// The picture's shape: 4:3 (each pixel 1.37 times taller than wide), or square pixels
// (640:350).
enum class Aspect { FourThree, Square };
// Sharp: the picture of an integer nearest-neighbour upscale, linearly filtered down to the
// window, so that only the pixels at a source pixel's edge blend and every pixel stays
// crisp and even (worked out in one pass, see scaler.h).
// Nearest: nearest neighbour straight to the window.
enum class Scaling { Sharp, Nearest };

struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(const Rect&) const = default;
};

struct Size {
    int w = 0;
    int h = 0;
    bool operator==(const Size&) const = default;
};

// The picture's width and height in the proportions of `aspect` (640x480 or 640x350).
Size picture_shape(Aspect aspect);

// The largest rectangle of the picture's shape inside an output of `output` pixels,
// centred, with black bars (letterbox or pillarbox) around it. Empty for an empty output.
Rect picture_rect(Size output, Aspect aspect);

// The integer factors of the upscale that sharp scaling into `dest` follows: the
// smallest whole multiple of 640x350 that covers the destination, so the linear pass
// only shrinks by less than one source pixel's worth. At least 1, at most `max_texture`
// pixels a side (0: no limit).
Size sharp_factors(Size dest, int max_texture = 0);

// The first window size: the largest of the picture's shape that fits comfortably
// (nine tenths) into the usable desktop, and never smaller than the picture itself
// shrunk to half.
Size initial_window_size(Size usable_desktop, Aspect aspect);

}  // namespace screen::sdl
