// The real window under a private X server: what it shows, captured with xwd, against the
// display scaled exactly as the window scales it; keys sent with xdotool, under a Latin
// and a Russian layout; the window's own keys; closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "backends/sdl/geometry.h"
#include "probe.h"
#include "screen/display.h"
#include "screen/keys.h"
#include "screen/palette.h"
#include "xvfb.h"

namespace {

namespace fs = std::filesystem;
using screen::sdl::Aspect;
using screen::sdl::Rect;
using screen::sdl::Scaling;
using screen::sdl::Size;
using namespace std::string_literals;

constexpr Size desktop{1024, 768};

// A 640x350 picture as 0xRRGGBB values.
using Frame = std::vector<std::uint32_t>;

Frame frame_of(const screen::Display& d) {
    Frame f(static_cast<std::size_t>(screen::width * screen::height));
    for (std::size_t i = 0; i < f.size(); ++i) f[i] = screen::palette[d.frame()[i] & 15];
    return f;
}

std::optional<Frame> frame_of(const std::optional<sdltest::Image>& img) {
    if (!img || img->w != screen::width || img->h != screen::height) return std::nullopt;
    Frame f(static_cast<std::size_t>(screen::width * screen::height));
    for (int y = 0; y < screen::height; ++y)
        for (int x = 0; x < screen::width; ++x) f[static_cast<std::size_t>(y * screen::width + x)] = img->at(x, y);
    return f;
}

std::uint32_t rgb_of(const Frame& f, int x, int y) { return f[static_cast<std::size_t>(y * screen::width + x)]; }

int channel(std::uint32_t c, int i) { return static_cast<int>((c >> (16 - 8 * i)) & 0xFF); }

// Compares a capture of the whole window with the display as the window scales it. Each
// window pixel looks at the source pixels its filter can reach: with nearest scaling only
// the one under its centre, with sharp scaling those within half a pixel of the integer
// upscale. Where they all have one colour the capture must show exactly that colour;
// where they differ (an edge, smoothed) it must lie between them. The bars around the
// picture must be black.
testing::AssertionResult shows(const sdltest::Image& cap, const Frame& d, Aspect aspect, Scaling scaling) {
    const Rect r = screen::sdl::picture_rect({cap.w, cap.h}, aspect);
    const double sx = static_cast<double>(screen::width) / r.w, sy = static_cast<double>(screen::height) / r.h;
    // Rounding in the renderer's sampling: a small part of a window pixel.
    double mx = 0.1 * sx, my = 0.1 * sy;
    const Size k = screen::sdl::sharp_factors({r.w, r.h});
    if (scaling == Scaling::Sharp && !(k.w * screen::width == r.w && k.h * screen::height == r.h)) {
        mx += 0.5 / k.w;
        my += 0.5 / k.h;
    }
    long determined = 0, wrong = 0;
    std::ostringstream first;
    for (int y = 0; y < cap.h; ++y) {
        for (int x = 0; x < cap.w; ++x) {
            const std::uint32_t got = cap.at(x, y);
            std::uint32_t lo = 0, hi = 0;
            bool single = true;
            if (x < r.x || y < r.y || x >= r.x + r.w || y >= r.y + r.h) {
                lo = hi = 0;
            } else {
                const double u = (x + 0.5 - r.x) * sx, v = (y + 0.5 - r.y) * sy;
                const int x0 = std::clamp(static_cast<int>(std::floor(u - mx)), 0, screen::width - 1);
                const int x1 = std::clamp(static_cast<int>(std::floor(u + mx)), 0, screen::width - 1);
                const int y0 = std::clamp(static_cast<int>(std::floor(v - my)), 0, screen::height - 1);
                const int y1 = std::clamp(static_cast<int>(std::floor(v + my)), 0, screen::height - 1);
                int min_c[3] = {255, 255, 255}, max_c[3] = {0, 0, 0};
                const std::uint32_t c0 = rgb_of(d, x0, y0);
                for (int sy_ = y0; sy_ <= y1; ++sy_)
                    for (int sx_ = x0; sx_ <= x1; ++sx_) {
                        const std::uint32_t c = rgb_of(d, sx_, sy_);
                        single = single && c == c0;
                        for (int i = 0; i < 3; ++i) {
                            min_c[i] = std::min(min_c[i], channel(c, i));
                            max_c[i] = std::max(max_c[i], channel(c, i));
                        }
                    }
                for (int i = 0; i < 3; ++i) {
                    lo |= static_cast<std::uint32_t>(min_c[i]) << (16 - 8 * i);
                    hi |= static_cast<std::uint32_t>(max_c[i]) << (16 - 8 * i);
                }
            }
            bool ok = true;
            if (single) {
                ok = got == lo;
                if (ok && lo == hi && x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) ++determined;
            } else {
                for (int i = 0; i < 3; ++i)
                    ok = ok && channel(got, i) >= channel(lo, i) - 2 && channel(got, i) <= channel(hi, i) + 2;
            }
            if (!ok && wrong++ < 5) {
                char text[120];
                std::snprintf(text, sizeof text, " (%d,%d) is %06x, expected %06x..%06x;", x, y, got, lo, hi);
                first << text;
            }
        }
    }
    if (wrong)
        return testing::AssertionFailure() << wrong << " pixels differ in a " << cap.w << "x" << cap.h
                                           << " capture:" << first.str();
    // Guards against a comparison that accepts anything: most of the picture is flat.
    if (determined < static_cast<long>(r.w) * r.h / 2)
        return testing::AssertionFailure() << "only " << determined << " pixels could be checked exactly";
    return testing::AssertionSuccess();
}

// The pixels per unit across and down of a PNG file's pHYs chunk; nothing without one.
std::optional<std::pair<std::uint32_t, std::uint32_t>> png_pixel_density(const std::string& bytes) {
    auto be32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::uint32_t length = be32(at);
        if (bytes.compare(at + 4, 4, "pHYs") == 0 && length == 9 && at + 17 <= bytes.size())
            return std::make_pair(be32(at + 8), be32(at + 12));
        at += 12 + length;
    }
    return std::nullopt;
}

