// Bad bases and bad places through the whole game, as the real program runs: each case
// makes its bases in a fresh directory, runs game::run with a key script and checks the
// screen it ends in, its status, that it did not hang on a key the script did not give,
// and that the directory holds afterwards exactly what it held before (but the empty base
// the start-up creates for a missing one): nothing half-written, no stray files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "backends/replay/harness.h"
#include "bases/bases.h"
#include "game/game.h"
#include "grid.h"
#include "support.h"
#include "text/cp866.h"

namespace {

namespace fs = std::filesystem;
using testing_support::fifty_megabytes;
using testing_support::round_base_bytes;
using testing_support::write_bases_but;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_base;
using testing_support::write_file;
using testing_support::Snapshot;
using testing_support::snapshot;
using testing_support::Watchdog;
using testing_support::garbage;
using testing_support::garbage_records;

// ---- Runs ----

enum class Ends {
    ErrorScreen1,  // a base missing, shorter than 4 bytes or without records; status 0
    ErrorScreen2,  // a base with 1 to 5 questions; status 0
    LoadError,     // a damaged base: its message under the loading line; status 1
    Welcome,       // the game starts; the script plays to the Esc menu and leaves; status 0
};

struct Outcome {
    Ends ends = Ends::ErrorScreen1;
    std::array<int, 3> counts{0, 0, 0};
    std::string message;  // of LoadError
};

// A screen line at each key wait of interest; a last one shows the screen the game ended on.
std::string script_for(Ends ends) {
    if (ends != Ends::Welcome) return "screen\nkey x\nscreen\n";
    // Welcome box, rules, the first board; Esc, down to "Выход", Enter, and the key after it.
    return "screen\nkey x\nkey x\nkey Esc\nkey Down\nkey Down\nkey Enter\nkey x\nscreen\n";
}

using testing_support::Grid;
using testing_support::grids_of;

void expect_summary(const Grid& g, const std::array<int, 3>& counts) {
    const char* const captions[3] = {"Загружено вопросов первого раунда: ", "Загружено вопросов второго раунда: ",
                                     "Загружено вопросов третьего раунда: "};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(g.row(2 + i), captions[i] + (" " + std::to_string(counts[static_cast<std::size_t>(i)])));
}

// Checks a run against what it had to end in.
void expect_outcome(const screen::replay::RunResult& run, const Outcome& o) {
    ASSERT_FALSE(run.fault) << screen::replay::describe(*run.fault);
    EXPECT_FALSE(run.still_waiting) << "the game waited for a key the script does not give";
    const std::vector<Grid> shown = grids_of(run.output);
    ASSERT_EQ(shown.size(), 2u);
    const Grid& first = shown[0];
    const Grid& last = shown[1];
    EXPECT_EQ(first.row(1), "Загрузка базы данных вопросов...");
    switch (o.ends) {
        case Ends::ErrorScreen1:
        case Ends::ErrorScreen2:
            EXPECT_EQ(run.status, 0);
            expect_summary(first, o.counts);
            EXPECT_EQ(first.row(6), "Выход из программы \"О, звездоловка!\"");
            EXPECT_EQ(first.row(7), o.ends == Ends::ErrorScreen1
                                         ? "Проверьте правильность файла base*.qzb или переустановите Brevintor Zorvo!"
                                         : "В базах недостаточно вопросов для начала игры!");
            EXPECT_EQ(last, first) << "the key ends the game and leaves the screen as it was";
            break;
        case Ends::LoadError:
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(first.row(2), o.message);
            EXPECT_EQ(first.row(3), "") << "no summary after a damaged base";
            EXPECT_EQ(last, first);
            break;
        case Ends::Welcome:
            EXPECT_EQ(run.status, 0);
            expect_summary(first, o.counts);
            EXPECT_NE(first.row(13).find("║"), std::string::npos) << "the welcome box";
            EXPECT_EQ(first.row(40), "Нажмите любую клавишу");
            // The Esc menu stands over the board: the question wait took the Esc.
            EXPECT_NE(last.row(11).find("Вы нажали esc"), std::string::npos);
            EXPECT_NE(last.row(18).find("Выход"), std::string::npos);
            break;
    }
}

// ---- The table ----

struct Case {
    std::string name;
    std::function<void()> make;      // writes the directory's bases
    Outcome expected;                // the screen the start-up ends in, the counts it shows
    bool as_user_only = false;       // root opens and creates anything
    std::string created;             // the missing base the start-up creates, empty
    std::function<void()> same_as;   // bases the run must look exactly like
};

// The places a base can be that are not a readable regular file of 4 bytes or more.
struct Place {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool as_user_only = false;
    bool creates = false;
};

const std::vector<Place>& places() {
    static const std::vector<Place> all = {
        {"missing", [](const fs::path&) {}, false, true},
        {"directory", [](const fs::path& p) { fs::create_directory(p); }},
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"link_to_dev_null", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }},
        {"link_to_dev_zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        {"link_loop", [](const fs::path& p) { fs::create_symlink(p, p); }},
        {"dangling_link", [](const fs::path& p) { fs::create_symlink("nowhere.qzb", p); }},
        {"unreadable",
         [](const fs::path& p) {
             write_file(p, round_base_bytes(10, 1));
             fs::permissions(p, fs::perms::none);
         },
         true},
        {"missing_in_read_only_directory", [](const fs::path&) { fs::permissions(".", static_cast<fs::perms>(0555)); },
         true},
        {"three_bytes", [](const fs::path& p) { write_file(p, "abc"); }},
    };
    return all;
}

