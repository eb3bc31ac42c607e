// The yardstick for bench/window.sh: the least an SDL2 program can do to show a window,
// wait for events and redraw on a key. It opens a window of the size it is given (the
// size the programs open theirs at), presents one black frame, and on every key press
// fills the window with the next grey and presents it; Escape or the window's close ends
// it. With ZORVO_TRACE_FRAMES set it prints, as the programs do, when each frame was
// presented and the processor time used so far, and when each key arrived.
//
// usage: bare_sdl [WIDTH HEIGHT]     (default 640 480)
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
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
    const int w = argc > 2 ? std::atoi(argv[1]) : 640;
    const int h = argc > 2 ? std::atoi(argv[2]) : 480;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare-sdl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare sdl", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "bare-sdl: %s\n", SDL_GetError());
        return 1;
    }
    if (trace) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer, &info);
        std::fprintf(stderr, "bare-sdl: %s video, %s renderer, window %dx%d\n", SDL_GetCurrentVideoDriver(), info.name,
                     w, h);
    }
    unsigned long frames = 0;
    int grey = 0;
    auto draw = [&] {
        SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(grey), static_cast<Uint8>(grey), static_cast<Uint8>(grey),
                               255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        if (trace)
            std::fprintf(stderr, "bare-sdl: frame %lu at %.6f (drawn; process CPU %.2f ms)\n", ++frames, wall_clock(),
                         cpu_ms());
    };
    draw();
    SDL_Event event;
    while (SDL_WaitEvent(&event)) {
        if (event.type == SDL_QUIT) break;
        if (event.type == SDL_KEYDOWN) {
            if (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) break;
            if (trace) std::fprintf(stderr, "bare-sdl: key at %.6f\n", wall_clock());
            grey = (grey + 40) % 240;
            draw();
        }
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) draw();
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