class Window : public testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const char* tool : {"Xvfb", "xdotool", "xwd", "convert", "setxkbmap"})
            if (!sdltest::have_program(tool)) {
                why_ = std::string(tool) + " is not installed";
                return;
            }
        x_ = sdltest::Xvfb::start(desktop.w, desktop.h, why_).release();
        if (x_) wm_ = x_->start_window_manager();
    }
    static void TearDownTestSuite() {
        delete x_;
        x_ = nullptr;
    }

    void SetUp() override {
        if (!x_) GTEST_SKIP() << why_;
        char name[] = "/tmp/zorvo-window-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
    }
    void TearDown() override {
        probe_.reset();
        if (x_ && layout_changed_) x_->run("setxkbmap us");
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // Starts the probe and waits until its window shows the test card.
    void start(const std::vector<std::string>& options = {}, Aspect aspect = Aspect::FourThree,
               Scaling scaling = Scaling::Sharp) {
        screen::Display card;
        probe::replay(card, {});
        std::vector<std::string> argv = {ZORVO_SDL_PROBE};
        argv.insert(argv.end(), options.begin(), options.end());
        start_program(argv, frame_of(card), aspect, scaling);
    }

    // Starts a program in the test's directory and waits until its window shows `first`.
    void start_program(const std::vector<std::string>& argv, const Frame& first, Aspect aspect = Aspect::FourThree,
                       Scaling scaling = Scaling::Sharp) {
        start_program(argv, std::vector<Frame>{first}, aspect, scaling);
    }
    // The same, for a first screen that may be any of `firsts`.
    void start_program(const std::vector<std::string>& argv, const std::vector<Frame>& firsts,
                       Aspect aspect = Aspect::FourThree, Scaling scaling = Scaling::Sharp) {
        aspect_ = aspect;
        scaling_ = scaling;
        sdltest::Environment env{{"DISPLAY", x_->display()}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""},
                                 {"ZORVO_PROBE_LOG", dir_ + "/keys.log"}, {"ZORVO_TRACE_FRAMES", "1"}};
        env.insert(env.end(), extra_env_.begin(), extra_env_.end());
        probe_ = std::make_unique<sdltest::Child>(argv, env, dir_, dir_ + "/stdout", dir_ + "/stderr");
        ASSERT_TRUE(probe_->started());
        window_ = x_->find_window(probe_->pid(), 20);
        ASSERT_NE(window_, 0UL) << "no window appeared; stderr: " << stderr_text();
        ASSERT_TRUE(eventually_shows(firsts)) << last_failure_;
        x_->run("xdotool windowfocus " + std::to_string(window_));
    }

    // Runs zorvo-replay (the game, or the editor) in the test's directory with this script
    // and returns the frame that the script's last line, "png", wrote.
    Frame replay_frame(const std::string& script, bool editor = false, double clock = 43200) {
        const std::string script_path = dir_ + "/replay.script", png = dir_ + "/replay.png";
        {
            std::FILE* f = std::fopen(script_path.c_str(), "w");
            std::fputs((script + "png " + png + "\n").c_str(), f);
            std::fclose(f);
        }
        std::vector<std::string> argv = {ZORVO_BINARY_DIR "/zorvo-replay"};
        if (editor) argv.push_back("--editor");
        argv.insert(argv.end(), {"--clock", std::to_string(clock), script_path});
        const auto r = sdltest::run_to_end(argv, {}, 20, dir_);
        auto frame = frame_of(sdltest::read_image(png));
        EXPECT_TRUE(frame) << "zorvo-replay wrote no frame: " << r.err;
        fs::remove(png);
        fs::remove(script_path);
        return frame ? *frame : Frame{};
    }

    std::string stderr_text() const { return sdltest::read_file(dir_ + "/stderr"); }
    int frames() const {
        const std::string err = stderr_text();
        int n = 0;
        for (std::size_t p = err.find(": frame "); p != std::string::npos; p = err.find(": frame ", p + 1)) ++n;
        return n;
    }

    struct Logged {
        std::string key;
        double time;
    };
    std::vector<Logged> log() const {
        std::vector<Logged> out;
        std::istringstream in(sdltest::read_file(dir_ + "/keys.log"));
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string word;
            Logged l{"", 0};
            while (words >> word) {
                if (word.size() == 2) l.key += static_cast<char>(std::stoi(word, nullptr, 16));
                else l.time = std::stod(word);
            }
            out.push_back(l);
        }
        return out;
    }
    std::vector<std::string> keys_logged() const {
        std::vector<std::string> keys;
        for (const auto& l : log()) keys.push_back(l.key);
        return keys;
    }
    // Sends xdotool key strokes and waits until the probe has logged `count` keys in all.
    std::vector<std::string> send(const std::string& strokes, std::size_t count) {
        x_->run("xdotool key --delay 40 " + strokes);
        for (int i = 0; i < 200 && keys_logged().size() < count; ++i) sdltest::sleep_seconds(0.025);
        return keys_logged();
    }

    std::optional<sdltest::Image> capture() const { return x_->capture(window_); }
    // The window's size once it has become `want` (or after a few seconds, whatever it is).
    Size size_becoming(Size want) const {
        Size got{};
        for (int i = 0; i < 100; ++i) {
            if (auto cap = capture()) got = {cap->w, cap->h};
            if (got == want) break;
            sdltest::sleep_seconds(0.05);
        }
        return got;
    }
    // Waits (up to a few seconds, as the picture comes a moment after the key) until the
    // window shows the card after these keys.
    bool eventually_shows_card(const std::vector<std::string>& keys) {
        screen::Display expected;
        probe::replay(expected, keys);
        return eventually_shows(frame_of(expected));
    }
    bool eventually_shows(const Frame& expected) { return eventually_shows(std::vector<Frame>{expected}); }
    // Until it shows any one of them.
    bool eventually_shows(const std::vector<Frame>& expected) {
        for (const auto& e : expected)
            if (e.empty()) {
                last_failure_ = "no expected frame";
                return false;
            }
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (auto cap = capture()) {
                for (const auto& e : expected) {
                    auto result = shows(*cap, e, aspect_, scaling_);
                    if (result) return true;
                    last_failure_ = result.message();
                }
            } else {
                last_failure_ = "no capture";
            }
            sdltest::sleep_seconds(0.05);
        }
        return false;
    }

    void set_russian_layout() {
        layout_changed_ = true;
        int status = 0;
        x_->run("setxkbmap ru", &status);
        ASSERT_EQ(status, 0);
    }

    static inline sdltest::Xvfb* x_ = nullptr;
    static inline std::string why_;
    static inline bool wm_ = false;  // a window manager runs: fullscreen can be seen
    std::string dir_;
    std::unique_ptr<sdltest::Child> probe_;
    unsigned long window_ = 0;
    Aspect aspect_ = Aspect::FourThree;
    Scaling scaling_ = Scaling::Sharp;
    std::string last_failure_;
    bool layout_changed_ = false;
    sdltest::Environment extra_env_;  // for the programs started
};

