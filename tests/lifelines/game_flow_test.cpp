// The lifelines in the whole game: start-up, welcome box, rules screen, then q, w and e at
// the question wait. Each script of scripts/ runs through game::run in a directory holding
// bases whose every question has the correct letter b; the screens its screen lines print
// are compared with golden/game_<name>.txt (ZORVO_UPDATE_GOLDEN=1 rewrites them), and a few
// cells of them are named below.
#include <gtest/gtest.h>

#include "bases/bases.h"
#include "fixture.h"
#include "game/game.h"
#include "support.h"

namespace {

using namespace lifelines_test;

struct Played {
    screen::replay::RunResult result;
    std::vector<Grid> grids;
};

void write_bases() {
    const char* const prefixes[3] = {"Первый", "Второй", "Третий"};
    for (int round = 1; round <= 3; ++round)
        testing_support::write_base(bases::base_path(round),
                                    testing_support::numbered_records(10, "b", prefixes[round - 1]));
}

Played play(const std::string& script, double clock = 43200.0) {
    testing_support::TempDir dir;
    write_bases();
    Played p;
    p.result = screen::replay::run_script(game::run, script, clock);
    p.grids = grids_of(p.result.output);
    return p;
}

std::string script_file(const std::string& name) {
    return testing_support::read_file(std::string(ZORVO_SOURCE_DIR) + "/tests/lifelines/scripts/" + name + ".script");
}

// "Ответ N X" of the question on the board, with N read from the question row.
std::string answer_text(const Grid& g, char letter) {
    std::string question = g.row(35);  // "  Первый N"
    return "Ответ " + question.substr(question.rfind(' ') + 1) + " " + letter;
}

struct Cell {
    std::size_t grid;  // which screen line of the script
    int row, column;
    std::string text;  // expected from row, column on
};

struct Case {
    const char* name;
    std::vector<Cell> cells;
    std::vector<std::size_t> telephone_gone;  // screens where rows 8 to 31, columns 20 to 60, are blank
};

TEST(GameFlow, LifelineScripts) {
    const std::string notice = "║  Вы уже воспользовались этой подсказкой!  ║";
    const std::vector<Case> cases = {
        {"fifty_fifty", {{1, 21, 20, notice}}, {}},
        {"phone",
         {{0, 9, 47, "Время:  30 "}, {1, 28, 22, "Он: Я думаю, ответ b"}, {3, 21, 20, notice}},
         {2, 4}},
        {"phone_timeout",
         {{0, 9, 47, "Время:  1 "}, {1, 10, 1, "Время истекло!!! "}, {2, 21, 20, notice}, {3, 3, 1, "Ваш уровень:  1 "}},
         {1, 3}},
        {"audience", {{0, 26, 54, "║ A  │ B  │ C  │ D  ║"}, {2, 21, 20, notice}}, {}},
        {"unlimited",
         {{1, 9, 47, "Время:  25 "}, {2, 10, 1, "Время истекло!!! "}, {4, 26, 54, "║ A  │ B  │ C  │ D  ║"}},
         {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Played p = play(script_file(c.name));
        ASSERT_FALSE(p.result.fault) << screen::replay::describe(*p.result.fault);
        EXPECT_TRUE(p.result.still_waiting);
        std::string all;
        for (const Grid& g : p.grids) all += g.utf8();
        testing_support::expect_golden(std::string("lifelines/golden/game_") + c.name + ".txt", all);
        for (const Cell& cell : c.cells) {
            ASSERT_LT(cell.grid, p.grids.size());
            EXPECT_EQ(p.grids[cell.grid].text(cell.row, cell.column, length_of(cell.text)), cell.text)
                << "screen " << cell.grid << " row " << cell.row;
        }
        // The notice shows exactly on the screens named for it.
        for (std::size_t i = 0; i < p.grids.size(); ++i) {
            bool named = false;
            for (const Cell& cell : c.cells) named = named || (cell.grid == i && cell.text == notice);
            EXPECT_EQ(p.grids[i].text(21, 20, length_of(notice)) == notice, named) << "screen " << i;
        }
        for (std::size_t grid : c.telephone_gone)
            for (int row = 8; row <= 31; ++row) EXPECT_TRUE(p.grids.at(grid).blank(row, 20, 41)) << grid << " row " << row;
    }
}

// Over many clocks (so many questions and draws): after q exactly two answers are left,
// the correct one among them.
TEST(GameFlow, FiftyFiftyOnManyFirstQuestions) {
    for (int i = 0; i < 60; ++i) {
        const double clock = 30000.0 + 517.3 * i;
        const Played p = play("key x\nkey x\nkey q\nscreen\n", clock);
        ASSERT_EQ(p.grids.size(), 1u);
        const Grid& g = p.grids[0];
        int shown = 0;
        const std::pair<int, int> places[4] = {{39, 7}, {39, 44}, {41, 7}, {41, 44}};
        for (int n = 0; n < 4; ++n) {
            const std::string text = answer_text(g, static_cast<char>('A' + n));
            if (g.text(places[n].first, places[n].second, length_of(text)) == text)
                ++shown;
            else
                EXPECT_TRUE(g.blank(places[n].first, places[n].second, 29)) << clock;
        }
        EXPECT_EQ(shown, 2) << clock;
        EXPECT_EQ(g.text(39, 44, length_of(answer_text(g, 'B'))), answer_text(g, 'B')) << clock;
    }
}

}  // namespace
