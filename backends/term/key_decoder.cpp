#include "backends/term/key_decoder.h"

#include <optional>

#include "screen/keys.h"
#include "text/cp866.h"

namespace screen::term {
namespace {

constexpr char esc_byte = '\x1b';
// Longer than any key's sequence: a run of parameter bytes past this is noise, dropped.
constexpr std::size_t longest_sequence = 32;

bool in_range(unsigned char b, unsigned char low, unsigned char high) { return b >= low && b <= high; }

// The first number of a control sequence's parameters ("15" of "15;2"), or 1 when there
// is none, as terminals mean it.
int first_parameter(std::string_view params) {
    int value = 0;
    bool any = false;
    for (char c : params) {
        if (c < '0' || c > '9') break;
        any = true;
        value = value * 10 + (c - '0');
        if (value > 10000) return -1;
    }
    return any ? value : 1;
}

// Keys whose final letter is the same after CSI and SS3: the cursor keys, Home, End and
// F1..F4 (xterm sends modified F1..F4 as CSI 1;2P and so on).
std::optional<std::string> cursor_key(char final) {
    switch (final) {
        case 'A': return keys::up;
        case 'B': return keys::down;
        case 'C': return keys::right;
        case 'D': return keys::left;
        case 'H': return keys::home;
        case 'F': return keys::end;
        case 'P': return keys::function_key(1);
        case 'Q': return keys::function_key(2);
        case 'R': return keys::function_key(3);
        case 'S': return keys::function_key(4);
        default: return std::nullopt;
    }
}

// CSI n ~ of VT220, xterm and rxvt.
std::optional<std::string> tilde_key(int n) {
    switch (n) {
        case 1: case 7: return keys::home;
        case 2: return keys::insert;
        case 3: return keys::del;
        case 4: case 8: return keys::end;
        case 5: return keys::page_up;
        case 6: return keys::page_down;
        case 11: case 12: case 13: case 14: case 15: return keys::function_key(n - 10);
        case 17: case 18: case 19: case 20: case 21: return keys::function_key(n - 11);
        case 23: return keys::function_key(11);
        case 24: return keys::function_key(12);
        default: return std::nullopt;
    }
}

// A control sequence: parameter bytes and a final byte. Private sequences (parameters
// starting with < = > ?) are answers and reports, never keys. Modifiers (Ctrl+Up is
// CSI 1;5A) are ignored: the key is the key.
std::optional<std::string> csi_key(std::string_view params, char final) {
    if (!params.empty() && in_range(static_cast<unsigned char>(params[0]), '<', '?')) return std::nullopt;
    if (final == '~') return tilde_key(first_parameter(params));
    return cursor_key(final);
}

// SS3 (ESC O): cursor and F1..F4 in application mode, and the keypad in application
// keypad mode.
std::optional<std::string> ss3_key(char final) {
    if (auto key = cursor_key(final)) return key;
    if (final == 'M') return keys::enter;
    if (final >= 'j' && final <= 'y') return std::string(1, "*+,-./0123456789"[final - 'j']);
    if (final == 'X') return std::string("=");
    return std::nullopt;
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes) {
    held_.append(bytes);
    decode();
}

std::string KeyDecoder::take_key() {
    if (keys_.empty()) return {};
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

void KeyDecoder::expire() {
    if (held_.empty()) return;
    if (held_[0] == esc_byte) {
        if (held_.size() == 1) {
            emit(keys::esc);
        } else if (held_.size() == 2 && (held_[1] == '[' || held_[1] == 'O')) {
            // Esc and then [ or O typed at once (Alt+[ sends this): two keys.
            emit(keys::esc);
            emit(std::string(1, held_[1]));
        }
        // A longer sequence cut short is dropped: it was a key the terminal sent, not typing.
    }
    // A UTF-8 character cut short is dropped.
    held_.clear();
    after_cr_ = false;
}

void KeyDecoder::decode() {
    while (!held_.empty()) {
        const auto b = static_cast<unsigned char>(held_[0]);
        if (b == 0x1b) {
            if (!decode_escape()) return;
            after_cr_ = false;
            continue;
        }
        if (b >= 0x80) {
            if (!decode_utf8()) return;
            after_cr_ = false;
            continue;
        }
        held_.erase(0, 1);
        bool cr = false;
        switch (b) {
            case '\r':
                emit(keys::enter);
                cr = true;
                break;
            case '\n':
                // Enter sends CR, or CR LF in the terminal's newline mode; a lone LF is Ctrl+J
                // or a pasted line break: Enter as well.
                if (!after_cr_) emit(keys::enter);
                break;
            case 0x7f:
            case 0x08:
                emit(keys::backspace);
                break;
            case 0:
                break;  // Ctrl+Space; a lone code 0 would be read as half an extended key
            default:
                emit(std::string(1, static_cast<char>(b)));
                break;
        }
        after_cr_ = cr;
    }
}

bool KeyDecoder::decode_escape() {
    if (held_.size() < 2) return false;
    const char second = held_[1];
    if (second == '[') {
        std::size_t i = 2;
        if (i < held_.size() && held_[i] == '[') {
            // The linux console's F1..F5: ESC [ [ A .. ESC [ [ E.
            if (i + 1 >= held_.size()) return false;
            const char f = held_[i + 1];
            if (f >= 'A' && f <= 'E') emit(keys::function_key(f - 'A' + 1));
            held_.erase(0, i + 2);
            return true;
        }
        const std::size_t start = i;
        while (i < held_.size() && in_range(static_cast<unsigned char>(held_[i]), 0x30, 0x3F)) ++i;
        const std::size_t params_end = i;
        while (i < held_.size() && in_range(static_cast<unsigned char>(held_[i]), 0x20, 0x2F)) ++i;
        if (i >= held_.size()) {
            if (held_.size() <= longest_sequence) return false;
            held_.erase(0, i);  // noise
            return true;
        }
        const auto final = static_cast<unsigned char>(held_[i]);
        if (!in_range(final, 0x40, 0x7E)) {
            // Broken off by a byte that cannot end a sequence: drop what came before it.
            held_.erase(0, i);
            return true;
        }
        const bool intermediates = i != params_end;
        if (!intermediates) {
            if (auto key = csi_key(std::string_view(held_).substr(start, params_end - start), static_cast<char>(final)))
                emit(*key);
        }
        held_.erase(0, i + 1);
        return true;
    }
    if (second == 'O') {
        if (held_.size() < 3) return false;
        if (auto key = ss3_key(held_[2])) emit(*key);
        held_.erase(0, 3);
        return true;
    }
    // ESC and then anything else (another ESC, a letter: Alt+letter sends this) is the Esc
    // key; the next byte is a key of its own.
    emit(keys::esc);
    held_.erase(0, 1);
    return true;
}

bool KeyDecoder::decode_utf8() {
    const auto lead = static_cast<unsigned char>(held_[0]);
    std::size_t length = 0;
    if (in_range(lead, 0xC2, 0xDF)) length = 2;
    else if (in_range(lead, 0xE0, 0xEF)) length = 3;
    else if (in_range(lead, 0xF0, 0xF4)) length = 4;
    if (length == 0) {
        held_.erase(0, 1);  // not a lead byte
        return true;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= held_.size()) return false;  // the rest is still to come
        if ((static_cast<unsigned char>(held_[i]) & 0xC0) != 0x80) {
            held_.erase(0, 1);  // broken off: drop the lead, decode the rest
            return true;
        }
    }
    std::size_t pos = 0;
    const auto ch = text::next_utf8(std::string_view(held_).substr(0, length), pos);
    if (!ch) {
        held_.erase(0, 1);  // overlong or a surrogate
        return true;
    }
    held_.erase(0, length);
    // A character the code page lacks cannot be typed. Nor can the symbols that share a
    // code with a control key (◘ is code 8, Backspace; ♥ is 3, Ctrl+C): they are dropped.
    const auto code = text::unicode_to_cp866(*ch);
    if (code && *code >= 32 && *code != 127) emit(std::string(1, static_cast<char>(*code)));
    return true;
}

}  // namespace screen::term