TEST_F(Window, OpensFittingTheDesktopAndShowsTheFrameAt4To3Sharp) {
    start();
    const auto cap = capture();
    ASSERT_TRUE(cap);
    EXPECT_EQ((Size{cap->w, cap->h}), screen::sdl::initial_window_size(desktop, Aspect::FourThree));
}

TEST_F(Window, SquarePixelsWithNearestScaling) {
    start({"--aspect=square", "--scale=nearest"}, Aspect::Square, Scaling::Nearest);
    const auto cap = capture();
    ASSERT_TRUE(cap);
    EXPECT_EQ((Size{cap->w, cap->h}), screen::sdl::initial_window_size(desktop, Aspect::Square));
}

TEST_F(Window, ResizingKeepsThePictureShapeWithBars) {
    start();
    // Whole on the screen, so the capture holds the whole window.
    x_->run("xdotool windowmove --sync " + std::to_string(window_) + " 0 0");
    for (const Size s : {Size{1000, 400}, Size{500, 700}, Size{1024, 700}}) {
        x_->run("xdotool windowsize --sync " + std::to_string(window_) + " " + std::to_string(s.w) + " " +
                std::to_string(s.h));
        EXPECT_TRUE(eventually_shows_card({})) << s.w << "x" << s.h << ": " << last_failure_;
    }
}

