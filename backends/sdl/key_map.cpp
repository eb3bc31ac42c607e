#include "backends/sdl/key_map.h"

#include <string_view>

#include "screen/keys.h"
#include "text/cp866.h"

namespace screen::sdl {

WindowCommand window_command(SDL_Scancode scancode, Uint16 modifiers) {
    const bool alt = (modifiers & KMOD_ALT) != 0;
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    if (alt && (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER))
        return WindowCommand::ToggleFullscreen;
    if (scancode == SDL_SCANCODE_PRINTSCREEN || (ctrl && scancode == SDL_SCANCODE_F5))
        return (modifiers & KMOD_SHIFT) ? WindowCommand::ScreenshotAsShown : WindowCommand::Screenshot;
    return WindowCommand::None;
}

std::optional<std::string> key_text_for(SDL_Scancode scancode, Uint16 modifiers) {
    switch (scancode) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_RETURN2:
        case SDL_SCANCODE_KP_ENTER: return keys::enter;
        case SDL_SCANCODE_ESCAPE: return keys::esc;
        case SDL_SCANCODE_BACKSPACE: return keys::backspace;
        case SDL_SCANCODE_TAB: return keys::tab;
        case SDL_SCANCODE_UP: return keys::up;
        case SDL_SCANCODE_DOWN: return keys::down;
        case SDL_SCANCODE_LEFT: return keys::left;
        case SDL_SCANCODE_RIGHT: return keys::right;
        case SDL_SCANCODE_HOME: return keys::home;
        case SDL_SCANCODE_END: return keys::end;
        case SDL_SCANCODE_PAGEUP: return keys::page_up;
        case SDL_SCANCODE_PAGEDOWN: return keys::page_down;
        case SDL_SCANCODE_INSERT: return keys::insert;
        case SDL_SCANCODE_DELETE: return keys::del;
        default: break;
    }
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return keys::function_key(1 + static_cast<int>(scancode - SDL_SCANCODE_F1));
    // With Num Lock on the keypad types digits, which arrive as text.
    if ((modifiers & KMOD_NUM) == 0) {
        switch (scancode) {
            case SDL_SCANCODE_KP_8: return keys::up;
            case SDL_SCANCODE_KP_2: return keys::down;
            case SDL_SCANCODE_KP_4: return keys::left;
            case SDL_SCANCODE_KP_6: return keys::right;
            case SDL_SCANCODE_KP_7: return keys::home;
            case SDL_SCANCODE_KP_1: return keys::end;
            case SDL_SCANCODE_KP_9: return keys::page_up;
            case SDL_SCANCODE_KP_3: return keys::page_down;
            case SDL_SCANCODE_KP_0: return keys::insert;
            case SDL_SCANCODE_KP_PERIOD: return keys::del;
            default: break;
        }
    }
    return std::nullopt;
}

char position_letter(SDL_Scancode scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<char>('a' + (scancode - SDL_SCANCODE_A));
    return '\0';
}

std::vector<std::string> key_texts_for_text(const char* utf8) {
    std::vector<std::string> out;
    const std::string_view text(utf8 ? utf8 : "");
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto ch = text::next_utf8(text, pos);
        if (!ch) break;  // a malformed rest is not typed text
        // Control characters come from their keys (Enter, Tab ...), never as text.
        if (*ch < 0x20 || *ch == 0x7F) continue;
        if (const auto code = text::unicode_to_cp866(*ch)) out.emplace_back(1, static_cast<char>(*code));
    }
    return out;
}

}  // namespace screen::sdl
