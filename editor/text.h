#pragma once
#include "screen/palette.h"
#include "screen/text.h"

namespace editor {
namespace text = screen::text;

// The editor's colours.
using screen::Colour;
inline constexpr Colour screen_colour = Colour::LightBlue;     // its menus, fields and prompts
inline constexpr Colour notice_colour = Colour::LightMagenta;  // the box below the main menu
inline constexpr Colour note_colour = Colour::Yellow;          // the note below the editor menu
inline constexpr Colour failure_colour = Colour::LightRed;     // what a failed read or write says
inline constexpr Colour question_colour = Colour::White;       // the browsed question and answers

}  // namespace editor
