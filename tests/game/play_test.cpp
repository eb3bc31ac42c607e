// The game played through the replay harness: pay-outs, answer keys, menus, draws, the
// welcome box, the hidden key and the rules screen's animation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "game/screens.h"
#include "game_support.h"
#include "screen/keys.h"
#include "support.h"

namespace {

using namespace game_testing;
using game::Screen;
using testing_support::TempDir;

std::string spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

std::string result_line(long pays) {
    return std::string(pays == 0 ? "К сожалению, " : "Поздравляем! ") + "Ваш выигрыш составил  " + std::to_string(pays) +
           "  р.";
}

// Every question of every round has the correct letter a, so n times a reaches level n.
TEST(Play, PayOuts) {
    struct Case {
        int correct;         // questions answered before the keys that end the game
        const char* ending;  // those keys, up to the last key wait
        long pays;
        int column;          // of the result line
        const char* box;     // row 6 of the result box, or empty
    };
    const char* wrong = "║ Вы ошиблись и не можете продолжить игру  ║";
    const char* money = "║          Вы взяли деньги !!!             ║";
    const char* wrong_keys = "key b\nkey Down\nkey Enter\n";  // then "Выход"
    const char* money_keys = "key m\nkey Down\nkey Enter\n";
    const char* esc_keys = "key Esc\nkey Down\nkey Down\nkey Enter\n";
    const Case cases[] = {
        {0, wrong_keys, 0, 22, wrong},      {4, wrong_keys, 0, 22, wrong},      {5, wrong_keys, 1000, 22, wrong},
        {9, wrong_keys, 1000, 22, wrong},   {10, wrong_keys, 32000, 22, wrong}, {14, wrong_keys, 32000, 22, wrong},
        {0, money_keys, 0, 22, money},      {4, money_keys, 500, 22, money},    {5, money_keys, 1000, 22, money},
        {9, money_keys, 16000, 22, money},  {10, money_keys, 32000, 22, money}, {14, money_keys, 500000, 22, money},
        {0, esc_keys, 0, 24, ""},           {4, esc_keys, 0, 24, ""},           {5, esc_keys, 1000, 24, ""},
        {9, esc_keys, 1000, 24, ""},        {10, esc_keys, 32000, 24, ""},      {14, esc_keys, 32000, 24, ""},
        {15, "key x\nkey Down\nkey Enter\n", 1000000, 22, ""},  // the millionaire box, then "Выход"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.correct) + " correct, then " + c.ending);
        TempDir dir;
        write_bases();
        const GameRun run = play(to_first_question + keys("a", c.correct) + c.ending + "key x\n");
        EXPECT_FALSE(run.result.still_waiting);
        EXPECT_EQ(run.result.status, 0);
        EXPECT_EQ(run.state.winnings, c.pays);
        EXPECT_EQ(run.state.level, c.correct);
        EXPECT_EQ(trimmed(run, 22), spaces(c.column - 1) + result_line(c.pays));
        if (*c.box) {
            EXPECT_EQ(cells(run, 6, 20, 44), c.box);
        }
    }
}

TEST(Play, KeysOutsideTheTableAreIgnored) {
    TempDir dir;
    write_bases();
    // Letters outside the table, an arrow, a function key, a digit and Enter: the question
    // waits on.
    const GameRun run = play(to_first_question + "key x\nkey Z\nkey х\nkey Up\nkey F1\nkey 1\nkey Enter\n");
    EXPECT_TRUE(run.result.still_waiting);
    EXPECT_EQ(run.state.level, 0);
    EXPECT_EQ(run.state.correct_letter, "");  // no accepted key: the record was never judged
    EXPECT_EQ(trimmed(run, 5), "");
}

TEST(Play, RussianLayoutLettersAnswerByTheirKey) {
    // Under a Russian layout the keys of a, m and b type ф, ь and и. Upper-case letters, as a
    // terminal or a script delivers them (Shift+A, Shift+Ф), are no command and are ignored.
    TempDir dir;
    write_bases();
    const GameRun correct = play(to_first_question + "key ф\nkey Ф\nkey A\nkey ф\n");
    EXPECT_EQ(correct.state.level, 2);
    const GameRun ignored = play(to_first_question + "key A\nkey Ф\nkey M\nkey Q\n");
    EXPECT_EQ(ignored.state.level, 0);
    EXPECT_FALSE(ignored.state.fifty_used);
    EXPECT_TRUE(ignored.result.still_waiting);
    const GameRun money = play(to_first_question + "key ь\n");
    EXPECT_EQ(cells(money, 6, 20, 44), "║          Вы взяли деньги !!!             ║");
    const GameRun wrong = play(to_first_question + "key и\n");
    EXPECT_EQ(cells(wrong, 6, 20, 44), "║ Вы ошиблись и не можете продолжить игру  ║");
}

TEST(Play, AStoredLetterOtherThanLowerCaseNeverMatches) {
    for (const char* letter : {"A", "ab", "а"}) {  // the last one Cyrillic
        SCOPED_TRACE(letter);
        TempDir dir;
        write_bases(10, letter);
        for (const char* key : {"a", "b", "c", "d"}) {
            const GameRun run = play(to_first_question + "key " + key + "\n");
            EXPECT_EQ(cells(run, 6, 20, 44), "║ Вы ошиблись и не можете продолжить игру  ║") << key;
        }
    }
}

TEST(Play, CorrectAnswersRaiseTheLevelAndClearTheArea) {
    TempDir dir;
    write_bases();
    const GameRun run = play(to_first_question + keys("a", 7));
    EXPECT_TRUE(run.result.still_waiting);
    EXPECT_EQ(trimmed(run, 2), "Сейчас у вас  4000  р.");
    EXPECT_EQ(trimmed(run, 3), "Ваш уровень:  7");
    EXPECT_EQ(cells(run, 35, 3, 7), "Второй ");
    EXPECT_EQ(cells(run, 39, 7, 6), "Ответ ");
}

// The selected line of an open menu: the row of the markers (none: 0) and the number window.
struct Marking {
    int row = 0;
    std::string number;
    bool operator==(const Marking&) const = default;
};
Marking marking(const GameRun& run) {
    Marking m;
    for (int row : {14, 16, 18}) {
        const bool left = cells(run, row, 25, 1) == "►", right = cells(run, row, 54, 1) == "◄";
        EXPECT_EQ(left, right) << row;
        if (left) {
            EXPECT_EQ(m.row, 0) << "two lines marked";
            m.row = row;
        }
    }
    m.number = cells(run, 11, 48, 5);
    return m;
}

TEST(Menus, MovesStopAtBothEndsAndOtherKeysAreIgnored) {
    struct Case {
        const char* opening;  // the keys that open the menu
        const char* moves;
        Marking expected;
    };
    const char* post_game = "key m\n";
    const char* esc = "key Esc\n";
    const Case cases[] = {
        {post_game, "", {14, "╡ 1 ╞"}},
        {post_game, "key Up\n", {14, "╡ 1 ╞"}},
        {post_game, "key Down\n", {16, "╡ 2 ╞"}},
        {post_game, "key Down\nkey Down\nkey Down\n", {16, "╡ 2 ╞"}},
        {post_game, "key Down\nkey Up\nkey Up\n", {14, "╡ 1 ╞"}},
        {post_game, "key Down\nkey Esc\nkey x\nkey Left\nkey Space\n", {16, "╡ 2 ╞"}},
        {esc, "", {14, "╡ 1 ╞"}},
        {esc, "key Up\n", {14, "╡ 1 ╞"}},
        {esc, "key Down\n", {16, "╡ 2 ╞"}},
        {esc, "key Down\nkey Down\n", {18, "╡ 3 ╞"}},
        {esc, "key Down\nkey Down\nkey Down\n", {18, "╡ 3 ╞"}},
        {esc, "key Down\nkey Down\nkey Up\n", {16, "╡ 2 ╞"}},
        {esc, "key Esc\nkey Esc\nkey a\nkey m\n", {14, "╡ 1 ╞"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.opening) + c.moves);
        TempDir dir;
        write_bases();
        const GameRun run = play(to_first_question + "key a\n" + c.opening + c.moves);
        EXPECT_TRUE(run.result.still_waiting);
        EXPECT_EQ(marking(run), c.expected);
        EXPECT_EQ(run.state.level, 1);
    }
}

// The board of a game's first question: level 0 and the first round's question.
void expect_new_game(const GameRun& run) {
    EXPECT_EQ(run.state.level, 0);
    EXPECT_EQ(trimmed(run, 2), "Сейчас у вас  0  р.");
    EXPECT_EQ(trimmed(run, 3), "Ваш уровень:  0");
    EXPECT_EQ(cells(run, 35, 3, 7), "Первый ");
    for (int row = 4; row <= 32; ++row) EXPECT_EQ(trimmed(run, row), "") << row;
}

TEST(Menus, EnterOnEachLine) {
    // Post-game line 1 and Esc line 2: a new game; the lifelines are free again, the
    // unlimited setting stays.
    for (const char* keys_to_new_game : {"key m\nkey Enter\n", "key Esc\nkey Down\nkey Enter\n"}) {
        SCOPED_TRACE(keys_to_new_game);
        TempDir dir;
        write_bases();
        bool used_set = false;
        const GameRun run = play(std::string("key F10\nkey x\n") + keys("a", 7) + keys_to_new_game, 43200.0,
                                 [&](Screen screen, game::GameState& g) {
                                     if (screen == Screen::QuestionWait && g.level == 7 && !used_set) {
                                         g.fifty_used = g.phone_used = g.audience_used = true;
                                         g.phone_seconds = 5;
                                         used_set = true;
                                     }
                                 });
        EXPECT_TRUE(run.result.still_waiting);
        expect_new_game(run);
        EXPECT_FALSE(run.state.fifty_used || run.state.phone_used || run.state.audience_used);
        EXPECT_EQ(run.state.phone_seconds, 30);
        EXPECT_TRUE(run.state.unlimited_lifelines);
        EXPECT_EQ(run.state.drawn_indices.size(), 1u);
    }
    // Post-game line 2 and Esc line 3 end the game: covered by the pay-outs.
}

TEST(Menus, ContinueRestoresTheQuestionWithTheMenuAreaBlank) {
    TempDir dir;
    write_bases();
    const std::string before = to_first_question + keys("a", 7);
    const GameRun asked = play(before);
    const GameRun continued = play(before + "key Esc\nkey Enter\n");
    EXPECT_TRUE(continued.result.still_waiting);
    EXPECT_EQ(continued.grid, asked.grid);  // the same question, rows 1 to 3 as they were
    for (int row = 10; row <= 23; ++row) {
        const std::string colours = continued.colours.substr(static_cast<std::size_t>((row - 1) * 81), 80);
        EXPECT_EQ(colours.substr(19, 47), std::string(47, 'f')) << row;  // blanked in white
        EXPECT_EQ(trimmed(continued, row), "") << row;
    }
    // Esc cut the winnings to the safe level; the next accepted key recomputes them.
    EXPECT_EQ(continued.state.winnings, 1000);
    const GameRun taken = play(before + "key Esc\nkey Enter\nkey m\n");
    EXPECT_EQ(taken.state.winnings, 4000);
    EXPECT_EQ(trimmed(taken, 22), spaces(21) + result_line(4000));
    // And the question can still be answered.
    const GameRun answered = play(before + "key Esc\nkey Enter\nkey a\n");
    EXPECT_EQ(answered.state.level, 8);
}

// Plays `games` games of fifteen correct answers in one run, with `pause` seconds between
// games, and returns the questions asked: per game, per round, the drawn indices in order.
std::vector<std::array<std::vector<int>, 3>> asked_questions(int games, double clock, double pause) {
    std::string script = to_first_question;
    for (int i = 0; i < games; ++i) {
        script += keys("a", 15) + "key x\n";  // the millionaire box
        if (pause > 0) script += "wait " + std::to_string(pause) + "\n";
        script += "key Enter\n";  // a new game
    }
    std::vector<std::array<std::vector<int>, 3>> asked;
    Screen previous = Screen::Exit;
    play(script, clock, [&](Screen screen, game::GameState& g) {
        if (screen == Screen::DrawBoard) asked.emplace_back();
        if (screen == Screen::QuestionWait && previous == Screen::NextQuestion)
            asked.back()[static_cast<std::size_t>(g.round() - 1)].push_back(g.question_index);
        previous = screen;
    });
    return asked;
}

TEST(Draws, NoRepeatsWithinARoundAndEveryQuestionIsAsked) {
    TempDir dir;
    write_bases(6);
    std::array<std::set<int>, 3> seen;
    int games = 0;
    for (int run = 0; run < 12; ++run) {
        // A still clock within a run (no pause) and a moving one.
        const auto asked = asked_questions(10, 1000.0 + run * 3607.3, run % 2 ? 0.7 : 0.0);
        ASSERT_EQ(asked.size(), 11u);  // the eleventh game has just begun
        for (std::size_t game = 0; game + 1 < asked.size(); ++game) {
            ++games;
            for (std::size_t round = 0; round < 3; ++round) {
                const auto& indices = asked[game][round];
                ASSERT_EQ(indices.size(), 5u);
                EXPECT_EQ(std::set<int>(indices.begin(), indices.end()).size(), 5u) << "a repeat in round " << round + 1;
                for (int i : indices) {
                    EXPECT_GE(i, 1);
                    EXPECT_LE(i, 6);
                }
                seen[round].insert(indices.begin(), indices.end());
            }
        }
    }
    for (const auto& s : seen) EXPECT_EQ(s, (std::set<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(games, 120);
}

TEST(Draws, LargeBasesGiveDifferentGamesAtDifferentClocks) {
    TempDir dir;
    write_bases(300);
    std::set<std::vector<int>> firsts;
    for (int run = 0; run < 8; ++run) firsts.insert(asked_questions(1, 100.0 + run * 0.01, 0)[0][0]);
    EXPECT_EQ(firsts.size(), 8u);
}

TEST(Welcome, GreetingsOverManyClocks) {
    TempDir dir;
    write_bases();
    const std::string top = "╔" + [] { std::string s; for (int i = 0; i < 69; ++i) s += "═"; return s; }() + "╗";
    const std::string bottom = "╚" + top.substr(3, top.size() - 6) + "╝";
    const std::map<std::string, int> lines = {
        {"║             Добро пожаловать в игру \"О, звездоловка!\"               ║", 1},
        {"║            Сейчас для Вас начнется игра \"О, звездоловка!\"           ║", 2},
        {"║               Хотите выиграть МИЛЛИОН? Все в ваших руках!           ║", 3},
    };
    std::map<int, int> counts;
    for (int i = 0; i < 300; ++i) {
        const GameRun run = play("key x\n", 20000.0 + i * 0.01, {}, Screen::Rules);
        EXPECT_EQ(row_text(run, 12), top + spaces(9));
        EXPECT_EQ(row_text(run, 14), bottom + spaces(9));
        const std::string greeting = cells(run, 13, 1, 71);
        ASSERT_TRUE(lines.count(greeting)) << greeting;
        EXPECT_EQ(cells(run, 13, 72, 9), spaces(9));
        ++counts[lines.at(greeting)];
        // The loading screen stays around the box.
        EXPECT_EQ(trimmed(run, 2), "Загружено вопросов первого раунда:  10");
        EXPECT_EQ(trimmed(run, 40), "Нажмите любую клавишу");
    }
    for (int r = 1; r <= 3; ++r) EXPECT_GT(counts[r], 60) << r;
}

TEST(Welcome, TheHiddenKeySetsUnlimitedLifelines) {
    struct Case {
        const char* keys;
        bool unlimited;
    };
    const Case cases[] = {
        {"key F10\nkey x\n", true},  {"ext 68\nkey Enter\n", true}, {"key F9\nkey x\n", false},
        {"key F11\nkey x\n", false}, {"key x\nkey x\n", false},     {"key Up\nkey x\n", false},
        {"key D\nkey x\n", false},   {"key x\nkey F10\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        TempDir dir;
        write_bases();
        // Either way the rules screen and the board follow.
        const GameRun run = play(c.keys);
        EXPECT_TRUE(run.result.still_waiting);
        EXPECT_EQ(run.state.unlimited_lifelines, c.unlimited);
        EXPECT_EQ(cells(run, 35, 3, 7), "Первый ");
    }
}

// The diamonds at column 61 of the ladder's rows, from level 1 (row 38) up.
std::string markers(const GameRun& run) {
    std::string out;
    for (int row = 38; row >= 10; row -= 2) out += cells(run, row, 61, 1) == "♦" ? "*" : cells(run, row, 61, 1) == " " ? "." : "?";
    return out;
}

TEST(RulesScreen, MarkerTimelineAndKeysDuringPauses) {
    struct Case {
        // Seconds before the key, from the first look for a key (5 ticks into the screen,
        // where the script's wait line is read); a tick is 1/18.2 s.
        double wait;
        const char* expected;
    };
    const Case cases[] = {
        {0.0, "..............."},  // the key comes at the first look, after the first 5 ticks
        {0.7, "***............"},  // during the fourth step's pause: its marker is not drawn
        {3.7, "**************."},  // during the last step's pause
        {4.5, "***************"},  // during the 22-tick pause: ends before any is erased
        {5.6, "..............."},  // during the 15-tick pause: all erased, none drawn again
        {6.3, "*.............."},  // during the second climb's second step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wait);
        TempDir dir;
        write_bases();
        const std::string wait = c.wait > 0 ? "wait " + std::to_string(c.wait) + "\n" : "";
        const GameRun run = play_intro("key x\n" + wait + "key y\n");
        EXPECT_FALSE(run.result.still_waiting);
        EXPECT_EQ(markers(run), c.expected);
    }
}

TEST(RulesScreen, Golden) {
    TempDir dir;
    write_bases();
    const GameRun run = play_intro("key x\nwait 4.5\nkey y\n");
    const std::string grid = run.grid.utf8();
    testing_support::expect_golden("game/golden/rules_screen.txt",
                                   grid + run.colours + "frame fnv1a64 " + frame_hash(run.frame) + "\n");
}

TEST(Board, FirstBoardFrameIsPixelExact) {
    TempDir dir;
    write_bases();
    const GameRun run = play(to_first_question);
    std::vector<std::uint8_t> lines = run.frame;
    for (auto& p : lines)
        if (p != 9) p = 0;  // the frame's lines only, not the text glyphs
    testing_support::expect_golden("game/golden/answer_frame.txt", pixel_runs(lines, 256, 331));
    // Nothing light blue elsewhere.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_NE(run.frame[static_cast<std::size_t>(y * 640 + x)], 9) << x << "," << y;
}

TEST(StartUp, DamagedBaseStopsWithTheMessage) {
    TempDir dir;
    testing_support::write_base("base1.qzb", testing_support::numbered_records(10));
    testing_support::write_file("base2.qzb", "Question\r\nOne\r\nTwo");
    testing_support::write_file("base3.qzb", "not read at all");
    ::testing::internal::CaptureStderr();
    const GameRun run = play("key x\n");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.result.status, 1);
    EXPECT_FALSE(run.result.still_waiting);
    EXPECT_EQ(err, "zorvo: base2.qzb: Input past end of file\n");
    EXPECT_EQ(trimmed(run, 2), "Input past end of file");
    EXPECT_EQ(run.colours.substr(81, 22), std::string(22, 'c'));
    EXPECT_EQ(testing_support::read_file("base3.qzb"), "not read at all");
}

// PATH for the length of a test.
class PathFor {
public:
    explicit PathFor(const std::string& value) {
        if (const char* old = std::getenv("PATH")) previous_ = old;
        ::setenv("PATH", value.c_str(), 1);
    }
    ~PathFor() { ::setenv("PATH", previous_.c_str(), 1); }

private:
    std::string previous_;
};

void write_program(const std::filesystem::path& path, const std::string& log) {
    // The program notes whether the start-up had already made the missing base.
    testing_support::write_file(path.string(),
                                "#!/bin/sh\nif [ -e base1.qzb ]; then echo after; else echo before; fi > " + log + "\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

TEST(StartUp, RunsZstartFromPathBeforeAnythingElse) {
    TempDir programs;
    write_program(programs / "zstart.exe", "zstart.log");
    TempDir dir;
    const PathFor path(programs.path().string() + ":/usr/bin:/bin");
    const GameRun run = play("key x\n");
    EXPECT_EQ(testing_support::read_file("zstart.log"), "before\n");
    EXPECT_EQ(run.result.status, 0);
    EXPECT_TRUE(std::filesystem::exists("base1.qzb"));
}

// A zstart.exe among the bases is someone's file, not a command: it never runs, not even
// with the current folder on PATH as an empty or relative entry.
TEST(StartUp, NeverRunsAZstartOfTheCurrentFolder) {
    TempDir dir;
    write_program(dir / "zstart.exe", "ran.log");
    const PathFor path(":.:/usr/bin:/bin");
    const GameRun run = play("key x\n");
    EXPECT_FALSE(std::filesystem::exists("ran.log"));
    EXPECT_EQ(run.result.status, 0);
}

}  // namespace
