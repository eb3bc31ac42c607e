#pragma once
// Turning SDL's keyboard events into the programs' key texts. Characters come from the
// text the active layout types; keys without a character come from the physical key.
#include <SDL_keyboard.h>

#include <optional>
#include <string>
#include <vector>

namespace screen::sdl {

// What the window does with a key press itself; the program never sees these.
enum class WindowCommand { None, ToggleFullscreen, Screenshot, ScreenshotAsShown };

// Alt+Enter (either Enter) toggles fullscreen; Print Screen, or Ctrl+F5 where the desktop
// keeps Print Screen for itself, saves a screenshot of the frame; with Shift as well, of
// the picture as the window shows it. Matched by physical key, so they work under any
// layout.
WindowCommand window_command(SDL_Scancode scancode, Uint16 modifiers);

// The key text of a key that types no character: Enter "\r", Esc, Backspace, Tab, the
// arrows and the editing keys as extended keys, F1 to F12; with Num Lock off the keypad's
// digits act as the editing keys they carry. Nothing for keys that type a character (their
// text comes from the text input) and for keys the programs do not know.
std::optional<std::string> key_text_for(SDL_Scancode scancode, Uint16 modifiers);

// The physical position of a key as the letter it carries on a US keyboard ('a' to 'z'),
// or '\0' for a key without a letter: what the command keys go by (keys::command_key).
char position_letter(SDL_Scancode scancode);

// The key texts of typed text (UTF-8): one per character, in code page 866. Characters the
// code page lacks, and control characters, are dropped.
std::vector<std::string> key_texts_for_text(const char* utf8);

}  // namespace screen::sdl
