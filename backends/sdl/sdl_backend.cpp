#include "backends/sdl/sdl_backend.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <strings.h>

#include "backends/sdl/key_map.h"
#include "screen/clock.h"
#include "screen/display.h"
#include "screen/palette.h"
#include "screen/png.h"

namespace screen::sdl {
namespace {

double wall_clock() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

bool env_set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// The window's icon: a question mark drawn in the palette's yellow on blue inside a cyan
// line, the same picture as the installed icon (packaging/zorvo.svg).
constexpr std::array<const char*, 8> icon_mark = {
    "..XXXX..",
    ".XX..XX.",
    ".....XX.",
    "....XX..",
    "...XX...",
    "........",
    "...XX...",
    "........",
};

void set_window_icon(SDL_Window* window) {
    constexpr int size = 32;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    auto* pixels = static_cast<Uint32*>(icon->pixels);
    const int stride = icon->pitch / 4;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Uint32 colour = 0xFF000000u | rgb_of(Colour::Blue);
            const bool corner = (x < 2 || x >= size - 2) && (y < 2 || y >= size - 2);
            if (x == 1 || y == 1 || x == size - 2 || y == size - 2) colour = 0xFF000000u | rgb_of(Colour::LightCyan);
            if (corner) colour = 0;  // rounded off, transparent
            const int gx = (x - 4) / 3, gy = (y - 4) / 3;
            if (x >= 4 && y >= 4 && gx < 8 && gy < 8 && icon_mark[static_cast<std::size_t>(gy)][gx] == 'X')
                colour = 0xFF000000u | rgb_of(Colour::Yellow);
            pixels[y * stride + x] = colour;
        }
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

// Xlib ends the process (status 1) on any error it is not told to expect. A window that is
// already gone when a request names it (the window manager took it away as the program
// closed) is no reason to end a program that is ending well: such errors are ignored, and
// every other goes on to the handler that was there before.
// Xlib's error event, as its header lays it out (the header itself is not included: its
// macros clash with ordinary names).
struct XErrorEvent {
    int type;
    void* display;
    unsigned long resourceid;
    unsigned long serial;
    unsigned char error_code;
    unsigned char request_code;
    unsigned char minor_code;
};
constexpr unsigned char x_bad_window = 3;
using XErrorHandlerFunction = int (*)(void*, XErrorEvent*);
XErrorHandlerFunction previous_x_error_handler = nullptr;

int on_x_error(void* display, XErrorEvent* event) {
    if (event->error_code == x_bad_window) return 0;
    return previous_x_error_handler ? previous_x_error_handler(display, event) : 0;
}

// SDL loads Xlib itself; its error handler is set through the library SDL loaded.
void tolerate_vanished_windows() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib) return;
    using SetHandler = XErrorHandlerFunction (*)(XErrorHandlerFunction);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"))) {
        previous_x_error_handler = set(on_x_error);
    }
    dlclose(xlib);
}

}  // namespace

std::string describe(const WindowError& error) {
    switch (error.kind) {
        case WindowError::Kind::NoDisplay: return "no graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        case WindowError::Kind::OffscreenOnly: return "no graphical display (SDL found only its off-screen driver)";
        case WindowError::Kind::NoVideo: return "cannot open a graphical display: " + error.sdl_error;
        case WindowError::Kind::NoWindow: return "cannot open a window: " + error.sdl_error;
        case WindowError::Kind::NoDrawing: return "cannot draw in the window: " + error.sdl_error;
    }
    return "cannot open a window";
}

text::Result<std::unique_ptr<SdlBackend>, WindowError> SdlBackend::open(const WindowOptions& options) {
    // Without a graphical display SDL could still choose a display-less driver and open a
    // window nobody sees. Whoever names a driver explicitly gets it.
    const bool driver_chosen = env_set("SDL_VIDEODRIVER");
    if (!driver_chosen && !env_set("DISPLAY") && !env_set("WAYLAND_DISPLAY")) {
        return WindowError{WindowError::Kind::NoDisplay, {}};
    }
    std::unique_ptr<SdlBackend> backend(new SdlBackend(options));
    if (auto error = backend->create()) return std::move(*error);
    return backend;
}

SdlBackend::SdlBackend(WindowOptions options) : options_(std::move(options)) {
    trace_frames_ = env_set("ZORVO_TRACE_FRAMES");
}

SdlBackend::~SdlBackend() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

