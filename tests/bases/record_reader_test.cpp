// The placed reading (RecordReader): the same records and stop as load_base on bases that
// exercise every reading rule, and the places it reports.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <random>

#include "bases/record_reader.h"
#include "bases_support.h"
#include "placed_properties.h"

namespace bases::testing {
namespace {

using namespace std::string_literals;

// Has no expected result: the check is that two ways of reading the same bytes agree.
struct Fixture {
    const char* name;
    std::string bytes;
};

std::ostream& operator<<(std::ostream& os, const Fixture& f) { return os << f.name; }

// Two whole records without a line break at the end. Cases that append to it put the damage after
// records that must still be reported.
const std::string good = lines({"q1", "a", "b", "c", "d", "a", "q2", "a", "b", "c", "d", "b"});

const Fixture fixtures[] = {
    {"empty", ""},
    {"sound", good},
    {"one_line_break_after_the_letter", good + "\r\n"},
    {"an_empty_line_after_the_letter", good + "\r\n\r\n"},
    {"blanks_on_a_line_of_their_own", good + "\r\n   "},
    {"blanks_and_tabs_around_fields", " \t Q \r\n  a\t \r\nb\r\n\tc\r\nd \r\n  b  "},
    {"quoted_texts_with_commas_and_line_breaks", "\"q, one\"\r\n\"a\r\nb\"  \r\nc\r\n\"d\",e,\"f\""},
    {"text_glued_after_a_closing_quote", "\"q\"  rest\r\na\r\nb\r\nc\r\nd\r\nb"},
    {"an_unclosed_quote", "q\r\na\r\n\"b\r\nc\r\nd\r\nb"},
    {"nul_bytes", "q\0\r\na\r\nb\r\nc\r\nd\r\nb\0"s},
    {"a_bare_lf_and_the_cr_lf_after_it", "q\n\r\nmore\r\na\r\nb\r\nc\r\nd\r\nb\r\n"},
    {"lf_line_ends_only", "q\na\nb\nc\nd\nb\n"},
    {"cr_line_ends_only", "q\ra\rb\rc\rd\rb"},
    {"one_record_a_line", "q,a,b,c,d,a\r\nq2,a,b,c,d,b"},
    {"a_ctrl_z_after_the_last_record", good + "\x1a" "garbage\r\n"},
    {"a_ctrl_z_inside_a_record", good + "\r\nq\r\na\x1a" "b\r\nc\r\nd\r\na"},
    {"a_record_cut_after_two_fields", good + "\r\nq\r\na"},
    {"blanks_before_a_field_at_the_end", "q\r\na\r\nb\r\nc\r\nd\r\n   "},
    {"a_quote_at_the_very_end", "q\r\na\r\nb\r\nc\r\nd\r\n\""},
    {"a_comma_at_the_very_end", "q\r\na\r\nb\r\nc\r\nd\r\nb,"},
    {"a_cr_before_the_ctrl_z", "q\r\na\r\nb\r\nc\r\nd\r\nb\r\x1a\r\n"},
};

class PlacedReading : public ::testing::TestWithParam<Fixture> {};

// Reads the same bytes from memory, through a file descriptor and with load_base, and compares
// both the records and the place where reading stopped.
TEST_P(PlacedReading, AgreesWithLoadBaseAndPlacesEveryField) {
    EXPECT_EQ(properties::check_placed_reading(GetParam().bytes), "");
    // From a file as well, against load_base itself.
    TempDir dir;
    const std::filesystem::path path = dir / "base1.qzb";
    write_whole(path, GetParam().bytes);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    RecordReader from_file(fd);
    // All reading has to happen here, before the descriptor is closed on the next line.
    const properties::Placed placed = properties::read_placed(from_file);
    ::close(fd);
    RecordReader from_memory(GetParam().bytes);
    EXPECT_TRUE(properties::same_placed(placed, properties::read_placed(from_memory)));
    // No limit on the records, so load_base also runs to the end of the input and meets the damage
    // that the placed reading reports.
    auto loaded = load_base(path, SIZE_MAX);
    EXPECT_EQ(loaded.ok(), !placed.unfinished);
    if (!loaded.ok()) {
        // A failed load reports the offset at which the placed reading ended.
        EXPECT_EQ(loaded.error().offset, placed.end);
    }
}

INSTANTIATE_TEST_SUITE_P(Bases, PlacedReading, ::testing::ValuesIn(fixtures), case_name);

TEST(PlacedReading, PlacesFieldsAndLines) {
    // The first record uses CR LF and the second lone CRs, with an LF and a CR inside its third
    // field. The whole text is 42 bytes and q2 starts at 25.
    const std::string bytes = "  q\r\n\"a, b\"\r\nb\r\nc\r\nd\r\nb\r\nq2\ra\rb\n\rx\rc\rd\rb\r\n";
    RecordReader reader(bytes);
    const properties::Placed p = properties::read_placed(reader);
    // Stops here if the count is wrong, since the records are indexed below.
    ASSERT_EQ(p.records.size(), 2u);
    const PlacedRecord& first = p.records[0];
    // The record starts at its leading blanks, while its first field starts at the text behind
    // them.
    EXPECT_EQ(first.offset, 0u);
    EXPECT_EQ(first.fields[0].offset, 2u);  // after the blanks
    EXPECT_EQ(first.fields[0].ending, Ending::LineBreak);
    EXPECT_TRUE(first.fields[1].quoted);
    EXPECT_EQ(first.fields[1].text, "a, b");
    // The place of a quoted field includes its quotes: the opening one is at 5, the closing one at
    // 10, and end is one past it.
    EXPECT_EQ(first.fields[1].offset, 5u);
    EXPECT_EQ(first.fields[1].end, 11u);
    EXPECT_EQ(first.fields[5].line, 6u);
    const PlacedRecord& second = p.records[1];
    EXPECT_EQ(second.number, 2u);
    EXPECT_EQ(second.line, 7u);
    EXPECT_EQ(second.fields[0].line, 7u);
    EXPECT_EQ(second.fields[2].text, "bx");  // the LF and the CR after it are dropped
    // The search starts at the b at 30, past the LFs of the first record, and finds the dropped
    // one at 31.
    EXPECT_EQ(second.fields[2].dropped_lf, bytes.find('\n', 30));
    EXPECT_EQ(second.fields[2].line, 9u);
    EXPECT_EQ(second.fields[5].line, 14u);  // lone CRs and LFs end lines too
    EXPECT_EQ(p.end, bytes.size());
    EXPECT_EQ(p.end_line, 15u);
    EXPECT_FALSE(p.unfinished);
}

TEST(PlacedReading, UnfinishedRecordAndHiddenBytes) {
    // The quote is still open when the Ctrl-Z comes, so the second record stops in its second
    // field.
    const std::string bytes = lines({"q", "a", "b", "c", "d", "a", "q2", "\"a, b"}) + "\x1a" + "more\r\n";
    RecordReader reader(bytes);
    const properties::Placed p = properties::read_placed(reader);
    ASSERT_EQ(p.records.size(), 1u);
    // Must hold before the optional is dereferenced below.
    ASSERT_TRUE(p.unfinished);
    EXPECT_EQ(p.unfinished->number, 2u);
    EXPECT_EQ(p.unfinished->line, 7u);
    ASSERT_EQ(p.unfinished->fields.size(), 2u);
    EXPECT_EQ(p.unfinished->fields[1].ending, Ending::EndInQuote);
    EXPECT_TRUE(p.ctrl_z);
    // The four letters of "more" and the CR LF. The Ctrl-Z itself is not counted.
    EXPECT_EQ(p.hidden.bytes, 6u);
    EXPECT_TRUE(p.hidden.text);
}

TEST(PlacedReading, BinaryGarbageAgrees) {
    std::mt19937 gen(11);
    for (int i = 0; i < 300; ++i) {
        std::string bytes(gen() % 400, '\0');
        // Weighted towards the bytes that steer the reader.
        static const char steer[] = {',', '\r', '\n', '"', ' ', '\t', '\0', 26};
        for (char& ch : bytes) ch = gen() % 3 ? steer[gen() % 8] : static_cast<char>(gen());
        // Stops at the first disagreement. The case number is enough to find the input again, as
        // the seed is fixed.
        ASSERT_EQ(properties::check_placed_reading(bytes), "") << "case " << i;
    }
}

}  // namespace
}  // namespace bases::testing
