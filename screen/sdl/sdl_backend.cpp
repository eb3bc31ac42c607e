#include "screen/sdl/sdl_backend.h"

#include <SDL.h>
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

#include "screen/clock.h"
#include "screen/display.h"
#include "screen/palette.h"
#include "screen/png.h"
#include "screen/sdl/key_map.h"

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
            Uint32 colour = 0xFF000000u | palette[1];
            const bool corner = (x < 2 || x >= size - 2) && (y < 2 || y >= size - 2);
            if (x == 1 || y == 1 || x == size - 2 || y == size - 2) colour = 0xFF000000u | palette[11];
            if (corner) colour = 0;  // rounded off, transparent
            const int gx = (x - 4) / 3, gy = (y - 4) / 3;
            if (x >= 4 && y >= 4 && gx < 8 && gy < 8 && icon_mark[static_cast<std::size_t>(gy)][gx] == 'X')
                colour = 0xFF000000u | palette[14];
            pixels[y * stride + x] = colour;
        }
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace

std::unique_ptr<SdlBackend> SdlBackend::open(const WindowOptions& options, std::string& error) {
    // Without a graphical display SDL could still choose a display-less driver and open a
    // window nobody sees. Whoever names a driver explicitly gets it.
    const bool driver_chosen = env_set("SDL_VIDEODRIVER");
    if (!driver_chosen && !env_set("DISPLAY") && !env_set("WAYLAND_DISPLAY")) {
        error = "no graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return nullptr;
    }
    std::unique_ptr<SdlBackend> backend(new SdlBackend(options));
    if (!backend->create(error)) return nullptr;
    return backend;
}

SdlBackend::SdlBackend(WindowOptions options) : options_(std::move(options)) {
    trace_frames_ = env_set("ZORVO_TRACE_FRAMES");
}

SdlBackend::~SdlBackend() {
    if (sharp_texture_) SDL_DestroyTexture(sharp_texture_);
    if (frame_texture_) SDL_DestroyTexture(frame_texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

bool SdlBackend::create(std::string& error) {
    // Ctrl+C and kill end the process as they end any other; SDL would turn them into a
    // window close, which ends the program with status 0.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A program that waits for a key for minutes should not keep the screen saver away.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // A window on the desktop, not a game that owns the screen: leave the compositor on.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open a graphical display: ") + SDL_GetError();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!env_set("SDL_VIDEODRIVER") && driver &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        error = "no graphical display (SDL found only its off-screen driver)";
        return false;
    }

    SDL_Rect usable{0, 0, 1024, 768};
    SDL_GetDisplayUsableBounds(0, &usable);
    const Size size = initial_window_size({usable.w, usable.h}, options_.aspect);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                               size.h, flags);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    const Size shape = picture_shape(options_.aspect);
    SDL_SetWindowMinimumSize(window_, shape.w / 2, shape.h / 2);
    set_window_icon(window_);

    // Drawing into the window's own framebuffer starts about a tenth of a second sooner
    // than a GPU context, and at up to 2560x1600 it draws a changed frame in a few
    // milliseconds, which nobody can tell apart. Larger desktops get the GPU. Whoever names
    // a renderer in SDL_RENDER_DRIVER gets that one.
    if (!env_set("SDL_RENDER_DRIVER") && static_cast<long>(usable.w) * usable.h <= 2560L * 1600L) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n && !renderer_; ++i) {
            SDL_RendererInfo driver_info{};
            if (SDL_GetRenderDriverInfo(i, &driver_info) == 0 && std::strcmp(driver_info.name, "software") == 0)
                renderer_ = SDL_CreateRenderer(window_, i, 0);
        }
        if (!renderer_) SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    }
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        max_texture_ = std::min(info.max_texture_width, info.max_texture_height);
        if (trace_frames_)
            std::fprintf(stderr, "%s: %s video, %s renderer, window %dx%d\n", options_.name.c_str(), driver ? driver : "?",
                         info.name, size.w, size.h);
    }
    targets_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
    if (!create_textures()) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return false;
    }
    SDL_StartTextInput();
    render();  // black until the program shows its first frame
    return true;
}

bool SdlBackend::create_textures() {
    if (sharp_texture_) SDL_DestroyTexture(sharp_texture_);
    if (frame_texture_) SDL_DestroyTexture(frame_texture_);
    sharp_texture_ = nullptr;
    sharp_size_ = {};
    uploaded_ = false;
    frame_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!frame_texture_) return false;
    SDL_SetTextureScaleMode(frame_texture_, SDL_ScaleModeNearest);
    return true;
}

