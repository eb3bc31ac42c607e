#pragma once
// The headless back end: a virtual clock and keys from a script. Reading the script, a
// `screen`, `colours` or `png` line runs at once, and the first key or `wait` line ends
// the reading: a key line hands its keys to the program, a wait line lets its time pass
// and the reading goes on at the first look for a key after it.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "screen/backend.h"
#include "screen/virtual_clock.h"
#include "text/result.h"

namespace screen::replay {

// One line of a script; consecutive key lines are one Keys line, since reading a key line does
// nothing but hand its keys on.
struct ScriptLine {
    enum class Kind { Keys, Wait, Screen, Colours, Png };
    Kind kind;
    int number;          // 1-based line number in the script (of the first, for keys)
    double seconds = 0;  // Wait
    // Keys: the key texts in order, packed as add_key packs them, so that a script takes about
    // its own size in memory; Png: the file.
    std::string text;

    static ScriptLine of_keys(int number, const std::vector<std::string>& keys);
    // Appends a key text: a character other than NUL as itself, any other text as a NUL, its
    // length and its bytes.
    void add_key(std::string_view key);
    std::size_t key_count() const;
};

// The key packed at `at` in a Keys line's text; `at` moves past it.
std::string next_key(const std::string& packed, std::size_t& at);

// Why a script could not run to its end: a line that is not part of the script language
// (found before the run starts), or an output line (`screen`, `colours`, `png`) whose
// output could not be written (thrown from the run, which then ends). A `png` file must be a
// regular file or a new one: a fifo or a device is refused without being opened for writing,
// so that the run never blocks on it.
struct ScriptFault {
    enum class Kind { Malformed, Output };
    Kind kind;
    int line;             // 1-based; 0 for the script as a whole (too long)
    std::string message;  // what is wrong with the line, for the line's report
};

// The longest `wait` line, in seconds: one day of virtual time. A wait costs the program's
// own steps meanwhile (an animation runs all through it), so its length is bounded.
inline constexpr double longest_wait = 86400.0;
// The longest script read, in bytes; a script is a few kilobytes of text.
inline constexpr std::size_t longest_script = 16u << 20;

// Parses a whole script; fails (Malformed) at the first malformed line, and for a script
// longer than `longest_script` (as line 0).
text::Result<std::vector<ScriptLine>, ScriptFault> parse_script(std::istream& in);

// Thrown when the program looks for a key and the script has nothing more to give.
struct ScriptExhausted {};

class ReplayBackend : public Backend {
public:
    // `clock_start`: the virtual clock's reading in seconds since midnight at the start.
    ReplayBackend(std::vector<ScriptLine> script, std::ostream& out, double clock_start = 43200.0);

    void present(const Display& display) override { display_ = &display; }
    KeyPress get_key(double deadline) override;
    void sleep_until(double deadline) override;
    double monotonic() override { return clock_.now(); }
    double clock_seconds() override { return clock_.clock_seconds(); }

    // After the program has ended: runs the remaining screen, colours and png lines.
    // Output lines throw a ScriptFault (Output) when their output cannot be written.
    void finish(const Display& display);

private:
    // Runs output lines; returns at the first key or wait line (consumed) or the end.
    void read_on();
    void run_output(const ScriptLine& line, const Display& display);

    std::vector<ScriptLine> script_;
    std::size_t next_ = 0;
    std::ostream& out_;
    const Display* display_ = nullptr;
    const std::string* keys_ = nullptr;  // the Keys line being handed on, from keys_at_
    std::size_t keys_at_ = 0;
    VirtualClock clock_;  // a wait line allows its time; the script is read on once it is used up
};

}  // namespace screen::replay
