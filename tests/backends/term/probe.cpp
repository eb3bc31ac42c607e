#include "probe.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "text/cp866.h"

namespace termtest {
namespace {

// Recurses until the stack runs out: the volatile buffer, read after the call, keeps
// each frame alive, so the call cannot become a loop.
int overflow_the_stack(int depth) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (depth == 1 << 30) return 0;  // far beyond any stack: only keeps the compiler content
    return overflow_the_stack(depth + 1) + frame[0];
}

void print_utf8(screen::Services& s, int row, int column, int colour, const std::string& utf8) {
    s.locate(row, column);
    s.set_colour(colour);
    s.print_text(*text::utf8_to_cp866(utf8));
}

void draw_picture(screen::Services& s) {
    s.clear_screen();
    print_utf8(s, 1, 1, 15, "Проба терминала: клавиши и картинка");
    // Every colour but black, as its hexadecimal digit.
    for (int c = 1; c < 16; ++c) {
        s.locate(2, c);
        s.set_colour(c);
        s.print_text(std::string(1, "0123456789abcdef"[c]), false);
    }
    print_utf8(s, 3, 1, 10, "╔═══╤═══╗ ░▒▓█ ▀▄▌▐ №Ёё");
    s.locate(4, 1);
    s.set_colour(14);
    s.print_text("\x10 \x11 \x04 \x17 \x19 \x01", false);  // ► ◄ ♦ ↨ ↓ ☺, drawn wider by some fonts
    s.print_text("|");
    // An answer row: two hexagons joined by a short line, around text row 39.
    const double ym = 307, yt = ym - 6, yb = ym + 6;
    const double lines[][4] = {{0, ym, 10, ym},     {10, ym, 18, yb},    {10, ym, 18, yt},    {18, yb, 282, yb},
                               {18, yt, 282, yt},   {290, ym, 306, ym},  {290, ym, 282, yb},  {290, ym, 282, yt},
                               {306, ym, 314, yb},  {306, ym, 314, yt},  {634, ym, 626, ym},  {626, ym, 618, yb},
                               {626, ym, 618, yt},  {618, yb, 314, yb},  {618, yt, 314, yt}};
    for (const auto& l : lines) s.draw_line(l[0], l[1], l[2], l[3], 9);
    print_utf8(s, 39, 3, 14, "A:");
    print_utf8(s, 39, 7, 15, "Ответ А");
    print_utf8(s, 39, 40, 14, "B:");
    print_utf8(s, 39, 44, 15, "Ответ Б");
    // A vertical line, and a face and an oval over cells printed with blanks.
    s.draw_line(636, 8, 636, 100, 12);
    s.locate(6, 1);
    s.set_colour(10);
    s.print_text(std::string(30, ' '));
    s.draw_circle(70, 60, 23, 15);
    s.draw_circle(70, 65, 10, 15, 3.48, 5.96);
    s.draw_circle(200, 55, 23, 11, std::nullopt, std::nullopt, 0.5);
    print_utf8(s, 20, 1, 7, "Клавиш: 0");
}

}  // namespace

std::string describe_key(const std::string& key) {
    std::string out;
    char hex[4];
    for (char c : key) {
        if (!out.empty()) out += ' ';
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
        out += hex;
    }
    return out;
}

int probe_program(screen::Services& s) {
    draw_picture(s);
    int count = 0;
    std::vector<std::string> log;
    std::string typed;
    int ticks = 0;
    while (true) {
        const std::string key = s.wait_key();
        if (key.empty()) {
            print_utf8(s, 34, 1, 13, "Счёт окончен");
            continue;
        }
        ++count;
        s.locate(20, 1);
        s.set_colour(7);
        s.print_text(*text::utf8_to_cp866("Клавиш: ") + std::to_string(count));
        log.push_back(std::to_string(count) + ": " + describe_key(key) + "   ");
        if (log.size() > 10) log.erase(log.begin());
        for (std::size_t i = 0; i < log.size(); ++i) {
            s.locate(21 + static_cast<int>(i), 1);
            s.print_text(log[i]);
        }
        if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 32) {
            typed += key;
            if (typed.size() > 60) typed.erase(0, typed.size() - 60);
            s.locate(35, 1);
            s.set_colour(11);
            s.print_text(typed);
        }
        if (key == "q") return 0;
        if (key == "e") return 7;
        if (key == "x") std::abort();
        if (key == "X") std::exit(5);
        if (key == "O") return overflow_the_stack(0);
        if (key == "T") throw std::runtime_error("the probe throws");
        if (key == "p") {
            s.pause_ticks(9.1);
            print_utf8(s, 32, 1, 7, "Пауза окончена");
        }
        if (key == "t") {
            ticks = 0;
            s.arm_second_tick([&s, &ticks] {
                ++ticks;
                s.locate(33, 1);
                s.set_colour(13);
                s.print_text(*text::utf8_to_cp866("Тиков: ") + std::to_string(ticks) + "     ");
                if (ticks < 3) return screen::TickAction::Continue;
                s.disarm_second_tick();
                return screen::TickAction::Leave;
            });
        }
    }
}

}  // namespace termtest
