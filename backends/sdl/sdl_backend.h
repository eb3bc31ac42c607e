#pragma once
// The window: presents the display in an SDL2 window, scaled to the picture's shape, and
// delivers the keys typed into it. Waiting blocks in SDL's event wait, so an idle program
// takes no processor time.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <deque>
#include <filesystem>
#include <optional>
#include <vector>

#include "backends/sdl/geometry.h"
#include "backends/sdl/scaler.h"
#include "screen/backend.h"
#include "screen/changed_rows.h"
#include "screen/keys.h"
#include "text/result.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
union SDL_Event;

namespace screen::sdl {

struct WindowOptions {
    std::string name;   // file names of screenshots: NAME-0001.png
    std::string title;  // the window's title, UTF-8
    bool fullscreen = false;
    Aspect aspect = Aspect::FourThree;
    Scaling scaling = Scaling::Sharp;
};

// Why no window could be opened.
struct WindowError {
    enum class Kind {
        NoDisplay,      // neither DISPLAY nor WAYLAND_DISPLAY is set
        OffscreenOnly,  // SDL found only a driver that shows nothing
        NoVideo,        // SDL's video could not start
        NoWindow,       // the window could not be made
        NoDrawing,      // neither the window's surface nor a renderer could draw in it
    };
    Kind kind;
    std::string sdl_error;  // SDL_GetError() where SDL said why
};

// The error in words, for a message: "cannot open a window: ...".
std::string describe(const WindowError& error);

class SdlBackend : public Backend {
public:
    // Opens the window; fails when there is no graphical display to open it on.
    static text::Result<std::unique_ptr<SdlBackend>, WindowError> open(const WindowOptions& options);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    void present(const Display& display) override;
    KeyPress get_key(double deadline) override;
    void sleep_until(double deadline) override;
    double monotonic() override;
    double clock_seconds() override;

private:
    explicit SdlBackend(WindowOptions options);
    std::optional<WindowError> create();
    // The window's own surface, drawn into directly: the software path. False where the
    // surface's pixels are not 32-bit RGB.
    bool use_surface();
    bool use_renderer();
    // Waits for events until `deadline` (or only takes the pending ones when it has passed);
    // returns as soon as a key is queued if `until_key`.
    void pump(double deadline, bool until_key);
    void handle(const SDL_Event& event);
    void handle_key(const SDL_Event& event);
    void redraw_if_needed();
    // Brings the picture up to date with the display (all of it after a change of size,
    // else only the rows whose source rows changed) and shows what changed.
    void render();
    // Writes picture rows [begin, end) and returns false where the pixels could not be had.
    bool draw_rows(int begin, int end);
    void show(const std::vector<Rect>& changed);
    void trace_frame(double started, const char* what);
    void toggle_fullscreen();
    // The frame as a 640x350 PNG, or with `as_shown` the picture as the window shows it.
    void save_screenshot(bool as_shown);
    bool write_picture(int fd);

    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;  // the GPU path; none on the software path
    SDL_Texture* texture_ = nullptr;    // the GPU path: the picture, as large as it is shown
    SDL_Surface* surface_ = nullptr;    // the software path: the window's surface
    Size output_{};                     // the window's size in pixels when last drawn
    Rect place_{};                      // where the picture stands in it
    Scaler scaler_;

    const Display* display_ = nullptr;  // the display last presented
    std::uint64_t shown_generation_ = 0;
    ChangedRows shown_rows_;            // the frame the picture shows; fresh: none yet
    bool redraw_ = true;                // the window needs showing again
    bool uncovered_ = true;             // all of it: it lost what it showed
    std::deque<KeyPress> keys_;
    std::optional<char> pending_position_;  // the letter key whose text is still to come
    bool pending_caps_lock_ = false;        // ... pressed with Caps Lock on and Shift up
    bool trace_frames_ = false;
    unsigned long frames_ = 0;
};

}  // namespace screen::sdl
