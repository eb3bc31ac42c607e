// Bad bases and bad places through the whole editor, as the real program runs: each case
// makes its bases in a fresh directory, runs editor::run from the main menu to the loading
// screen and checks that it ends in the base summary or in the failure screen with its
// message, with the status that goes with it, without waiting for a key the script does
// not give, and with every file of the directory exactly as it was: the editor writes
// nothing while it loads, and leaves nothing behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bases/bases.h"
#include "editor_support.h"
#include "text/cp866.h"

namespace editor_testing {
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

// Ten records, the first with a question of 20 MB.
std::string twenty_megabyte_field() {
    const std::string bytes = testing_support::letters(20u * 1024 * 1024);
    const std::string rest = round_base_bytes(10, 1);
    return bytes + rest.substr(rest.find("\r\n"));
}

// ---- Runs ----

struct Outcome {
    bool loads = false;               // the summary; else the failure screen
    std::array<int, 3> counts{0, 0, 0};
    std::string message;              // of the failure
    std::string path;                 // the base the failure names
};

// What the loading must come to on the bases in the directory: the first base that does
// not load stops it with its message, else the counts within the editor's capacities.
Outcome by_loading() {
    Outcome o;
    for (int round = 1; round <= 3; ++round) {
        const auto path = bases::base_path(round);
        auto loaded = bases::load_base(path, bases::editor_capacities.of(round));
        if (!loaded) {
            o.message = bases::message(loaded.error());
            o.path = path.string();
            return o;
        }
        o.counts[static_cast<std::size_t>(round - 1)] = static_cast<int>(loaded->size());
    }
    o.loads = true;
    return o;
}

// Enter on "Начать редактирование" loads; the screen line shows what it came to. After the
// counts: "Назад", and Enter on the main menu's item 4 ends the program.
std::string script_for(const Outcome& o) {
    return o.loads ? keys("Enter") + "screen\n" + keys("Down") + keys("Enter") + keys("Enter")
                   : keys("Enter") + "screen\n" + keys("x");
}

void expect_outcome(const EditorRun& run, const Outcome& o) {
    EXPECT_FALSE(run.result.still_waiting) << "the editor waited for a key the script does not give";
    ASSERT_EQ(run.screens.size(), 1u);
    const Grid& g = run.screens[0];
    EXPECT_EQ(cells(g, 5, 17, 48), "║ Идет загрузка баз вопросов brevintor zorvo...║");
    if (o.loads) {
        EXPECT_EQ(run.result.status, 0);
        const char* const captions[3] = {"Загружено вопросов первого раунда: ", "Загружено вопросов второго раунда: ",
                                         "Загружено вопросов третьего раунда: "};
        for (int i = 0; i < 3; ++i) {
            const std::string expected =
                captions[i] + (" " + std::to_string(o.counts[static_cast<std::size_t>(i)]) + " ");
            EXPECT_EQ(cells(g, 7 + i, 19, static_cast<int>(text::utf8_to_cp866(expected)->size())), expected);
        }
        EXPECT_EQ(cells(g, 20, 26, 28), "║+         Далее           ║");
    } else {
        EXPECT_EQ(run.result.status, 1);
        EXPECT_EQ(trimmed(g, 29), "  " + o.message);
        EXPECT_EQ(trimmed(g, 30), "  " + o.path);
        EXPECT_EQ(trimmed(g, 31), "  Нажмите любую клавишу");
        EXPECT_EQ(trimmed(g, 7), "                ║" + std::string(46, ' ') + "║") << "no counts";
    }
}

// ---- The table ----

struct Case {
    std::string name;
    std::function<void()> make;      // writes the directory's bases
    std::optional<Outcome> fixed;    // the ending, where it does not come from loading
    std::optional<bool> loading_loads;  // for loaded content: whether the reading rules let it load
    bool as_user_only = false;       // root reads anything
    std::function<void()> same_as;   // bases the run must look exactly like
};

// The places a base can be that are not a readable regular file, and what loading says.
struct Place {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* message;
    bool as_user_only = false;
};

const std::vector<Place>& places() {
    static const std::vector<Place> all = {
        {"missing", [](const fs::path&) {}, "File not found"},
        {"directory", [](const fs::path& p) { fs::create_directory(p); }, "File not found"},
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "File not found"},
        {"link_to_dev_null", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }, "File not found"},
        {"link_to_dev_zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "File not found"},
        {"link_loop", [](const fs::path& p) { fs::create_symlink(p, p); }, "File not found"},
        {"dangling_link", [](const fs::path& p) { fs::create_symlink("nowhere.qzb", p); }, "File not found"},
        {"unreadable",
         [](const fs::path& p) {
             write_file(p, round_base_bytes(10, 1));
             fs::permissions(p, fs::perms::none);
         },
         "Cannot read file", true},
        {"three_bytes", [](const fs::path& p) { write_file(p, "abc"); }, "Input past end of file"},
    };
    return all;
}

