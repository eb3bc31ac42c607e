#pragma once
// The window: presents the display in an SDL2 window, scaled to the picture's shape, and
// delivers the keys typed into it. Waiting blocks in SDL's event wait, so an idle program
// takes no processor time.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <deque>

#include "screen/backend.h"
#include "screen/sdl/geometry.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace screen::sdl {

struct WindowOptions {
    std::string name;   // file names of screenshots: NAME-0001.png
    std::string title;  // the window's title, UTF-8
    bool fullscreen = false;
    Aspect aspect = Aspect::FourThree;
    Scaling scaling = Scaling::Sharp;
};

class SdlBackend : public Backend {
public:
    // Opens the window. Nothing, with the reason in `error`, when there is no graphical
    // display to open it on.
    static std::unique_ptr<SdlBackend> open(const WindowOptions& options, std::string& error);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    void present(const Display& display) override;
    std::string get_key(double deadline) override;
    void sleep_until(double deadline) override;
    double monotonic() override;
    double clock_seconds() override;

private:
    explicit SdlBackend(WindowOptions options);
    bool create(std::string& error);
    bool create_textures();
    // Waits for events until `deadline` (or only takes the pending ones when it has passed);
    // returns as soon as a key is queued if `until_key`.
    void pump(double deadline, bool until_key);
    void handle(const SDL_Event& event);
    void handle_key(const SDL_Event& event);
    void redraw_if_needed();
    void render();
    void toggle_fullscreen();
    void save_screenshot();

    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* frame_texture_ = nullptr;   // 640x350, nearest
    SDL_Texture* sharp_texture_ = nullptr;   // integer multiple, linear
    Size sharp_size_{};
    int max_texture_ = 0;
    bool targets_ = false;                   // render targets available for sharp scaling

    const Display* display_ = nullptr;       // the display last presented
    std::uint64_t shown_generation_ = 0;
    bool uploaded_ = false;                  // frame_texture_ holds display_'s picture
    bool redraw_ = true;                     // the window needs drawing again
    std::deque<std::string> keys_;
    bool trace_frames_ = false;
    unsigned long frames_ = 0;
};

}  // namespace screen::sdl
