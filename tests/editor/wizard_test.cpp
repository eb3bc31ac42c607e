// The add-question wizard: the line editor, its warnings and refused keys, the choice
// strips, Esc, and the append with its round trips through the loader and the game.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <sstream>

#include "editor_support.h"
#include "game/game.h"
#include "text/cp866.h"

namespace editor_testing {
namespace {

using testing_support::read_file;
using testing_support::TempDir;

const Fields plain = {"Вопрос", "Да", "Нет", "Может быть", "Никогда", "a"};

std::vector<bases::Record> load(int round, std::size_t capacity = 1000) {
    auto loaded = bases::load_base(bases::base_path(round), capacity);
    EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : bases::message(loaded.error()));
    return loaded.ok() ? *loaded : std::vector<bases::Record>{};
}

// The five fields: text row, column of the first entry, maximum entries.
struct FieldPlace {
    const char* name;
    int index;
    int row, first, maximum;
};
std::ostream& operator<<(std::ostream& os, const FieldPlace& c) { return os << c.name; }

// Keys that fill the fields before `index` with one letter each.
std::string fields_before(int index) {
    std::string out;
    for (int f = 0; f < index; ++f) out += field("q");
    return out;
}
std::string fields_after(int index) {
    std::string out;
    for (int f = index + 1; f < 5; ++f) out += field("r");
    return out + keys("Enter") + keys("Enter");
}

class FieldLimits : public ::testing::TestWithParam<FieldPlace> {};

TEST_P(FieldLimits, TakeTheirMaximumAndBackspaceBlanksTheLastCell) {
    const FieldPlace& p = GetParam();
    TempDir dir;
    write_standard_bases();
    const int last = p.first + p.maximum - 1;
    const std::string script =
        to_wizard + fields_before(p.index) + type(std::string(static_cast<std::size_t>(p.maximum) + 1, 'x')) +
        "screen\n" + keys("Backspace") + "screen\n" + keys("z") + "screen\n" + keys("Enter") + fields_after(p.index);
    const EditorRun run = edit(script);
    ASSERT_EQ(run.screens.size(), 3u);
    const std::string all_x(static_cast<std::size_t>(p.maximum), 'x');
    EXPECT_EQ(cells(run.screens[0], p.row, p.first, p.maximum + 1), all_x + " ");
    EXPECT_EQ(cells(run.screens[1], p.row, last, 1), " ");
    EXPECT_EQ(cells(run.screens[2], p.row, p.first, p.maximum + 1), all_x.substr(1) + "z ");
    const auto records = load(1);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[4].fields[static_cast<std::size_t>(p.index)], all_x.substr(1) + "z");
}

INSTANTIATE_TEST_SUITE_P(Editor, FieldLimits,
                         ::testing::Values(FieldPlace{"question", 0, 35, 5, 69}, FieldPlace{"answer_a", 1, 39, 6, 31},
                                           FieldPlace{"answer_b", 2, 39, 43, 35}, FieldPlace{"answer_c", 3, 41, 6, 31},
                                           FieldPlace{"answer_d", 4, 41, 43, 35}),
                         CaseName());

const std::string empty_warning = "Это поле не должно быть пустым !!!";

struct WarningCase {
    const char* name;
    int index;         // the field
    std::string keys;  // typed into it
    bool warned;
};
std::ostream& operator<<(std::ostream& os, const WarningCase& c) { return os << c.name; }

class EmptyFieldWarning : public ::testing::TestWithParam<WarningCase> {};

