// The yardstick for bench/window.sh: the least an SDL2 program can do to show a window,
// wait for events and redraw on a key. It opens a window of the size it is given (the
// size the programs open theirs at), presents one black frame, and on every key press
// fills the window with the next grey and presents it; Escape or the window's close ends
// it. With ZORVO_TRACE_FRAMES set it prints, as the programs do, when each frame was
// presented and the processor time used so far, and when each key arrived.
//
// Two other ways of drawing do what the programs' back end does, with the least work:
//   --surface   draws into the window's own surface and shows only what it changed
//               (the programs' software path);
//   --texture   writes the picture into a streaming texture of the window's size, then
//               clears, copies the texture and presents (the programs' path on a renderer,
//               OpenGL among them): the first frame uploads all of it.
// --box W H (with either) makes a key repaint only a box of W x H at the window's centre (with
// --texture, the texture's rows that hold it, as the programs lock whole rows), as a
// menu that comes and goes does; without it a key repaints the whole window.
//
// usage: bare_sdl [WIDTH HEIGHT] [--surface | --texture] [--box W H]   (default 640 480)
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

double wall_clock() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const bool trace = std::getenv("ZORVO_TRACE_FRAMES") != nullptr;
    int w = 640, h = 480, box_w = 0, box_h = 0;
    bool on_surface = false, on_texture = false;
    int arg = 1;
    if (argc > 2 && argv[1][0] != '-') {
        w = std::atoi(argv[1]);
        h = std::atoi(argv[2]);
        arg = 3;
    }
    for (; arg < argc; ++arg) {
        if (std::strcmp(argv[arg], "--surface") == 0) {
            on_surface = true;
        } else if (std::strcmp(argv[arg], "--texture") == 0) {
            on_texture = true;
        } else if (std::strcmp(argv[arg], "--box") == 0 && arg + 2 < argc) {
            box_w = std::atoi(argv[arg + 1]);
            box_h = std::atoi(argv[arg + 2]);
            arg += 2;
        } else {
            std::fprintf(stderr, "usage: bare_sdl [WIDTH HEIGHT] [--surface | --texture] [--box W H]\n");
            return 2;
        }
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare-sdl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare sdl", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
    SDL_Renderer* renderer = window && !on_surface ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture* texture = renderer && on_texture ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                                      SDL_TEXTUREACCESS_STREAMING, w, h)
                                                  : nullptr;
    if (!window || (!on_surface && !renderer) || (on_texture && !texture)) {
        std::fprintf(stderr, "bare-sdl: %s\n", SDL_GetError());
        return 1;
    }
    if (trace) {
        SDL_RendererInfo info{};
        if (renderer) SDL_GetRendererInfo(renderer, &info);
        std::fprintf(stderr, "bare-sdl: %s video, %s renderer, window %dx%d\n", SDL_GetCurrentVideoDriver(),
                     renderer ? info.name : "window surface", w, h);
    }
    unsigned long frames = 0;
    int grey = 0;
    // The whole window, or the box a key repaints.
    auto area = [&](bool whole) {
        if (whole || box_w <= 0 || box_h <= 0) return SDL_Rect{0, 0, w, h};
        return SDL_Rect{(w - box_w) / 2, (h - box_h) / 2, box_w, box_h};
    };
    auto draw = [&](bool whole) {
        const auto g = static_cast<Uint8>(grey);
        const SDL_Rect rect = area(whole);
        if (on_surface) {
            SDL_Surface* surface = SDL_GetWindowSurface(window);
            if (!surface) return;
            SDL_FillRect(surface, &rect, SDL_MapRGB(surface->format, g, g, g));
            SDL_UpdateWindowSurfaceRects(window, &rect, 1);
        } else if (on_texture) {
            const SDL_Rect rows{0, rect.y, w, rect.h};
            void* pixels = nullptr;
            int pitch = 0;
            if (SDL_LockTexture(texture, &rows, &pixels, &pitch) != 0) return;
            const std::uint32_t colour = 0xff000000u | (std::uint32_t{g} << 16) | (std::uint32_t{g} << 8) | g;
            for (int y = 0; y < rows.h; ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
                for (int x = 0; x < w; ++x) row[x] = colour;
            }
            SDL_UnlockTexture(texture);
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
        } else {
            SDL_SetRenderDrawColor(renderer, g, g, g, 255);
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
        }
        if (trace)
            std::fprintf(stderr, "bare-sdl: frame %lu at %.6f (drawn; process CPU %.2f ms)\n", ++frames, wall_clock(),
                         cpu_ms());
    };
    draw(true);
    SDL_Event event;
    while (SDL_WaitEvent(&event)) {
        if (event.type == SDL_QUIT) break;
        if (event.type == SDL_KEYDOWN) {
            if (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) break;
            if (trace) std::fprintf(stderr, "bare-sdl: key at %.6f\n", wall_clock());
            grey = (grey + 40) % 240;
            draw(false);
        }
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) draw(true);
    }
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