std::optional<WindowError> SdlBackend::create() {
    // Ctrl+C and kill end the process as they end any other; SDL would turn them into a
    // window close, which ends the program with status 0.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A program that waits for a key for minutes should not keep the screen saver away.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // A window on the desktop, not a game that owns the screen: leave the compositor on.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return WindowError{WindowError::Kind::NoVideo, SDL_GetError()};
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!env_set("SDL_VIDEODRIVER") && driver &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        return WindowError{WindowError::Kind::OffscreenOnly, {}};
    }
    tolerate_vanished_windows();

    SDL_Rect usable{0, 0, 1024, 768};
    SDL_GetDisplayUsableBounds(0, &usable);
    const Size size = initial_window_size({usable.w, usable.h}, options_.aspect);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                               size.h, flags);
    if (!window_) return WindowError{WindowError::Kind::NoWindow, SDL_GetError()};
    const Size shape = picture_shape(options_.aspect);
    SDL_SetWindowMinimumSize(window_, shape.w / 2, shape.h / 2);
    set_window_icon(window_);

    // Two ways to draw, each needed. The window's own surface is the default: in `make
    // bench` (docs/benchmarks.md) a window on it shows its first frame after 41 ms of
    // processor time and 16 MiB, against 195 ms and 115 MiB through OpenGL, and shows a
    // key's change in 0.8 ms against 5.5 ms. A renderer (a GPU texture) is there for the
    // platforms whose window surface is not 32-bit RGB, for whoever names a renderer in
    // SDL_RENDER_DRIVER ("software" names the surface), and for desktops larger than
    // 2560x1600, where scaling a whole frame on the processor takes several milliseconds
    // (that limit is the window developers' own measurement; `make bench` runs at
    // 1920x1080 only).
    const char* chosen = std::getenv("SDL_RENDER_DRIVER");
    const bool software = chosen && *chosen ? strcasecmp(chosen, "software") == 0
                                            : static_cast<long>(usable.w) * usable.h <= 2560L * 1600L;
    if (!(software && use_surface()) && !use_renderer() && !use_surface()) {
        return WindowError{WindowError::Kind::NoDrawing, SDL_GetError()};
    }
    if (trace_frames_) {
        SDL_RendererInfo info{};
        const char* how = "software";
        if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) how = info.name;
        std::fprintf(stderr, "%s: %s video, %s renderer, window %dx%d\n", options_.name.c_str(), driver ? driver : "?",
                     how, size.w, size.h);
    }
    SDL_StartTextInput();
    return std::nullopt;
}

bool SdlBackend::use_surface() {
    // A surface of SDL's own: through a GPU texture unless the user asked for that.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || !surface->format || surface->format->BytesPerPixel != 4 || surface->format->Rmask != 0xFF0000u ||
        surface->format->Gmask != 0x00FF00u || surface->format->Bmask != 0x0000FFu)
        return false;
    surface_ = surface;
    return true;
}

bool SdlBackend::use_renderer() {
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    return renderer_ != nullptr;
}

double SdlBackend::monotonic() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double SdlBackend::clock_seconds() { return local_seconds_since_midnight(); }

void SdlBackend::present(const Display& display) {
    if (display_ != &display || display.generation() != shown_generation_) {
        display_ = &display;
        redraw_ = true;
    }
    redraw_if_needed();
}

KeyPress SdlBackend::get_key(double deadline) {
    if (keys_.empty()) pump(deadline, true);
    if (keys_.empty()) return {};
    KeyPress key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

void SdlBackend::sleep_until(double deadline) { pump(deadline, false); }

void SdlBackend::pump(double deadline, bool until_key) {
    SDL_Event event;
    while (true) {
        while (SDL_PollEvent(&event)) handle(event);
        redraw_if_needed();
        if (until_key && !keys_.empty()) return;
        const double now = monotonic();
        if (now >= deadline) return;
        int got = 0;
        if (std::isinf(deadline)) {
            got = SDL_WaitEvent(&event);
            if (!got) SDL_Delay(10);  // an error in the wait must not become a busy loop
        } else {
            const double ms = std::ceil((deadline - now) * 1000.0);
            got = SDL_WaitEventTimeout(&event, static_cast<int>(std::clamp(ms, 1.0, 3600e3)));
        }
        if (got) handle(event);
    }
}

void SdlBackend::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: throw ProgramEnd{0};
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: throw ProgramEnd{0};
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    redraw_ = true;
                    uncovered_ = true;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // SDL hands over a new, blank window surface even when the size stays
                    // (fullscreen on and off without a window manager): draw it all again.
                    output_ = {};
                    redraw_ = true;
                    uncovered_ = true;
                    break;
                default: break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
            redraw_ = true;
            uncovered_ = true;
            break;
        case SDL_RENDER_DEVICE_RESET:
            // The texture is gone with the device: made and drawn anew.
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = nullptr;
            shown_rows_.forget();
            redraw_ = true;
            break;
        case SDL_KEYDOWN: handle_key(event); break;
        case SDL_TEXTINPUT: {
            auto texts = key_texts_for_text(event.text.text);
            // The text of one key press carries that key's position; text composed from
            // several keys (an input method) carries none.
            const bool one_key = texts.size() == 1;
            const auto position = one_key ? pending_position_ : std::nullopt;
            for (auto& text : texts) keys_.push_back({std::move(text), position, one_key && pending_caps_lock_});
            pending_position_.reset();
            pending_caps_lock_ = false;
            break;
        }
        default: break;
    }
}