TEST_P(EmptyFieldWarning, StandsAtRow35Column3AndKeepsTheFieldOpen) {
    const WarningCase& c = GetParam();
    TempDir dir;
    write_standard_bases();
    const std::string question = "Длинный вопрос, который закрывает предупреждение";
    std::string script = to_wizard;
    if (c.index > 0) script += field(question) + fields_before(c.index).substr(field("q").size());
    const EditorRun run = edit(script + c.keys);
    ASSERT_TRUE(run.result.still_waiting);
    if (c.warned) {
        EXPECT_EQ(cells(run.last, 35, 3, 34), empty_warning);
        // The field is still open: its title is on the screen.
        EXPECT_NE(trimmed(run.last, 5).find(c.index == 0 ? "Введите сам вопрос" : "Введите вариант"),
                  std::string::npos);
    } else {
        EXPECT_NE(cells(run.last, 35, 3, 34), empty_warning);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Editor, EmptyFieldWarning,
    ::testing::Values(WarningCase{"enter_first_in_the_question", 0, keys("Enter"), true},
                      WarningCase{"enter_first_in_answer_a", 1, keys("Enter"), true},
                      WarningCase{"enter_first_in_answer_d", 4, keys("Enter"), true},
                      WarningCase{"backspace_on_empty", 2, keys("Backspace"), true},
                      WarningCase{"backspace_removing_the_last_entry", 3, type("ab") + keys("Backspace", 2), true},
                      WarningCase{"backspace_leaving_one", 1, type("ab") + keys("Backspace"), false},
                      WarningCase{"refused_key_first", 1, keys("Up") + "code 9\n", false}),
    CaseName());

TEST(EmptyFieldWarning, IsOverwrittenCellByCellByTheQuestion) {
    TempDir dir;
    write_standard_bases();
    const EditorRun run = edit(to_wizard + keys("Enter") + type("Ab"));
    EXPECT_EQ(cells(run.last, 35, 3, 34), "ЭтAbполе не должно быть пустым !!!");
}

// What the question field keeps of a key sequence; every record's other fields are plain.
struct TextCase {
    const char* name;
    std::string keys;    // typed into the question field, Enter included
    std::string stored;  // UTF-8
    std::string echoed;  // what row 35 shows from column 5 before the last Enter (trimmed)
};
std::ostream& operator<<(std::ostream& os, const TextCase& c) { return os << c.name; }

class TypedTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(TypedTexts, ReadBackExactly) {
    const TextCase& c = GetParam();
    TempDir dir;
    write_standard_bases();
    Fields rest(plain.begin() + 1, plain.end() - 1);
    std::string script = to_wizard + c.keys;
    for (const auto& t : rest) script += field(t);
    script += keys("Enter") + keys("Enter");
    const EditorRun run = edit(script);
    ASSERT_TRUE(run.result.still_waiting);
    EXPECT_EQ(trimmed(run.last, 5), "                ║                 Редактор баз                 ║");
    const auto records = load(1);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(text::cp866_to_utf8(records[4].question(), text::Controls::AsGlyphs), c.stored);
    Fields expected = plain;
    expected[0] = c.stored;
    EXPECT_EQ(records[4], record(expected));
    // The game's capacity reads the same.
    EXPECT_EQ(load(1, bases::game_capacities.of(1))[4], records[4]);
}

TEST_P(TypedTexts, EchoOnlyWhatIsKept) {
    const TextCase& c = GetParam();
    TempDir dir;
    write_standard_bases();
    // Everything but the final Enter.
    const std::string typed = c.keys.substr(0, c.keys.rfind("key Enter\n"));
    const EditorRun run = edit(to_wizard + typed);
    std::string shown = cells(run.last, 35, 5, 75);
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    EXPECT_EQ(shown, c.echoed);
    EXPECT_EQ(cells(run.last, 35, 3, 2), "  ");  // no warning
}

INSTANTIATE_TEST_SUITE_P(
    Editor, TypedTexts,
    ::testing::Values(
        TextCase{"letters", field("Сколько будет 2+2?"), "Сколько будет 2+2?", "Сколько будет 2+2?"},
        TextCase{"arrows_and_function_keys_are_not_text",
                 type("a") + keys("Up") + keys("Down") + keys("Left") + keys("Right") + keys("F1") + keys("F12") +
                     keys("Home") + keys("Del") + "ext 0\n" + type("b") + keys("Enter"),
                 "ab", "ab"},
        TextCase{"control_characters_are_not_text",
                 type("a") + "code 0\ncode 1\ncode 7\ncode 9\ncode 10\ncode 12\ncode 26\ncode 31\ncode 127\n" +
                     type("b") + keys("Enter"),
                 "ab", "ab"},
        TextCase{"blanks_and_a_comma", field("  Один, два  "), "  Один, два  ", "  Один, два"},
        TextCase{"only_blanks", type("   ") + keys("Enter"), "   ", ""},
        TextCase{"quote_inside", field("Роман \"Война и мир\" написал"), "Роман \"Война и мир\" написал",
                 "Роман \"Война и мир\" написал"},
        TextCase{"leading_quote_refused", keys("\"") + type("Кто?") + keys("Enter"), "Кто?", "Кто?"},
        TextCase{"quote_after_a_comma_refused", type("a, b") + keys("\"") + keys("Enter"), "a, b", "a, b"},
        TextCase{"comma_after_a_quote_refused", type("a\"b") + keys(",") + type("c") + keys("Enter"), "a\"bc", "a\"bc"},
        TextCase{"quote_after_a_leading_blank_refused", type(" a") + keys("\"") + keys("Enter"), " a", " a"},
        TextCase{"upper_half_of_the_code_page", field("Ёжик №1 ▒"), "Ёжик №1 ▒", "Ёжик №1 ▒"},
        TextCase{"code_255_is_text", type("a") + "code 255\n" + type("b") + keys("Enter"), "a\u00a0b", "a\u00a0b"},
        TextCase{"backspace_then_quote_again", type("a,") + keys("Backspace") + keys("\"") + type("b") + keys("Enter"),
                 "a\"b", "a\"b"},
        // A blank at the end after a quote cannot be kept: Enter warns and leaves the field open.
        TextCase{"blank_after_a_quote_at_enter", type("a\"b ") + keys("Enter") + keys("Backspace") + keys("Enter"),
                 "a\"b", "a\"b"}),
    CaseName());

TEST(TypedTexts, BlankAfterAQuoteWarnsAtEnterOnRow30) {
    TempDir dir;
    write_standard_bases();
    const std::string warning = "Поле с кавычкой не может кончаться пробелом !!!";
    EditorRun run = edit(to_wizard + type("a\"b ") + keys("Enter"));
    EXPECT_EQ(trimmed(run.last, 30), "  " + warning);
    EXPECT_EQ(trimmed(run.last, 5), "                ║             Введите сам вопрос               ║");
    // The next key takes the warning away; the text goes on.
    run = edit(to_wizard + type("a\"b ") + keys("Enter") + type("c"));
    EXPECT_EQ(trimmed(run.last, 30), "");
    EXPECT_EQ(cells(run.last, 35, 5, 6), "a\"b c ");
}

// The note on row 30 says why a key was ignored, or that the game's board has no room for
// the whole text (the fields take more than the board shows); the next kept key clears a
// refusal.
struct NoteCase {
    const char* name;
    std::string keys;  // from the wizard's first field on
    std::string note;
};
std::ostream& operator<<(std::ostream& os, const NoteCase& c) { return os << c.name; }

class FieldNotes : public ::testing::TestWithParam<NoteCase> {};

TEST_P(FieldNotes, SayWhyOnRow30) {
    TempDir dir;
    write_standard_bases();
    const EditorRun run = edit(to_wizard + GetParam().keys);
    EXPECT_EQ(trimmed(run.last, 30), GetParam().note.empty() ? "" : "  " + GetParam().note);
}

INSTANTIATE_TEST_SUITE_P(
    Editor, FieldNotes,
    ::testing::Values(
        NoteCase{"comma_into_a_field_with_a_quote", type("a\"b") + keys(","),
                 "Запятую нельзя: в поле уже есть кавычка, вместе их не сохранить"},
        NoteCase{"quote_into_a_field_with_a_comma", type("a, b") + keys("\""),
                 "Кавычку нельзя: в поле уже есть запятая, вместе их не сохранить"},
        NoteCase{"quote_at_the_start", keys("\""), "Кавычку нельзя ставить в начало поля: её не сохранить"},
        NoteCase{"quote_after_a_leading_blank", type(" a") + keys("\""),
                 "Кавычку нельзя: поле начинается с пробела, вместе их не сохранить"},
        NoteCase{"the_next_kept_key_clears_it", type("a\"b") + keys(",") + type("c"), ""},
        NoteCase{"question_of_68_over_the_board", type(std::string(68, 'x')),
                 "В игре поместятся только первые 67 знаков из 68"},
        NoteCase{"question_of_67_fits", type(std::string(67, 'x')), ""},
        NoteCase{"answer_a_of_31_over_the_board", field("q") + type(std::string(31, 'x')),
                 "В игре поместятся только первые 29 знаков из 31"},
        NoteCase{"answer_b_of_30_over_the_board", field("q") + field("a") + type(std::string(30, 'x')),
                 "В игре поместятся только первые 29 знаков из 30"},
        NoteCase{"back_to_29_fits", field("q") + type(std::string(30, 'x')) + keys("Backspace"), ""}),
    CaseName());

struct StripCase {
    const char* name;
    std::string keys;
    int chosen;
};
std::ostream& operator<<(std::ostream& os, const StripCase& c) { return os << c.name; }

class AnswerStrip : public ::testing::TestWithParam<StripCase> {};

TEST_P(AnswerStrip, StopsAtBothEnds) {
    const StripCase& c = GetParam();
    TempDir dir;
    write_standard_bases();
    std::string script = to_wizard;
    for (int f = 0; f < 5; ++f) script += field(plain[static_cast<std::size_t>(f)]);
    const EditorRun run = edit(script + c.keys + "screen\n" + keys("Enter") + keys("Enter"));
    ASSERT_EQ(run.screens.size(), 1u);
    const Grid& g = run.screens[0];
    const std::string letter = std::string(1, static_cast<char>('A' + c.chosen - 1));
    const int column = 26 + 4 * (c.chosen - 1);
    EXPECT_EQ(cells(g, 22, column, 5), "╔═══╗");
    EXPECT_EQ(cells(g, 23, column, 5), "║ " + letter + " ║");
    EXPECT_EQ(cells(g, 24, column, 5), "╚═══╝");
    // The other cells keep their letters.
    for (int p = 1; p <= 4; ++p)
        if (p != c.chosen) {
            EXPECT_EQ(cells(g, 23, 28 + 4 * (p - 1), 1), std::string(1, static_cast<char>('A' + p - 1)));
        }
    const auto records = load(1);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[4].correct_letter(), std::string(1, static_cast<char>('a' + c.chosen - 1)));
}

