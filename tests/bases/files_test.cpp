// Loading, appending and rewriting real files: exact bytes, round trips and the environments
// a base can be found in.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>

#include "bases_support.h"

namespace bases::testing {
namespace {

using namespace std::string_literals;

// The constants and tables here are built at start-up in the order they are written, so these
// three must stay above the tables that use them. `one` is a single record of 16 bytes: six
// one-letter texts and five CR LF, with no break at the end.
const std::string one = lines({"q", "a", "b", "c", "d", "a"});
const Record added = rec("Q", "A", "B", "C", "D", "b");
// The bytes an append must write for `added`, so the two change together. The length, also 16, is
// built into the junk counts of append_cases.
const std::string added_bytes = lines({"Q", "A", "B", "C", "D", "b"});

struct AppendCase {
    const char* name;
    std::string old;
    Record record;
    std::optional<std::string> after;  // nothing: refused with `refused`, the base unchanged
    ErrorKind refused = ErrorKind::WriteFailed;
};

std::ostream& operator<<(std::ostream& os, const AppendCase& c) { return os << c.name; }

// The record goes in at the readers' end, over a Ctrl-Z if there is one, and the file is not cut
// there. Of a Ctrl-Z and 40 j, the record and a new Ctrl-Z cover 16 + 1 = 17 bytes, so 41 - 17 =
// 24 j stay hidden; after `one` a CR LF comes first, and 101 - 19 = 82 stay. A comma or CR already
// there parts the records, a line feed after the letter calls for a blank and CR LF, and an open
// quote is closed first.
const AppendCase append_cases[] = {
    {"empty_base", "", added, added_bytes},
    {"ctrl_z_only", "\x1A", added, added_bytes},
    {"ctrl_z_first_then_junk", "\x1A" + std::string(40, 'j'), added, added_bytes + "\x1A" + std::string(24, 'j')},
    {"letter_without_break", one, added, one + "\r\n" + added_bytes},
    {"letter_with_cr_lf", one + "\r\n", added, one + "\r\n" + added_bytes},
    {"letter_with_lone_cr", one + "\r", added, one + "\r" + added_bytes},
    {"letter_with_lone_lf", one + "\n", added, one + "\n \r\n" + added_bytes},
    {"letter_with_lf_cr", one + "\n\r", added, one + "\n\r \r\n" + added_bytes},
    {"letter_with_blanks", one + "  ", added, one + "  \r\n" + added_bytes},
    {"letter_with_nul", one + "\0"s, added, one + "\0\r\n"s + added_bytes},
    {"letter_with_comma", one + ",", added, one + "," + added_bytes},
    {"ctrl_z_at_end", one + "\x1A", added, one + "\r\n" + added_bytes},
    {"ctrl_z_then_junk", one + "\x1A" + std::string(100, 'j'), added,
     one + "\r\n" + added_bytes + "\x1A" + std::string(82, 'j')},
    {"quoted_letter", lines({"q", "a", "b", "c", "d", "\"a\""}), added,
     lines({"q", "a", "b", "c", "d", "\"a\"", "Q", "A", "B", "C", "D", "b"})},
    {"unclosed_quote", lines({"q", "a", "b", "c", "d", "\"a"}), added,
     lines({"q", "a", "b", "c", "d", "\"a\"", "Q", "A", "B", "C", "D", "b"})},
    {"texts_that_need_quotes", one, rec("a, b", " lead", "trail ", "", "x\ty", "c"),
     one + "\r\n" + lines({"\"a, b\"", "\" lead\"", "\"trail \"", "\"\"", "x\ty", "c"})},
    {"empty_letter", "", rec("q", "a", "b", "c", "d", ""), lines({"q", "a", "b", "c", "d", "\"\""})},
    {"leading_quote_refused", one, rec("\"q\"", "a", "b", "c", "d", "a"), std::nullopt, ErrorKind::NotStorable},
    {"ctrl_z_refused", one, rec("q", "a", "b\x1A", "c", "d", "a"), std::nullopt, ErrorKind::NotStorable},
    {"incomplete_record_refused", lines({"q", "a", "b"}), added, std::nullopt, ErrorKind::InputPastEnd},
    {"blanks_only_refused", "   ", added, std::nullopt, ErrorKind::InputPastEnd},
    {"empty_last_line_refused", one + "\r\n\r\n", added, std::nullopt, ErrorKind::InputPastEnd},
};

class Append : public ::testing::TestWithParam<AppendCase> {};

TEST_P(Append, WritesExactBytesAndReadsBack) {
    const AppendCase& c = GetParam();
    TempDir dir;
    const auto path = dir / "base1.qzb";
    // Writes the base, appends, and checks that the old records plus the new one load.
    EXPECT_EQ(properties::check_append(path, c.old, c.record), "");
    EXPECT_EQ(read_whole(path), c.after.value_or(c.old));
    if (!c.after) {
        // check_append works out the kind it expects from the library itself; here it is compared
        // with the one the row states. The base is written afresh so that this attempt starts from
        // known bytes even if the first changed them.
        write_whole(path, c.old);
        Status s = append_record(path, c.record);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().kind, c.refused);
    }
}

INSTANTIATE_TEST_SUITE_P(Bases, Append, ::testing::ValuesIn(append_cases), case_name);

// The second append meets a base that the first has written: 6 + 2 = 8 records. Records count from
// 1 and the vector from 0, so numbered(6) is at index 5.
TEST(Append, SixRecordsBecomeSeven) {
    TempDir dir;
    const auto path = dir / "base2.qzb";
    write_whole(path, numbered_base(6));
    ASSERT_TRUE(append_record(path, added).ok());
    Record second = rec("Second", "1", "2", "3", "4", "d");
    ASSERT_TRUE(append_record(path, second).ok());
    auto r = load_base(path, 600);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r->size(), 8u);
    EXPECT_EQ((*r)[5], numbered(6));
    EXPECT_EQ((*r)[6], added);
    EXPECT_EQ((*r)[7], second);
}

