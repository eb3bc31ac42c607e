// The game's start-up: zstart.exe, the loading of the three bases with its summary and
// notice boxes, and the screens that stop the game when the bases will not do.
#include <cstdio>

#include "game/screens.h"
#include "game/text.h"

namespace game {
namespace {

using text::cp;

constexpr int loading_colour = 9;
constexpr int credits_colour = 11;
constexpr int notice_colour = 13;
constexpr int error_colour = 12;

// A base needs this many questions for the game to start: one more than a round asks, so
// that the last draw of a round still has two questions to choose from.
constexpr int least_questions = 6;

void print_summary(Services& s, const GameState& g) {
    const char8_t* const lines[3] = {u8"Загружено вопросов первого раунда: ", u8"Загружено вопросов второго раунда: ",
                                     u8"Загружено вопросов третьего раунда: "};
    for (std::size_t round = 0; round < 3; ++round) {
        s.print_text(cp(lines[round]), false);
        s.print_number(g.loaded_count[round]);
    }
}

void print_boxes(Services& s) {
    s.set_colour(credits_colour);
    const char8_t* const credits[3] = {
        u8"╔═══════════════════════════════════════════╗",
        u8"║  Сделали Зимовец и Лесоповалов    !!!     ║",
        u8"╚═══════════════════════════════════════════╝",
    };
    for (int i = 0; i < 3; ++i) {
        s.locate(18 + i, 17);
        s.print_text(cp(credits[i]));
    }
    s.set_colour(notice_colour);
    const char8_t* const notice[5] = {
        u8"╔═════════════════════════════════════════════════════════╗",
        u8"║    В этой новой версии популярной игры о, звездоловка   ║",
        u8"║            исправлены очень многие глюки!!!             ║",
        u8"║           Ловите кайф и ждите новых версий!             ║",
        u8"╚═════════════════════════════════════════════════════════╝",
    };
    for (int i = 0; i < 5; ++i) {
        s.locate(24 + i, 9);
        s.print_text(cp(notice[i]));
    }
}

// Error screens 1 and 2 from the cursor (row 6, column 1), in light red.
void print_error_screen(Services& s, bool missing) {
    s.set_colour(error_colour);
    s.print_text(cp(u8"Выход из программы \"О, звездоловка!\" "));
    if (missing) {
        s.print_text(cp(u8"Проверьте правильность файла base*.qzb или переустановите Brevintor Zorvo!"));
        s.print_text(cp(u8"IMPORTANT! Возможно, вы запустили brevintor zorvo из bat-файла. Запустите непос-"
                        u8"редственно zorvo.exe, перейдя в папку с этим файлом"));
    } else {
        s.print_text(cp(u8"В базах недостаточно вопросов для начала игры! "));
        s.print_text(cp(u8"Обратитесь в brevintor за обновлением баз!"));
    }
}

}  // namespace

Screen start_up(Services& s, GameState& g) {
    s.run_program("zstart.exe");
    g.level = 0;
    g.phone_seconds = 30;
    g.unlimited_lifelines = false;

    s.set_colour(loading_colour);
    s.clear_screen();
    s.print_text(cp(u8"Загрузка базы данных вопросов..."));

    for (int round = 1; round <= 3; ++round) {
        const auto path = bases::base_path(round);
        const auto length = bases::start_up_length(path);
        // A base shorter than 4 bytes (or one that cannot be opened) counts as missing, and
        // the bases after it are not opened.
        if (!length || *length < 4) break;
        auto loaded = bases::load_base(path, bases::game_capacities.of(round));
        if (!loaded) {
            // A damaged base stops the game: the message stands at the cursor, below the
            // loading line, and goes to standard error as well.
            const std::string message = bases::message(loaded.error());
            std::fprintf(stderr, "zorvo: %s: %s\n", path.c_str(), message.c_str());
            s.set_colour(error_colour);
            s.print_text(message);
            s.wait_key(screen::any_key_offer());
            g.exit_status = 1;
            return Screen::Exit;
        }
        const auto index = static_cast<std::size_t>(round - 1);
        g.questions[index] = std::move(*loaded);
        g.loaded_count[index] = static_cast<int>(g.questions[index].size());
    }

    s.set_colour(loading_colour);
    print_summary(s, g);
    print_boxes(s);
    s.locate(6, 1);

    bool missing = false, too_few = false;
    for (int count : g.loaded_count) {
        if (count == 0) missing = true;
        else if (count < least_questions) too_few = true;
    }
    if (missing || too_few) {
        print_error_screen(s, missing);
        s.wait_key(screen::any_key_offer());
        g.exit_status = 0;
        return Screen::Exit;
    }
    return Screen::Welcome;
}

}  // namespace game