INSTANTIATE_TEST_SUITE_P(
    Editor, AnswerStrip,
    ::testing::Values(StripCase{"opens_on_a", "", 1}, StripCase{"left_on_a", keys("Left"), 1},
                      StripCase{"right", keys("Right"), 2}, StripCase{"right_three_times", keys("Right", 3), 4},
                      StripCase{"right_past_d", keys("Right", 5), 4},
                      StripCase{"right_and_left", keys("Right", 2) + keys("Left"), 2},
                      StripCase{"other_keys_ignored",
                                keys("Right") + keys("Up") + keys("Down") + keys("b") + keys("Backspace"), 2}),
    CaseName());

class RoundStrip : public ::testing::TestWithParam<StripCase> {};

TEST_P(RoundStrip, ChoosesTheBase) {
    const StripCase& c = GetParam();
    TempDir dir;
    write_standard_bases();
    std::string script = to_wizard;
    for (int f = 0; f < 5; ++f) script += field(plain[static_cast<std::size_t>(f)]);
    const EditorRun run = edit(script + keys("Right") + keys("Enter") + c.keys + "screen\n" + keys("Enter"));
    ASSERT_EQ(run.screens.size(), 1u);
    const Grid& g = run.screens[0];
    const int column = 26 + 4 * (c.chosen - 1);
    EXPECT_EQ(cells(g, 26, column, 5), "║ " + std::to_string(c.chosen) + " ║");
    EXPECT_EQ(cells(g, 23, 30, 5), "║ B ║");  // the answer strip keeps its highlight
    EXPECT_EQ(trimmed(g, 5), "                ║          Выберите степень сложности          ║");
    const std::size_t before[3] = {4, 2, 0};
    for (int round = 1; round <= 3; ++round) {
        const auto records = load(round);
        EXPECT_EQ(records.size(), before[round - 1] + (round == c.chosen ? 1 : 0)) << round;
        if (round == c.chosen) {
            EXPECT_EQ(records.back(), record({"Вопрос", "Да", "Нет", "Может быть", "Никогда", "b"}));
        }
    }
    EXPECT_EQ(trimmed(run.last, 5), "                ║                 Редактор баз                 ║");
}

