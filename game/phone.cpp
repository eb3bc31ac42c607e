// The phone-a-friend lifeline: the telephone, the dialling, the call and the countdown.
#include "game/phone.h"

#include <array>
#include <string>

#include "game/lifeline_rules.h"
#include "game/screens.h"
#include "game/text.h"
#include "screen/keys.h"

namespace game {

using text::blank_rows;
using text::print_at;
using text::cp;
using text::repeat;
namespace keys = screen::keys;

namespace {

constexpr int phone_column = 20;
constexpr int max_digits = 6;
constexpr int digit_row = 17;
constexpr int count_row = 20;
constexpr int count_column = 50;
constexpr int talk_column = 22;
// Cells of the conversation row after "Он: Я думаю, ответ " up to the telephone's frame.
constexpr std::size_t letter_room = 19;

void draw_telephone(Services& s) {
    const std::string top = cp(u8"╔") + repeat(u8"═", 24) + cp(u8"╤") + repeat(u8"═", 14) + cp(u8"╗");
    const std::string rule = cp(u8"╟") + repeat(u8"─", 24) + cp(u8"┴") + repeat(u8"─", 14) + cp(u8"╢");
    const std::string talk_area = cp(u8"║") + text::blanks(39) + cp(u8"║");
    const std::string bottom = text::box_row(u8"╚", u8"═", u8"╝", 39);
    const std::array<std::string, 23> rows{
        top,
        cp(u8"║ BREVINTOR TALKER V 1.0 │ Время:       ║"),
        rule,
        cp(u8"║ ┌─┬─┬─┐ ┌─┬────────┐ ┌──────────────┐ ║"),
        cp(u8"║ │1│2│3│ │1│ 517093 │ │ Vol:▒▒▒▒ 100%│ ║"),
        cp(u8"║ ├─┼─┼─┤ ├─┼────────┤ ├──────────────┤ ║"),
        cp(u8"║ │4│5│6│ │2│        │ │ Ваш номер:   │ ║"),
        cp(u8"║ ├─┼─┼─┤ ├─┼────────┤ │              │ ║"),
        cp(u8"║ │7│8│9│ │3│        │ │              │ ║"),
        cp(u8"║ ├─┼─┼─┤ ├─┼────────┤ │              │ ║"),
        cp(u8"║ │*│0│#│ │4│        │ │              │ ║"),
        cp(u8"║ ├─┴─┴─┤ ├─┼────────┤ ├──────────────┤ ║"),
        cp(u8"║ │enter│ │5│        │ │Всего:        │ ║"),
        cp(u8"║ └─────┘ └─┴────────┘ └──────────────┘ ║"),
        cp(u8"║           ┌─────────────┐             ║"),
        cp(u8"╟───────────┤Ваш разговор:├─────────────╢"),
        cp(u8"║           └─────────────┘             ║"),
        talk_area,
        talk_area,
        talk_area,
        talk_area,
        talk_area,
        bottom,
    };
    int row = 8;
    for (const std::string& text : rows) print_at(s, row++, phone_column, text);
}

void show_count(Services& s, int dial_count) {
    s.locate(count_row, count_column);
    s.print_number(dial_count);
}

void show_conversation(Services& s, const std::string& correct_letter) {
    print_at(s, 25, talk_column, cp(u8"Он: Привет!"));
    print_at(s, 26, talk_column, cp(u8"Вы: Привет! Как ты думуешь, какой "));
    print_at(s, 27, talk_column, cp(u8"ответ на вопрос..."));
    // The friend names the stored letter as it is; a damaged base's longer text is cut
    // where the telephone's frame begins.
    print_at(s, 28, talk_column, cp(u8"Он: Я думаю, ответ ") + correct_letter.substr(0, letter_room));
    print_at(s, 29, talk_column, cp(u8"Вы: Спасибо, друг!"));
}

void show_refusal(Services& s, int r) {
    static const std::array<std::u8string_view, 3> refusals{
        u8"Этот абоент не отвечает! ",
        u8"Этот абоент отключен за неуплату! ",
        u8"Этот абоент не существует! ",
    };
    print_at(s, 25, talk_column, cp(refusals[static_cast<std::size_t>(r - 1)]));
}

// Disarms the tick on every way out of the telephone, also when the run ends inside a wait.
struct TickDisarm {
    Services& s;
    ~TickDisarm() { s.disarm_second_tick(); }
};

}  // namespace

screen::TickAction countdown_step(Services& s, GameState& g) {
    s.locate(9, 54);
    s.print_number(g.phone_seconds);
    g.phone_seconds -= 1;
    // Below zero, not only at -1: a call that began with no seconds left ends at its first
    // step instead of counting down for ever.
    if (g.phone_seconds >= 0) return screen::TickAction::Continue;
    g.phone_seconds = -1;
    s.print_text(cp(u8"Время истекло!!! "));  // at the cursor: row 10, column 1
    s.disarm_second_tick();
    return screen::TickAction::Leave;
}

Screen run_phone_a_friend(Services& s, GameState& g) {
    enum class Step { Draw, Dial, Call, Conversation, Refusal, Leave };
    TickDisarm disarm{s};
    std::array<char, max_digits> dial_digits{};
    int dial_count = 0;
    std::string dialled_number;

    Step step = Step::Draw;
    while (step != Step::Leave) {
        switch (step) {
            case Step::Draw:
                dialled_number.clear();
                draw_telephone(s);
                s.arm_second_tick([&s, &g] { return countdown_step(s, g); });
                dial_count = 0;
                step = Step::Dial;
                break;
            case Step::Dial: {
                screen::Offer dialling;
                dialling.question = true;
                const std::string key = s.wait_key(dialling);
                if (key.empty()) {  // the time-out
                    step = Step::Leave;
                    break;
                }
                const char c = key[0];
                if (key.starts_with(keys::enter)) {
                    step = Step::Call;
                } else if (key.starts_with(keys::esc)) {
                    step = Step::Leave;
                } else if (c >= '0' && c <= '9') {
                    if (dial_count < max_digits) {
                        ++dial_count;
                        print_at(s, digit_row, 45 + dial_count, std::string(1, c));
                        dial_digits[static_cast<std::size_t>(dial_count - 1)] = c;
                    }
                    show_count(s, dial_count);
                } else if (key.starts_with(keys::backspace)) {
                    if (dial_count > 0) {
                        --dial_count;
                        print_at(s, digit_row, 46 + dial_count, " ");
                        dial_digits[static_cast<std::size_t>(dial_count)] = ' ';
                    }
                    show_count(s, dial_count);
                }
                // Any other key (letters, "*", "#", extended keys) is ignored without echo.
                break;
            }
            case Step::Call:
                dialled_number.assign(dial_digits.data(), static_cast<std::size_t>(dial_count));
                step = dialled_number == friend_number ? Step::Conversation : Step::Refusal;
                break;
            case Step::Conversation:
                show_conversation(s, g.correct_letter);
                s.wait_key(screen::any_key_offer(true));  // any key, or the time-out: the call ends either way
                step = Step::Leave;
                break;
            case Step::Refusal:
                show_refusal(s, refusal_number(s.random_unit()));
                // Any key dials again on a fresh telephone; the time-out ends the call.
                step = s.wait_key(screen::any_key_offer(true)).empty() ? Step::Leave : Step::Draw;
                break;
            case Step::Leave:
                break;
        }
    }

    // The time-out leaves like the two other exits: the telephone goes and the lifeline is
    // used up. Its message at row 10, columns 1 to 17, lies left of the blanked columns.
    s.disarm_second_tick();
    blank_rows(s, 8, 31, phone_column, 41);
    if (!g.unlimited_lifelines) g.phone_used = true;
    return Screen::QuestionWait;
}

}  // namespace game