TEST_F(Window, KeysArriveAsKeyTexts) {
    start();
    const auto keys = send(
        "a shift+a 1 space Return BackSpace Tab Up Down Left Right Home End Prior Next Insert Delete "
        "F1 F10 F11 F12 KP_Enter 80 Num_Lock 80 84 Num_Lock Escape",
        25);
    const std::vector<std::string> expected = {
        "a", "A", "1", " ", "\r", "\b", "\t", screen::keys::up, screen::keys::down, screen::keys::left,
        screen::keys::right, screen::keys::home, screen::keys::end, screen::keys::page_up, screen::keys::page_down,
        screen::keys::insert, screen::keys::del, "\0;"s, "\0D"s, "\0\x85"s, "\0\x86"s, "\r",
        screen::keys::up,  // keypad 8 with Num Lock off
        "8", "5",          // with Num Lock on
    };
    EXPECT_EQ(keys, expected);
    // Esc ends the probe with its own status, after its last key.
    EXPECT_EQ(probe_->wait_exit(10), 3);
}

TEST_F(Window, RussianLayoutTypesCyrillicAndCommandsFollowThePhysicalKey) {
    set_russian_layout();
    start();
    // Physical keys by their key codes: A, B, shift+A, Caps Lock + A, `, the top row's 1,
    // and the keypad's 5 with Num Lock on.
    const auto keys = send("38 56 shift+38 Caps_Lock 38 Caps_Lock 49 10 Num_Lock 84 Num_Lock", 7);
    const std::vector<std::string> expected = {"\xE4", "\xA8", "\x94", "\x94", "\xF1", "1", "5"};  // ф и Ф Ф ё
    ASSERT_EQ(keys, expected) << "stderr: " << stderr_text();
    EXPECT_EQ(screen::keys::command_key(keys[0]), "a");
    EXPECT_EQ(screen::keys::command_key(keys[1]), "b");
    EXPECT_EQ(screen::keys::command_key(keys[2]), "\x94");  // Shift+A is no command
    // Alt+Enter works by physical key under this layout too and never reaches the program.
    x_->run("xdotool key alt+Return");
    if (wm_) {
        EXPECT_EQ(size_becoming(desktop), desktop);
    }
    EXPECT_TRUE(eventually_shows_card(keys)) << last_failure_;
    EXPECT_EQ(send("38", 8).size(), 8u);
    EXPECT_EQ(keys_logged().back(), "\xE4");
}