const Record changed = rec("New question", "A", "B", "C", "D", "c");
const std::string changed_bytes = lines({"New question", "A", "B", "C", "D", "c"});

struct ReplaceCase {
    const char* name;
    std::string old;
    // Counts from 1, so 0 and, in a base of three, 4 are refused with NoSuchRecord.
    std::size_t number;
    Record record;
    std::optional<std::string> after;  // nothing: refused with `refused`, the base unchanged
    ErrorKind refused = ErrorKind::WriteFailed;
};

std::ostream& operator<<(std::ostream& os, const ReplaceCase& c) { return os << c.name; }

// One record of numbered_base without a break after it, so that expectations can add the break
// they need. The texts go in as they are, which holds only while numbered() gives texts that need
// no quotes.
std::string record_lines(std::size_t n) {
    const Record r = numbered(n);
    return lines({r.fields[0], r.fields[1], r.fields[2], r.fields[3], r.fields[4], r.fields[5]});
}

// The replaced range takes in the blanks before the question and ends with the letter; a comma,
// CR, Ctrl-Z or damage after it stays. In "a"q2 only the closing quote parts two records, and the
// new letter c has none, so a CR LF is added, or they would read as cq2. One CR LF after the last
// record starts no other, but two start one that never completes: number 4 then gives
// InputPastEnd, not NoSuchRecord.
const ReplaceCase replace_cases[] = {
    {"first", numbered_base(3), 1, changed, changed_bytes + "\r\n" + record_lines(2) + "\r\n" + record_lines(3)},
    {"middle", numbered_base(3), 2, changed, record_lines(1) + "\r\n" + changed_bytes + "\r\n" + record_lines(3)},
    {"last", numbered_base(3), 3, changed, numbered_base(2) + "\r\n" + changed_bytes},
    {"last_with_line_break_kept", numbered_base(3) + "\r\n", 3, changed, numbered_base(2) + "\r\n" + changed_bytes + "\r\n"},
    {"lone_cr_line_ends_kept", "q\ra\rb\rc\rd\ra\rq2\ra\rb\rc\rd\rb", 1, changed, changed_bytes + "\rq2\ra\rb\rc\rd\rb"},
    {"blanks_before_question_replaced", "  " + record_lines(1) + "\r\n" + record_lines(2), 1, changed,
     changed_bytes + "\r\n" + record_lines(2)},
    {"quoted_letter_then_next_record", lines({"q", "a", "b", "c", "d", "\"a\"q2", "a", "b", "c", "d", "b"}), 1, changed,
     changed_bytes + "\r\n" + lines({"q2", "a", "b", "c", "d", "b"})},
    {"comma_after_letter_kept", one + ",q2\r\na\r\nb\r\nc\r\nd\r\nb", 1, changed, changed_bytes + ",q2\r\na\r\nb\r\nc\r\nd\r\nb"},
    {"junk_after_ctrl_z_kept", numbered_base(2) + "\x1Ajunk", 2, changed, record_lines(1) + "\r\n" + changed_bytes + "\x1Ajunk"},
    {"damage_after_the_record_kept", numbered_base(2) + "\r\n\r\n", 1, changed, changed_bytes + "\r\n" + record_lines(2) + "\r\n\r\n"},
    {"texts_that_need_quotes", numbered_base(1), 1, rec("a, b", "A", "B", "C", "D", ""),
     lines({"\"a, b\"", "A", "B", "C", "D", "\"\""})},
    {"number_zero", numbered_base(3), 0, changed, std::nullopt, ErrorKind::NoSuchRecord},
    {"number_past_the_end", numbered_base(3), 4, changed, std::nullopt, ErrorKind::NoSuchRecord},
    {"damaged_record", numbered_base(3) + "\r\n\r\n", 4, changed, std::nullopt, ErrorKind::InputPastEnd},
    {"not_storable", numbered_base(3), 2, rec("q", "\"a\"", "b", "c", "d", "a"), std::nullopt, ErrorKind::NotStorable},
};

