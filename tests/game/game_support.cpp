#include "game_support.h"

#include <cstdio>
#include <sstream>

#include "bases/bases.h"
#include "screen/display.h"

namespace game_testing {
namespace {

GameRun run(const std::string& script, double clock, const std::function<int(screen::Services&, game::GameState&)>& body) {
    GameRun out;
    out.result = screen::replay::run_script(
        [&](screen::Services& s) { return body(s, out.state); }, script, clock, [&](screen::Services& s) {
            out.grid = testing_support::grid_of(s.display());
            out.colours = s.display().colour_grid();
            out.frame.assign(s.display().frame(), s.display().frame() + screen::width * screen::height);
        });
    return out;
}

}  // namespace

void write_bases(int count, const std::string& letter) {
    for (int round = 1; round <= 3; ++round)
        testing_support::write_base(bases::base_path(round),
                                    testing_support::numbered_records(count, letter, testing_support::round_prefix(round)));
}

GameRun play(const std::string& script, double clock, const Observer& observe, game::Screen stop_at) {
    return run(script, clock, [&](screen::Services& s, game::GameState& g) {
        return game::run_watched(s, g, [&](game::Screen next, game::GameState& state) {
            if (next == stop_at) return false;
            if (observe) observe(next, state);
            return true;
        });
    });
}

std::string row_text(const GameRun& run, int row) { return run.grid.text(row, 1, screen::columns); }

std::string cells(const GameRun& run, int row, int column, int length) { return run.grid.text(row, column, length); }

std::string trimmed(const GameRun& run, int row) { return run.grid.row(row); }

std::string keys(const std::string& key, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "key " + key + "\n";
    return out;
}

std::string pixel_runs(const std::vector<std::uint8_t>& frame, int first_y, int last_y) {
    std::ostringstream out;
    for (int y = first_y; y <= last_y; ++y) {
        out << y << ":";
        int x = 0;
        while (x < screen::width) {
            const int c = frame[static_cast<std::size_t>(y * screen::width + x)];
            if (c == 0) {
                ++x;
                continue;
            }
            int end = x;
            while (end + 1 < screen::width && frame[static_cast<std::size_t>(y * screen::width + end + 1)] == c) ++end;
            out << " " << x << "-" << end << ":" << c;
            x = end + 1;
        }
        out << "\n";
    }
    return out.str();
}

std::string frame_hash(const std::vector<std::uint8_t>& frame) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::uint8_t b : frame) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

}  // namespace game_testing
