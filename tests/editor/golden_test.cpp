// Golden screens: each key script of tests/editor/golden runs on the fixture bases and its
// screen and colours lines are compared with NAME.txt beside it (ZORVO_UPDATE_GOLDEN=1
// rewrites them). And the answer frame of the wizard and the browser is the game's.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "backends/replay/replay_backend.h"
#include "board/answer_frame.h"
#include "editor_support.h"

namespace editor_testing {
namespace {

using testing_support::TempDir;

struct GoldenCase {
    const char* name;
    bool missing_base2 = false;
    int status = 0;  // when the script ends the program; otherwise it is still waiting
    bool ends = false;
};
std::ostream& operator<<(std::ostream& os, const GoldenCase& c) { return os << c.name; }

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, Screens) {
    const GoldenCase& c = GetParam();
    const std::string script = testing_support::read_file(std::filesystem::path(ZORVO_SOURCE_DIR) /
                                                          "tests/editor/golden" / (std::string(c.name) + ".script"));
    ASSERT_FALSE(script.empty());
    TempDir dir;
    write_standard_bases();
    if (c.missing_base2) std::filesystem::remove("base2.qzb");
    const EditorRun run = edit(script);
    EXPECT_EQ(run.result.still_waiting, !c.ends);
    EXPECT_EQ(run.result.status, c.status);
    testing_support::expect_golden(std::string("editor/golden/") + c.name + ".txt", run.result.output);
}

INSTANTIATE_TEST_SUITE_P(Editor, Golden,
                         ::testing::Values(GoldenCase{"main_menu"}, GoldenCase{"loading_summary"},
                                           GoldenCase{"editor_menu"}, GoldenCase{"wizard_question"},
                                           GoldenCase{"wizard_answers"}, GoldenCase{"wizard_correct_answer"},
                                           GoldenCase{"wizard_round"}, GoldenCase{"round_choice"},
                                           GoldenCase{"browser"}, GoldenCase{"change_question"},
                                           GoldenCase{"change_empty_warning"},
                                           GoldenCase{"failure", true, 1, true}),
                         CaseName());

// The pixels of a screen holding only the game's answer frame.
std::vector<std::uint8_t> frame_alone() {
    std::ostringstream out;
    screen::replay::ReplayBackend backend({}, out);
    screen::Services s(backend);
    board::draw_answer_frame(s);
    return {s.display().frame(), s.display().frame() + screen::width * screen::height};
}

class AnswerFrame : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(AnswerFrame, IsTheGamesWhereNoTextStands) {
    TempDir dir;
    write_standard_bases();
    const std::string name = GetParam().name;
    const std::string script = name == "wizard"    ? to_wizard + field("Вопрос") + type("Ответ")
                               : name == "browser" ? to_browser
                                                   : to_browser + keys("Enter") + keys("Enter", 5);
    const EditorRun run = edit(script);
    const auto expected = frame_alone();
    int lit = 0, differing = 0;
    for (int y = 0; y < screen::height; ++y)
        for (int x = 0; x < screen::width; ++x) {
            if (run.used[static_cast<std::size_t>((y / 8) * screen::columns + x / 8)]) continue;
            const std::size_t i = static_cast<std::size_t>(y * screen::width + x);
            if (run.frame[i] != expected[i]) ++differing;
            if (expected[i] == 9) ++lit;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(lit, 2000);  // the frame is there, not a blank screen
}

INSTANTIATE_TEST_SUITE_P(Editor, AnswerFrame,
                         ::testing::Values(GoldenCase{"wizard"}, GoldenCase{"browser"}, GoldenCase{"change"}),
                         CaseName());

}  // namespace
}  // namespace editor_testing