INSTANTIATE_TEST_SUITE_P(Editor, RoundStrip,
                         ::testing::Values(StripCase{"round_1", "", 1}, StripCase{"left_on_1", keys("Left"), 1},
                                           StripCase{"round_2", keys("Right"), 2},
                                           StripCase{"round_3", keys("Right", 2), 3},
                                           StripCase{"right_past_3", keys("Right", 4), 3},
                                           StripCase{"right_and_left", keys("Right", 2) + keys("Left"), 2}),
                         CaseName());

struct EscCase {
    const char* name;
    std::string keys;  // from the wizard's start to the step where Esc comes
};
std::ostream& operator<<(std::ostream& os, const EscCase& c) { return os << c.name; }

class EscInTheWizard : public ::testing::TestWithParam<EscCase> {};

TEST_P(EscInTheWizard, StoresNothingAndTheNextRunStartsEmpty) {
    TempDir dir;
    write_standard_bases();
    const std::string old[3] = {read_file("base1.qzb"), read_file("base2.qzb"), read_file("base3.qzb")};
    EditorRun run = edit(to_wizard + GetParam().keys + "key Esc\n");
    ASSERT_TRUE(run.result.still_waiting);
    EXPECT_EQ(trimmed(run.last, 5), "                ║                 Редактор баз                 ║");
    for (int round = 1; round <= 3; ++round) EXPECT_EQ(read_file(bases::base_path(round)), old[round - 1]);
    // A second run: its fields start empty, and Enter on them warns.
    run = edit(to_wizard + GetParam().keys + "key Esc\n" + keys("Enter") + "screen\n" + keys("Enter") + "screen\n" +
               whole_question({"x", "y", "z", "w", "v"}));
    ASSERT_EQ(run.screens.size(), 2u);
    EXPECT_EQ(trimmed(run.screens[0], 35), "");
    EXPECT_EQ(cells(run.screens[1], 35, 3, 34), empty_warning);
    const auto records = load(1);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[4], record({"x", "y", "z", "w", "v", "a"}));
}