TEST_F(Window, AltEnterTogglesFullscreenAndIsNeverDelivered) {
    start();
    const auto before = capture();
    ASSERT_TRUE(before);
    const Size windowed{before->w, before->h};
    x_->run("xdotool key alt+Return");
    if (wm_) {
        EXPECT_EQ(size_becoming(desktop), desktop);
    }
    EXPECT_TRUE(eventually_shows_card({})) << last_failure_;  // the picture fills the new size
    x_->run("xdotool key alt+KP_Enter");
    if (wm_) {
        EXPECT_EQ(size_becoming(windowed), windowed);
    }
    EXPECT_TRUE(eventually_shows_card({})) << last_failure_;
    // Only the key after them arrives.
    EXPECT_EQ(send("b", 1), std::vector<std::string>{"b"});
}

TEST_F(Window, StartsFullscreenOnRequest) {
    if (!wm_) GTEST_SKIP() << "no window manager to carry out fullscreen";
    start({"--fullscreen"});
    EXPECT_EQ(size_becoming(desktop), desktop);
    EXPECT_TRUE(eventually_shows_card({})) << last_failure_;
}

TEST_F(Window, ScreenshotKeySavesTheExactFrameWithoutOverwriting) {
    start();
    auto keys = send("z", 1);
    ASSERT_TRUE(eventually_shows_card(keys));
    screen::Display expected;
    probe::replay(expected, keys);
    auto wait_for = [](const fs::path& p) {
        for (int i = 0; i < 200 && (!fs::exists(p) || fs::file_size(p) == 0); ++i) sdltest::sleep_seconds(0.025);
        sdltest::sleep_seconds(0.1);  // the file is written in one go, give it the moment
        return fs::exists(p);
    };
    auto same_as = [](const std::optional<sdltest::Image>& img, const screen::Display& d) {
        return frame_of(img) == frame_of(d);
    };
    x_->run("xdotool key Print");
    const fs::path first = fs::path(dir_) / "zorvo-probe-0001.png";
    ASSERT_TRUE(wait_for(first)) << stderr_text();
    EXPECT_TRUE(same_as(sdltest::read_image(first), expected));
    EXPECT_NE(stderr_text().find("screenshot saved as " + first.string()), std::string::npos) << stderr_text();
    // Its pixels are 48:35 as tall as wide, as a viewer should show them for 4:3.
    EXPECT_EQ(png_pixel_density(sdltest::read_file(first.string())), std::make_pair(48u, 35u));

    // The next number that is free, never over an existing file; Ctrl+F5 does the same.
    { std::FILE* f = std::fopen((fs::path(dir_) / "zorvo-probe-0002.png").c_str(), "w"); std::fputs("mine", f); std::fclose(f); }
    keys = send("y", 2);
    probe::replay(expected, keys);
    x_->run("xdotool key ctrl+F5");
    const fs::path third = fs::path(dir_) / "zorvo-probe-0003.png";
    ASSERT_TRUE(wait_for(third)) << stderr_text();
    EXPECT_EQ(sdltest::read_file((fs::path(dir_) / "zorvo-probe-0002.png").string()), "mine");
    EXPECT_TRUE(same_as(sdltest::read_image(third), expected));
    // Neither key reached the program.
    EXPECT_EQ(send("c", 3).back(), "c");

    // With Shift: the picture as the window shows it, at the window's size.
    keys = keys_logged();
    ASSERT_TRUE(eventually_shows_card(keys)) << last_failure_;
    const auto shown = capture();
    ASSERT_TRUE(shown);
    x_->run("xdotool key shift+Print");
    const fs::path fourth = fs::path(dir_) / "zorvo-probe-0004.png";
    ASSERT_TRUE(wait_for(fourth)) << stderr_text();
    const auto picture = sdltest::read_image(fourth.string());
    ASSERT_TRUE(picture);
    const Rect r = screen::sdl::picture_rect({shown->w, shown->h}, Aspect::FourThree);
    ASSERT_EQ((Size{picture->w, picture->h}), (Size{r.w, r.h}));
    long differ = 0;
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) differ += picture->at(x, y) != shown->at(r.x + x, r.y + y);
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(png_pixel_density(sdltest::read_file(fourth.string())), std::nullopt);  // square pixels
    EXPECT_EQ(send("d", 4).back(), "d");
}

TEST_F(Window, ScreenshotOfSquarePixelsSaysNoAspect) {
    start({"--aspect=square"}, Aspect::Square);
    x_->run("xdotool key Print");
    const fs::path first = fs::path(dir_) / "zorvo-probe-0001.png";
    for (int i = 0; i < 200 && (!fs::exists(first) || fs::file_size(first) == 0); ++i) sdltest::sleep_seconds(0.025);
    sdltest::sleep_seconds(0.1);
    ASSERT_TRUE(fs::exists(first)) << stderr_text();
    EXPECT_EQ(png_pixel_density(sdltest::read_file(first.string())), std::nullopt);
}

