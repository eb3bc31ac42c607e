// Golden screens of the whole game, run as zorvo-replay runs it: each case writes its bases,
// plays a key script of tests/game/scripts and compares what the script's screen and
// colours lines printed, and the exit status, with tests/game/golden/NAME.txt.
// ZORVO_UPDATE_GOLDEN=1 rewrites the golden files.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "backends/replay/harness.h"
#include "game/game.h"
#include "game_support.h"
#include "support.h"

namespace {

using namespace game_testing;
using testing_support::numbered_records;
using testing_support::read_file;
using testing_support::write_base;
using testing_support::write_file;

// Six questions of round 1, then a seventh that the file cuts off after its first answer.
std::string damaged_base() {
    write_base("damaged.tmp", numbered_records(6, "a", "Второй"));
    std::string bytes = read_file("damaged.tmp");
    std::filesystem::remove("damaged.tmp");
    return bytes + "\r\nОборванный\r\nОтвет";
}

struct Case {
    const char* name;    // golden file
    const char* script;  // key script
    std::function<void()> bases;
    // Afterwards, with the script and what it printed: the files, a second start.
    std::function<void(const std::string&, const std::string&)> check = [](const std::string&, const std::string&) {};
};

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"startup_base1_missing", "startup_error",
         [] {},
         [](const std::string& script, const std::string& output) {
             // The missing base exists afterwards, empty; the later ones were never opened.
             EXPECT_TRUE(std::filesystem::exists("base1.qzb"));
             EXPECT_EQ(std::filesystem::file_size("base1.qzb"), 0u);
             EXPECT_FALSE(std::filesystem::exists("base2.qzb"));
             EXPECT_FALSE(std::filesystem::exists("base3.qzb"));
             // The next start fails in the same way.
             EXPECT_EQ(screen::replay::run_script(game::run, script).output, output);
         }},
        {"startup_base2_three_bytes", "startup_error",
         [] {
             write_base("base1.qzb", numbered_records(10, "a", "Первый"));
             write_file("base2.qzb", "abc");
             write_base("base3.qzb", numbered_records(10, "a", "Третий"));
         }},
        {"startup_base3_five", "startup_error",
         [] {
             write_base("base1.qzb", numbered_records(6, "a", "Первый"));
             write_base("base2.qzb", numbered_records(7, "a", "Второй"));
             write_base("base3.qzb", numbered_records(5, "a", "Третий"));
         }},
        {"startup_empty_and_three", "startup_error",
         [] {
             write_base("base1.qzb", numbered_records(3, "a", "Первый"));
             write_file("base2.qzb", "");
             write_base("base3.qzb", numbered_records(10, "a", "Третий"));
         }},
        {"startup_damaged", "startup_damaged",
         [] {
             write_base("base1.qzb", numbered_records(10, "a", "Первый"));
             write_file("base2.qzb", damaged_base());
             write_base("base3.qzb", numbered_records(10, "a", "Третий"));
         }},
        {"welcome", "welcome", [] { write_bases(300); }},
        {"first_board", "first_board", [] { write_bases(); }},
        {"money_at_start", "money_at_start", [] { write_bases(); }},
        {"wrong_after_five", "wrong_after_five", [] { write_bases(); }},
        {"millionaire", "millionaire", [] { write_bases(); }},
        {"esc_menu", "esc_menu", [] { write_bases(); }},
    };
    return all;
}

TEST(GoldenScreens, Scripts) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir;
        c.bases();
        const std::string script =
            read_file(std::filesystem::path(ZORVO_SOURCE_DIR) / "tests/game/scripts" / (std::string(c.script) + ".script"));
        ASSERT_FALSE(script.empty());
        const auto result = screen::replay::run_script(game::run, script);
        std::string out = result.output;
        out += result.still_waiting ? "replay: still waiting\n" : "replay: ended with status " + std::to_string(result.status) + "\n";
        testing_support::expect_golden(std::string("game/golden/") + c.name + ".txt", out);
        c.check(script, result.output);
    }
}

}  // namespace
