// The change-question screens: the round choice, the browser's moves, and the change of a
// record, which leaves every other byte of the base as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "editor_support.h"
#include "text/cp866.h"

namespace editor_testing {
namespace {

using testing_support::read_file;
using testing_support::TempDir;

const std::string round_title = "                ║       Изменение существующих вопросов        ║";
const std::string editor_title = "                ║                 Редактор баз                 ║";

int highlighted_round(const Grid& g) {
    int found = 0;
    for (int p = 1; p <= 3; ++p)
        if (cells(g, 26, 26 + 4 * (p - 1), 5) == "║ " + std::to_string(p) + " ║") found = p;
    return found;
}

struct RoundCase {
    const char* name;
    std::string keys;  // on the round choice
    std::string title;
    int highlighted;  // on the round choice shown then, or 0
};
std::ostream& operator<<(std::ostream& os, const RoundCase& c) { return os << c.name; }

class RoundChoice : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundChoice, LeadsOn) {
    TempDir dir;
    write_standard_bases();
    const EditorRun run = edit(to_round_choice + GetParam().keys);
    ASSERT_TRUE(run.result.still_waiting);
    EXPECT_EQ(trimmed(run.last, 5), GetParam().title);
    if (GetParam().highlighted) {
        EXPECT_EQ(highlighted_round(run.last), GetParam().highlighted);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Editor, RoundChoice,
    ::testing::Values(RoundCase{"opens_on_1", "", round_title, 1}, RoundCase{"left_on_1", keys("Left"), round_title, 1},
                      RoundCase{"right_past_3", keys("Right", 3), round_title, 3},
                      RoundCase{"right_and_left", keys("Right", 2) + keys("Left"), round_title, 2},
                      RoundCase{"esc_on_1", keys("Esc"), editor_title, 0},
                      RoundCase{"esc_on_3", keys("Right", 2) + keys("Esc"), editor_title, 0},
                      RoundCase{"round_2_asks_again", keys("Right") + keys("Enter"), round_title, 1},
                      RoundCase{"round_3_asks_again", keys("Right", 2) + keys("Enter"), round_title, 1},
                      RoundCase{"round_1_browses", keys("Enter"),
                                "                ║     Выберите вопрос для редактирования!      ║", 0},
                      RoundCase{"other_keys_ignored", keys("Up") + keys("Down") + keys("Backspace") + keys("1"),
                                round_title, 1}),
    CaseName());

TEST(RoundChoice, LoadsTheBasesAgainOnABlankScreen) {
    TempDir dir;
    write_standard_bases();
    // A question appended in this run is in the browser's count.
    const EditorRun run = edit(to_wizard + whole_question({"Новый", "a", "b", "c", "d"}) + keys("Down") +
                               keys("Enter") + keys("Enter") + keys("Up", 5));
    EXPECT_EQ(cells(run.last, 10, 25, 24), "║ Выбран вопрос:  5    ║");
    EXPECT_EQ(trimmed(run.last, 35), "  Новый");
    // A base gone between two loads ends the program with its message.
    const EditorRun gone = edit_with(
        to_round_choice + keys("Right"), [] { std::filesystem::remove("base3.qzb"); }, keys("Enter") + keys("x"));
    EXPECT_EQ(gone.result.status, 1);
    EXPECT_EQ(trimmed(gone.last, 29), "  File not found");
    EXPECT_EQ(trimmed(gone.last, 30), "  base3.qzb");
    for (int row = 1; row <= 28; ++row) EXPECT_EQ(trimmed(gone.last, row), "") << row;
}

struct BrowseCase {
    const char* name;
    std::string keys;  // in the browser
    int shown;
};
std::ostream& operator<<(std::ostream& os, const BrowseCase& c) { return os << c.name; }

class BrowserMoves : public ::testing::TestWithParam<BrowseCase> {};

TEST_P(BrowserMoves, WithFourQuestions) {
    TempDir dir;
    write_standard_bases();
    const EditorRun run = edit(to_browser + GetParam().keys);
    ASSERT_TRUE(run.result.still_waiting);
    const int n = GetParam().shown;
    const std::string number = " " + std::to_string(n) + " ";
    EXPECT_EQ(cells(run.last, 10, 25, 24), "║ Выбран вопрос: " + number + "   ║");
    EXPECT_EQ(trimmed(run.last, 35), "  Вопрос " + std::to_string(n));
    const std::string a = "Ответ " + std::to_string(n) + " ";
    EXPECT_EQ(cells(run.last, 39, 7, 10), a + "A ");
    EXPECT_EQ(cells(run.last, 39, 44, 10), a + "B ");
    EXPECT_EQ(cells(run.last, 41, 7, 10), a + "C ");
    EXPECT_EQ(cells(run.last, 41, 44, 10), a + "D ");
    EXPECT_EQ(trimmed(run.last, 5), "                ║     Выберите вопрос для редактирования!      ║");
}

INSTANTIATE_TEST_SUITE_P(Editor, BrowserMoves,
                         ::testing::Values(BrowseCase{"opens_on_1", "", 1}, BrowseCase{"down_on_1", keys("Down"), 1},
                                           BrowseCase{"left_on_1", keys("Left"), 1}, BrowseCase{"up", keys("Up"), 2},
                                           BrowseCase{"up_three_times", keys("Up", 3), 4},
                                           BrowseCase{"up_past_4", keys("Up", 4), 4},
                                           BrowseCase{"right_past_4", keys("Right", 5), 4},
                                           BrowseCase{"up_and_down", keys("Up", 3) + keys("Down"), 3},
                                           BrowseCase{"right_and_left", keys("Right", 2) + keys("Left"), 2},
                                           BrowseCase{"a_letter_goes_back", keys("Up", 3) + keys("x"), 3},
                                           BrowseCase{"backspace_goes_back", keys("Up", 2) + keys("Backspace"), 2},
                                           BrowseCase{"a_letter_on_1", keys("x"), 1}),
                         CaseName());

TEST(Browser, WithNoQuestions) {
    TempDir dir;
    testing_support::write_file("base1.qzb", "");
    testing_support::write_file("base2.qzb", "");
    testing_support::write_file("base3.qzb", "");
    for (const std::string& moves : {std::string(), keys("Up"), keys("Right", 2) + keys("Down")}) {
        const EditorRun run = edit(to_browser + moves);
        ASSERT_TRUE(run.result.still_waiting);
        EXPECT_EQ(cells(run.last, 10, 25, 24), "║ Выбран вопрос:  1    ║");
        EXPECT_EQ(trimmed(run.last, 35), "");
        EXPECT_EQ(trimmed(run.last, 39), "  A:" + std::string(35, ' ') + "B:");
        EXPECT_EQ(trimmed(run.last, 41), "  C:" + std::string(35, ' ') + "D:");
    }
    // Enter has nothing to change: the screens start again.
    const EditorRun run = edit(to_browser + keys("Enter"));
    EXPECT_EQ(trimmed(run.last, 5), round_title);
    EXPECT_EQ(read_file("base1.qzb"), "");
}

// A text longer than its place covers cells beyond the fixed blanks (67 for the question,
// 29 for an answer): the next question shown takes them away too.
TEST(Browser, TheNextQuestionTakesAwayAllOfALongerText) {
    TempDir dir;
    testing_support::write_base("base1.qzb", {{std::string(200, 'q'), "a", "b", "c", std::string(50, 'd'), "a"},
                                              {"Короткий", "A2", "B2", "C2", "D2", "b"}});
    testing_support::write_file("base2.qzb", "");
    testing_support::write_file("base3.qzb", "");
    const EditorRun run = edit(to_browser + "screen\n" + keys("Up") + "screen\n" + keys("Down"));
    ASSERT_EQ(run.screens.size(), 2u);
    // Both texts too long for the rest of their row start on the row below.
    EXPECT_EQ(trimmed(run.screens[0], 36), std::string(80, 'q'));
    EXPECT_EQ(trimmed(run.screens[0], 38), std::string(40, 'q'));
    EXPECT_EQ(trimmed(run.screens[0], 42), std::string(50, 'd'));
    const Grid& next = run.screens[1];
    EXPECT_EQ(trimmed(next, 35), "  Короткий");
    for (int row : {36, 37, 38, 40, 42}) EXPECT_EQ(trimmed(next, row), "") << row;
    EXPECT_EQ(trimmed(next, 41), "  C:  C2" + std::string(31, ' ') + "D:  D2");
    // And back: the long texts stand as the first time.
    EXPECT_EQ(trimmed(run.last, 36), std::string(80, 'q'));
    EXPECT_EQ(trimmed(run.last, 42), std::string(50, 'd'));
}

// The bytes of a base of `count` numbered records with a few forms the editor never writes:
// a quoted field, blanks around a field, and a Ctrl-Z with bytes after it.
std::string odd_base(int count) {
    std::string bytes;
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        if (i > 1) bytes += "\r\n";
        if (i == 2)
            bytes += "\"Q 2, quoted\"\r\n  A 2  \r\nB 2\r\nC 2\r\nD 2\r\nb";
        else
            bytes += "Q " + n + "\r\nA " + n + "\r\nB " + n + "\r\nC " + n + "\r\nD " + n + "\r\na";
    }
    return bytes + "\x1A" + "after the end";
}

// Where record 3 of odd_base begins and ends (the letter line's end, its CR LF not included).
std::pair<std::size_t, std::size_t> record_3(const std::string& bytes) {
    return {bytes.find("Q 3\r\n"), bytes.find("\r\nQ 4\r\n")};
}

TEST(ChangeQuestion, ReplacesOnlyTheChosenRecord) {
    TempDir dir;
    const std::string old = odd_base(302);  // two records beyond the editor's capacity
    testing_support::write_file("base1.qzb", old);
    testing_support::write_file("base2.qzb", "");
    testing_support::write_file("base3.qzb", "");
    const std::string script = to_browser + keys("Up", 2) + keys("Enter") + keys("Backspace") + type("три, с запятой") +
                               keys("Enter") +                                       // question
                               keys("Enter") +                                       // A kept
                               keys("Backspace", 3) + type(" Б ") + keys("Enter") +  // B
                               keys("Enter") +                                       // C kept
                               type("\"x\"") + keys("Enter") +                       // D
                               keys("Right", 2) + keys("Enter");                     // c
    const EditorRun run = edit(script);
    ASSERT_TRUE(run.result.still_waiting);
    EXPECT_EQ(trimmed(run.last, 5), round_title);

    const std::string now = read_file("base1.qzb");
    const auto [begin, end] = record_3(old);
    const std::size_t new_end = now.find("\r\nQ 4\r\n");
    ASSERT_NE(new_end, std::string::npos);
    EXPECT_EQ(now.substr(0, begin), old.substr(0, begin));
    EXPECT_EQ(now.substr(new_end), old.substr(end));

    auto loaded = bases::parse_base(now, 1000);
    ASSERT_TRUE(loaded.ok());
    ASSERT_EQ(loaded->size(), 302u);
    EXPECT_EQ((*loaded)[2], record({"Q три, с запятой", "A 3", " Б ", "C 3", "D 3\"x\"", "c"}));
    auto before = bases::parse_base(old, 1000);
    for (std::size_t i = 0; i < 302; ++i)
        if (i != 2) {
            EXPECT_EQ((*loaded)[i], (*before)[i]) << i;
        }
}

TEST(ChangeQuestion, ShowsTheRecordInItsFieldsAndTheStripOnItsLetter) {
    TempDir dir;
    testing_support::write_base("base1.qzb", {{"Вопрос", "Ответ A", "Ответ B", "Ответ C", "Ответ D", "c"}});
    testing_support::write_file("base2.qzb", "");
    testing_support::write_file("base3.qzb", "");
    const EditorRun run = edit(to_browser + keys("Enter") + "screen\n" + keys("Enter", 5) + "screen\n");
    ASSERT_EQ(run.screens.size(), 2u);
    const Grid& fields = run.screens[0];
    EXPECT_EQ(trimmed(fields, 5), "                ║             Измените сам вопрос              ║");
    EXPECT_EQ(cells(fields, 10, 25, 24), "║ Выбран вопрос:  1    ║");
    EXPECT_EQ(trimmed(fields, 35), "    Вопрос");
    EXPECT_EQ(trimmed(fields, 39), "  A: Ответ A" + std::string(27, ' ') + "B: Ответ B");
    EXPECT_EQ(trimmed(fields, 41), "  C: Ответ C" + std::string(27, ' ') + "D: Ответ D");
    const Grid& strip = run.screens[1];
    EXPECT_EQ(trimmed(strip, 5), "                ║          Измените правильный ответ           ║");
    EXPECT_EQ(cells(strip, 23, 34, 5), "║ C ║");
}

TEST(ChangeQuestion, TitlesOfTheAnswerFields) {
    TempDir dir;
    write_standard_bases();
    for (int f = 1; f <= 4; ++f) {
        const EditorRun run = edit(to_browser + keys("Enter") + keys("Enter", f));
        const std::string letter(1, static_cast<char>('A' + f - 1));
        EXPECT_EQ(trimmed(run.last, 5),
                  "                ║            Измените вариант " + letter + "                ║");
    }
}

struct ChangeEscCase {
    const char* name;
    std::string keys;  // in the change screens, before Esc
};
std::ostream& operator<<(std::ostream& os, const ChangeEscCase& c) { return os << c.name; }

class EscInTheChange : public ::testing::TestWithParam<ChangeEscCase> {};

TEST_P(EscInTheChange, LeavesTheBaseUntouched) {
    TempDir dir;
    write_standard_bases();
    const std::string old = read_file("base1.qzb");
    const EditorRun run = edit(to_browser + keys("Up") + keys("Enter") + GetParam().keys + keys("Esc"));
    ASSERT_TRUE(run.result.still_waiting);
    EXPECT_EQ(trimmed(run.last, 5), round_title);
    EXPECT_EQ(read_file("base1.qzb"), old);
}

INSTANTIATE_TEST_SUITE_P(Editor, EscInTheChange,
                         ::testing::Values(ChangeEscCase{"question", type("x")},
                                           ChangeEscCase{"answer_a", keys("Enter")},
                                           ChangeEscCase{"answer_b", keys("Enter", 2) + keys("Backspace")},
                                           ChangeEscCase{"answer_c", keys("Enter") + type("y") + keys("Enter", 2)},
                                           ChangeEscCase{"answer_d", keys("Enter", 4)},
                                           ChangeEscCase{"correct_answer", keys("Enter", 5) + keys("Right")}),
                         CaseName());

TEST(ChangeQuestion, KeptAsItWasWritesNothing) {
    TempDir dir;
    write_standard_bases();
    struct stat before {};
    ASSERT_EQ(::stat("base1.qzb", &before), 0);
    const std::string old = read_file("base1.qzb");
    const EditorRun run = edit(to_browser + keys("Enter") + keys("Enter", 6));
    EXPECT_EQ(trimmed(run.last, 5), round_title);
    struct stat after {};
    ASSERT_EQ(::stat("base1.qzb", &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(read_file("base1.qzb"), old);
}

TEST(ChangeQuestion, FieldsStartFromTheRecordAndBackspaceEmptiesThem) {
    TempDir dir;
    write_standard_bases();
    // "Вопрос 1": eight Backspaces empty it and warn on the note row, where the warning
    // hides no text; a new text is typed and the warning goes.
    EditorRun run = edit(to_browser + keys("Enter") + keys("Backspace", 8));
    EXPECT_EQ(trimmed(run.last, 30), "  Это поле не должно быть пустым !!!");
    EXPECT_EQ(trimmed(run.last, 35), "");
    run = edit(to_browser + keys("Enter") + keys("Backspace", 8) + type("Н"));
    EXPECT_EQ(trimmed(run.last, 30), "");
    EXPECT_EQ(trimmed(run.last, 35), "    Н");
    // An emptied answer leaves the question on row 35 whole.
    run = edit(to_browser + keys("Enter", 2) + keys("Backspace", 9));
    EXPECT_EQ(trimmed(run.last, 30), "  Это поле не должно быть пустым !!!");
    EXPECT_EQ(trimmed(run.last, 35), "    Вопрос 1");
    run = edit(to_browser + keys("Enter") + keys("Backspace", 8) + field("Новый") + keys("Enter", 4) + keys("Left") +
               keys("Enter") + keys("Enter"));
    // After the change the screens start again and the browser shows the new text.
    EXPECT_EQ(trimmed(run.last, 35), "  Новый");
    auto loaded = bases::load_base("base1.qzb", 300);
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ((*loaded)[0], record({"Новый", "Ответ 1 A", "Ответ 1 B", "Ответ 1 C", "Ответ 1 D", "a"}));
    EXPECT_EQ(loaded->size(), 4u);
}

TEST(ChangeQuestion, ATextLongerThanItsFieldIsKeptWhole) {
    TempDir dir;
    const std::string long_question(80, 'q');
    const std::string long_answer(40, 'w');
    testing_support::write_base("base1.qzb", {{long_question, long_answer, "b", "c", "d", "x"}});
    testing_support::write_file("base2.qzb", "");
    testing_support::write_file("base3.qzb", "");
    EditorRun run = edit(to_browser + keys("Enter"));
    EXPECT_EQ(cells(run.last, 35, 5, 70), std::string(69, 'q') + " ");
    EXPECT_EQ(trimmed(run.last, 30), "  Текст длиннее поля: видны первые 69 знаков из 80");
    run = edit(to_browser + keys("Enter") + keys("Backspace", 2));
    EXPECT_EQ(trimmed(run.last, 30), "  Текст длиннее поля: видны первые 69 знаков из 78");
    EXPECT_EQ(cells(run.last, 35, 5, 70), std::string(69, 'q') + " ");
    // Nothing was printed beyond the field (where the frame is).
    for (int column = 74; column <= 80; ++column) EXPECT_FALSE(run.used[34 * 80 + column - 1]) << column;
    // Down to the field's maximum the note says what the game's board has room for; the next
    // Backspace blanks the last cell.
    run = edit(to_browser + keys("Enter") + keys("Backspace", 12));
    EXPECT_EQ(trimmed(run.last, 30), "  В игре поместятся только первые 67 знаков из 68");
    EXPECT_EQ(cells(run.last, 35, 5, 70), std::string(68, 'q') + "  ");
    // Enter keeps the whole texts; the unknown letter "x" starts the strip on A.
    run = edit(to_browser + keys("Enter") + keys("Backspace") + keys("Enter", 5) + "screen\n" + keys("Enter"));
    ASSERT_EQ(run.screens.size(), 1u);
    EXPECT_EQ(cells(run.screens[0], 23, 26, 5), "║ A ║");
    auto loaded = bases::load_base("base1.qzb", 300);
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ((*loaded)[0], record({std::string(79, 'q'), long_answer, "b", "c", "d", "a"}));
}

TEST(ChangeQuestion, ToABaseThatVanishedSaysSo) {
    TempDir dir;
    write_standard_bases();
    const EditorRun run = edit_with(
        to_browser + keys("Enter") + type("!") + keys("Enter", 5), [] { std::filesystem::remove("base1.qzb"); },
        keys("Enter") + keys("x"));
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(trimmed(run.last, 29), "  File not found");
    EXPECT_EQ(trimmed(run.last, 30), "  Изменение не сохранено: нет файла base1.qzb");
}

}  // namespace
}  // namespace editor_testing
