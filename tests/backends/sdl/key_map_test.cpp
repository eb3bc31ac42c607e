#include "backends/sdl/key_map.h"

#include <gtest/gtest.h>

#include "screen/keys.h"

namespace screen::sdl {
namespace {

using namespace std::string_literals;

TEST(KeyMap, KeysWithoutTextGiveTheirKeyTexts) {
    struct Case {
        SDL_Scancode scancode;
        Uint16 modifiers;
        std::optional<std::string> expected;
    } cases[] = {
        {SDL_SCANCODE_RETURN, 0, "\r"},
        {SDL_SCANCODE_KP_ENTER, KMOD_NUM, "\r"},
        {SDL_SCANCODE_ESCAPE, 0, "\x1b"},
        {SDL_SCANCODE_BACKSPACE, 0, "\b"},
        {SDL_SCANCODE_TAB, KMOD_SHIFT, "\t"},
        {SDL_SCANCODE_UP, 0, "\0H"s},
        {SDL_SCANCODE_DOWN, 0, "\0P"s},
        {SDL_SCANCODE_LEFT, 0, "\0K"s},
        {SDL_SCANCODE_RIGHT, KMOD_CTRL, "\0M"s},
        {SDL_SCANCODE_HOME, 0, "\0G"s},
        {SDL_SCANCODE_END, 0, "\0O"s},
        {SDL_SCANCODE_PAGEUP, 0, "\0I"s},
        {SDL_SCANCODE_PAGEDOWN, 0, "\0Q"s},
        {SDL_SCANCODE_INSERT, 0, "\0R"s},
        {SDL_SCANCODE_DELETE, 0, "\0S"s},
        {SDL_SCANCODE_F1, 0, "\0;"s},
        {SDL_SCANCODE_F10, 0, "\0D"s},
        {SDL_SCANCODE_F11, 0, "\0\x85"s},
        {SDL_SCANCODE_F12, 0, "\0\x86"s},
        // The keypad: editing keys with Num Lock off, digits (as text) with it on.
        {SDL_SCANCODE_KP_8, 0, "\0H"s},
        {SDL_SCANCODE_KP_1, 0, "\0O"s},
        {SDL_SCANCODE_KP_PERIOD, 0, "\0S"s},
        {SDL_SCANCODE_KP_8, KMOD_NUM, std::nullopt},
        {SDL_SCANCODE_KP_5, 0, std::nullopt},
        // Keys that type characters deliver them as text, whatever the layout.
        {SDL_SCANCODE_A, 0, std::nullopt},
        {SDL_SCANCODE_1, 0, std::nullopt},
        {SDL_SCANCODE_SPACE, 0, std::nullopt},
        {SDL_SCANCODE_LSHIFT, KMOD_SHIFT, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(key_text_for(c.scancode, c.modifiers), c.expected) << SDL_GetScancodeName(c.scancode);
}

TEST(KeyMap, WindowCommandsByPhysicalKey) {
    EXPECT_EQ(window_command(SDL_SCANCODE_RETURN, KMOD_LALT), WindowCommand::ToggleFullscreen);
    EXPECT_EQ(window_command(SDL_SCANCODE_KP_ENTER, KMOD_RALT), WindowCommand::ToggleFullscreen);
    EXPECT_EQ(window_command(SDL_SCANCODE_RETURN, 0), WindowCommand::None);
    EXPECT_EQ(window_command(SDL_SCANCODE_PRINTSCREEN, 0), WindowCommand::Screenshot);
    EXPECT_EQ(window_command(SDL_SCANCODE_F5, KMOD_LCTRL), WindowCommand::Screenshot);
    EXPECT_EQ(window_command(SDL_SCANCODE_F5, 0), WindowCommand::None);
    EXPECT_EQ(window_command(SDL_SCANCODE_PRINTSCREEN, KMOD_LSHIFT), WindowCommand::ScreenshotAsShown);
    EXPECT_EQ(window_command(SDL_SCANCODE_F5, KMOD_LCTRL | KMOD_RSHIFT), WindowCommand::ScreenshotAsShown);
    EXPECT_EQ(window_command(SDL_SCANCODE_F5, KMOD_LSHIFT), WindowCommand::None);
    // The game's hidden key stays the program's.
    EXPECT_EQ(window_command(SDL_SCANCODE_F10, 0), WindowCommand::None);
    EXPECT_EQ(window_command(SDL_SCANCODE_F10, KMOD_LCTRL), WindowCommand::None);
}

TEST(KeyMap, TypedTextArrivesInCodePage866) {
    struct Case {
        const char* utf8;
        std::vector<std::string> expected;
    } cases[] = {
        {"a", {"a"}},
        {"Z", {"Z"}},
        {"\xD1\x84", {"\xE4"}},                          // ф
        {"\xD0\xA4", {"\x94"}},                          // Ф
        {"\xD0\x81\xD1\x91", {"\xF0", "\xF1"}},          // Ёё
        {"\xE2\x84\x96", {"\xFC"}},                      // №
        {"\xE2\x82\xAC", {}},                            // € is not in the code page
        {"1 2", {"1", " ", "2"}},
        {"\t\r\x7F", {}},                                // control characters come from keys
        {"a\xFF", {"a"}},                                // a malformed rest is dropped
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(key_texts_for_text(c.utf8), c.expected) << c.utf8;
}

TEST(KeyMap, CommandKeysWithoutAPositionFollowTheRussianTable) {
    // The game's command letters, as typed on their keys with a Russian layout active.
    const std::pair<const char*, const char*> commands[] = {
        {"\xE4", "a"}, {"\xA8", "b"}, {"\xE1", "c"}, {"\xA2", "d"},  // ф и с в
        {"\xEC", "m"}, {"\xA9", "q"}, {"\xE6", "w"}, {"\xE3", "e"},  // ь й ц у
        {"\xEF", "z"}, {"\xA0", "f"}, {"\xAF", "g"}, {"\xE8", "i"},  // я а п ш
        {"a", "a"}, {"q", "q"},
    };
    for (const auto& [typed, latin] : commands) EXPECT_EQ(keys::command_key(typed), latin) << latin;
    // Everything else is left as it is: upper-case letters (typed with Shift, or by a
    // terminal or a replay script: the game ignores them), Russian letters on punctuation
    // keys (х б), digits, punctuation, extended keys and control keys.
    for (const std::string& key : {"A"s, "M"s, "\x94"s, "\x88"s, "\xE5"s, "\xA1"s, "\x95"s, "5"s, ";"s, "\0H"s,
                                   "\r"s, "\x1b"s, ""s})
        EXPECT_EQ(keys::command_key(key), key);
}

TEST(KeyMap, CommandKeysFollowTheKnownPhysicalPosition) {
    struct Case {
        const char* what;
        keys::KeyPress press;
        std::string command;
    };
    const Case cases[] = {
        {"ru: the A key types ф", {"\xE4", 'a'}, "a"},
        {"ru: the F key types а, which is not A", {"\xA0", 'f'}, "f"},
        {"ru phonetic: the A key types а", {"\xA0", 'a'}, "a"},
        {"ru phonetic: the F key types ф, which is not A", {"\xE4", 'f'}, "f"},
        {"ru phonetic: the W key types в, which is not D", {"\xA2", 'w'}, "w"},
        {"ru phonetic with Caps Lock: the W key types В", {"\x82", 'w', true}, "w"},
        {"ru with Caps Lock: the A key types Ф", {"\x94", 'a', true}, "a"},
        {"us with Caps Lock: the B key types B", {"B", 'b', true}, "b"},
        {"us with Shift: the B key types B, which is no command", {"B", 'b'}, "B"},
        {"ru with Shift: the A key types Ф, which is no command", {"\x94", 'a'}, "\x94"},
        {"a terminal's Caps Lock is unknown: Ф stays", {"\x94", std::nullopt}, "\x94"},
        {"a Latin layout's letter is the letter typed", {"q", 'a'}, "q"},
        {"a symbol typed on a letter key stays", {"@", 'q'}, "@"},
        {"a Russian letter on a key without a letter stays", {"\xE5", '\0'}, "\xE5"},
        {"a digit", {"1", '\0'}, "1"},
        {"an extended key", {"\0H"s, '\0'}, "\0H"s},
        {"Enter", {"\r", '\0'}, "\r"},
    };
    for (const Case& c : cases) EXPECT_EQ(keys::command_key(c.press), c.command) << c.what;
}

TEST(KeyMap, PositionLettersAreTheUsKeyboardsLetters) {
    EXPECT_EQ(position_letter(SDL_SCANCODE_A), 'a');
    EXPECT_EQ(position_letter(SDL_SCANCODE_W), 'w');
    EXPECT_EQ(position_letter(SDL_SCANCODE_Z), 'z');
    for (SDL_Scancode other : {SDL_SCANCODE_1, SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_LEFTBRACKET, SDL_SCANCODE_RETURN,
                               SDL_SCANCODE_KP_5, SDL_SCANCODE_UNKNOWN})
        EXPECT_EQ(position_letter(other), '\0') << other;
}

}  // namespace
}  // namespace screen::sdl