double SdlBackend::monotonic() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double SdlBackend::clock_seconds() { return local_seconds_since_midnight(); }

void SdlBackend::present(const Display& display) {
    if (display_ != &display || display.generation() != shown_generation_) {
        display_ = &display;
        uploaded_ = false;
        redraw_ = true;
    }
    redraw_if_needed();
}

std::string SdlBackend::get_key(double deadline) {
    if (keys_.empty()) pump(deadline, true);
    if (keys_.empty()) return {};
    std::string key = std::move(keys_.front());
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
                case SDL_WINDOWEVENT_SIZE_CHANGED: redraw_ = true; break;
                default: break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET: redraw_ = true; break;
        case SDL_RENDER_DEVICE_RESET:
            create_textures();
            redraw_ = true;
            break;
        case SDL_KEYDOWN: handle_key(event); break;
        case SDL_TEXTINPUT:
            for (auto& key : key_texts_for_text(event.text.text)) keys_.push_back(std::move(key));
            break;
        default: break;
    }
}

void SdlBackend::handle_key(const SDL_Event& event) {
    const SDL_Scancode scancode = event.key.keysym.scancode;
    const Uint16 modifiers = event.key.keysym.mod;
    switch (window_command(scancode, modifiers)) {
        case WindowCommand::ToggleFullscreen:
            if (!event.key.repeat) toggle_fullscreen();
            return;
        case WindowCommand::Screenshot:
            if (!event.key.repeat) save_screenshot();
            return;
        case WindowCommand::None: break;
    }
    if (auto key = key_text_for(scancode, modifiers)) keys_.push_back(std::move(*key));
}

void SdlBackend::redraw_if_needed() {
    if (!redraw_) return;
    // Nothing is drawn while nobody can see it; showing the window again exposes it.
    if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) return;
    render();
}

void SdlBackend::render() {
    const double started = trace_frames_ ? wall_clock() : 0;
    redraw_ = false;
    if (display_ && !uploaded_) {
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(frame_texture_, nullptr, &pixels, &pitch) == 0) {
            const std::uint8_t* frame = display_->frame();
            for (int y = 0; y < height; ++y) {
                auto* row = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
                for (int x = 0; x < width; ++x) row[x] = 0xFF000000u | palette[frame[y * width + x] & 15];
            }
            SDL_UnlockTexture(frame_texture_);
            uploaded_ = true;
            shown_generation_ = display_->generation();
        }
    }
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    const Rect r = picture_rect({out_w, out_h}, options_.aspect);
    const SDL_Rect dest{r.x, r.y, r.w, r.h};

    SDL_Texture* source = frame_texture_;
    if (display_ && options_.scaling == Scaling::Sharp && targets_) {
        const Size k = sharp_factors({r.w, r.h}, max_texture_);
        const Size inner{width * k.w, height * k.h};
        // An exact multiple needs no smoothing: nearest gives the same picture.
        if (inner != Size{r.w, r.h}) {
            if (!sharp_texture_ || sharp_size_ != inner) {
                if (sharp_texture_) SDL_DestroyTexture(sharp_texture_);
                sharp_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                                   inner.w, inner.h);
                sharp_size_ = sharp_texture_ ? inner : Size{};
                if (sharp_texture_) SDL_SetTextureScaleMode(sharp_texture_, SDL_ScaleModeLinear);
            }
            if (sharp_texture_ && SDL_SetRenderTarget(renderer_, sharp_texture_) == 0) {
                SDL_RenderCopy(renderer_, frame_texture_, nullptr, nullptr);
                SDL_SetRenderTarget(renderer_, nullptr);
                source = sharp_texture_;
            }
        }
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (display_) SDL_RenderCopy(renderer_, source, nullptr, &dest);
    SDL_RenderPresent(renderer_);
    if (trace_frames_ && display_)
        std::fprintf(stderr, "%s: frame %lu at %.6f (drawn in %.1f ms)\n", options_.name.c_str(), ++frames_,
                     wall_clock(), (wall_clock() - started) * 1000);
}

void SdlBackend::toggle_fullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    redraw_ = true;
}

void SdlBackend::save_screenshot() {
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
        ::close(fd);
        std::error_code ec;
        const fs::path shown = fs::absolute(path, ec);
        if (!write_png(path, *display_)) {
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