TEST_F(Window, KeysTypedDuringAPauseWaitForTheNextLook) {
    start();
    const auto keys = send("p y", 2);
    ASSERT_EQ(keys, (std::vector<std::string>{"p", "y"}));
    const auto l = log();
    EXPECT_GE(l[1].time - l[0].time, 0.45);  // "y" came in the pause and was kept for after it
    EXPECT_TRUE(eventually_shows_card(keys)) << last_failure_;
}

TEST_F(Window, DrawsOnlyWhenThePictureChangedAndNothingWhileHidden) {
    start();
    auto keys = send("z", 1);
    ASSERT_TRUE(eventually_shows_card(keys));
    sdltest::sleep_seconds(0.2);
    const int settled = frames();
    keys = send("x", 2);  // changes nothing on the screen
    sdltest::sleep_seconds(0.3);
    EXPECT_EQ(frames(), settled);

    // An animation that draws a frame every two ticks; hidden, nothing is drawn.
    keys = send("t", 3);
    sdltest::sleep_seconds(0.3);
    const int before_hiding = frames();
    EXPECT_GT(before_hiding, settled + 1);
    x_->run("xdotool windowunmap --sync " + std::to_string(window_));
    sdltest::sleep_seconds(0.2);
    const int hidden = frames();
    sdltest::sleep_seconds(0.6);
    EXPECT_EQ(frames(), hidden);
    x_->run("xdotool windowmap --sync " + std::to_string(window_));
    EXPECT_TRUE(eventually_shows_card(keys)) << last_failure_;  // the last frame, shown again
    EXPECT_GT(frames(), hidden);
}

TEST_F(Window, EveryRendererShowsTheSamePictureAndItsChanges) {
    // The window's own surface ("software", however it is asked for) and a GPU renderer.
    for (const std::string renderer : {"software", "opengl"}) {
        SCOPED_TRACE(renderer);
        extra_env_ = {{"SDL_RENDER_DRIVER", renderer}};
        fs::remove(dir_ + "/keys.log");
        start();
        const std::string err = stderr_text();
        if (err.find(" " + renderer + " renderer") == std::string::npos) {
            ADD_FAILURE() << "not drawn with " << renderer << ": " << err;
            continue;
        }
        // A key changes one row; a pause, the whole card again.
        auto keys = send("z", 1);
        EXPECT_TRUE(eventually_shows_card(keys)) << last_failure_;
        x_->run("xdotool windowsize --sync " + std::to_string(window_) + " 700 500");
        EXPECT_TRUE(eventually_shows_card(keys)) << last_failure_;
        probe_.reset();
    }
}

TEST_F(Window, ClosingTheWindowEndsTheProgramWithStatusZero) {
#ifndef ZORVO_HAVE_X11
    GTEST_SKIP() << "built without Xlib, which sends the close request";
#endif
    start();
    ASSERT_TRUE(x_->close_window(window_));
    EXPECT_EQ(probe_->wait_exit(10), 0) << stderr_text();
}

