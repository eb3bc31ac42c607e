// The game and the editor in a real terminal emulator: each runs in tmux on the terminal
// back end, driven by send-keys, and at every step the captured pane must show what the
// same program shows on the replay back end after the same keys (the text as the replay's
// text grid has it, the pixel graphics as the terminal draws them, the colours).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "backends/replay/replay_backend.h"
#include "backends/term/cell_art.h"
#include "editor/editor.h"
#include "game/game.h"
#include "screen/keys.h"
#include "screen/services.h"
#include "support.h"
#include "tmux_session.h"

namespace {

using screen::term::ColourMode;
using screen::term::Grid;
using termtest::InTmux;

using Program = int (*)(screen::Services&);

// What `program` shows after `keys` on the replay back end, in the current directory,
// with the clock starting at `clock`.
Grid replay_grid(Program program, const std::vector<std::string>& keys, double clock) {
    std::vector<screen::replay::ScriptLine> script;
    for (const auto& key : keys)
        script.push_back(screen::replay::ScriptLine::of_keys(static_cast<int>(script.size() + 1), {key}));
    std::ostringstream out;
    screen::replay::ReplayBackend backend(script, out, clock);
    screen::Services services(backend);
    try {
        program(services);
    } catch (const screen::replay::ScriptExhausted&) {
    }
    return screen::term::compose(services.display(), screen::term::PixelStyle::Braille);
}

// What the program shows after `keys`, and the cells that change with the clock (the
// game's random greeting): those are not compared, as the clock of a run in the terminal
// cannot be chosen.
struct Expected {
    Grid grid;
    std::vector<bool> varies;
};

Expected expected_after(Program program, const std::vector<std::string>& keys) {
    Expected e{replay_grid(program, keys, 43200.0), std::vector<bool>(screen::columns * screen::rows)};
    for (double clock : {0.5, 3600.25, 12345.6, 29999.9, 50000.1, 61234.75, 72000.3, 86399.0}) {
        const Grid other = replay_grid(program, keys, clock);
        for (std::size_t i = 0; i < other.size(); ++i)
            if (other[i] != e.grid[i]) e.varies[i] = true;
    }
    return e;
}

// Three bases whose questions are all the same, so that the question drawn (from the
// clock, which differs between the two runs) does not change the screen.
void write_same_questions() {
    for (int round = 1; round <= 3; ++round)
        testing_support::write_base("base" + std::to_string(round) + ".qzb",
                                    std::vector<testing_support::Fields>(
                                        12, {"Сколько ног у паука?", "Шесть", "Восемь", "Десять", "Четыре", "b"}));
}

struct Step {
    const char* what;
    std::vector<std::string> send;  // send-keys arguments
    std::vector<std::string> keys;  // the key texts the program receives
    bool compare = true;            // false for an animated screen
};

void run_steps(Program program, const std::string& name, const std::vector<Step>& steps) {
    if (!termtest::have_tmux()) GTEST_SKIP() << "tmux is not installed";
    const auto mode = ColourMode::Colour256;
    InTmux tmux(screen::columns, screen::rows, "TERM=xterm-256color COLORTERM=",
                termtest::quoted(ZORVO_TERM_RUN) + " " + name, "PROGRAM", write_same_questions);
    ASSERT_TRUE(tmux.started());
    std::vector<std::string> sent;
    for (const auto& step : steps) {
        tmux.keys(step.send);
        sent.insert(sent.end(), step.keys.begin(), step.keys.end());
        if (!step.compare) continue;
        const Expected want = expected_after(program, sent);
        int compared = 0;
        for (std::size_t i = 0; i < want.grid.size(); ++i) compared += want.grid[i].ch != U' ' && !want.varies[i];
        ASSERT_GT(compared, 100) << step.what << ": too little of the screen stays the same at other clocks";
        auto text_difference = [&](const std::string& pane) { return termtest::difference(pane, want.grid, want.varies); };
        auto colour_difference = [&](const std::string& pane) {
            return termtest::colour_difference(pane, want.grid, mode, want.varies);
        };
        ASSERT_TRUE(tmux.wait_for([&](const std::string& pane) { return text_difference(pane).empty(); }))
            << step.what << "\n"
            << text_difference(tmux.capture(false));
        EXPECT_TRUE(tmux.wait_for([&](const std::string& pane) { return colour_difference(pane).empty(); }, true, 2))
            << step.what << "\n"
            << colour_difference(tmux.capture(true));
    }
    tmux.keys({"C-c"});
    EXPECT_EQ(tmux.exit_status(), 130);
    EXPECT_TRUE(tmux.settings_restored());
}

TEST(ProgramsInTmux, GameFromTheLoadingScreenToAQuestion) {
    using namespace screen::keys;
    run_steps(game::run, "game",
              {
                  {"the loading screen under the welcome box", {}, {}},
                  {"the rules screen (animated)", {"x"}, {"x"}, false},
                  {"the first question with its answers", {"x"}, {"x"}},
                  {"the second question after a right answer", {"b"}, {"b"}},
                  {"the Esc menu", {"Escape"}, {esc}},
              });
}

TEST(ProgramsInTmux, EditorMenusAndRussianTyping) {
    using namespace screen::keys;
    run_steps(editor::run, "editor",
              {
                  {"the main menu", {}, {}},
                  {"the loading screen and its summary menu", {"Enter"}, {enter}},
                  {"the editor menu", {"Enter"}, {enter}},
                  {"the wizard's first field in the answer frame", {"Enter"}, {enter}},
                  {"Russian text typed into it", {"-l", "Паук"}, {"\x8f", "\xa0", "\xe3", "\xaa"}},
                  {"Esc back to the editor menu", {"Escape"}, {esc}},
              });
}

// The line mode: a small terminal (a braille display's line, a screen reader's) gets the
// screen as lines of text, only what changed at each wait, and plays by keys as ever.
TEST(ProgramsInTmux, TheLineModeWritesTheQuestionAndAnswersAsLinesAndAnswersByKeys) {
    if (!termtest::have_tmux()) GTEST_SKIP() << "tmux is not installed";
    InTmux tmux(60, 20, "TERM=xterm-256color", termtest::quoted(ZORVO_TERM_RUN) + " game-lines", "PROGRAM",
                write_same_questions);
    ASSERT_TRUE(tmux.started());
    EXPECT_TRUE(tmux.wait_for_text("Загружено вопросов первого раунда: 12")) << tmux.capture(false);  // the loading summary
    tmux.keys({"x"});
    tmux.keys({"x"});
    ASSERT_TRUE(tmux.wait_for_text("Сколько ног у паука?")) << tmux.capture(false);
    ASSERT_TRUE(tmux.wait_for_text("A: Шесть   B: Восемь")) << tmux.capture(false);
    ASSERT_TRUE(tmux.wait_for_text("C: Десять   D: Четыре")) << tmux.capture(false);
    // No cell painting: no box drawing, the terminal's own screen with its cursor.
    const std::string pane = tmux.capture(false);
    EXPECT_EQ(pane.find("═"), std::string::npos) << pane;
    EXPECT_EQ(tmux.modes().substr(0, 11), "alternate=0") << tmux.modes();
    // b is right: the level reached is written, the same question is not written again.
    tmux.keys({"b"});
    ASSERT_TRUE(tmux.wait_for_text("Ваш уровень: 1")) << tmux.capture(false);
    std::size_t questions = 0;
    for (const std::string& line : termtest::lines_of(tmux.capture(false)))
        questions += line.find("Сколько ног у паука?") != std::string::npos;
    EXPECT_EQ(questions, 1u) << tmux.capture(false);
    tmux.keys({"C-c"});
    EXPECT_EQ(tmux.exit_status(), 130);
    EXPECT_TRUE(tmux.settings_restored());
}

}  // namespace
