// The screen as read: drawing left out, the selected line said so, only what changed said
// again, a countdown at 30, 20, 10 and 5 only.
#include "screen/reading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/text.h"

namespace {

using screen::Display;
using screen::reading::Reader;
using Lines = std::vector<std::string>;

void print(Display& d, int row, int column, const std::string& cp866, int colour = 15) {
    d.locate(row, column);
    d.set_colour(colour);
    d.print_text(cp866);
}
void print(Display& d, int row, int column, std::u8string_view utf8, int colour = 15) {
    print(d, row, column, screen::text::cp(utf8), colour);
}

TEST(Reading, DrawingMarkersAndUnseenTextAreLeftOut) {
    Display d;
    print(d, 3, 17, u8"╔══════╗");
    print(d, 4, 17, u8"║ Меню ║");
    print(d, 12, 25, u8"►  Новая игра        ◄");
    print(d, 14, 25, u8"   Выход");
    print(d, 20, 1, u8"не видно", 0);
    print(d, 30, 5, u8"A:     Да                 B:   Нет");
    EXPECT_EQ(Reader::whole(d), (Lines{"Меню", "Выбрано: Новая игра", "Выход", "A:   Да   B:   Нет"}));
}

TEST(Reading, ABarChartIsReadByItsLabelsWithTheBarsHeights) {
    Display d;
    print(d, 10, 20, u8"╔════╤════╤════╗");
    print(d, 11, 20, u8"║    │▓▓▓▓│    ║");
    print(d, 12, 20, u8"╟────┼▓▓▓▓┼────╢");
    print(d, 13, 20, u8"║▓▓▓▓│▓▓▓▓│    ║");
    print(d, 14, 20, u8"╟────┼────┼────╢");
    print(d, 15, 20, u8"║ A  │ B  │ C  ║");
    print(d, 16, 20, u8"╚════╧════╧════╝");
    print(d, 18, 3, u8"A: Первый ответ");
    EXPECT_EQ(Reader::whole(d), (Lines{"A: столбик 1   B: столбик 3   C: столбик 0", "A: Первый ответ"}));
}

TEST(Reading, OnlyWhatChangedIsSaidAgain) {
    Display d;
    Reader reader;
    print(d, 12, 25, u8"►  Продолжить ◄");
    print(d, 14, 25, u8"   Выход");
    EXPECT_EQ(reader.settle(d, false), (Lines{"Выбрано: Продолжить", "Выход"}));
    EXPECT_EQ(reader.settle(d, false), Lines{});
    // The marker moves down: the newly selected line is said; the other, unmarked, is not.
    print(d, 12, 25, u8"   Продолжить  ");
    print(d, 14, 25, u8"►  Выход      ◄");
    EXPECT_EQ(reader.settle(d, false), (Lines{"Выбрано: Выход"}));
}

TEST(Reading, ACountdownIsSaidAtThirtyTwentyTenAndFiveOnly) {
    Display d;
    Reader reader;
    print(d, 5, 30, u8"Осталось 31 сек.");
    reader.settle(d, false);
    Lines said;
    for (int left = 30; left >= 1; --left) {
        print(d, 5, 30, screen::text::cp(u8"Осталось ") + std::to_string(left) + screen::text::cp(u8" сек. "));
        for (const std::string& line : reader.settle(d, true)) said.push_back(line);
    }
    EXPECT_EQ(said, (Lines{"Осталось 30 сек.", "Осталось 20 сек.", "Осталось 10 сек.", "Осталось 5 сек."}));
    // A key's change of a number is said whatever the number.
    print(d, 5, 30, screen::text::cp(u8"Осталось 3 сек. "));
    EXPECT_EQ(reader.settle(d, false), (Lines{"Осталось 3 сек."}));
}

}  // namespace
