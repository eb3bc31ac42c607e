#include "backends/web/web_backend.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "backends/web/web_page.h"
#include "screen/display.h"
#include "screen/keys.h"
#include "screen/palette.h"
#include "screen/reading.h"

namespace screen::web {

std::string key_text_of_code(int code) {
    if (code >= 0 && code <= 255) return std::string(1, static_cast<char>(code));
    if (code >= 256 && code <= 511) return keys::extended(static_cast<unsigned char>(code - 256));
    return {};
}

int code_of_key_text(const std::string& key) {
    if (key.size() == 1) return static_cast<unsigned char>(key[0]);
    if (keys::is_extended(key)) return 256 + static_cast<unsigned char>(key[1]);
    return -1;
}

std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        const auto code = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (code < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
            out += escaped;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

std::string reading_json(const std::vector<reading::Row>& rows, const std::vector<std::string>& said) {
    auto strings = [](const std::vector<std::string>& lines) {
        std::string out = "[";
        for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "," : "") + json_string(lines[i]);
        return out + "]";
    };
    std::vector<std::string> whole;
    for (const reading::Row& row : rows)
        if (!row.text.empty()) whole.push_back(reading::spoken(row));
    std::string out = "{\"rows\":[";
    bool first = true;
    for (const reading::Row& row : rows) {
        if (row.text.empty()) continue;
        if (!first) out += ',';
        first = false;
        out += "{\"text\":" + json_string(row.text) + (row.selected ? ",\"selected\":true}" : ",\"selected\":false}");
    }
    return out + "],\"said\":" + strings(said) + ",\"whole\":" + strings(whole) + "}";
}

std::string offer_json(const Offer& offer) {
    std::string out = "{\"any\":";
    const int any = offer.any_key ? code_of_key_text(*offer.any_key) : -1;
    out += any < 0 ? "null" : std::to_string(any);
    out += offer.question ? ",\"question\":true" : ",\"question\":false";
    out += ",\"places\":[";
    for (std::size_t i = 0; i < offer.places.size(); ++i) {
        const Place& p = offer.places[i];
        if (i) out += ',';
        out += "{\"row\":" + std::to_string(p.row) + ",\"column\":" + std::to_string(p.column) +
               ",\"rows\":" + std::to_string(p.rows) + ",\"columns\":" + std::to_string(p.columns) + ",\"keys\":[";
        bool first = true;
        for (const std::string& key : p.keys) {
            const int code = code_of_key_text(key);
            if (code < 0) continue;
            if (!first) out += ',';
            out += std::to_string(code);
            first = false;
        }
        out += "]}";
    }
    out += "]}";
    return out;
}

WebBackend::WebBackend() { virtual_clock_ = zorvo_web_clock_start(&clock_start_) != 0; }

void WebBackend::present(const Display& display) {
    if (shown_ && display.generation() == shown_generation_) return;
    shown_generation_ = display.generation();
    shown_ = true;
    const std::vector<RowRun> runs = changed_.update(display.frame());
    if (runs.empty()) return;
    // The canvas takes bytes R, G, B, A: as little-endian words, 0xAABBGGRR.
    static const std::array<std::uint32_t, 16> words = [] {
        std::array<std::uint32_t, 16> out{};
        for (std::size_t i = 0; i < out.size(); ++i) {
            const std::uint32_t rgb = palette[i];
            out[i] = 0xFF000000u | ((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu);
        }
        return out;
    }();
    rgba_.resize(static_cast<std::size_t>(width) * height);
    runs_.clear();
    const std::uint8_t* frame = display.frame();
    for (const RowRun& run : runs) {
        const auto first = static_cast<std::size_t>(run.begin) * width;
        const auto last = static_cast<std::size_t>(run.end) * width;
        for (std::size_t i = first; i < last; ++i) rgba_[i] = words[frame[i] & 15];
        runs_.push_back(run.begin);
        runs_.push_back(run.end);
    }
    zorvo_web_present(rgba_.data(), width, height, runs_.data(), static_cast<int>(runs.size()));
}

void WebBackend::waiting(const Display& display, const Offer& offer, bool after_tick) {
    // The page hears of each wait once it can read it: the same screen with the same offer
    // is told again only after a tick, which the page counts.
    if (told_ && display.generation() == told_generation_ && offer == told_offer_ && !after_tick) return;
    // What is read is the shared reader's, as in the terminal's line mode: the rows with text
    // for the text view, and the rows to say now.
    const std::vector<std::string> said = reader_.settle(display, after_tick);
    zorvo_web_waiting(reading_json(reading::readable_rows(display), said).c_str(), offer_json(offer).c_str(),
                      after_tick ? 1 : 0);
    told_ = true;
    told_generation_ = display.generation();
    told_offer_ = offer;
}

double WebBackend::monotonic() { return virtual_clock_ ? now_ : zorvo_web_now_ms() / 1000.0; }

double WebBackend::clock_seconds() {
    if (virtual_clock_) return std::fmod(clock_start_ + now_, 86400.0);
    return zorvo_web_local_seconds();
}

void WebBackend::sleep_until(double deadline) {
    zorvo_web_save_bases();
    if (virtual_clock_) {
        now_ = std::max(now_, deadline);
        return;
    }
    const double ms = (deadline - monotonic()) * 1000.0;
    if (ms > 0) zorvo_web_sleep(ms);
}

KeyPress WebBackend::get_key(double deadline) {
    // What the program wrote reaches the page's storage before it waits again.
    zorvo_web_save_bases();
    while (true) {
        double seconds = 0;
        int position = -1;
        int caps_lock = 0;
        const int event = zorvo_web_take_event(&seconds, &position, &caps_lock);
        if (event == zorvo_web_wait_event) {
            // Only the virtual clock takes the page's waits; real time passes by itself.
            if (virtual_clock_) resume_at_ = std::max(resume_at_, now_) + seconds;
            continue;
        }
        if (event >= 0) {
            std::string key = key_text_of_code(event);
            if (key.empty()) continue;
            if (position < 0 || position > 127) return {std::move(key), std::nullopt, caps_lock != 0};
            return {std::move(key), static_cast<char>(position), caps_lock != 0};
        }
        if (virtual_clock_) {
            // As zorvo-replay reads its script: with the allowed time used up, even a look
            // that would not wait takes the page's next event first, so a poll between
            // pauses sees the keys in the order they were queued and the clock stands still.
            if (now_ >= resume_at_) {
                zorvo_web_wait(-1);
                continue;
            }
            if (deadline <= now_) return {};
            now_ = std::min(deadline, resume_at_);
            if (now_ >= deadline) return {};
            continue;
        }
        const double now = monotonic();
        if (deadline <= now) return {};
        zorvo_web_wait(std::isinf(deadline) ? -1 : (deadline - now) * 1000.0);
    }
}

}  // namespace screen::web
