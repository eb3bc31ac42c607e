#pragma once
// Turns the bytes a terminal sends for key presses into the key texts of the screen
// services: one code page 866 character, or code 0 and a scan code for an extended key.
// Plain code with no terminal in it, so every byte sequence can be tested.
#include <deque>
#include <string>
#include <string_view>

namespace screen::term {

// The key texts of Ctrl+C and Ctrl+Z as the decoder delivers them; the back end acts on
// them (ends or suspends the program) instead of passing them on.
inline const std::string ctrl_c = "\x03";
inline const std::string ctrl_z = "\x1a";

class KeyDecoder {
public:
    // Adds bytes as read; they may end in the middle of a key's sequence.
    void feed(std::string_view bytes);
    // True while the bytes held could still grow into a longer key (an escape sequence or a
    // UTF-8 character cut short). The caller waits a moment for more and else calls expire().
    bool waiting() const { return !held_.empty(); }
    // No more bytes came in time: a lone ESC is the Esc key, ESC followed by one other byte
    // is Esc and that byte's key, a longer sequence cut short and a broken UTF-8 character
    // are dropped.
    void expire();
    // The keys decoded so far, oldest first.
    bool has_key() const { return !keys_.empty(); }
    std::string take_key();

private:
    // Decodes from the front of held_ while whole keys are there.
    void decode();
    // Returns false when held_ starts with an incomplete key.
    bool decode_escape();
    bool decode_utf8();
    void emit(std::string key) { keys_.push_back(std::move(key)); }

    std::string held_;
    std::deque<std::string> keys_;
    bool after_cr_ = false;  // a line feed right after a carriage return is the same Enter
};

}  // namespace screen::term
