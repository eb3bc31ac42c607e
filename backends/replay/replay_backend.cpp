#include "backends/replay/replay_backend.h"

#include <charconv>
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

}  // namespace

std::vector<ScriptLine> parse_script(std::istream& in) {
    // The whole script is read first, at most `longest_script` bytes of it, so that an
    // endless input (a device, a stream without line breaks) ends with an error.
    std::string all;
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        all.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (all.size() > longest_script) {
            throw ScriptError{0, "the script is longer than " + std::to_string(longest_script >> 20) + " MiB"};
        }
    }
    std::vector<ScriptLine> lines;
    std::istringstream source(std::move(all));
    std::string raw;
    int number = 0;
    while (std::getline(source, raw)) {
        ++number;
        std::string_view line = raw;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string_view bare = trim_end(line);
        size_t lead = 0;
        while (lead < bare.size() && (bare[lead] == ' ' || bare[lead] == '\t')) ++lead;
        bare.remove_prefix(lead);
        if (bare.empty() || bare.front() == '#') continue;
        const auto space = bare.find(' ');
        const std::string_view word = bare.substr(0, space);
        const std::string_view arg = space == std::string_view::npos ? std::string_view{} : bare.substr(space + 1);
        auto fail = [&](const std::string& why) { throw ScriptError{number, why}; };
        ScriptLine out{ScriptLine::Kind::Keys, number, {}, 0, {}};
        if (word == "key") {
            auto key = keys::from_name(arg);
            if (!key) fail("unknown key \"" + std::string(arg) + "\"");
            out.keys.push_back(*key);
        } else if (word == "code" || word == "ext") {
            int code = 0;
            if (!parse_code(arg, code)) fail(std::string(word) + " takes a code from 0 to 255");
            out.keys.push_back(word == "code" ? std::string(1, static_cast<char>(code))
                                              : keys::extended(static_cast<unsigned char>(code)));
        } else if (word == "type") {
            // The text runs to the end of the line as written, blanks included.
            std::string_view text = line.substr(line.find("type") + 4);
            if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
            auto converted = text::utf8_to_cp866(text);
            if (!converted) fail("type: the text is not UTF-8 of code page 866 characters");
            if (converted->empty()) fail("type needs a text");
            for (char c : *converted) out.keys.emplace_back(1, c);
        } else if (word == "wait") {
            out.kind = ScriptLine::Kind::Wait;
            if (!parse_number(arg, out.seconds) || out.seconds < 0 || out.seconds > longest_wait) {
                fail("wait takes a number of seconds from 0 to 86400");
            }
        } else if (word == "screen" && arg.empty()) {
            out.kind = ScriptLine::Kind::Screen;
        } else if (word == "colours" && arg.empty()) {
            out.kind = ScriptLine::Kind::Colours;
        } else if (word == "png" && !arg.empty()) {
            out.kind = ScriptLine::Kind::Png;
            out.file = std::string(arg);
        } else {
            fail("unknown line \"" + std::string(bare) + "\"");
        }
        lines.push_back(std::move(out));
    }
    return lines;
}

ReplayBackend::ReplayBackend(std::vector<ScriptLine> script, std::ostream& out, double clock_start)
    : script_(std::move(script)), out_(out), clock_start_(clock_start) {}

double ReplayBackend::clock_seconds() { return std::fmod(clock_start_ + now_, 86400.0); }

void ReplayBackend::sleep_until(double deadline) {
    if (deadline > now_) now_ = deadline;
}

void ReplayBackend::run_output(const ScriptLine& line, const Display& display) {
    switch (line.kind) {
        case ScriptLine::Kind::Screen:
            out_ << display.text_grid();
            break;
        case ScriptLine::Kind::Colours:
            out_ << display.colour_grid();
            break;
        case ScriptLine::Kind::Png:
            if (!write_png(line.file, display)) throw OutputError{line.number, "cannot write " + line.file};
            return;
        default:
            return;
    }
    out_.flush();
    if (!out_) throw OutputError{line.number, "cannot write the output"};
}

void ReplayBackend::read_on() {
    while (next_ < script_.size()) {
        const ScriptLine& line = script_[next_++];
        if (line.kind == ScriptLine::Kind::Keys) {
            keys_.insert(keys_.end(), line.keys.begin(), line.keys.end());
            return;
        }
        if (line.kind == ScriptLine::Kind::Wait) {
            resume_at_ = now_ + line.seconds;
            return;
        }
        if (display_) run_output(line, *display_);
    }
    throw ScriptExhausted{};
}

KeyPress ReplayBackend::get_key(double deadline) {
    while (keys_.empty()) {
        if (now_ >= resume_at_) {
            read_on();
            continue;
        }
        // Time passes up to the deadline or the end of the script's wait, whichever is first.
        if (deadline <= now_) return {};
        now_ = std::min(deadline, resume_at_);
        if (now_ >= deadline) return {};
    }
    KeyPress key{std::move(keys_.front()), std::nullopt};  // a script names no physical keys
    keys_.pop_front();
    return key;
}

void ReplayBackend::finish(const Display& display) {
    while (next_ < script_.size()) {
        const ScriptLine& line = script_[next_++];
        run_output(line, display);
    }
}

}  // namespace screen::replay
