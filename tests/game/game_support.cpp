#include "game_support.h"

#include <cstdio>
#include <sstream>

#include "screen/display.h"

namespace game_testing {
namespace {

std::vector<std::string> split_rows(const std::string& grid) {
    std::vector<std::string> rows;
    std::istringstream in(grid);
    std::string line;
    while (std::getline(in, line)) rows.push_back(line);
    return rows;
}

// The UTF-8 characters of a row, one string each.
std::vector<std::string> characters(const std::string& row) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < row.size();) {
        std::size_t n = 1;
        const auto c = static_cast<unsigned char>(row[i]);
        if (c >= 0xF0) n = 4;
        else if (c >= 0xE0) n = 3;
        else if (c >= 0xC0) n = 2;
        out.push_back(row.substr(i, n));
        i += n;
    }
    return out;
}

GameRun run(const std::string& script, double clock, const std::function<int(screen::Services&, game::GameState&)>& body) {
    GameRun out;
    out.result = screen::replay::run_script(
        [&](screen::Services& s) { return body(s, out.state); }, script, clock, [&](screen::Services& s) {
            out.grid = split_rows(s.display().text_grid());
            out.colours = s.display().colour_grid();
            out.frame.assign(s.display().frame(), s.display().frame() + screen::width * screen::height);
        });
    return out;
}

}  // namespace

void write_bases(int count, const std::string& letter) {
    const char* const prefixes[3] = {"Первый", "Второй", "Третий"};
    for (int round = 1; round <= 3; ++round)
        testing_support::write_base("base" + std::to_string(round) + ".qzb",
                                    testing_support::numbered_records(count, letter, prefixes[round - 1]));
}

GameRun play(const std::string& script, double clock, const Observer& observe, game::Screen stop_at) {
    return run(script, clock, [&](screen::Services& s, game::GameState& g) {
        game::Screen next = game::start_up(s, g);
        while (next != game::Screen::Exit && next != stop_at) {
            if (observe) observe(next, g);
            next = game::run_screen(next, s, g);
        }
        return g.exit_status;
    });
}

std::string row_text(const GameRun& run, int row) {
    if (row < 1 || static_cast<std::size_t>(row) > run.grid.size()) return {};
    return run.grid[static_cast<std::size_t>(row - 1)];
}

std::string cells(const GameRun& run, int row, int column, int length) {
    const auto chars = characters(row_text(run, row));
    std::string out;
    for (int c = column; c < column + length && c >= 1 && static_cast<std::size_t>(c) <= chars.size(); ++c)
        out += chars[static_cast<std::size_t>(c - 1)];
    return out;
}

std::string trimmed(const GameRun& run, int row) {
    std::string r = row_text(run, row);
    while (!r.empty() && r.back() == ' ') r.pop_back();
    return r;
}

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
