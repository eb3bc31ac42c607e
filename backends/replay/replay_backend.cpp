#include "backends/replay/replay_backend.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>

#include "screen/display.h"
#include "screen/keys.h"
#include "screen/png.h"
#include "text/cp866.h"

namespace screen::replay {
namespace {

bool parse_number(std::string_view text, double& value) {
    if (text.empty()) return false;
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc{} && ptr == end && std::isfinite(value);
}

bool parse_code(std::string_view text, int& value) {
    if (text.empty()) return false;
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc{} && ptr == end && value >= 0 && value <= 255;
}

std::string_view trim_end(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A line of a script that is not blank nor a comment: as written (without its CR), without
// blanks at its ends, its first word and the rest after a blank.
struct ScriptText {
    int number;
    std::string_view line, bare, word, arg;
};

// Calls `f` with each line of `all` that is not blank nor a comment.
template <class F>
void for_each_line(std::string_view all, F f) {
    int number = 0;
    for (std::size_t at = 0; at < all.size();) {
        std::size_t end = all.find('\n', at);
        if (end == std::string_view::npos) end = all.size();
        std::string_view line = all.substr(at, end - at);
        at = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string_view bare = trim_end(line);
        std::size_t lead = 0;
        while (lead < bare.size() && (bare[lead] == ' ' || bare[lead] == '\t')) ++lead;
        bare.remove_prefix(lead);
        if (bare.empty() || bare.front() == '#') continue;
        const auto space = bare.find(' ');
        const std::string_view word = bare.substr(0, space);
        const std::string_view arg = space == std::string_view::npos ? std::string_view{} : bare.substr(space + 1);
        f(ScriptText{number, line, bare, word, arg});
    }
}

bool is_key_word(std::string_view word) { return word == "key" || word == "code" || word == "ext" || word == "type"; }

// Opens a `png` line's file for writing: a regular file, emptied, or a new one. The look before
// the open keeps a fifo from being opened at all; O_NONBLOCK keeps one swapped in meanwhile from
// blocking the open, and the fstat after it catches that swap.
int open_png(const std::string& path, std::string& why) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        why = "not a regular file";
        return -1;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
        ::close(fd);
        return -1;
    }
    if (::ftruncate(fd, 0) != 0) {
        why = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

ScriptLine ScriptLine::of_keys(int number, const std::vector<std::string>& keys) {
    ScriptLine line{Kind::Keys, number, 0, {}};
    for (const std::string& key : keys) line.add_key(key);
    return line;
}

void ScriptLine::add_key(std::string_view key) {
    if (key.size() == 1 && key[0] != '\0') {
        text += key[0];
        return;
    }
    text += '\0';
    text += static_cast<char>(key.size());
    text += key;
}

std::size_t ScriptLine::key_count() const {
    std::size_t n = 0;
    for (std::size_t at = 0; at < text.size(); ++n) next_key(text, at);
    return n;
}

std::string next_key(const std::string& packed, std::size_t& at) {
    if (packed[at] != '\0') return std::string(1, packed[at++]);
    const auto length = static_cast<unsigned char>(packed[at + 1]);
    std::string key = packed.substr(at + 2, length);
    at += 2 + std::size_t{length};
    return key;
}

namespace {

std::vector<ScriptLine> parse_lines(std::istream& in) {
    // The whole script is read first, at most `longest_script` bytes of it, so that an
    // endless input (a device, a stream without line breaks) ends with an error.
    std::string all;
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        all.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (all.size() > longest_script) {
            throw ScriptFault{ScriptFault::Kind::Malformed, 0,
                              "the script is longer than " + std::to_string(longest_script >> 20) + " MiB"};
        }
    }
    // The lines are counted first, so that room for them is made once and exactly: a script
    // takes little more memory than its own bytes.
    std::size_t count = 0;
    bool after_keys = false;
    for_each_line(all, [&](const ScriptText& t) {
        const bool keys = is_key_word(t.word);
        count += !(keys && after_keys);
        after_keys = keys;
    });
    std::vector<ScriptLine> lines;
    lines.reserve(count);
    int number = 0;
    for_each_line(all, [&](const ScriptText& t) {
        number = t.number;
        const std::string_view line = t.line, bare = t.bare, word = t.word, arg = t.arg;
        auto fail = [&](const std::string& why) { throw ScriptFault{ScriptFault::Kind::Malformed, number, why}; };
        if (is_key_word(word)) {
            // Key lines right after key lines go into the same line.
            if (lines.empty() || lines.back().kind != ScriptLine::Kind::Keys)
                lines.push_back(ScriptLine{ScriptLine::Kind::Keys, number, 0, {}});
            ScriptLine& keys_line = lines.back();
            if (word == "key") {
                auto key = keys::from_name(arg);
                if (!key) fail("unknown key \"" + std::string(arg) + "\"");
                keys_line.add_key(*key);
            } else if (word == "code" || word == "ext") {
                int code = 0;
                if (!parse_code(arg, code)) fail(std::string(word) + " takes a code from 0 to 255");
                keys_line.add_key(word == "code" ? std::string(1, static_cast<char>(code))
                                                 : keys::extended(static_cast<unsigned char>(code)));
            } else {
                // The text runs to the end of the line as written, blanks included.
                std::string_view text = line.substr(line.find("type") + 4);
                if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
                auto converted = text::utf8_to_cp866(text);
                if (!converted) fail("type: the text is not UTF-8 of code page 866 characters");
                if (converted->empty()) fail("type needs a text");
                for (char c : *converted) keys_line.add_key(std::string_view(&c, 1));
            }
            return;
        }
        ScriptLine out{ScriptLine::Kind::Wait, number, 0, {}};
        if (word == "wait") {
            if (!parse_number(arg, out.seconds) || out.seconds < 0 || out.seconds > longest_wait) {
                fail("wait takes a number of seconds from 0 to 86400");
            }
        } else if (word == "screen" && arg.empty()) {
            out.kind = ScriptLine::Kind::Screen;
        } else if (word == "colours" && arg.empty()) {
            out.kind = ScriptLine::Kind::Colours;
        } else if (word == "png" && !arg.empty()) {
            out.kind = ScriptLine::Kind::Png;
            out.text = std::string(arg);
        } else {
            fail("unknown line \"" + std::string(bare) + "\"");
        }
        lines.push_back(std::move(out));
    });
    return lines;
}

}  // namespace

text::Result<std::vector<ScriptLine>, ScriptFault> parse_script(std::istream& in) {
    // The reading stops at the first malformed line, from inside the walk over the lines.
    try {
        return parse_lines(in);
    } catch (const ScriptFault& fault) {
        return fault;
    }
}

ReplayBackend::ReplayBackend(std::vector<ScriptLine> script, std::ostream& out, double clock_start)
    : script_(std::move(script)), out_(out), clock_(clock_start) {}

void ReplayBackend::sleep_until(double deadline) { clock_.sleep_until(deadline); }

void ReplayBackend::run_output(const ScriptLine& line, const Display& display) {
    switch (line.kind) {
        case ScriptLine::Kind::Screen:
            out_ << display.text_grid();
            break;
        case ScriptLine::Kind::Colours:
            out_ << display.colour_grid();
            break;
        case ScriptLine::Kind::Png: {
            std::string why;
            const int fd = open_png(line.text, why);
            if (fd < 0) throw ScriptFault{ScriptFault::Kind::Output, line.number, "cannot write " + line.text + ": " + why};
            const bool written = write_png(fd, display);
            if (::close(fd) != 0 || !written) {
                throw ScriptFault{ScriptFault::Kind::Output, line.number, "cannot write " + line.text};
            }
            return;
        }
        default:
            return;
    }
    out_.flush();
    if (!out_) throw ScriptFault{ScriptFault::Kind::Output, line.number, "cannot write the output"};
}

void ReplayBackend::read_on() {
    while (next_ < script_.size()) {
        const ScriptLine& line = script_[next_++];
        if (line.kind == ScriptLine::Kind::Keys) {
            keys_ = &line.text;
            keys_at_ = 0;
            return;
        }
        if (line.kind == ScriptLine::Kind::Wait) {
            clock_.allow(line.seconds);
            return;
        }
        if (display_) run_output(line, *display_);
    }
    throw ScriptExhausted{};
}

KeyPress ReplayBackend::get_key(double deadline) {
    while (!keys_ || keys_at_ == keys_->size()) {
        if (clock_.used_up()) {
            read_on();
            continue;
        }
        // Time passes up to the deadline or the end of the script's wait, whichever is first.
        if (clock_.pass_toward(deadline)) return {};
    }
    return KeyPress{next_key(*keys_, keys_at_), std::nullopt};  // a script names no physical keys
}

void ReplayBackend::finish(const Display& display) {
    while (next_ < script_.size()) {
        const ScriptLine& line = script_[next_++];
        run_output(line, display);
    }
}

}  // namespace screen::replay