INSTANTIATE_TEST_SUITE_P(Editor, EscInTheWizard,
                         ::testing::Values(EscCase{"question_empty", ""}, EscCase{"question_typed", type("Вопрос")},
                                           EscCase{"answer_a", field("В") + type("a")},
                                           EscCase{"answer_b", field("В") + field("a")},
                                           EscCase{"answer_c", field("В") + field("a") + field("b") + type("c")},
                                           EscCase{"answer_d", field("В") + field("a") + field("b") + field("c")},
                                           EscCase{"correct_answer", field("В") + field("a") + field("b") + field("c") +
                                                                         field("d") + keys("Right")},
                                           EscCase{"round", field("В") + field("a") + field("b") + field("c") +
                                                                field("d") + keys("Enter") + keys("Right")}),
                         CaseName());

TEST(Append, TwoQuestionsInARow) {
    TempDir dir;
    write_standard_bases();
    const Fields first = {"Первый, с запятой", " A ", "B\"b", "C", "D", "c"};
    const Fields second = {"Второй", "a", "b", "c", "d", "d"};
    const EditorRun run = edit(to_wizard + whole_question(first, 3, 2) + keys("Enter") + whole_question(second, 4, 2) +
                               // back to the main menu and load again: the counts now hold both
                               keys("Down", 2) + keys("Enter") + keys("Up", 2) + keys("Enter"));
    ASSERT_TRUE(run.result.still_waiting);
    EXPECT_EQ(cells(run.last, 8, 19, 38), "Загружено вопросов второго раунда:  4 ");
    const auto records = load(2);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[2], record(first));
    EXPECT_EQ(records[3], record(second));
    EXPECT_EQ(load(1).size(), 4u);
}

