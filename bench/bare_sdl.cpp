// The yardstick for bench/window.sh: the least an SDL2 program can do to show a window and
// wait for events. It opens a 640x480 window, presents one black frame, and waits for a
// key or the window's close (or, given a number of seconds as its argument, that long).
// With ZORVO_TRACE_FRAMES set it prints when its frame was presented, as the programs do,
// and the time each step of its start took.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double wall_clock() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    const bool trace = std::getenv("ZORVO_TRACE_FRAMES") != nullptr;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 0;
    double t = wall_clock();
    auto step = [&](const char* what) {
        const double now = wall_clock();
        if (trace) std::fprintf(stderr, "bare-sdl: %s took %.1f ms\n", what, (now - t) * 1000);
        t = now;
    };
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare-sdl: %s\n", SDL_GetError());
        return 1;
    }
    step("SDL_Init");
    SDL_Window* window = SDL_CreateWindow("bare sdl", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, 0);
    step("SDL_CreateWindow");
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    step("SDL_CreateRenderer");
    if (!renderer) {
        std::fprintf(stderr, "bare-sdl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    step("first present");
    if (trace) std::fprintf(stderr, "bare-sdl: frame 1 at %.6f\n", wall_clock());
    const Uint32 end = SDL_GetTicks() + static_cast<Uint32>(seconds * 1000);
    SDL_Event event;
    while (true) {
        const int wait = seconds > 0 ? static_cast<int>(end - SDL_GetTicks()) : -1;
        if (seconds > 0 && wait <= 0) break;
        if (SDL_WaitEventTimeout(&event, wait) == 0) continue;
        if (event.type == SDL_QUIT || event.type == SDL_KEYDOWN) break;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