void SdlBackend::handle_key(const SDL_Event& event) {
    const SDL_Scancode scancode = event.key.keysym.scancode;
    const Uint16 modifiers = event.key.keysym.mod;
    if (trace_frames_) std::fprintf(stderr, "%s: key at %.6f\n", options_.name.c_str(), wall_clock());
    switch (window_command(scancode, modifiers)) {
        case WindowCommand::ToggleFullscreen:
            if (!event.key.repeat) toggle_fullscreen();
            return;
        case WindowCommand::Screenshot:
            if (!event.key.repeat) save_screenshot(false);
            return;
        case WindowCommand::ScreenshotAsShown:
            if (!event.key.repeat) save_screenshot(true);
            return;
        case WindowCommand::None: break;
    }
    const char position = position_letter(scancode);
    if (auto key = key_text_for(scancode, modifiers)) {
        keys_.push_back({std::move(*key), position});
        pending_position_.reset();
    } else {
        pending_position_ = position;  // its text, if it types one, comes next
        pending_caps_lock_ = (modifiers & KMOD_CAPS) != 0 && (modifiers & KMOD_SHIFT) == 0;
    }
}

void SdlBackend::redraw_if_needed() {
    if (!redraw_) return;
    // Nothing is drawn while nobody can see it; showing the window again exposes it.
    if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) return;
    render();
}

bool SdlBackend::draw_rows(int begin, int end) {
    if (begin >= end) return true;
    if (surface_) {
        if (SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0) return false;
        auto* top = static_cast<std::uint8_t*>(surface_->pixels) + place_.y * surface_->pitch + place_.x * 4;
        scaler_.draw_rows(display_->frame(), begin, end, top, surface_->pitch);
        if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
        return true;
    }
    const SDL_Rect rows{0, begin, place_.w, end - begin};
    void* pixels = nullptr;
    int pitch = 0;
    if (!texture_ || SDL_LockTexture(texture_, &rows, &pixels, &pitch) != 0) return false;
    // The locked pixels start at row `begin`; the scaler counts from the picture's top.
    scaler_.draw_rows(display_->frame(), begin, end, static_cast<std::uint8_t*>(pixels) - begin * pitch, pitch);
    SDL_UnlockTexture(texture_);
    return true;
}

void SdlBackend::render() {
    const double started = trace_frames_ ? wall_clock() : 0;
    redraw_ = false;
    Size output{};
    if (!renderer_) {
        // A new size makes a new surface; asking for it again is how SDL hands it over.
        surface_ = SDL_GetWindowSurface(window_);
        if (!surface_) {
            redraw_ = true;  // tried again at the next look
            return;
        }
        output = {surface_->w, surface_->h};
    } else {
        SDL_GetRendererOutputSize(renderer_, &output.w, &output.h);
    }
    std::vector<Rect> changed;
    if (output != output_) {
        output_ = output;
        place_ = picture_rect(output, options_.aspect);
        scaler_.configure({place_.w, place_.h}, options_.scaling);
        shown_rows_.forget();
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = nullptr;
        if (surface_) {
            // The bars: above and below, or left and right, of the picture.
            const Uint32 black = SDL_MapRGB(surface_->format, 0, 0, 0);
            const SDL_Rect bars[4] = {{0, 0, output.w, place_.y},
                                      {0, place_.y + place_.h, output.w, output.h - place_.y - place_.h},
                                      {0, place_.y, place_.x, place_.h},
                                      {place_.x + place_.w, place_.y, output.w - place_.x - place_.w, place_.h}};
            for (const SDL_Rect& bar : bars)
                if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface_, &bar, black);
        }
        changed.push_back({0, 0, output.w, output.h});
    }
    if (renderer_ && !texture_ && place_.w > 0 && place_.h > 0) {
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, place_.w,
                                     place_.h);
        shown_rows_.forget();
    }
    const char* what = "shown again";
    if (display_ && place_.w > 0 && place_.h > 0) {
        const std::uint8_t* frame = display_->frame();
        // Only the picture rows of source rows that changed are drawn again (a marker's
        // row costs 0.07 of a whole frame in `make bench`); where the picture shows nothing
        // yet (a new size, a new texture, a failed draw) every row counts as changed.
        const bool whole = shown_rows_.fresh();
        std::vector<bool> rows_changed(static_cast<std::size_t>(height), false);
        bool any = false;
        for (const RowRun& run : shown_rows_.update(frame)) {
            for (int y = run.begin; y < run.end; ++y) rows_changed[static_cast<std::size_t>(y)] = true;
            any = true;
        }
        for (int y = 0; any && y < place_.h;) {
            if (!scaler_.row_shows(y, rows_changed)) {
                ++y;
                continue;
            }
            int end = y + 1;
            while (end < place_.h && scaler_.row_shows(end, rows_changed)) ++end;
            if (!draw_rows(y, end)) shown_rows_.forget();  // drawn whole at the next look
            changed.push_back({place_.x, place_.y + y, place_.w, end - y});
            y = end;
        }
        if (whole) changed.assign(1, {0, 0, output.w, output.h});
        if (any) what = "drawn";
        shown_generation_ = display_->generation();
    }
    // Uncovered, the window gets all of its picture again, as it lost what it showed.
    const bool whole = uncovered_;
    uncovered_ = false;
    if (whole) changed.clear();
    else if (changed.empty()) return;  // the same pixels: nothing to show
    show(changed);
    if (trace_frames_ && display_) trace_frame(started, what);
}

