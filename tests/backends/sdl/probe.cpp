#include "probe.h"

#include <cstdio>
#include <cstdlib>

#include "screen/keys.h"

namespace probe {

void draw_card(screen::Display& d) {
    d.clear_screen();
    for (int c = 0; c < 16; ++c)
        for (int y = 0; y < 80; ++y) d.draw_line(c * 40, y, c * 40 + 39, y, c);
    for (int y = 80; y < 120; ++y) {
        d.draw_line(0, y, 319, y, 9);
        d.draw_line(320, y, 639, y, 14);
    }
    // One-pixel detail: a checkerboard and single lines.
    for (int y = 120; y < 152; ++y)
        for (int x = 0; x < 64; ++x) d.set_pixel(x, y, (x + y) % 2 ? 15 : 0);
    for (int x = 80; x < 160; x += 4) d.draw_line(x, 120, x, 151, 10);
    d.draw_line(170, 120, 260, 151, 12);
    // Every printable glyph, in changing colours.
    for (int i = 0; i < 224; ++i) {
        d.locate(21 + i / 80, 1 + i % 80);
        d.set_colour(1 + i % 15);
        d.print_text(std::string(1, static_cast<char>(32 + i)), false);
    }
    d.set_colour(15);
    d.locate(25, 3);
    d.print_text("\x8F\xE0\xAE\xA2\xA5\xE0\xAA\xA0 \xAE\xAA\xAD\xA0", false);  // "Проверка окна"
    d.draw_circle(450, 260, 80, 14);
    d.draw_circle(450, 260, 40, 11, 0.0, 3.14159);
    // The frame's edges, where cropping or an offset would show first.
    d.draw_line(0, 0, 639, 0, 15);
    d.draw_line(0, 349, 639, 349, 15);
    d.draw_line(0, 0, 0, 349, 15);
    d.draw_line(639, 0, 639, 349, 15);
}

void on_key(screen::Display& d, int n, const std::string& key) {
    if (key == "x" || key == "t") return;
    char text[40];
    const auto b0 = static_cast<unsigned char>(key[0]);
    if (key.size() > 1)
        std::snprintf(text, sizeof text, "key %3d: %02x %02x ", n, b0, static_cast<unsigned char>(key[1]));
    else
        std::snprintf(text, sizeof text, "key %3d: %02x    ", n, b0);
    d.set_colour(n % 2 ? 10 : 13);
    d.locate(42, 2);
    d.print_text(text, false);
}

void animation_step(screen::Display& d, int step) {
    d.set_colour(14);
    d.locate(40, 2);
    d.print_number(step, false);
}

void replay(screen::Display& d, const std::vector<std::string>& keys) {
    draw_card(d);
    int n = 0;
    for (const auto& key : keys) {
        on_key(d, ++n, key);
        if (key == "t")
            for (int step = 1; step <= animation_steps; ++step) animation_step(d, step);
    }
}

int run(screen::Services& s) {
    draw_card(s.display());
    const char* log_name = std::getenv("ZORVO_PROBE_LOG");
    std::FILE* log = log_name ? std::fopen(log_name, "a") : nullptr;
    int n = 0;
    while (true) {
        const std::string key = s.wait_key();
        if (key == screen::keys::esc) break;
        if (log) {
            for (unsigned char c : key) std::fprintf(log, "%02x ", c);
            std::fprintf(log, "%.6f\n", s.backend().monotonic());
            std::fflush(log);
        }
        if (key == "p") s.pause_ticks(9.1);
        on_key(s.display(), ++n, key);
        if (key == "t") {
            for (int step = 1; step <= animation_steps; ++step) {
                animation_step(s.display(), step);
                s.pause_ticks(2);
            }
        }
    }
    if (log) std::fclose(log);
    return 3;
}

}  // namespace probe