std::vector<Case> cases() {
    std::vector<Case> all;
    // Base 1 at a bad place stops before anything loads; base 2 after base 1 has loaded.
    for (int round : {1, 2}) {
        for (const Place& p : places()) {
            Outcome o;
            if (round == 2) o.counts = {10, 0, 0};
            all.push_back({"base" + std::to_string(round) + "_" + p.name,
                           [round, make = p.make] {
                               write_bases_but(round);
                               make(bases::base_path(round));
                           },
                           o, p.as_user_only,
                           p.creates ? bases::base_path(round).string() : std::string(), {}});
        }
    }
    // Base 1 with these bytes, bases 2 and 3 with 10 questions each.
    auto content = [&](std::string name, std::function<std::string()> bytes, Outcome expected,
                       std::function<void()> same_as = {}) {
        all.push_back({std::move(name),
                       [bytes] {
                           write_bases_but(1);
                           write_file(bases::base_path(1), bytes());
                       },
                       std::move(expected), false, "", std::move(same_as)});
    };
    const Outcome past_end{Ends::LoadError, {0, 0, 0}, "Input past end of file"};
    const Outcome plays{Ends::Welcome, {10, 10, 10}, ""};
    content("garbage", [] { return garbage(true); }, past_end);
    content("garbage_without_ctrl_z", [] { return garbage(false); }, past_end);
    content("garbage_in_sound_records", garbage_records, plays);
    content("nul_filled", [] { return std::string(4096, '\0'); }, past_end);
    content("ctrl_z_inside_a_record",
            [] {
                std::string b = round_base_bytes(10, 1);
                return b.insert(b.find(*text::utf8_to_cp866("Ответ 8 B")), 1, '\x1a');
            },
            past_end);
    content("empty_line_after_the_last_record", [] { return round_base_bytes(10, 1) + "\r\n\r\n"; }, past_end);
    content("lf_only", [] { return round_base_bytes(10, 1, "\n"); }, past_end);
    content("cr_only", [] { return round_base_bytes(10, 1, "\r"); }, plays, [] { write_bases_but(0); });
    // A round needs one question more than it asks.
    content("five_questions", [] { return round_base_bytes(5, 1); }, Outcome{Ends::ErrorScreen2, {5, 10, 10}, ""});
    content("six_questions", [] { return round_base_bytes(6, 1); }, Outcome{Ends::Welcome, {6, 10, 10}, ""});
    // A base the start-up cannot open for writing is opened for reading and loads.
    all.push_back({"base1_read_only_file",
                   [] {
                       write_bases_but(0);
                       fs::permissions("base1.qzb", static_cast<fs::perms>(0444));
                   },
                   Outcome{Ends::Welcome, {10, 10, 10}, ""}, false, "", {}});
    // The other bases hold more than the capacities as well: the summary shows 300, 500, 500.
    all.push_back({"fifty_megabytes",
                   [] {
                       write_file("base1.qzb", fifty_megabytes(1));
                       write_file("base2.qzb", round_base_bytes(600, 2));
                       write_file("base3.qzb", round_base_bytes(600, 3));
                   },
                   Outcome{Ends::Welcome, {300, 500, 500}, ""}, false, "", {}});
    return all;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class GameBadInputs : public ::testing::TestWithParam<Case> {};

TEST_P(GameBadInputs, EndsInTheNamedScreenAndChangesNothing) {
    const Case& c = GetParam();
    if (c.as_user_only && ::geteuid() == 0) GTEST_SKIP() << "root opens and creates anything";
    TempDir dir;
    c.make();
    const Snapshot before = snapshot();
    const Outcome& expected = c.expected;

    const Watchdog watchdog;
    const auto run = screen::replay::run_script(game::run, script_for(expected.ends));
    expect_outcome(run, expected);

    Snapshot after = snapshot();
    if (!c.created.empty()) {
        const auto created = after.find(c.created);
        ASSERT_NE(created, after.end()) << "the missing base was not created";
        EXPECT_EQ(before.count(c.created), 0u);
        EXPECT_EQ(created->second.type, fs::file_type::regular);
        EXPECT_EQ(created->second.size, 0u);
        after.erase(created);
    }
    EXPECT_EQ(after, before) << "the directory changed";

    if (c.same_as) {
        TempDir reference;
        c.same_as();
        EXPECT_EQ(screen::replay::run_script(game::run, script_for(expected.ends)).output, run.output);
    }
}

INSTANTIATE_TEST_SUITE_P(Game, GameBadInputs, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& p) { return p.param.name; });