// The programs themselves. Their bases here hold one question many times over, so the
// screens do not depend on which question the game draws.
class Programs : public Window {
protected:
    void SetUp() override {
        Window::SetUp();
        if (IsSkipped()) return;
        // "Сколько будет дважды два?", "Три", "Четыре", "Пять", "Шесть", correct b; in code
        // page 866, a field a line.
        const std::string record =
            "\x91\xAA\xAE\xAB\xEC\xAA\xAE \xA1\xE3\xA4\xA5\xE2 \xA4\xA2\xA0\xA6\xA4\xEB \xA4\xA2\xA0?\r\n"
            "\x92\xE0\xA8\r\n\x97\xA5\xE2\xEB\xE0\xA5\r\n\x8F\xEF\xE2\xEC\r\n\x98\xA5\xE1\xE2\xEC\r\nb";
        for (const char* name : {"base1.qzb", "base2.qzb", "base3.qzb"}) {
            std::string text;
            for (int i = 0; i < 12; ++i) text += (i ? "\r\n" : "") + record;
            std::FILE* f = std::fopen((fs::path(dir_) / name).c_str(), "wb");
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        for (const char* program : {"zorvo", "basedit", "zorvo-replay"})
            ASSERT_TRUE(fs::exists(fs::path(ZORVO_BINARY_DIR) / program)) << program << " is not built";
    }

    // The game's first screen: the loading summary under the welcome box, whose greeting
    // the game draws by the clock. Replay's frames for clocks that give each greeting.
    std::vector<Frame> welcome_frames() {
        std::vector<Frame> frames;
        for (int i = 0; i < 40 && frames.size() < 3; ++i) {
            Frame f = replay_frame("", false, 1000 + 7.3 * i);
            if (std::find(frames.begin(), frames.end(), f) == frames.end()) frames.push_back(std::move(f));
        }
        EXPECT_EQ(frames.size(), 3u) << "the greetings of the welcome box";
        return frames;
    }
};

TEST_F(Programs, GameLoadingScreenEqualsReplay) {
    start_program({ZORVO_BINARY_DIR "/zorvo"}, welcome_frames());
}

TEST_F(Programs, CommandKeysGoByPhysicalPositionUnderEveryLayout) {
    const Frame board = replay_frame("key x\nkey x\n");
    const Frame answered = replay_frame("key x\nkey x\nkey b\n");  // b is correct
    const Frame wrong = replay_frame("key x\nkey x\nkey a\n");
    const Frame money = replay_frame("key x\nkey x\nkey m\n");
    ASSERT_NE(board, answered);  // each key shows, or this test could not fail
    ASSERT_NE(board, wrong);
    ASSERT_NE(wrong, money);
    struct Case {
        const char* layout;
        bool caps_lock;
        const char* keycodes;  // physical keys: 38 A, 56 B, 58 M, 41 F
        const Frame* shows;
    };
    // Under "ru phonetic" the B key types б and the F key types ф, which the Russian table
    // alone would read as nothing and as a.
    const Case cases[] = {
        {"ru", false, "56", &answered},
        {"ru", true, "56", &answered},
        {"ru phonetic", false, "41 56", &answered},
        {"ru phonetic", false, "38", &wrong},
        {"ru phonetic", true, "58", &money},
        {"us", true, "56", &answered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + (c.caps_lock ? " with Caps Lock" : "") + ", keys " + c.keycodes);
        layout_changed_ = true;
        int status = 0;
        x_->run(std::string("setxkbmap ") + c.layout, &status);
        ASSERT_EQ(status, 0);
        start_program({ZORVO_BINARY_DIR "/zorvo"}, welcome_frames());
        x_->run("xdotool key --delay 100 Return Return");
        ASSERT_TRUE(eventually_shows(board)) << last_failure_;
        if (c.caps_lock) x_->run("xdotool key Caps_Lock");
        x_->run(std::string("xdotool key --delay 100 ") + c.keycodes);
        if (c.caps_lock) x_->run("xdotool key Caps_Lock");
        EXPECT_TRUE(eventually_shows(*c.shows)) << last_failure_;
        probe_.reset();
    }
}

TEST_F(Programs, EditorMainMenuEqualsReplayAndRussianTextLandsInTheBase) {
    set_russian_layout();
    start_program({ZORVO_BINARY_DIR "/basedit"}, replay_frame("", true));
    const auto before = fs::file_size(fs::path(dir_) / "base1.qzb");
    // Into the wizard; then "привет" and four answers "да" typed by physical keys; answer
    // A, round 1.
    const std::string da = "46 41 Return ";
    x_->run("xdotool key --delay 60 Return Return Return 42 43 56 40 28 57 Return " + da + da + da + da +
            "Return Return");
    const fs::path base = fs::path(dir_) / "base1.qzb";
    for (int i = 0; i < 100 && fs::file_size(base) == before; ++i) sdltest::sleep_seconds(0.05);
    const std::string text = sdltest::read_file(base.string());
    const std::string added = "\r\n\xAF\xE0\xA8\xA2\xA5\xE2\r\n\xA4\xA0\r\n\xA4\xA0\r\n\xA4\xA0\r\n\xA4\xA0\r\na";
    ASSERT_GE(text.size(), added.size());
    EXPECT_EQ(text.substr(text.size() - added.size()), added);
}

}  // namespace
