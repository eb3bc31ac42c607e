#pragma once
// Key texts as poll_key delivers them: one code page 866 character, or for an extended
// key the character of code 0 followed by the scan code.
#include <optional>
#include <string>
#include <string_view>

namespace screen::keys {

inline const std::string enter = "\r";
inline const std::string esc = "\x1b";
inline const std::string backspace = "\b";
inline const std::string tab = "\t";

inline std::string extended(unsigned char scan) { return std::string(1, '\0') + static_cast<char>(scan); }
inline const std::string up = extended('H');
inline const std::string down = extended('P');
inline const std::string left = extended('K');
inline const std::string right = extended('M');
inline const std::string home = extended('G');
inline const std::string end = extended('O');
inline const std::string page_up = extended('I');
inline const std::string page_down = extended('Q');
inline const std::string insert = extended('R');
inline const std::string del = extended('S');
// F1..F10 are scan codes 59..68, F11 133, F12 134.
std::string function_key(int n);

inline bool is_extended(std::string_view key) { return key.size() == 2 && key[0] == '\0'; }

// One key press as a back end delivers it: the key text, and, where the back end knows
// the key's physical position, the letter that position carries on a US keyboard ('a' to
// 'z'), or '\0' for a position without a letter. A terminal knows no position.
struct KeyPress {
    std::string text;
    std::optional<char> position;
    // The letter is upper case by Caps Lock alone (Shift up): what a keyboard layer that
    // knows Caps Lock (the window, the page) says, so the command letters can count it in
    // lower case. A terminal and the replay tool deliver what was typed.
    bool caps_lock = false;
    bool operator==(const KeyPress&) const = default;
};

// A key press as the game's command letters (a b c d m q w e) read it, so that they work
// under any layout. The commands are lower-case letters: an upper-case letter typed with
// Shift comes back as it is (and the game ignores it); one that is upper case by Caps Lock
// alone (`caps_lock`) counts as its lower case.
// - a lower-case Latin letter is itself;
// - any other lower-case letter from a letter key's known position counts as that
//   position's letter (under a Russian layout the physical A key types "ф", under the
//   phonetic one "а": both are "a"); a symbol typed on a letter key (with AltGr, say) stays
//   what it is;
// - where no position is known, a lower-case Russian letter becomes the Latin letter on the
//   same key of the standard Russian layout (ф a, и b, с c, в d, ь m, й q, ц w, у e ...).
// Every other key text comes back unchanged. Only the game's commands go through here:
// typed text stays what the layout typed.
std::string command_key(const KeyPress& press);
inline std::string command_key(std::string_view key) { return command_key(KeyPress{std::string(key), std::nullopt}); }

// The key text for a name of the replay script ("Enter", "F5", "Up", ...), or nothing.
std::optional<std::string> from_name(std::string_view name);

}  // namespace screen::keys
