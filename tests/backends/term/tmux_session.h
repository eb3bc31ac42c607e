#pragma once
// Programs in a real terminal emulator for the tests: a private tmux server with one
// detached session, keys sent with send-keys, the screen read with capture-pane; and the
// comparison of a captured pane with the grid a program shows on the replay back end.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backends/term/cell_art.h"
#include "backends/term/painter.h"
#include "support.h"

namespace termtest {

struct Result {
    int status = -1;
    std::string out;
};

// Runs a program without a shell (in a UTF-8 locale, input from /dev/null) and returns
// its exit status and standard output.
Result run(const std::vector<std::string>& argv);
bool have_tmux();
// `s` in single quotes for the shell (it holds none itself).
std::string quoted(const std::string& s);
// The lines of a capture, trailing blanks removed.
std::vector<std::string> lines_of(const std::string& text);

// A program in a detached tmux session on a private server (its socket named for this
// process), in a temporary directory that is the current one meanwhile and that also
// receives the program's exit status and the terminal settings before and after it.
class InTmux {
public:
    // Runs `program` (a shell word list: the program's path, quoted, and its arguments) with
    // the environment `env` (NAME=VALUE ...) and PROGRAM_PID_FILE naming the file for its
    // process id, in a session of `width` x `height` cells. `shape`: the shell commands
    // around it, where PROGRAM stands for the program. `prepare` runs in the directory first.
    InTmux(int width, int height, const std::string& env, const std::string& program,
           const std::string& shape = "PROGRAM", const std::function<void()>& prepare = {});
    ~InTmux();  // kills the server
    InTmux(const InTmux&) = delete;
    InTmux& operator=(const InTmux&) = delete;

    bool started() const { return started_; }
    Result tmux(std::vector<std::string> args) const;
    // The pane's text; with `escapes` also its colours as escape sequences.
    std::string capture(bool escapes) const;
    void keys(const std::vector<std::string>& keys) const;  // send-keys arguments
    void resize(int width, int height) const;
    // Polls the pane until `ok` holds for the capture, for up to `seconds`.
    bool wait_for(const std::function<bool(const std::string&)>& ok, bool escapes = false, double seconds = 10) const;
    bool wait_for_text(const std::string& text, double seconds = 10) const;
    // The program's exit status once it ended within `seconds`.
    std::optional<int> exit_status(double seconds = 10) const;
    // Whether the terminal settings after the program are those before it.
    bool settings_restored() const;
    // The pane's modes as tmux reports them: "alternate=0 cursor=1 wrap=1" on a terminal
    // that shows the normal screen with a visible cursor and automatic wrap.
    std::string modes() const;
    pid_t program_pid() const;
    const std::filesystem::path& dir() const { return dir_.path(); }

private:
    testing_support::TempDir dir_;
    std::string socket_;
    bool started_ = false;
};

// The first difference between the text of a pane and a grid, or empty when the pane's
// top left 80x43 cells show the grid. Cells marked in `ignore` (row by row) are skipped.
std::string difference(const std::string& pane, const screen::term::Grid& grid, const std::vector<bool>& ignore = {});
// The first cell whose character or colour in a capture with escapes (capture-pane -e)
// differs from the grid's; blanks are not compared for colour.
std::string colour_difference(const std::string& pane, const screen::term::Grid& grid,
                              screen::term::ColourMode mode, const std::vector<bool>& ignore = {});
// What a terminal shows for palette colour `colour` in `mode`.
std::uint32_t shown_rgb(screen::term::ColourMode mode, int colour);

}  // namespace termtest
