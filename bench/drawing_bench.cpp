// Drawing: print_text of a full screen, the frame's conversion to window pixels and a
// whole presented frame in the window, each beside a plain copy of as many bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "screen/display.h"
#include "screen/palette.h"
#ifdef ZORVO_BENCH_SDL
#include <SDL.h>

#include "backends/sdl/scaler.h"
#include "backends/sdl/sdl_backend.h"
#endif

namespace {

constexpr std::size_t frame_bytes = static_cast<std::size_t>(screen::width) * screen::height;
constexpr std::size_t argb_bytes = frame_bytes * 4;

// 43 rows of 80 code page 866 characters: letters, digits, box lines, a little of all.
std::vector<std::string> full_screen_rows() {
    std::vector<std::string> rows;
    for (int r = 0; r < screen::rows; ++r) {
        std::string row;
        for (int c = 0; c < screen::columns; ++c)
            row += static_cast<char>(32 + (r * screen::columns + c) * 7 % 224);
        rows.push_back(row);
    }
    return rows;
}

void print_text_full_screen(benchmark::State& state) {
    const auto rows = full_screen_rows();
    screen::Display display;
    for (auto _ : state) {
        for (int r = 0; r < screen::rows; ++r) {
            display.locate(r + 1, 1);
            display.set_colour(1 + r % 15);
            display.print_text(rows[static_cast<std::size_t>(r)], false);
        }
        benchmark::DoNotOptimize(display.frame());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(frame_bytes);
}

void floor_memcpy(benchmark::State& state, std::size_t bytes) {
    std::vector<std::uint8_t> from(bytes, 7), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

#ifdef ZORVO_BENCH_SDL
// The window's scaling of a frame into its picture, here 1296x972 (the window on a
// 1920x1080 desktop): all of it, or the rows that show one changed text row.
void bench_scale(benchmark::State& state, screen::sdl::Scaling scaling, bool one_row) {
    screen::Display display;
    for (const auto& row : full_screen_rows()) display.print_text(row, false);
    screen::sdl::Scaler scaler;
    scaler.configure({1296, 972}, scaling);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(1296 * 972));
    std::vector<bool> changed(static_cast<std::size_t>(screen::height), false);
    for (int y = 8 * 20; y < 8 * 21; ++y) changed[static_cast<std::size_t>(y)] = true;
    for (auto _ : state) {
        if (!one_row) {
            scaler.draw_rows(display.frame(), 0, 972, pixels.data(), 1296 * 4);
        } else {
            for (int y = 0; y < 972; ++y)
                if (scaler.row_shows(y, changed)) scaler.draw_rows(display.frame(), y, y + 1, pixels.data(), 1296 * 4);
        }
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
}
#endif

#ifdef ZORVO_BENCH_SDL
// A whole frame in a real window: a changed display presented, that is converted,
// uploaded, scaled and shown. Needs a graphical display (run.sh starts Xvfb).
void sdl_present(benchmark::State& state, screen::sdl::Scaling scaling, bool one_row) {
    screen::sdl::WindowOptions options;
    options.name = "zorvo_bench";
    options.title = "zorvo_bench";
    options.scaling = scaling;
    // The X server is shared with whatever else runs on the machine; a refused connection
    // is tried again before the pass counts as failed.
    auto opened = screen::sdl::SdlBackend::open(options);
    for (int attempt = 1; !opened && attempt < 3; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        opened = screen::sdl::SdlBackend::open(options);
    }
    if (!opened) {
        state.SkipWithError(screen::sdl::describe(opened.error()).c_str());
        return;
    }
    const std::unique_ptr<screen::sdl::SdlBackend> window = std::move(*opened);
    // The renderer SDL chose for the window, for the label.
    SDL_Renderer* renderer = nullptr;
    for (Uint32 id = 1; id < 16 && !renderer; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) renderer = SDL_GetRenderer(w);
    SDL_RendererInfo info{};
    if (renderer && SDL_GetRendererInfo(renderer, &info) == 0) state.SetLabel(info.name);
    screen::Display display;
    for (const auto& row : full_screen_rows()) display.print_text(row, false);
    int colour = 0;
    window->present(display);
    for (auto _ : state) {
        if (one_row) {
            display.locate(20, 61);  // the rules screen's marker
            display.set_colour(colour = (colour + 1) & 15);
            display.print_text("\x04", false);
        } else {
            // Every pixel changes.
            state.PauseTiming();
            display.set_colour(colour = (colour + 1) & 15);
            for (int r = 1; r <= screen::rows; ++r) {
                display.locate(r, 1);
                display.print_text(std::string(screen::columns, '\xDB'), false);
            }
            state.ResumeTiming();
        }
        window->present(display);
    }
    state.counters["bytes"] = static_cast<double>(argb_bytes);
}
#endif

[[maybe_unused]] const bool registered = [] {
    benchmark::RegisterBenchmark("draw/print_text_full_screen", print_text_full_screen)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("draw/floor_memcpy_frame", floor_memcpy, frame_bytes)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("draw/floor_memcpy_argb", floor_memcpy, argb_bytes)->Unit(benchmark::kMicrosecond);
#ifdef ZORVO_BENCH_SDL
    benchmark::RegisterBenchmark("draw/scale_sharp", bench_scale, screen::sdl::Scaling::Sharp, false)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("draw/scale_nearest", bench_scale, screen::sdl::Scaling::Nearest, false)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("draw/scale_sharp_one_row", bench_scale, screen::sdl::Scaling::Sharp, true)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("draw/floor_memcpy_picture", floor_memcpy, std::size_t{1296 * 972 * 4})
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("draw/sdl_present", sdl_present, screen::sdl::Scaling::Sharp, false)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("draw/sdl_present_nearest", sdl_present, screen::sdl::Scaling::Nearest, false)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("draw/sdl_present_one_row", sdl_present, screen::sdl::Scaling::Sharp, true)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
#endif
    return true;
}();

}  // namespace
