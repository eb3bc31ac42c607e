#include "editor/widgets.h"

#include <algorithm>
#include <cstdlib>

#include "bases/bases.h"
#include "board/question_area.h"
#include "editor/text.h"
#include "screen/keys.h"
#include "screen/menu.h"

namespace editor {

using text::cp;
using text::print_at;

std::string key_wait(Services& s, const screen::Offer& offer) {
    while (true) {
        std::string key = s.wait_key(offer);
        if (!key.empty()) return key;
    }
}

void marker_step(Services& s, int& selection, int first, int last, int delta) {
    if (delta < 0 && selection == first) selection = first + 1;
    if (delta > 0 && selection == last) selection = last - 1;
    for (int item = first; item <= last; ++item) screen::menu::erase_markers(s, item);
    selection += delta;
    screen::menu::show_markers(s, selection);
}

void title_box(Services& s, std::u8string_view title) {
    print_at(s, 3, 17, text::box_row(u8"╔", u8"═", u8"╗", 46));
    print_at(s, 4, 17, text::box_row(u8"║", u8" ", u8"║", 46));
    print_at(s, 5, 17, title);
    print_at(s, 6, 17, text::box_row(u8"║", u8" ", u8"║", 46));
    print_at(s, 7, 17, text::box_row(u8"╚", u8"═", u8"╝", 46));
}

namespace {

void print_strip(Services& s, const ChoiceStrip& strip) {
    for (int r = 0; r < 3; ++r) print_at(s, strip.top_row + r, 25, strip.rows[static_cast<std::size_t>(r)]);
}

void print_highlight(Services& s, const ChoiceStrip& strip, int position) {
    const int column = 26 + 4 * (position - 1);
    const std::string label = cp(strip.labels.substr(static_cast<std::size_t>(position - 1), 1));
    print_at(s, strip.top_row, column, u8"╔═══╗");
    print_at(s, strip.top_row + 1, column, cp(u8"║ ") + label + cp(u8" ║"));
    print_at(s, strip.top_row + 2, column, u8"╚═══╝");
}

}  // namespace

void strip_step(Services& s, EditorState& e, const ChoiceStrip& strip, int delta) {
    if (delta < 0 && e.selection == 1) e.selection = 2;
    if (delta > 0 && e.selection == strip.positions()) e.selection = strip.positions() - 1;
    print_strip(s, strip);
    e.selection += delta;
    print_highlight(s, strip, e.selection);
}

void open_strip(Services& s, EditorState& e, const ChoiceStrip& strip, int start) {
    // A Left step that lands on `start`: from start + 1, or from 1, which it first makes 2.
    e.selection = start == 1 ? 1 : start + 1;
    strip_step(s, e, strip, -1);
}

namespace {

// Each cell of the strip stands for the Left or Right steps to it, the selected one for Enter.
screen::Offer strip_offer(const ChoiceStrip& strip, int selection) {
    screen::Offer o;
    for (int position = 1; position <= strip.positions(); ++position) {
        screen::Place place{strip.top_row, 26 + 4 * (position - 1), 3, 5, {}};
        if (position == selection) place.keys.push_back(screen::keys::enter);
        for (int step = 0; step < std::abs(position - selection); ++step)
            place.keys.push_back(position < selection ? screen::keys::left : screen::keys::right);
        o.places.push_back(std::move(place));
    }
    return o;
}

}  // namespace

std::optional<int> run_strip(Services& s, EditorState& e, const ChoiceStrip& strip) {
    namespace keys = screen::keys;
    while (true) {
        const std::string key = key_wait(s, strip_offer(strip, e.selection));
        if (key == keys::esc) return std::nullopt;
        if (key == keys::right) {
            strip_step(s, e, strip, +1);
        } else if (key == keys::enter) {
            return e.selection;
        } else if (key == keys::left) {
            strip_step(s, e, strip, -1);
        }
    }
}

bool is_text_key(std::string_view key) {
    if (key.size() != 1) return false;
    const auto code = static_cast<unsigned char>(key[0]);
    return code >= 32 && code != 127;
}

bool completable(std::string_view text) {
    // A character after the trailing blanks is all that can differ between the text and
    // a later one that keeps it as its beginning.
    return bases::storable(text) || bases::storable(std::string(text) + "a");
}

namespace {

void show_note(Services& s, const std::string& note) {
    print_at(s, note_row, 3, text::blanks(76));
    if (!note.empty()) print_at(s, note_row, 3, note);
}

constexpr std::u8string_view empty_field_warning = u8"Это поле не должно быть пустым !!!";

std::string long_text_note(const board::Field& field, std::size_t length) {
    return cp(u8"Текст длиннее поля: видны первые ") + std::to_string(field.maximum) + cp(u8" знаков из ") +
           std::to_string(length);
}

// A text the field takes but the game's board has no room for: it would run over the frame.
std::string wide_text_note(const board::Field& field, std::size_t length) {
    return cp(u8"В игре поместятся только первые ") + std::to_string(field.shown) + cp(u8" знаков из ") +
           std::to_string(length);
}

// Why a character key was refused though the field had room: no base can hold the text
// with it (a double quote and a comma never stand in one field; a quote cannot begin one).
std::string refused_key_note(std::string_view text, std::string_view key) {
    if (key == ",") return cp(u8"Запятую нельзя: в поле уже есть кавычка, вместе их не сохранить");
    if (text.find(',') != std::string_view::npos) return cp(u8"Кавычку нельзя: в поле уже есть запятая, вместе их не сохранить");
    if (text.empty()) return cp(u8"Кавычку нельзя ставить в начало поля: её не сохранить");
    return cp(u8"Кавычку нельзя: поле начинается с пробела, вместе их не сохранить");
}

}  // namespace

std::optional<std::string> line_editor(Services& s, const board::Field& field, std::string text, EmptyWarning warning) {
    namespace keys = screen::keys;
    const auto maximum = static_cast<std::size_t>(field.maximum);
    if (!text.empty()) print_at(s, field.row, field.offset + 1, text.substr(0, maximum));
    std::string note;
    auto update_note = [&](std::string wanted) {
        if (wanted != note) show_note(s, wanted);
        note = std::move(wanted);
    };
    const auto shown = static_cast<std::size_t>(field.shown);
    auto length_note = [&]() -> std::string {
        if (text.size() > maximum) return long_text_note(field, text.size());
        if (text.size() > shown) return wide_text_note(field, text.size());
        return {};
    };
    update_note(length_note());

    while (true) {
        const std::string key = key_wait(s);
        bool refused_enter = false;
        if (key == keys::esc) {
            update_note({});
            return std::nullopt;
        }
        if (key.starts_with(keys::enter)) {
            if (!text.empty()) {
                if (bases::storable(text)) {
                    update_note({});
                    return text;
                }
                refused_enter = true;
            }
        } else if (key.starts_with(keys::backspace)) {
            if (!text.empty()) {
                // Cells past the field's maximum were never shown (a longer stored text).
                if (text.size() <= maximum) print_at(s, field.row, static_cast<int>(text.size()) + field.offset, " ");
                text.pop_back();
            }
        } else if (is_text_key(key) && text.size() < maximum && completable(text + key)) {
            text += key;
            print_at(s, field.row, static_cast<int>(text.size()) + field.offset, key);
        } else {
            // Not text, or beyond the maximum: ignored. A character no base could hold with
            // the text is ignored too, with the reason.
            if (is_text_key(key) && text.size() < maximum) update_note(refused_key_note(text, key));
            continue;
        }
        if (text.empty() && warning == EmptyWarning::OverQuestion)
            print_at(s, board::question_row, board::question_column, empty_field_warning);
        if (text.empty() && warning == EmptyWarning::AsNote)
            update_note(cp(empty_field_warning));
        else if (!length_note().empty())
            update_note(length_note());
        else if (refused_enter)
            update_note(cp(u8"Поле с кавычкой не может кончаться пробелом !!!"));
        else
            update_note({});
    }
}

}  // namespace editor