// One question of 20 MB: it loads, and the first board prints it (the board's own rules
// scroll it through the screen) and waits for an answer as on any board.
TEST(GameBadInputs, TwentyMegabyteQuestionIsPlayed) {
    const Watchdog watchdog;
    TempDir dir;
    // Which record the first draw takes depends only on the clock and the count: find it
    // on ten short questions.
    write_bases_but(0);
    const auto probe = screen::replay::run_script(game::run, "key x\nkey x\nscreen\nkey Esc\n");
    const std::vector<Grid> board = grids_of(probe.output);
    ASSERT_EQ(board.size(), 1u);
    const std::string question = board[0].row(35);
    ASSERT_EQ(question.rfind("  Первый ", 0), 0u) << question;
    const int drawn = std::stoi(question.substr(std::string("  Первый ").size()));

    // 20 MB, a whole number of rows: a text too long for its row starts on the next one.
    const std::string big = testing_support::letters(20u * 1024 * 1024);
    std::string bytes;
    for (int n = 1; n <= 10; ++n) {
        if (n > 1) bytes += "\r\n";
        bytes += n == drawn ? big : "Q" + std::to_string(n);
        for (std::size_t f = 1; f < 6; ++f) bytes += "\r\n" + std::string(f < 5 ? "answer" : "a");
    }
    write_file("base1.qzb", bytes);
    const Snapshot before = snapshot();

    const auto run = screen::replay::run_script(game::run, script_for(Ends::Welcome));
    expect_outcome(run, Outcome{Ends::Welcome, {10, 10, 10}, ""});
    // The question's last row stands above the bottom row, where its line break scrolled it:
    // the 20 MB text was printed to its end.
    EXPECT_EQ(grids_of(run.output).back().row(42), big.substr(big.size() - 80));
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