void SdlBackend::show(const std::vector<Rect>& changed) {
    // With no rectangle named, all of the window is shown again.
    if (surface_) {
        if (changed.empty()) {
            SDL_UpdateWindowSurface(window_);
            return;
        }
        std::vector<SDL_Rect> rects;
        for (const Rect& r : changed) rects.push_back({r.x, r.y, r.w, r.h});
        SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
        return;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (texture_ && display_) {
        const SDL_Rect dest{place_.x, place_.y, place_.w, place_.h};
        SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
    }
    SDL_RenderPresent(renderer_);
}

void SdlBackend::trace_frame(double started, const char* what) {
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    const double now = wall_clock();
    std::fprintf(stderr, "%s: frame %lu at %.6f (%s in %.2f ms; process CPU %.2f ms)\n", options_.name.c_str(),
                 ++frames_, now, what, (now - started) * 1000,
                 static_cast<double>(cpu.tv_sec) * 1e3 + static_cast<double>(cpu.tv_nsec) / 1e6);
}

bool SdlBackend::write_picture(int fd) {
    // Drawn again from the frame rather than read back from the window, which a GPU
    // renderer need not allow; the same scaler gives the same pixels.
    const Size size = scaler_.size();
    if (size.w <= 0 || size.h <= 0) return false;
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(size.w) * static_cast<std::size_t>(size.h));
    scaler_.draw_rows(display_->frame(), 0, size.h, picture.data(), size.w * 4);
    std::vector<std::uint8_t> rgb(picture.size() * 3);
    for (std::size_t i = 0; i < picture.size(); ++i) {
        rgb[3 * i] = static_cast<std::uint8_t>(picture[i] >> 16);
        rgb[3 * i + 1] = static_cast<std::uint8_t>(picture[i] >> 8);
        rgb[3 * i + 2] = static_cast<std::uint8_t>(picture[i]);
    }
    return write_png_rgb(fd, rgb.data(), size.w, size.h);
}

void SdlBackend::toggle_fullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    redraw_ = true;
}

void SdlBackend::save_screenshot(bool as_shown) {
    if (!display_) return;
    namespace fs = std::filesystem;
    for (int n = 1; n <= 9999; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "-%04d.png", n);
        const fs::path path = options_.name + name;
        // Taking the name with O_EXCL means no earlier picture is ever overwritten, even by
        // a second program saving into the same directory.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            std::fprintf(stderr, "%s: cannot save a screenshot as %s: %s\n", options_.name.c_str(), path.c_str(),
                         std::strerror(errno));
            return;
        }
        // Written through the descriptor that took the name: the file written is the one made.
        bool written = as_shown ? write_picture(fd) : write_png(fd, *display_, options_.aspect == Aspect::FourThree);
        written = ::close(fd) == 0 && written;
        std::error_code ec;
        const fs::path shown = fs::absolute(path, ec);
        if (!written) {
            fs::remove(path, ec);
            std::fprintf(stderr, "%s: cannot write the screenshot %s\n", options_.name.c_str(), shown.c_str());
            return;
        }
        std::fprintf(stderr, "%s: screenshot saved as %s\n", options_.name.c_str(), shown.c_str());
        return;
    }
    std::fprintf(stderr, "%s: no screenshot saved: %s-0001.png to %s-9999.png all exist\n", options_.name.c_str(),
                 options_.name.c_str(), options_.name.c_str());
}

}  // namespace screen::sdl