// A base already at the game's capacity keeps a new question, and the editor menu says that
// the game will not ask it; within the capacity nothing is said.
TEST(Append, BeyondTheGamesCapacityIsKeptAndSaidOnce) {
    TempDir dir;
    testing_support::write_base(bases::base_path(1), testing_support::numbered_records(300));
    testing_support::write_base(bases::base_path(2), testing_support::numbered_records(499));
    testing_support::write_base(bases::base_path(3), testing_support::numbered_records(6));
    const Fields question = {"Новый", "a", "b", "c", "d", "a"};
    const EditorRun run = edit(to_wizard + whole_question(question, 1, 1) + "screen\n" + keys("Enter") +
                               whole_question(question, 1, 2) + "screen\n");
    ASSERT_EQ(run.screens.size(), 2u);
    EXPECT_EQ(cells(run.screens[0], 22, 3, 65), "Вопрос 301 записан, но игра берёт из base1.qzb только первые 300 ");
    EXPECT_EQ(cells(run.screens[1], 22, 3, 65), std::string(65, ' '));  // the 500th fits
    EXPECT_EQ(load(1).size(), 301u);
    EXPECT_EQ(load(2).size(), 500u);
}

// A question typed six times into an empty base is the only question the game can ask in
// that round; the game then shows exactly what was typed.
class RoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(RoundTrip, TheGameAsksWhatWasTyped) {
    const int round = GetParam();
    TempDir dir;
    for (int r = 1; r <= 3; ++r) testing_support::write_base(bases::base_path(r), testing_support::numbered_records(6));
    testing_support::write_file(bases::base_path(round), "");
    const Fields typed = {"Вопрос, с запятой", "Ответ \"A\"", "  B", "C,", "D D ", "b"};
    std::string script = to_wizard;
    for (int i = 0; i < 6; ++i) script += whole_question(typed, 2, round) + (i < 5 ? keys("Enter") : "");
    const EditorRun run = edit(script);
    ASSERT_TRUE(run.result.still_waiting);

    const auto records = load(round, bases::game_capacities.of(round));
    ASSERT_EQ(records.size(), 6u);
    for (const auto& r : records) EXPECT_EQ(r, record(typed));

    // In the game: the start-up, the welcome box and the rules, then five correct answers a
    // round before it.
    std::string play = "key x\nkey x\n";
    for (int i = 0; i < 5 * (round - 1); ++i) play += "key a\n";
    const auto game = screen::replay::run_script(game::run, play + "screen\n");
    ASSERT_TRUE(game.still_waiting);
    const std::vector<Grid> screens = testing_support::grids_of(game.output);
    ASSERT_EQ(screens.size(), 1u);
    const Grid& g = screens[0];
    auto shown = [&](int row, int column, const std::string& text) {
        return cells(g, row, column, static_cast<int>(text::utf8_to_cp866(text)->size()) + 1) == text + " ";
    };
    EXPECT_TRUE(shown(3, 1, "Ваш уровень:  " + std::to_string(5 * (round - 1))));
    EXPECT_TRUE(shown(35, 3, typed[0])) << trimmed(g, 35);
    EXPECT_TRUE(shown(39, 7, typed[1])) << trimmed(g, 39);
    EXPECT_TRUE(shown(39, 44, typed[2])) << trimmed(g, 39);
    EXPECT_TRUE(shown(41, 7, typed[3])) << trimmed(g, 41);
    EXPECT_TRUE(shown(41, 44, typed[4])) << trimmed(g, 41);
}

