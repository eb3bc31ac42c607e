#include "fixture.h"

#include <stdexcept>

#include "text/cp866.h"

namespace lifelines_test {

int length_of(std::string_view utf8) {
    int n = 0;
    for (std::size_t pos = 0; pos < utf8.size(); ++n)
        if (!text::next_utf8(utf8, pos)) throw std::runtime_error("not UTF-8");
    return n;
}

std::string cp(std::string_view utf8) {
    auto bytes = text::utf8_to_cp866(utf8);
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
