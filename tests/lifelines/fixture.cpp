#include "fixture.h"

#include <stdexcept>

#include "screen/cp866.h"

namespace lifelines_test {

namespace {
std::u32string decode(std::string_view utf8) {
    std::u32string out;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        auto ch = screen::next_utf8(utf8, pos);
        if (!ch) throw std::runtime_error("grid is not UTF-8");
        out += *ch;
    }
    return out;
}

std::string encode(std::u32string_view text) {
    std::string out;
    for (char32_t ch : text) screen::append_utf8(out, ch);
    return out;
}

std::vector<Grid> split(const std::string& text) {
    std::vector<Grid> grids;
    std::vector<std::u32string> rows;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) throw std::runtime_error("grid line without its line feed");
        rows.push_back(decode(std::string_view(text).substr(start, end - start)));
        if (rows.back().size() != 80) throw std::runtime_error("grid line not 80 characters");
        start = end + 1;
        if (rows.size() == 43) grids.emplace_back(std::move(rows)), rows.clear();
    }
    if (!rows.empty()) throw std::runtime_error("grid cut short");
    return grids;
}
}  // namespace

std::string Grid::text(int row, int column, int length) const {
    return encode(std::u32string_view(rows_.at(static_cast<std::size_t>(row - 1)))
                      .substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(length)));
}

std::string Grid::row(int row) const {
    std::u32string r = rows_.at(static_cast<std::size_t>(row - 1));
    while (!r.empty() && r.back() == U' ') r.pop_back();
    return encode(r);
}

bool Grid::blank(int row, int column, int length) const {
    for (int c = column; c < column + length; ++c)
        if (at(row, c) != U' ') return false;
    return true;
}

char32_t Grid::at(int row, int column) const {
    return rows_.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(column - 1));
}

std::string Grid::utf8() const {
    std::string out;
    for (const auto& r : rows_) out += encode(r) + "\n";
    return out;
}

std::vector<Grid> grids_of(const std::string& output) { return split(output); }

Grid grid_of(const screen::Services& s) { return split(s.display().text_grid()).at(0); }

int length_of(std::string_view utf8) { return static_cast<int>(decode(utf8).size()); }

std::string cp(std::string_view utf8) {
    auto bytes = screen::utf8_to_cp866(utf8);
    if (!bytes) throw std::runtime_error("not code page 866: " + std::string(utf8));
    return *bytes;
}

game::GameState state_with(const std::string& letter, const std::vector<std::string>& answers) {
    game::GameState g;
    bases::Record record;
    record.fields[0] = cp("Сколько будет дважды два?");
    for (std::size_t n = 0; n < 4; ++n) record.fields[n + 1] = cp(answers.at(n));
    record.fields[5] = cp(letter);
    for (auto& round : g.questions) round.assign(6, record);
    g.loaded_count = {6, 6, 6};
    g.level = 0;
    return g;
}

void show_question(screen::Services& s, game::GameState& g) {
    game::draw_board(s, g);
    game::next_question(s, g);
    g.correct_letter = g.current_question().correct_letter();
}

LifelineRun run_lifeline(const ScreenFunction& screen, game::GameState& g, std::string_view script, double seed) {
    LifelineRun run;
    auto program = [&](screen::Services& s) {
        show_question(s, g);
        s.reseed(seed);
        const double start = s.clock_seconds();
        run.next = screen(s, g);
        run.seconds = s.clock_seconds() - start;
        run.returned = true;
        return 0;
    };
    run.result = screen::replay::run_script(program, script, 0.0);
    run.grids = grids_of(run.result.output);
    return run;
}

}  // namespace lifelines_test
