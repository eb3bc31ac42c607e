/*
 * Holds the tool's base reader to the programs' own reader on sound, odd and damaged bases, then
 * checks the offsets it reports. The fixtures are raw bytes, each passed to
 * expect_read_as_the_programs_do, which does the comparing, so a new reading rule needs just
 * another entry in the list. A separate test calls scan_base directly and turns offsets into line
 * numbers with Lines.
 */
#include "tools/qzb/scan.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "fixtures.h"

namespace {

using namespace qzb_test;
using namespace std::string_literals;

struct Fixture {
    const char* name;
    std::string bytes;
};

void PrintTo(const Fixture& f, std::ostream* os) { *os << f.name; }

// Bases that exercise every reading rule; the tool's reader must see them as the programs do.
std::vector<Fixture> fixtures() {
    // Ends right after the last letter with no line break, so the cases below can add their own
    // endings.
    const std::string good = base(six());
    // Literals with a NUL carry the s suffix, or they would be cut at the first one. The literal
    // is split after \x1a because a following hex digit, such as the b in one case, would be read
    // as part of the escape.
    return {
        {"empty", ""},
        {"sound", good},
        {"one line break after the letter", good + "\r\n"},
        {"an empty line after the letter", good + "\r\n\r\n"},
        {"blanks on a line of their own", good + "\r\n   "},
        {"blanks and tabs around fields", " \t Вопрос \r\n  a\t \r\nb\r\n\tc\r\nd \r\n  b  "},
        {"quoted texts with commas and line breaks", "\"q, one\"\r\n\"a\r\nb\"  \r\nc\r\n\"d\",e,\"f\""},
        {"text glued after a closing quote", "\"q\"  rest\r\na\r\nb\r\nc\r\nd\r\nb"},
        {"an unclosed quote", "q\r\na\r\n\"b\r\nc\r\nd\r\nb"},
        {"NUL bytes", "q\0\r\na\r\nb\r\nc\r\nd\r\nb\0"s},
        {"a bare LF and the CR LF after it", "q\n\r\nmore\r\na\r\nb\r\nc\r\nd\r\nb\r\n"},
        {"LF line ends only", "q\na\nb\nc\nd\nb\n"},
        {"CR line ends only", "q\ra\rb\rc\rd\rb"},
        {"one record a line", "q,a,b,c,d,a\r\nq2,a,b,c,d,b"},
        {"a Ctrl-Z after the last record", good + "\x1a" "garbage\r\n"},
        {"a Ctrl-Z inside a record", good + "\r\nq\r\na\x1a" "b\r\nc\r\nd\r\na"},
        {"a record cut after two fields", good + "\r\nq\r\na"},
        {"blanks before a field at the end", "q\r\na\r\nb\r\nc\r\nd\r\n   "},
        {"a quote at the very end", "q\r\na\r\nb\r\nc\r\nd\r\n\""},
        {"a comma at the very end", "q\r\na\r\nb\r\nc\r\nd\r\nb,"},
    };
}

class Agreement : public ::testing::TestWithParam<Fixture> {};

TEST_P(Agreement, SameRecordsAndStopAsTheProgramsReader) {
    expect_read_as_the_programs_do(GetParam().bytes, GetParam().name);
}

// The names hold blanks, which GoogleTest does not accept in a test name, so the index is used.
INSTANTIATE_TEST_SUITE_P(Qzb, Agreement, ::testing::ValuesIn(fixtures()), [](const auto& p) {
    return "fixture_" + std::to_string(p.index);
});

TEST(Scan, PlacesFieldsAndLines) {
    std::string bytes = "  q\r\n\"a, b\"\r\nb\r\nc\r\nd\r\nb\r\nq2\ra\rb\rc\rd\rb\r\n";
    qzb::Scan scan = qzb::scan_base(bytes);
    ASSERT_EQ(scan.records.size(), 2u);
    qzb::Lines lines(bytes);
    const auto& first = scan.records[0];
    // A record starts at its leading blanks, its first field after them.
    EXPECT_EQ(first.offset, 0u);
    EXPECT_EQ(first.fields[0].offset, 2u);  // after the blanks
    EXPECT_TRUE(first.fields[1].quoted);
    EXPECT_EQ(first.fields[1].text, "a, b");
    EXPECT_EQ(lines.line_of(first.fields[5].offset), 6u);
    const auto& second = scan.records[1];
    EXPECT_EQ(lines.line_of(second.fields[0].offset), 7u);
    EXPECT_EQ(lines.line_of(second.fields[5].offset), 12u);  // lone CRs end lines too
    EXPECT_EQ(scan.end, bytes.size());
}

}  // namespace
