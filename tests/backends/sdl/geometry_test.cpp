#include "backends/sdl/geometry.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace screen::sdl {
namespace {

struct RectCase {
    const char* name;
    Size output;
    Aspect aspect;
    Rect expected;
};

TEST(Geometry, PictureRectLetterboxesAndPillarboxes) {
    const RectCase cases[] = {
        {"4:3 exact", {640, 480}, Aspect::FourThree, {0, 0, 640, 480}},
        {"4:3 larger", {1024, 768}, Aspect::FourThree, {0, 0, 1024, 768}},
        {"4:3 in wide: pillarbox", {1920, 1080}, Aspect::FourThree, {240, 0, 1440, 1080}},
        {"4:3 in tall: letterbox", {800, 800}, Aspect::FourThree, {0, 100, 800, 600}},
        {"square exact double", {1280, 700}, Aspect::Square, {0, 0, 1280, 700}},
        {"square in 16:9", {1920, 1080}, Aspect::Square, {0, 15, 1920, 1050}},
        {"4:3 odd bar split", {1001, 600}, Aspect::FourThree, {100, 0, 800, 600}},
        {"empty window", {0, 0}, Aspect::FourThree, {}},
        {"one pixel wide", {1, 1000}, Aspect::FourThree, {0, 499, 1, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(picture_rect(c.output, c.aspect), c.expected) << c.name;
}

// For every window shape: the picture fits, is centred, touches two opposite edges and
// keeps its shape to within rounding.
TEST(Geometry, PictureRectKeepsShapeInAnyWindow) {
    for (Aspect aspect : {Aspect::FourThree, Aspect::Square}) {
        const Size shape = picture_shape(aspect);
        for (int w = 50; w <= 2600; w += 37) {
            for (int h = 40; h <= 1700; h += 29) {
                const Rect r = picture_rect({w, h}, aspect);
                ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= w && r.y + r.h <= h) << w << "x" << h;
                ASSERT_TRUE(r.w == w || r.h == h) << w << "x" << h;
                ASSERT_LE(std::abs(2 * r.x + r.w - w), 1) << w << "x" << h;
                ASSERT_LE(std::abs(2 * r.y + r.h - h), 1) << w << "x" << h;
                // |r.w / r.h - shape.w / shape.h| within one pixel of rounding
                ASSERT_LE(std::abs(r.w * shape.h - r.h * shape.w), std::max(shape.w, shape.h)) << w << "x" << h;
            }
        }
    }
}

TEST(Geometry, SharpFactorsCoverTheDestination) {
    struct Case {
        Size dest;
        int max_texture;
        Size expected;
    } cases[] = {
        {{640, 480}, 0, {1, 2}},      // 4:3 at its natural size: only rows are doubled
        {{640, 350}, 0, {1, 1}},
        {{1440, 1080}, 0, {3, 4}},
        {{1280, 700}, 0, {2, 2}},     // an exact multiple
        {{320, 175}, 0, {1, 1}},      // smaller than the frame: no upscale
        {{4000, 3000}, 2048, {3, 5}},  // kept within the renderer's texture limit
    };
    for (const auto& c : cases) EXPECT_EQ(sharp_factors(c.dest, c.max_texture), c.expected) << c.dest.w << "x" << c.dest.h;
}

TEST(Geometry, InitialWindowFitsTheDesktopComfortably) {
    EXPECT_EQ(initial_window_size({1024, 768}, Aspect::FourThree), (Size{921, 691}));
    EXPECT_EQ(initial_window_size({1920, 1050}, Aspect::FourThree), (Size{1260, 945}));
    EXPECT_EQ(initial_window_size({1920, 1050}, Aspect::Square), (Size{1728, 945}));
    EXPECT_EQ(initial_window_size({300, 200}, Aspect::FourThree), (Size{320, 240}));
}

}  // namespace
}  // namespace screen::sdl
