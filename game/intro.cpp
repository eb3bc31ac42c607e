// The welcome box over the loading screen and the rules screen with its animation.
#include <array>
#include <cmath>

#include "game/rules.h"
#include "game/screens.h"
#include "game/settings.h"
#include "game/text.h"

namespace game {
namespace {

using text::blanks;
using text::cp;
using text::repeat;

constexpr int green = 10;
constexpr int cyan = 11;
constexpr int magenta = 13;
constexpr int yellow = 14;
constexpr int white = 15;

const std::string quote = "\"";

// The 40 lines of the rules screen's frame, 77 characters each (columns 5 to 77).
std::array<std::string, 40> rules_frame() {
    const std::string margin = blanks(4);
    const std::string panels = margin + cp(u8"║") + blanks(49) + cp(u8"│") + blanks(21) + cp(u8"║");
    std::array<std::string, 40> lines;
    lines.fill(panels);
    lines[0] = margin + cp(u8"╔") + repeat(u8"═", 3) + cp(u8"╤") + repeat(u8"═", 59) + cp(u8"╤") + repeat(u8"═", 3) +
               cp(u8"╤") + repeat(u8"═", 3) + cp(u8"╗");
    lines[1] = cp(u8"    ║ ─ │    Brevintor ZORVO ver. 4.01. Краткие правила этой игры   │ ") + "\x17" + cp(u8" │ ") +
               "\x19" + cp(u8" ║");
    lines[2] = margin + cp(u8"╟") + repeat(u8"─", 3) + cp(u8"┴") + repeat(u8"─", 45) + cp(u8"┬") + repeat(u8"─", 13) +
               cp(u8"┴") + repeat(u8"─", 3) + cp(u8"┴") + repeat(u8"─", 3) + cp(u8"╢");
    lines[7] = margin + cp(u8"║") + blanks(49) + cp(u8"├") + repeat(u8"─", 21) + cp(u8"╢");
    lines[11] = margin + cp(u8"╟") + repeat(u8"─", 49) + cp(u8"┤") + blanks(21) + cp(u8"║");
    lines[39] = margin + cp(u8"╚") + repeat(u8"═", 49) + cp(u8"╧") + repeat(u8"═", 21) + cp(u8"╝");
    return lines;
}

struct Figure {
    double x, y, radius;
    int colour;
    double start, end;  // both 0: the whole outline
    double aspect;
};

struct PlacedText {
    int row, column, colour;
    const char8_t* text;
};

constexpr std::array<PlacedText, 14> rules_texts{{
    {4, 14, cyan, u8"Вам будет предложено 15 вопросов"},
    {5, 14, cyan, u8"Из них две несгораемые цифры: "},
    {6, 14, cyan, u8"1 000 и 32 000 рублей "},
    {7, 14, cyan, u8"У вас есть 3 подсказки: "},
    {8, 14, cyan, u8"50:50, звонок другу и помощь зала "},
    {9, 8, cyan, u8"Вы можете взять деньги "},
    {10, 8, cyan, u8"пока не дали свой вариант ответа "},
    {13, 15, cyan, u8"Как пользоваться программой"},
    {15, 8, cyan, u8"Для выбора варианта ответа нажмите клавиши"},
    {16, 8, cyan, u8"A, B, C или D. Взять деньги - m "},
    {17, 8, cyan, u8"50:50 - q, звонок - w, зал - e"},
    {18, 8, cyan, u8"Выход - esc"},
    {20, 8, magenta, u8"Вы можете начать новую игру после неудачного "},
    {21, 8, magenta, u8"ответа или выйти"},
}};

constexpr std::array<PlacedText, 15> prize_ladder{{
    {10, 58, white, u8"15   1 000 000"},
    {12, 58, yellow, u8"14   500 000"},
    {14, 58, yellow, u8"13   250 000"},
    {16, 58, yellow, u8"12   125 000"},
    {18, 58, yellow, u8"11   64 000"},
    {20, 58, white, u8"10   32 000"},
    {22, 58, yellow, u8" 9   16 000"},
    {24, 58, yellow, u8" 8   8 000"},
    {26, 58, yellow, u8" 7   4 000"},
    {28, 58, yellow, u8" 6   2 000"},
    {30, 58, white, u8" 5   1 000"},
    {32, 58, yellow, u8" 4   500"},
    {34, 58, yellow, u8" 3   300"},
    {36, 58, yellow, u8" 2   200"},
    {38, 58, yellow, u8" 1   100"},
}};

void print_placed(Services& s, const PlacedText& t, int& colour) {
    if (t.colour != colour) {
        colour = t.colour;
        s.set_colour(colour);
    }
    s.locate(t.row, t.column);
    s.print_text(cp(t.text));
}

void draw_figures(Services& s) {
    constexpr double default_aspect = screen::default_aspect;
    const std::array<Figure, 8> figures{{
        {70, 42, 23, white, 0, 0, default_aspect},        // face
        {79, 35, 1.5, green, 0, 0, default_aspect},       // right eye
        {61, 35, 1.5, green, 0, 0, default_aspect},       // left eye
        {70, 47, 10, white, 3.48, 5.96, default_aspect},  // smile
        {70, 44, 0.6, white, 0, 0, default_aspect},       // nose
        {467, 39, 23, white, 0, 0, 0.5},                  // oval 1
        {522, 39, 23, white, 0, 0, 0.5},                  // oval 2
        {577, 39, 23, white, 0, 0, 0.5},                  // oval 3
    }};
    for (const Figure& f : figures) {
        if (f.start == 0 && f.end == 0)
            s.draw_circle(f.x, f.y, f.radius, f.colour, std::nullopt, std::nullopt, f.aspect);
        else
            s.draw_circle(f.x, f.y, f.radius, f.colour, f.start, f.end, f.aspect);
    }
}

// Copies the lit pixels of three words of row 8 into the ovals, in light cyan; the words
// themselves stay.
void copy_oval_labels(Services& s) {
    constexpr int label_colour = cyan;
    auto copy = [&](int first_x, int last_x, auto target_x, int shift_y) {
        for (int x = first_x; x <= last_x; ++x)
            for (int y = 55; y <= 63; ++y)
                if (s.get_pixel(x, y) != 0) s.set_pixel(target_x(x), y + shift_y, label_colour);
    };
    copy(98, 142, [](int x) { return x + 344.0; }, -20);                      // "50:50"
    copy(150, 210, [](int x) { return std::round(x / 1.14 + 361.0); }, -21);  // "звонок", squeezed
    copy(330, 358, [](int x) { return x + 229.0; }, -21);                     // "зал"
}

// The diamond climbs the ladder at column 61 until a key arrives. A key is looked for
// after each climb step's pause (so the marker of that step is not drawn) and before each
// erase step; the pauses keep keys for the next look.
void animate_marker(Services& s) {
    s.set_colour(white);
    const std::string marker = "\x04";
    while (true) {
        for (int row = 38; row >= 10; row -= 2) {
            s.locate(row, 61);
            s.pause_ticks(5);
            if (!s.poll_key().empty()) return;
            s.print_text(marker);
        }
        s.pause_ticks(22);
        for (int row = 38; row >= 10; row -= 2) {
            s.locate(row, 61);
            if (!s.poll_key().empty()) return;
            s.print_text(" ");
        }
        s.pause_ticks(15);
    }
}

}  // namespace

Screen show_welcome(Services& s, GameState& g) {
    s.locate(12, 1);
    s.set_colour(green);
    s.print_text(text::box_row(u8"╔", u8"═", u8"╗", 69));
    s.locate(13, 1);
    const int greeting = rules::greeting_number(s);
    const std::string title = quote + cp(u8"О, звездоловка!") + quote;
    if (greeting == 1)
        s.print_text(cp(u8"║             Добро пожаловать в игру ") + title + blanks(15) + cp(u8"║"));
    else if (greeting == 2)
        s.print_text(cp(u8"║            Сейчас для Вас начнется игра ") + title + blanks(11) + cp(u8"║"));
    else
        s.print_text(cp(u8"║               Хотите выиграть МИЛЛИОН? Все в ваших руках!           ║"));
    s.locate(14, 1);
    s.print_text(text::box_row(u8"╚", u8"═", u8"╝", 69));
    s.set_colour(white);
    s.locate(40, 1);
    s.print_text(cp(u8"Нажмите любую клавишу "));
    if (s.wait_key(screen::any_key_offer()) == settings::hidden_key) g.unlimited_lifelines = true;
    return Screen::Rules;
}

Screen show_rules(Services& s, GameState&) {
    s.clear_screen();
    s.set_colour(green);
    for (const std::string& line : rules_frame()) s.print_text(line);
    s.print_text("");

    s.set_colour(cyan);
    draw_figures(s);
    int colour = cyan;
    for (const PlacedText& t : rules_texts) print_placed(s, t, colour);

    s.set_colour(white);
    copy_oval_labels(s);
    colour = white;
    for (const PlacedText& t : prize_ladder) print_placed(s, t, colour);

    animate_marker(s);
    return Screen::DrawBoard;
}

}  // namespace game
