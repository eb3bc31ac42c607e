// The main menu, the loading screen with its counts, the summary menu and the editor menu.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor_support.h"
#include "text/cp866.h"

namespace editor_testing {
namespace {

using testing_support::TempDir;

// Where the marker stands (the row with ► at column 25 and ◄ at column 54), or 0.
int marker_row(const Grid& g) {
    int found = 0;
    for (int row = 1; row <= 43; ++row) {
        const bool left = cells(g, row, 25, 1) == "►", right = cells(g, row, 54, 1) == "◄";
        EXPECT_EQ(left, right) << "row " << row;
        if (left) {
            EXPECT_EQ(found, 0) << "a second marker on row " << row;
            found = row;
        }
    }
    return found;
}

struct MenuCase {
    const char* name;
    std::string keys;  // after the menu is shown
    int item;          // the item then selected
};
std::ostream& operator<<(std::ostream& os, const MenuCase& c) { return os << c.name; }

class MainMenuMoves : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MainMenuMoves, MarkerAndCounter) {
    TempDir dir;
    write_standard_bases();
    const EditorRun run = edit(GetParam().keys);
    ASSERT_TRUE(run.result.still_waiting);
    EXPECT_EQ(marker_row(run.last), 12 + 2 * GetParam().item);
    EXPECT_EQ(cells(run.last, 11, 48, 5), "╡ " + std::to_string(GetParam().item) + " ╞");
}

INSTANTIATE_TEST_SUITE_P(Editor, MainMenuMoves,
                         ::testing::Values(MenuCase{"at_start", "", 1}, MenuCase{"up_at_the_top", keys("Up"), 1},
                                           MenuCase{"down", keys("Down"), 2},
                                           MenuCase{"down_to_the_last", keys("Down", 4), 5},
                                           MenuCase{"down_past_the_last", keys("Down", 6), 5},
                                           MenuCase{"down_and_up", keys("Down", 3) + keys("Up"), 3},
                                           MenuCase{"other_keys_ignored",
                                                    keys("Down") + keys("Esc") + keys("Left") + keys("Right") +
                                                        keys("Backspace") + keys("a") + keys("F1") + keys("Space"),
                                                    2}),
                         CaseName());

TEST(MainMenu, ShowsTheMagentaBoxWhateverIsSelected) {
    TempDir dir;
    write_standard_bases();
    for (int item = 1; item <= 5; ++item) {
        const EditorRun run = edit(keys("Down", item - 1));
        EXPECT_EQ(trimmed(run.last, 27), "         ║     К сожалению, мне не удалось дописать эту прогу...       ║");
        EXPECT_EQ(trimmed(run.last, 29), "         ║      Используйте только функции, помеченные знаком +!       ║");
    }
}

TEST(MainMenu, EnterOnItemsTwoToFiveEndsWithStatusZero) {
    TempDir dir;
    write_standard_bases();
    for (int item = 2; item <= 5; ++item) {
        const EditorRun run = edit(keys("Down", item - 1) + keys("Enter") + keys("Enter"));
        EXPECT_FALSE(run.result.still_waiting) << item;
        EXPECT_EQ(run.result.status, 0) << item;
    }
    const EditorRun first = edit(keys("Enter"));
    EXPECT_TRUE(first.result.still_waiting);
    EXPECT_EQ(trimmed(first.last, 5), "                ║ Идет загрузка баз вопросов brevintor zorvo...║");
}

struct CountCase {
    const char* name;
    int round1, round2, round3;  // records written
    int shown1, shown2, shown3;  // counts shown
};
std::ostream& operator<<(std::ostream& os, const CountCase& c) { return os << c.name; }

class LoadingCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(LoadingCounts, StandInTheBox) {
    const CountCase& c = GetParam();
    TempDir dir;
    const int written[3] = {c.round1, c.round2, c.round3};
    for (int round = 1; round <= 3; ++round) {
        const auto path = bases::base_path(round);
        if (written[round - 1] == 0)
            testing_support::write_file(path, "");
        else
            testing_support::write_base(path, testing_support::numbered_records(written[round - 1]));
    }
    const EditorRun run = edit(keys("Enter"));
    ASSERT_TRUE(run.result.still_waiting);
    const std::pair<const char*, int> lines[3] = {{"Загружено вопросов первого раунда: ", c.shown1},
                                                  {"Загружено вопросов второго раунда: ", c.shown2},
                                                  {"Загружено вопросов третьего раунда: ", c.shown3}};
    for (int i = 0; i < 3; ++i) {
        const std::string expected = lines[i].first + (" " + std::to_string(lines[i].second) + " ");
        const int length = static_cast<int>(text::utf8_to_cp866(expected)->size());
        EXPECT_EQ(cells(run.last, 7 + i, 19, length), expected);
        EXPECT_EQ(cells(run.last, 7 + i, 17, 1), "║");
        EXPECT_EQ(cells(run.last, 7 + i, 64, 1), "║");
    }
}

INSTANTIATE_TEST_SUITE_P(Editor, LoadingCounts,
                         ::testing::Values(CountCase{"small", 4, 2, 0, 4, 2, 0},
                                           CountCase{"all_empty", 0, 0, 0, 0, 0, 0},
                                           CountCase{"at_the_capacities", 300, 600, 600, 300, 600, 600},
                                           CountCase{"beyond_the_capacities", 301, 601, 7, 300, 600, 7}),
                         CaseName());

struct LoadFailure {
    const char* name;
    int round;          // the base that is broken
    std::string bytes;  // its bytes, or nothing for a missing base
    bool missing;
    std::string message;
};
std::ostream& operator<<(std::ostream& os, const LoadFailure& c) { return os << c.name; }

class LoadingFails : public ::testing::TestWithParam<LoadFailure> {};

TEST_P(LoadingFails, ShowsTheMessageWaitsForAKeyAndEndsWithStatus1) {
    const LoadFailure& c = GetParam();
    TempDir dir;
    write_standard_bases();
    const auto path = bases::base_path(c.round);
    if (c.missing)
        std::filesystem::remove(path);
    else
        testing_support::write_file(path, c.bytes);
    EditorRun run = edit(keys("Enter"));
    ASSERT_TRUE(run.result.still_waiting);
    EXPECT_EQ(trimmed(run.last, 29), "  " + c.message);
    EXPECT_EQ(trimmed(run.last, 30), "  " + path.string());
    EXPECT_EQ(trimmed(run.last, 31), "  Нажмите любую клавишу");
    EXPECT_EQ(trimmed(run.last, 7), "                ║" + std::string(46, ' ') + "║");  // no counts
    run = edit(keys("Enter") + keys("Up"));
    EXPECT_FALSE(run.result.still_waiting);
    EXPECT_EQ(run.result.status, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Editor, LoadingFails,
    ::testing::Values(LoadFailure{"base1_missing", 1, "", true, "File not found"},
                      LoadFailure{"base3_missing", 3, "", true, "File not found"},
                      LoadFailure{"base2_ends_inside_a_record", 2, "q\r\na\r\nb", false, "Input past end of file"},
                      LoadFailure{"base1_with_an_empty_last_line", 1, "q\r\na\r\nb\r\nc\r\nd\r\na\r\n\r\n", false,
                                  "Input past end of file"}),
    CaseName());

struct SummaryCase {
    const char* name;
    std::string keys;
    int item;  // 1 "Далее", 2 "Назад"
};
std::ostream& operator<<(std::ostream& os, const SummaryCase& c) { return os << c.name; }

class SummaryMoves : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(SummaryMoves, MarkerAndStatusLine) {
    TempDir dir;
    write_standard_bases();
    const EditorRun run = edit(keys("Enter") + GetParam().keys);
    ASSERT_TRUE(run.result.still_waiting);
    EXPECT_EQ(marker_row(run.last), 18 + 2 * GetParam().item);
    EXPECT_EQ(trimmed(run.last, 24), "                         Выбран пункт:  " + std::to_string(GetParam().item));
}

INSTANTIATE_TEST_SUITE_P(
    Editor, SummaryMoves,
    ::testing::Values(SummaryCase{"opens_on_next", "", 1}, SummaryCase{"up_at_the_top", keys("Up"), 1},
                      SummaryCase{"down", keys("Down"), 2}, SummaryCase{"down_twice", keys("Down", 2), 2},
                      SummaryCase{"down_and_up", keys("Down") + keys("Up"), 1},
                      SummaryCase{"other_keys_ignored", keys("Esc") + keys("Right") + keys("Left") + keys("x"), 1}),
    CaseName());

class EditorMenuMoves : public ::testing::TestWithParam<MenuCase> {};

TEST_P(EditorMenuMoves, MarkerAndCounter) {
    TempDir dir;
    write_standard_bases();
    const EditorRun run = edit(to_editor_menu + GetParam().keys);
    ASSERT_TRUE(run.result.still_waiting);
    EXPECT_EQ(trimmed(run.last, 5), "                ║                 Редактор баз                 ║");
    EXPECT_EQ(marker_row(run.last), 12 + 2 * GetParam().item);
    EXPECT_EQ(cells(run.last, 11, 48, 5), "╡ " + std::to_string(GetParam().item) + " ╞");
}

INSTANTIATE_TEST_SUITE_P(
    Editor, EditorMenuMoves,
    ::testing::Values(MenuCase{"at_start", "", 1}, MenuCase{"up_at_the_top", keys("Up"), 1},
                      MenuCase{"down", keys("Down"), 2}, MenuCase{"down_to_back", keys("Down", 2), 3},
                      MenuCase{"down_past_back", keys("Down", 3), 3},
                      MenuCase{"down_and_up", keys("Down", 2) + keys("Up"), 2},
                      MenuCase{"other_keys_ignored",
                               keys("Esc") + keys("Left") + keys("Right") + keys("Backspace") + keys("q"), 1}),
    CaseName());

// Where Enter on each menu item leads: the title on row 5 and, for the main menu, its item.
struct EnterCase {
    const char* name;
    std::string keys;
    std::string title;  // row 5, trimmed
    int main_item;      // the main menu's selected item, when the main menu is shown
};
std::ostream& operator<<(std::ostream& os, const EnterCase& c) { return os << c.name; }

const std::string main_title = "                ║  Обновление баз brevintor zorvo! Версия 1.0  ║";

class MenuEnter : public ::testing::TestWithParam<EnterCase> {};

TEST_P(MenuEnter, LeadsOn) {
    TempDir dir;
    write_standard_bases();
    const EditorRun run = edit(GetParam().keys);
    ASSERT_TRUE(run.result.still_waiting);
    EXPECT_EQ(trimmed(run.last, 5), GetParam().title);
    if (GetParam().main_item) {
        EXPECT_EQ(marker_row(run.last), 12 + 2 * GetParam().main_item);
        EXPECT_EQ(cells(run.last, 11, 48, 5), "╡ " + std::to_string(GetParam().main_item) + " ╞");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Editor, MenuEnter,
    ::testing::Values(
        EnterCase{"summary_next", to_editor_menu, "                ║                 Редактор баз                 ║",
                  0},
        EnterCase{"summary_back_shows_help_selected", keys("Enter") + keys("Down") + keys("Enter"), main_title, 4},
        EnterCase{"editor_add", to_wizard, "                ║             Введите сам вопрос               ║", 0},
        EnterCase{"editor_change", to_round_choice, "                ║       Изменение существующих вопросов        ║",
                  0},
        EnterCase{"editor_back_shows_about_selected", to_editor_menu + keys("Down", 2) + keys("Enter"), main_title, 2},
        EnterCase{"browser_esc_shows_the_first_item", to_browser + keys("Esc"), main_title, 1}),
    CaseName());

TEST(MainMenu, EnterAfterComingBackEndsOrLoads) {
    TempDir dir;
    write_standard_bases();
    // Back from the editor menu: "О игре brevintor zorvo" is selected and Enter ends the program.
    EditorRun run = edit(to_editor_menu + keys("Down", 2) + keys("Enter") + keys("Enter"));
    EXPECT_FALSE(run.result.still_waiting);
    EXPECT_EQ(run.result.status, 0);
    // Back from the browser: the first item is selected and Enter loads the bases again.
    run = edit(to_browser + keys("Esc") + keys("Enter"));
    EXPECT_TRUE(run.result.still_waiting);
    EXPECT_EQ(cells(run.last, 7, 19, 38), "Загружено вопросов первого раунда:  4 ");
}

TEST(Wizard, IsDrawnOverTheEditorMenu) {
    TempDir dir;
    write_standard_bases();
    const EditorRun run = edit(to_wizard);
    EXPECT_EQ(marker_row(run.last), 14);
    EXPECT_EQ(cells(run.last, 11, 48, 5), "╡ 1 ╞");
    EXPECT_EQ(trimmed(run.last, 16), "                         ║      Изменить вопрос     ║");
}

}  // namespace
}  // namespace editor_testing
