// The terminal's bytes: what the painter writes for the game's screens, against the least
// any painter must write for them. The game runs on the replay back end, and every picture
// it presents is composed and painted as the terminal back end does it.
//
// The floor of a picture: the bytes of the characters that must appear (after a clear, the
// cells that are not blank; else the cells that changed), each change of text colour
// between them in reading order at its shortest (pen_change), and one cursor move to the
// first of them on every row that has any (cursor_to); a whole picture adds the clear and
// the colour set from an unknown state. Gaps within a row cost the floor nothing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "backends/replay/harness.h"
#include "backends/term/cell_art.h"
#include "backends/term/painter.h"
#include "bases/bases.h"
#include "game/game.h"
#include "screen/services.h"
#include "text/cp866.h"

namespace fs = std::filesystem;
namespace term = screen::term;

namespace {

constexpr term::ColourMode mode = term::ColourMode::Colour256;

std::size_t utf8_size(char32_t ch) {
    std::string s;
    text::append_utf8(s, ch);
    return s.size();
}

std::size_t floor_bytes(const term::Grid* before, const term::Grid& after) {
    std::size_t n = before ? 0 : term::colour_sequence(mode, 7).size() + 4;  // "\x1b[2J"
    int pen = before ? -2 : -1;  // -2: the first colour comes free after a picture
    for (int r = 0; r < screen::rows; ++r) {
        bool placed = false;
        for (int c = 0; c < screen::columns; ++c) {
            const auto i = static_cast<std::size_t>(r * screen::columns + c);
            const term::TermCell& cell = after[i];
            const bool write = before ? cell != (*before)[i] : cell.ch != U' ';
            if (!write) continue;
            if (!placed) n += term::cursor_to(r, c).size();
            placed = true;
            if (cell.ch != U' ' && cell.colour != pen) {
                if (pen != -2) n += term::pen_change(mode, pen, cell.colour).size();
                pen = cell.colour;
            }
            n += utf8_size(cell.ch);
        }
    }
    return n;
}

struct Painted {
    std::size_t bytes = 0;
    std::size_t floor = 0;
};

// The replay back end, with every presented picture painted for a terminal.
class PaintingBackend : public screen::Backend {
public:
    // `whole`: every picture is drawn whole, as after a resize.
    PaintingBackend(screen::Backend& inner, bool whole) : inner_(inner), painter_(mode), whole_(whole) {}
    void present(const screen::Display& display) override {
        inner_.present(display);
        const term::Grid grid = term::compose(display, term::PixelStyle::Braille);
        if (last_ && grid == *last_) return;
        if (whole_) painter_.invalidate();
        const term::Grid* before = last_ && !whole_ ? &*last_ : nullptr;
        pictures.push_back({painter_.paint(grid, 0, 0).size(), floor_bytes(before, grid)});
        last_ = grid;
    }
    screen::KeyPress get_key(double deadline) override { return inner_.get_key(deadline); }
    void sleep_until(double deadline) override { inner_.sleep_until(deadline); }
    double monotonic() override { return inner_.monotonic(); }
    double clock_seconds() override { return inner_.clock_seconds(); }

    std::vector<Painted> pictures;

private:
    screen::Backend& inner_;
    term::Painter painter_;
    bool whole_;
    std::optional<term::Grid> last_;
};

// The sample bases, as the game runs on them.
fs::path sample_dir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("zorvo-bench-term-" + std::to_string(::getpid()));
        fs::create_directories(d);
        for (int round = 1; round <= 3; ++round) {
            const fs::path from = fs::path(ZORVO_SAMPLE_BASES) / bases::base_path(round);
            std::error_code ec;
            fs::copy_file(from, d / bases::base_path(round), fs::copy_options::overwrite_existing, ec);
        }
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(fs::temp_directory_path() / ("zorvo-bench-term-" + std::to_string(::getpid())), ec);
        });
        return d;
    }();
    return dir;
}

// Every picture the game presents for `script`, painted.
std::vector<Painted> paint_run(const std::string& script, bool whole) {
    const fs::path previous = fs::current_path();
    fs::current_path(sample_dir());
    std::optional<PaintingBackend> painting;
    screen::replay::RunOptions options;
    options.over = [&](screen::Backend& replay) -> screen::Backend& { return painting.emplace(replay, whole); };
    screen::replay::run_script(game::run, script, options);  // the pictures are what counts
    fs::current_path(previous);
    return painting ? std::move(painting->pictures) : std::vector<Painted>{};
}

// Counters: the bytes and the floors of the pictures the game presents for `script`, each
// drawn whole or, after the first, as a change; and the largest ratio of one picture.
void term_bytes(benchmark::State& state, std::string script, bool whole) {
    Painted total;
    double worst = 0;
    for (auto _ : state) {
        const auto pictures = paint_run(script, whole);
        if (pictures.size() < 2) {
            state.SkipWithError("the game presented no change");
            return;
        }
        total = {};
        worst = 0;
        for (std::size_t i = whole ? 0 : 1; i < pictures.size(); ++i) {
            total.bytes += pictures[i].bytes;
            total.floor += pictures[i].floor;
            worst = std::max(worst, static_cast<double>(pictures[i].bytes) / static_cast<double>(pictures[i].floor));
        }
        total.bytes /= pictures.size() - (whole ? 0 : 1);
        total.floor /= pictures.size() - (whole ? 0 : 1);
    }
    state.counters["bytes_out"] = static_cast<double>(total.bytes);
    state.counters["floor"] = static_cast<double>(total.floor);
    state.counters["worst"] = worst;
}

// A whole game on the sample bases: the rules, the 50:50, the phone run out, the audience,
// answers, the post-game menu.
constexpr const char* game_script =
    "key x\nkey x\nkey q\nkey a\nkey w\nwait 32\nkey a\nkey e\nkey x\nkey a\nkey b\nkey c\nkey x\n"
    "key Down\nkey Enter\nkey x\n";

[[maybe_unused]] const bool registered = [] {
    auto reg = [](const char* name, std::string script, bool whole) {
        benchmark::RegisterBenchmark(name, term_bytes, script, whole)->Iterations(1)->Unit(benchmark::kMillisecond);
    };
    reg("term/whole_game_full", game_script, true);
    reg("term/whole_game_changes", game_script, false);
    reg("term/rules_animation_changes", "key x\nwait 20\n", false);
    return true;
}();

}  // namespace