std::vector<Case> cases() {
    std::vector<Case> all;
    // Base 1 fails first of all; base 3 after the other two have loaded.
    for (int round : {1, 3}) {
        for (const Place& p : places()) {
            Outcome o;
            o.message = p.message;
            o.path = bases::base_path(round).string();
            all.push_back({"base" + std::to_string(round) + "_" + p.name,
                           [round, make = p.make] {
                               write_bases_but(round);
                               make(bases::base_path(round));
                           },
                           o, std::nullopt, p.as_user_only, {}});
        }
    }
    auto content = [&](std::string name, std::function<std::string()> bytes, bool loads,
                       std::function<void()> same_as = {}) {
        all.push_back({std::move(name),
                       [bytes] {
                           write_bases_but(1);
                           write_file("base1.qzb", bytes());
                       },
                       std::nullopt, loads, false, std::move(same_as)});
    };
    content("garbage", [] { return garbage(true); }, false);
    content("garbage_without_ctrl_z", [] { return garbage(false); }, false);
    content("garbage_in_sound_records", garbage_records, true);
    content("nul_filled", [] { return std::string(4096, '\0'); }, false);
    content("ctrl_z_inside_a_record",
            [] {
                std::string b = round_base_bytes(10, 1);
                return b.insert(b.find(*text::utf8_to_cp866("Ответ 8 B")), 1, '\x1a');
            },
            false);
    content("empty_line_after_the_last_record", [] { return round_base_bytes(10, 1) + "\r\n\r\n"; }, false);
    content("lf_only", [] { return round_base_bytes(10, 1, "\n"); }, false);
    content("cr_only", [] { return round_base_bytes(10, 1, "\r"); }, true, [] { write_bases_but(0); });
    content("twenty_megabyte_field", twenty_megabyte_field, true);
    // A base that cannot be written is read all the same.
    all.push_back({"base1_read_only_file",
                   [] {
                       write_bases_but(0);
                       fs::permissions("base1.qzb", static_cast<fs::perms>(0444));
                   },
                   Outcome{true, {10, 10, 10}, "", ""}, std::nullopt, false, {}});
    // The other bases hold more than the capacities as well: the summary shows 300, 600, 600.
    all.push_back({"fifty_megabytes",
                   [] {
                       write_file("base1.qzb", fifty_megabytes(1));
                       write_file("base2.qzb", round_base_bytes(650, 2));
                       write_file("base3.qzb", round_base_bytes(650, 3));
                   },
                   Outcome{true, {300, 600, 600}, "", ""}, std::nullopt, false, {}});
    return all;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class EditorBadInputs : public ::testing::TestWithParam<Case> {};

TEST_P(EditorBadInputs, EndsInTheSummaryOrTheMessageAndWritesNothing) {
    const Case& c = GetParam();
    if (c.as_user_only && ::geteuid() == 0) GTEST_SKIP() << "root reads anything";
    TempDir dir;
    c.make();
    const Snapshot before = snapshot();
    const Outcome expected = c.fixed ? *c.fixed : by_loading();
    if (c.loading_loads) {
        EXPECT_EQ(expected.loads, *c.loading_loads) << "the reading rules give another ending";
    }

    const Watchdog watchdog;
    const EditorRun run = edit(script_for(expected));
    expect_outcome(run, expected);
    EXPECT_EQ(snapshot(), before) << "the directory changed";

    if (c.same_as) {
        TempDir reference;
        c.same_as();
        EXPECT_EQ(edit(script_for(expected)).result.output, run.result.output);
    }
}

INSTANTIATE_TEST_SUITE_P(Editor, EditorBadInputs, ::testing::ValuesIn(cases()), CaseName());

}  // namespace
}  // namespace editor_testing