class Replace : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(Replace, KeepsEveryOtherByte) {
    const ReplaceCase& c = GetParam();
    TempDir dir;
    const auto path = dir / "base1.qzb";
    EXPECT_EQ(properties::check_replace(path, c.old, c.number, c.record), "");
    EXPECT_EQ(read_whole(path), c.after.value_or(c.old));
    // check_replace has already changed the file, so the base is put back before the replacement
    // is run again for the result and kind the row states.
    write_whole(path, c.old);
    Status s = replace_record(path, c.number, c.record);
    EXPECT_EQ(s.ok(), c.after.has_value());
    if (!s.ok()) {
        EXPECT_EQ(s.error().kind, c.refused);
    }
    // No file is left beside the base.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

INSTANTIATE_TEST_SUITE_P(Bases, Replace, ::testing::ValuesIn(replace_cases), case_name);

TEST(Replace, RecordsBeyondEveryCapacityStayByteIdentical) {
    TempDir dir;
    const auto path = dir / "base1.qzb";
    const std::string old = numbered_base(700);
    write_whole(path, old);
    // Record 650 lies past the 600 that other tests load, so the replacement must reach it without
    // such a limit.
    ASSERT_TRUE(replace_record(path, 650, changed).ok());
    const std::size_t begin = old.find("Question 650?");
    // The cut stops before the CR LF, so that break is expected to come through from the old
    // bytes.
    const std::size_t end = old.find("\r\nQuestion 651?");
    EXPECT_EQ(read_whole(path), old.substr(0, begin) + changed_bytes + old.substr(end));
    auto r = load_base(path, 1000);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ((*r)[649], changed);
    EXPECT_EQ((*r)[699], numbered(700));
}

// Renaming a new file onto the path would turn the link into a plain file and could change the
// mode. Both must survive, with the new bytes in the file the link points to.
TEST(Replace, KeepsModeAndLink) {
    TempDir dir;
    const auto real = dir / "real.qzb";
    const auto link = dir / "base1.qzb";
    write_whole(real, numbered_base(2));
    // Under the common umask of 022 a fresh file gets 0644, so 0640 shows whether the old mode was
    // carried over.
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    std::filesystem::create_symlink("real.qzb", link);
    ASSERT_TRUE(replace_record(link, 2, changed).ok());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(read_whole(real), record_lines(1) + "\r\n" + changed_bytes);
}

// Where a base may be found, and what each operation makes of it.
struct Place {
    const char* name;
    std::function<void(const TempDir&, const std::filesystem::path&)> make;
    std::optional<ErrorKind> load;    // nothing: loads
    std::optional<ErrorKind> append;  // nothing: appends
    // The length start_up_length gives for the place as made, before an append adds to it;
    // nothing: it gives no length.
    std::optional<std::uint64_t> start_up;
    bool as_user_only = false;  // permissions do not hold back root
};

std::ostream& operator<<(std::ostream& os, const Place& p) { return os << p.name; }

// Load and append both report NotFound for `missing`, while start-up gives 0 and leaves an empty
// file. Where that file cannot be made, start-up gives no length. A file too short for a record
// still has one: "ab" gives 2.
const Place places[] = {
    {"missing", [](const TempDir&, const std::filesystem::path&) {}, ErrorKind::NotFound, ErrorKind::NotFound, 0},
    {"directory", [](const TempDir&, const std::filesystem::path& p) { std::filesystem::create_directory(p); },
     ErrorKind::NotFound, ErrorKind::NotFound, std::nullopt},
    {"fifo", [](const TempDir&, const std::filesystem::path& p) { ::mkfifo(p.c_str(), 0666); },
     ErrorKind::NotFound, ErrorKind::NotFound, std::nullopt},
    {"device_through_link", [](const TempDir&, const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/null", p); },
     ErrorKind::NotFound, ErrorKind::NotFound, std::nullopt},
    {"dangling_link", [](const TempDir& d, const std::filesystem::path& p) { std::filesystem::create_symlink(d / "gone.qzb", p); },
     ErrorKind::NotFound, ErrorKind::NotFound, std::nullopt},
    {"link_loop", [](const TempDir&, const std::filesystem::path& p) { std::filesystem::create_symlink(p.filename(), p); },
     ErrorKind::NotFound, ErrorKind::NotFound, std::nullopt},
    {"link_to_base", [](const TempDir& d, const std::filesystem::path& p) {
         write_whole(d / "real.qzb", one);
         std::filesystem::create_symlink("real.qzb", p);
     }, std::nullopt, std::nullopt, one.size()},
    {"short_base", [](const TempDir&, const std::filesystem::path& p) { write_whole(p, "ab"); },
     ErrorKind::InputPastEnd, ErrorKind::InputPastEnd, 2},
    {"unreadable", [](const TempDir&, const std::filesystem::path& p) { write_whole(p, one); ::chmod(p.c_str(), 0); },
     ErrorKind::ReadFailed, ErrorKind::WriteFailed, std::nullopt, true},
    {"read_only", [](const TempDir&, const std::filesystem::path& p) { write_whole(p, one); ::chmod(p.c_str(), 0444); },
     std::nullopt, ErrorKind::WriteFailed, one.size(), true},
    {"directory_not_writable", [](const TempDir& d, const std::filesystem::path&) { ::chmod(d.path().c_str(), 0555); },
     ErrorKind::NotFound, ErrorKind::NotFound, std::nullopt, true},
};

class Places : public ::testing::TestWithParam<Place> {};

TEST_P(Places, EachOperationEndsClearly) {
    const Place& p = GetParam();
    if (p.as_user_only && running_as_root()) GTEST_SKIP() << "root reads and writes anything";
    TempDir dir;
    const auto path = dir / "base1.qzb";
    p.make(dir, path);
    // In a child with a time limit: nothing may block (a fifo) or read forever (a device).
    int code = in_child([&] {
        // A failed expectation in a child process would not reach the parent's results, so a code
        // tells which step went wrong. Loading comes first: the places that load hold one record,
        // and after an append there could be two.
        auto loaded = load_base(path, 300);
        if (kind_code(loaded) != (p.load ? kind_code(*p.load) : 0)) return 1;
        if (loaded.ok() && loaded->size() != 1) return 2;
        Status appended = append_record(path, added);
        if (kind_code(appended) != (p.append ? kind_code(*p.append) : 0)) return 3;
        if (!appended.ok() && message(appended.error()).empty()) return 4;
        return 0;
    });
    EXPECT_EQ(code, 0);
    // Checked here and again after start-up, so a failure tells which step made the file.
    EXPECT_FALSE(std::filesystem::exists(dir / "gone.qzb"));

    // The game's start-up test runs after whatever the append left.
    std::optional<std::uint64_t> expected = p.start_up;
    // Only a successful append lengthens the base, by a CR LF and the 16 bytes of `added`:
    // link_to_base goes to 16 + 2 + 16 = 34, while read_only stays at 16.
    if (expected && !p.append && *expected > 0) *expected += 2 + added_bytes.size();
    code = in_child([&] { return start_up_length(path) == expected ? 0 : 1; });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "gone.qzb")) << "created through a dangling link";
    if (p.start_up && *p.start_up == 0) {
        EXPECT_TRUE(std::filesystem::is_regular_file(path));
        EXPECT_EQ(std::filesystem::file_size(path), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Bases, Places, ::testing::ValuesIn(places), case_name);

// A missing file in an existing folder gives 0 and is created; a missing folder gives no length
// and stays missing.
TEST(StartUp, MissingFolderCountsAsMissing) {
    TempDir dir;
    EXPECT_EQ(start_up_length(dir / "no" / "base1.qzb"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

// rchar counts the bytes that read calls hand over, also from the page cache. A count of disk
// reads could stay near zero for a file just written.
std::uint64_t bytes_read_so_far() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") return value;
    }
    return 0;
}

TEST(LargeBases, FiftyMegabytesWithinCapacityReadOnlyWhatIsHeld) {
    if (!std::filesystem::exists("/proc/self/io")) GTEST_SKIP() << "no /proc/self/io";
    TempDir dir;
    const auto path = dir / "base2.qzb";
    const std::string block = numbered_base(1000) + "\r\n";
    {
        // The braces close the stream, so the whole base is written out before it is loaded.
        std::ofstream out(path, std::ios::binary);
        while (static_cast<std::uint64_t>(out.tellp()) < 50'000'000) out << block;
        out << "\r\n";  // a damaged end, which a capacity that stops early never reaches
    }
    const std::uint64_t before = bytes_read_so_far();
    auto r = load_base(path, 600);
    const std::uint64_t read = bytes_read_so_far() - before;
    ASSERT_TRUE(r.ok()) << r.error().detail;
    ASSERT_EQ(r->size(), 600u);
    EXPECT_EQ(r->back(), numbered(600));
    // A fiftieth of the file: room for 600 records and buffering, but not for reading on to the
    // end.
    EXPECT_LT(read, 1'000'000u) << "read far more than the 600 records it holds";

    // The append reads every record (without keeping them) and finds the damage.
    Status s = append_record(path, added);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().kind, ErrorKind::InputPastEnd);
    // The extra CR LF starts a record whose next field is missing at the end, and without a Ctrl-Z
    // that end is the file's size.
    EXPECT_EQ(s.error().offset, std::filesystem::file_size(path));
}

TEST(LargeBases, TwentyMegabyteField) {
    TempDir dir;
    const auto path = dir / "base3.qzb";
    std::string huge(20'000'000, 'x');
    huge[12'345'678] = ',';  // quoted, so the comma is kept
    write_whole(path, "\"" + huge + "\"\r\n" + lines({"a", "b", "c", "d", "a"}));
    auto r = load_base(path, 500);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r->size(), 1u);
    EXPECT_EQ((*r)[0].question(), huge);
    EXPECT_EQ((*r)[0].correct_letter(), "a");
    ASSERT_TRUE(append_record(path, added).ok());
    ASSERT_TRUE(replace_record(path, 1, changed).ok());
    // Replacing a 20 MB record with a few bytes must also shorten the file, with the appended
    // record following directly.
    EXPECT_EQ(read_whole(path), changed_bytes + "\r\n" + added_bytes);
}

}  // namespace
}  // namespace bases::testing
