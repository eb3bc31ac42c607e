// The editor's writes when they fail, when the base changed on disk since it was loaded, and
// when qzb import writes the same base at the same time: the failure screen and standard error
// say what is on disk, and no write undoes another.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <sstream>

#include "bases/files.h"
#include "editor_support.h"
#include "qzb/cli.h"
#include "writers.h"

namespace editor_testing {
namespace {

using bases::faults::Step;
using testing_support::Child;
using testing_support::Gate;
using testing_support::HeldWriter;
using testing_support::hidden_files;
using testing_support::read_file;
using testing_support::ScopedFaults;
using testing_support::TempDir;
using testing_support::wait_for_lock_waiter;
using testing_support::write_file;

const Fields plain = {"Вопрос", "Да", "Нет", "Может быть", "Никогда", "a"};
// The wizard from the editor menu to its append to base1.qzb, and the change of question 1
// ("!" added to its text) up to Enter on its letter.
const std::string append_script = to_wizard + whole_question(plain);
const std::string change_script = to_browser + keys("Enter") + type("!") + keys("Enter", 5) + keys("Enter");
const std::string editor_menu_title = "                ║                 Редактор баз                 ║";
const std::string round_title = "                ║       Изменение существующих вопросов        ║";

// What the failure screen shows, and what standard error says.
struct Shown {
    EditorRun run;
    std::string err;
};

Shown edit_and_capture(const std::string& script) {
    ::testing::internal::CaptureStderr();
    EditorRun run = edit(script);
    return {std::move(run), ::testing::internal::GetCapturedStderr()};
}

// ---- Injected failures ----

struct FaultCase {
    std::string name;
    bool change;               // the change of question 1, else the append of `plain`
    std::map<Step, int> fail;  // first time each step is reached
    std::string note;          // row 30
    bool unchanged;            // base1.qzb holds exactly its old bytes
};

const FaultCase fault_cases[] = {
    {"append_write", false, {{Step::Write, ENOSPC}}, "Вопрос не сохранен, файл base1.qzb не изменен", true},
    {"append_fsync", false, {{Step::Sync, EIO}}, "Вопрос не сохранен, файл base1.qzb не изменен", true},
    // The append reached the file and could not be cut back: the note must not say "unchanged".
    {"append_fsync_then_ftruncate",
     false,
     {{Step::Sync, EIO}, {Step::Truncate, EIO}},
     "Вопрос не сохранен: в файле base1.qzb может остаться недописанный вопрос",
     false},
    {"change_create", true, {{Step::CreateTemp, ENOSPC}}, "Изменение не сохранено, файл base1.qzb не изменен", true},
    {"change_write", true, {{Step::Write, ENOSPC}}, "Изменение не сохранено, файл base1.qzb не изменен", true},
    {"change_fsync", true, {{Step::Sync, EIO}}, "Изменение не сохранено, файл base1.qzb не изменен", true},
    {"change_rename", true, {{Step::Rename, EIO}}, "Изменение не сохранено, файл base1.qzb не изменен", true},
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class WriteFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(WriteFaults, TheScreenAndStandardErrorSayWhatIsOnDisk) {
    const FaultCase& c = GetParam();
    TempDir dir;
    write_standard_bases();
    const std::string old = read_file("base1.qzb");
    Shown shown = [&] {
        ScopedFaults faults(c.fail);
        return edit_and_capture((c.change ? change_script : append_script) + keys("x"));
    }();
    EXPECT_EQ(shown.run.result.status, 1);
    EXPECT_EQ(trimmed(shown.run.last, 29), "  Cannot write file");
    EXPECT_EQ(trimmed(shown.run.last, 30), "  " + c.note);
    EXPECT_EQ(trimmed(shown.run.last, 31), "  Нажмите любую клавишу");
    EXPECT_NE(shown.err.find("basedit: base1.qzb: Cannot write file ("), std::string::npos) << shown.err;
    EXPECT_NE(shown.err.find(c.note), std::string::npos) << shown.err;
    const std::string now = read_file("base1.qzb");
    if (c.unchanged) {
        EXPECT_EQ(now, old);
    } else {
        auto loaded = bases::parse_base(now, 300);
        ASSERT_TRUE(loaded.ok());
        EXPECT_EQ(loaded->back(), record(plain)) << "the note is there because the record is";
    }
    EXPECT_EQ(hidden_files(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Editor, WriteFaults, ::testing::ValuesIn(fault_cases), CaseName());

// ---- A change on a stale load ----

struct StaleCase {
    std::string name;
    std::string browse;               // keys in the browser before Enter
    std::function<void()> meanwhile;  // what changed base1.qzb after the editor loaded it
    bool written;
};

std::string tsv_of(const std::vector<Fields>& records) {
    std::string out = "question\ta\tb\tc\td\tcorrect\n";
    for (const Fields& r : records)
        out += r[0] + "\t" + r[1] + "\t" + r[2] + "\t" + r[3] + "\t" + r[4] + "\t" + r[5] + "\n";
    return out;
}

const StaleCase stale_cases[] = {
    {"another_editor_changed_it", "",
     [] {
         ASSERT_TRUE(bases::replace_record("base1.qzb", 1, record({"Иначе", "1", "2", "3", "4", "b"})).ok());
     },
     false},
    {"qzb_import_replaced_the_base", "",
     [] {
         write_file("new.tsv", tsv_of(testing_support::numbered_records(6, "c", "Новый")));
         EXPECT_EQ(testing_support::run_program("qzb", {"import", "new.tsv", "-o", "base1.qzb"}), 0);
     },
     false},
    // Question 2 is record 1 now: a change by position would overwrite the wrong question.
    {"a_record_before_it_went", keys("Up"),
     [] {
         testing_support::write_base(
             "base1.qzb", {testing_support::numbered_records(4)[1], testing_support::numbered_records(4)[2]});
     },
     false},
    {"a_record_was_appended", "", [] { ASSERT_TRUE(bases::append_record("base1.qzb", record(plain)).ok()); }, true},
};

void PrintTo(const StaleCase& c, std::ostream* os) { *os << c.name; }

class StaleChange : public ::testing::TestWithParam<StaleCase> {};

TEST_P(StaleChange, WritesNothingWhereTheRecordIsNoLongerWhatWasLoaded) {
    const StaleCase& c = GetParam();
    TempDir dir;
    write_standard_bases();
    std::string changed_bytes;
    ::testing::internal::CaptureStderr();
    const EditorRun run = edit_with(
        to_browser + c.browse + keys("Enter") + type("!") + keys("Enter", 5),
        [&] {
            c.meanwhile();
            changed_bytes = read_file("base1.qzb");
        },
        keys("Enter") + "screen\n" + keys("x"));
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(run.screens.size(), 1u);
    if (c.written) {
        EXPECT_EQ(trimmed(run.screens[0], 5), round_title);
        auto loaded = bases::load_base("base1.qzb", 300);
        ASSERT_TRUE(loaded.ok());
        EXPECT_EQ((*loaded)[0].question(), record({"Вопрос 1!", "", "", "", "", ""}).question());
        return;
    }
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(trimmed(run.screens[0], 29), "  File changed on disk");
    EXPECT_EQ(trimmed(run.screens[0], 30), "  Изменение не сохранено: файл base1.qzb изменился после загрузки");
    EXPECT_EQ(trimmed(run.screens[0], 31), "  Нажмите любую клавишу");
    EXPECT_EQ(read_file("base1.qzb"), changed_bytes) << "nothing written";
    EXPECT_NE(err.find("basedit: base1.qzb: File changed on disk (record "), std::string::npos) << err;
    EXPECT_NE(err.find("Изменение не сохранено: файл base1.qzb изменился после загрузки"), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Editor, StaleChange, ::testing::ValuesIn(stale_cases), CaseName());

// ---- The editor and qzb import at the same time ----

const std::vector<Fields> imported_records = testing_support::numbered_records(6, "d", "Импорт");

int import_in_process() {
    std::istringstream in;
    std::ostringstream out, err;
    return qzb::run({"import", "new.tsv", "-o", "base1.qzb"}, in, out, err);
}

int import_program() { return testing_support::run_program("qzb", {"import", "new.tsv", "-o", "base1.qzb"}); }

// The editor's run ended where it should: 0, else 1.
int edited(const std::string& script, const std::string& title_row_5) {
    const EditorRun run = edit(script);
    return run.result.still_waiting && trimmed(run.last, 5) == title_row_5 ? 0 : 1;
}

std::string imported_bytes() { return testing_support::base_bytes(imported_records); }

TEST(WithImport, ImportWaitsForTheAppendAndReplacesTheBaseAfterIt) {
    TempDir dir;
    write_standard_bases();
    write_file("new.tsv", tsv_of(imported_records));
    HeldWriter editor([] { return edited(append_script, editor_menu_title); });
    ASSERT_TRUE(editor.holding());
    Child import([] { return import_program(); });
    ASSERT_TRUE(wait_for_lock_waiter("base1.qzb")) << "the import did not wait for the lock";
    EXPECT_EQ(editor.release(), 0);
    EXPECT_EQ(import.finish(), 0);
    EXPECT_EQ(read_file("base1.qzb"), imported_bytes());
    EXPECT_EQ(hidden_files(), std::vector<std::string>{});
}

TEST(WithImport, AppendWaitsForTheImportAndLandsInTheImportedBase) {
    TempDir dir;
    write_standard_bases();
    write_file("new.tsv", tsv_of(imported_records));
    Gate at_round_strip, go_on;
    // The editor has loaded the bases and waits on its round strip while the import starts.
    Child editor([&] {
        const EditorRun run = edit_with(
            append_script.substr(0, append_script.rfind("key Enter\n")),
            [&] {
                at_round_strip.open();
                go_on.wait();
            },
            keys("Enter"));
        return run.result.still_waiting && trimmed(run.last, 5) == editor_menu_title ? 0 : 1;
    });
    ASSERT_TRUE(at_round_strip.wait());
    HeldWriter import([] { return import_in_process(); });
    ASSERT_TRUE(import.holding());
    go_on.open();
    ASSERT_TRUE(wait_for_lock_waiter("base1.qzb")) << "the append did not wait for the lock";
    EXPECT_EQ(import.release(), 0);
    EXPECT_EQ(editor.finish(), 0);
    EXPECT_EQ(read_file("base1.qzb"), imported_bytes() + "\r\n" + testing_support::base_bytes({plain}));
}

TEST(WithImport, ImportWaitsForTheChange) {
    TempDir dir;
    write_standard_bases();
    write_file("new.tsv", tsv_of(imported_records));
    HeldWriter editor([] { return edited(change_script, round_title); });
    ASSERT_TRUE(editor.holding());
    Child import([] { return import_program(); });
    ASSERT_TRUE(wait_for_lock_waiter("base1.qzb"));
    EXPECT_EQ(editor.release(), 0);
    EXPECT_EQ(import.finish(), 0);
    EXPECT_EQ(read_file("base1.qzb"), imported_bytes());
}

}  // namespace
}  // namespace editor_testing