INSTANTIATE_TEST_SUITE_P(Editor, RoundTrip, ::testing::Values(1, 2, 3));

// The bundled bases leave room for the player's own: a question added to the sample base of
// round 1 with the editor is one the game asks (on some clock: the draw is random).
TEST(Append, AQuestionAddedToTheSamplesIsAsked) {
    TempDir dir;
    for (int r = 1; r <= 3; ++r) {
        const std::string name = bases::base_path(r).string();
        std::filesystem::copy_file(std::string(ZORVO_BINARY_DIR "/data/") + name, name);
    }
    const std::size_t before = load(1).size();
    ASSERT_LT(before, bases::game_capacities.of(1));
    const Fields typed = {"Свой вопрос учителя?", "Первый", "Второй", "Третий", "Четвёртый", "c"};
    ASSERT_TRUE(edit(to_wizard + whole_question(typed, 3, 1)).result.still_waiting);
    const auto records = load(1, bases::game_capacities.of(1));
    ASSERT_EQ(records.size(), before + 1);
    EXPECT_EQ(records.back(), record(typed));
    // The first question is round 1's; some start of the clock draws the new one.
    bool asked = false;
    for (int k = 0; k < 4000 && !asked; ++k) {
        const double clock = 1000.0 + 7.25 * k;
        const auto game = screen::replay::run_script(game::run, "key x\nkey x\nscreen\n", clock);
        const std::vector<Grid> screens = testing_support::grids_of(game.output);
        asked = !screens.empty() && trimmed(screens[0], 35).find(typed[0]) != std::string::npos;
    }
    EXPECT_TRUE(asked) << "the added question was never drawn";
}

TEST(Append, ToABaseThatVanishedLosesTheQuestionAndSaysSo) {
    TempDir dir;
    write_standard_bases();
    const std::string before = to_wizard + whole_question(plain, 1, 2);
    // Up to the round strip; the base goes before Enter there.
    const std::string until_round = before.substr(0, before.rfind("key Enter\n"));
    EditorRun run = edit_with(
        until_round, [] { std::filesystem::remove("base2.qzb"); }, keys("Enter"));
    EXPECT_TRUE(run.result.still_waiting);
    EXPECT_EQ(trimmed(run.last, 29), "  File not found");
    EXPECT_EQ(trimmed(run.last, 30), "  Вопрос не сохранен: нет файла base2.qzb");
    EXPECT_EQ(trimmed(run.last, 31), "  Нажмите любую клавишу");
    EXPECT_FALSE(std::filesystem::exists("base2.qzb"));

    run = edit_with(
        until_round, [] { std::filesystem::remove("base2.qzb"); }, keys("Enter") + keys("x"));
    EXPECT_FALSE(run.result.still_waiting);
    EXPECT_EQ(run.result.status, 1);
}

TEST(Append, ThatCannotBeWrittenLeavesTheBaseAndSaysSo) {
    TempDir dir;
    write_standard_bases();
    const std::string old = read_file("base1.qzb");
    // A file size limit just above the base: the append cannot finish.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const rlim_t limit = old.size() + 5;
    EditorRun run = edit_with(
        to_wizard,
        [&] {
            rlimit rl{limit, saved.rlim_max};
            ::setrlimit(RLIMIT_FSIZE, &rl);
        },
        whole_question(plain) + keys("x"));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(trimmed(run.last, 29), "  Cannot write file");
    EXPECT_EQ(trimmed(run.last, 30), "  Вопрос не сохранен, файл base1.qzb не изменен");
    EXPECT_EQ(read_file("base1.qzb"), old);
}

}  // namespace
}  // namespace editor_testing
