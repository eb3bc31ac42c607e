// The reading rules and the field forms, as tables of small bases.
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "bases_support.h"

namespace bases::testing {
namespace {

using namespace std::string_literals;

const std::string one = lines({"q", "a", "b", "c", "d", "a"});
const Record one_rec = rec("q", "a", "b", "c", "d", "a");

struct ReadCase {
    const char* name;
    std::string bytes;
    std::size_t capacity;
    std::vector<Record> records;            // when it loads
    std::optional<std::uint64_t> past_end;  // else: the offset of the field at the end
};

std::ostream& operator<<(std::ostream& os, const ReadCase& c) { return os << c.name; }

const ReadCase read_cases[] = {
    {"empty_file", "", 300, {}, {}},
    {"ctrl_z_first", "\x1A" + one, 300, {}, {}},
    {"one_record", one, 300, {one_rec}, {}},
    {"capacity_zero", one, 0, {}, {}},
    {"one_line_break_after_letter", one + "\r\n", 300, {one_rec}, {}},
    {"two_line_breaks_after_letter", one + "\r\n\r\n", 300, {}, one.size() + 4},
    {"blanks_after_letter", one + "   ", 300, {one_rec}, {}},
    {"blanks_line_after_record", one + "\r\n   ", 300, {}, one.size() + 5},
    {"ctrl_z_after_record", one + "\x1A\r\nq,,,,,", 300, {one_rec}, {}},
    {"ctrl_z_mid_record", "q\r\na\r\n\x1A" "b\r\nc\r\nd\r\na", 300, {}, 6},
    {"nul_before_line_break", lines({"q", "a", "b", "c", "d", "a\0"s, "q2", "a", "b", "c", "d", "b"}), 300,
     {one_rec, rec("q2", "a", "b", "c", "d", "b")}, {}},
    {"nul_inside_field", lines({"q\0x"s, "\0 a"s, "b", "c", "d", "a"}), 300, {rec("qx", "a", "b", "c", "d", "a")}, {}},
    {"nul_filled", std::string(100, '\0'), 300, {}, 100},
    {"quoted_comma", lines({"\"x, y\"", "a", "b", "c", "d", "a"}), 300, {rec("x, y", "a", "b", "c", "d", "a")}, {}},
    // A bare comma splits the field and moves every later field by one.
    {"bare_comma_shifts", lines({"x, y", "a", "b", "c", "d", "a"}), 1, {rec("x", "y", "a", "b", "c", "d")}, {}},
    {"bare_comma_shift_damages_end", lines({"x, y", "a", "b", "c", "d", "a"}), 300, {}, 19},
    {"leading_blanks_and_tabs", lines({" \t q", "\t\ta", "b", "c", "d", "a"}), 300, {one_rec}, {}},
    {"trailing_blanks_not_tabs", lines({"q  ", "a\t", "b \t", "c", "d", "a"}), 300,
     {rec("q", "a\t", "b \t", "c", "d", "a")}, {}},
    {"blanks_before_quote", lines({"   \"q\"", "a", "b", "c", "d", "a"}), 300, {one_rec}, {}},
    {"tab_before_quote_is_bare", lines({"\t\"q\"", "a", "b", "c", "d", "a"}), 300,
     {rec("\"q\"", "a", "b", "c", "d", "a")}, {}},
    {"quote_inside_bare", lines({"say \"hi\"", "a", "b", "c", "d", "a"}), 300,
     {rec("say \"hi\"", "a", "b", "c", "d", "a")}, {}},
    {"quoted_keeps_everything", lines({"\" a,\r\nb\0 \""s, "a", "b", "c", "d", "a"}), 300,
     {rec(" a,\r\nb\0 "s, "a", "b", "c", "d", "a")}, {}},
    {"quoted_then_blanks_comma", "\"q\"  ,a\r\nb\r\nc\r\nd\r\na", 300, {one_rec}, {}},
    {"quoted_then_other_byte", "\"q\"a\r\nb\r\nc\r\nd\r\na", 300, {one_rec}, {}},
    {"quoted_then_lone_cr", "\"q\"\ra\r\nb\r\nc\r\nd\r\na", 300, {one_rec}, {}},
    {"quoted_empty", lines({"\"\"", "a", "b", "c", "d", "\"\""}), 300, {rec("", "a", "b", "c", "d", "")}, {}},
    {"unclosed_quote_to_end", lines({"q", "a", "b", "c", "d", "\"a,\r\nx"}), 300, {rec("q", "a", "b", "c", "d", "a,\r\nx")}, {}},
    {"bare_lf_dropped_with_run", lines({"q\n\r\n\rx", "a", "b", "c", "d", "a"}), 300, {rec("qx", "a", "b", "c", "d", "a")}, {}},
    {"lf_after_line_break_dropped", "q\r\n\na\r\nb\r\nc\r\nd\r\na", 300, {one_rec}, {}},
    {"cr_only_line_ends", "q\ra\rb\rc\rd\ra", 300, {one_rec}, {}},
    {"lf_only_line_ends", "q\na\nb\nc\nd\na", 300, {}, 11},
    {"empty_line_is_empty_field", lines({"", "a", "b", "c", "d", "a"}), 300, {rec("", "a", "b", "c", "d", "a")}, {}},
    {"comma_first_is_empty_field", ",a\r\nb\r\nc\r\nd\r\na", 300, {rec("", "a", "b", "c", "d", "a")}, {}},
    {"ends_mid_record", lines({"q", "a", "b", "c"}), 300, {}, 10},
    {"code_page_bytes_kept", lines({"\x80\xAF\xE0\xF1\xFC\xFF", "a", "b", "c", "d", "a"}), 300,
     {rec("\x80\xAF\xE0\xF1\xFC\xFF", "a", "b", "c", "d", "a")}, {}},
    {"capacity_leaves_damage_unread", one + "\r\n" + one + "\r\n\r\n", 2, {one_rec, one_rec}, {}},
    {"capacity_past_records_reads_damage", one + "\r\n" + one + "\r\n\r\n", 3, {}, 2 * one.size() + 6},
    {"wrong_letter_loads", lines({"q", "a", "b", "c", "d", "B"}), 300, {rec("q", "a", "b", "c", "d", "B")}, {}},
};

class ReadingRules : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadingRules, ReadsAsExpected) {
    const ReadCase& c = GetParam();
    for (std::size_t chunk : {SIZE_MAX, std::size_t{1}, std::size_t{3}}) {
        auto r = properties::parse_in_chunks(c.bytes, c.capacity, chunk);
        if (c.past_end) {
            ASSERT_FALSE(r.ok()) << "chunk " << chunk;
            EXPECT_EQ(r.error().kind, ErrorKind::InputPastEnd);
            EXPECT_EQ(r.error().offset, *c.past_end);
            EXPECT_EQ(message(r.error()), "Input past end of file");
        } else {
            ASSERT_TRUE(r.ok()) << "chunk " << chunk << ": " << r.error().detail;
            EXPECT_EQ(*r, c.records) << "chunk " << chunk;
        }
    }
    EXPECT_EQ(properties::check_reader(c.bytes), "");
}

INSTANTIATE_TEST_SUITE_P(Bases, ReadingRules, ::testing::ValuesIn(read_cases), case_name);

struct FormCase {
    const char* name;
    std::string text;
    std::optional<std::string> written;  // nothing: no form holds it
};

std::ostream& operator<<(std::ostream& os, const FormCase& c) { return os << c.name; }

const FormCase form_cases[] = {
    {"plain", "What?", "What?"},
    {"code_page_866", "\x8C\xAE\xE1\xAA\xA2\xA0 \xF0\xFC", "\x8C\xAE\xE1\xAA\xA2\xA0 \xF0\xFC"},
    {"empty", "", "\"\""},
    {"comma", "a,b", "\"a,b\""},
    {"leading_blank", " a", "\" a\""},
    {"leading_tab", "\ta", "\"\ta\""},
    {"trailing_blank", "a ", "\"a \""},
    {"only_blanks", "   ", "\"   \""},
    {"trailing_tab_bare", "a\t", "a\t"},
    {"quote_inside_bare", "a\"b\"", "a\"b\""},
    {"line_breaks", "a\r\nb\nc\rd", "\"a\r\nb\nc\rd\""},
    {"nul", "a\0b"s, "\"a\0b\""s},
    {"leading_quote", "\"a", std::nullopt},
    {"lone_quote", "\"", std::nullopt},
    {"quote_and_comma", "a\"b,c", std::nullopt},
    {"blank_then_quote", " \"a", std::nullopt},
    {"tab_then_quote", "\t\"a", std::nullopt},
    {"quote_and_trailing_blank", "a\"b ", std::nullopt},
    {"ctrl_z", "a\x1A", std::nullopt},
};

class FieldForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(FieldForms, WrittenFormReadsBackInEveryPosition) {
    const FormCase& c = GetParam();
    EXPECT_EQ(encode_field(c.text), c.written);
    EXPECT_EQ(storable(c.text), c.written.has_value());
    if (!c.written) return;
    for (std::size_t f = 0; f < 6; ++f) {
        Record r = one_rec;
        r.fields[f] = c.text;
        std::vector<Record> three{one_rec, r, r};
        std::string bytes;
        for (const Record& x : three) {
            int bad = -1;
            bytes += (bytes.empty() ? "" : "\r\n") + detail::encode_record(x, &bad);
            ASSERT_EQ(bad, -1);
        }
        auto back = parse_base(bytes, 300);
        ASSERT_TRUE(back.ok()) << "field " << f << ": " << back.error().detail;
        EXPECT_EQ(*back, three) << "field " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Bases, FieldForms, ::testing::ValuesIn(form_cases), case_name);

// Every text of the editor's alphabet that a form holds reads back exactly.
TEST(FieldForms, RandomEditorTextsRoundTrip) {
    std::mt19937 gen(866);
    for (int i = 0; i < 2000; ++i) {
        Record r;
        for (std::string& f : r.fields) {
            f.resize(gen() % 12);
            for (char& ch : f) {
                auto v = gen() % 8 == 0 ? (gen() % 2 ? ' ' : '"') : 32 + gen() % 224;
                ch = static_cast<char>(v);
            }
        }
        int bad = -1;
        std::string body = detail::encode_record(r, &bad);
        if (bad >= 0) {
            EXPECT_FALSE(storable(r.fields[static_cast<std::size_t>(bad)]));
            continue;
        }
        auto back = parse_base(body + "\r\n" + body, 300);
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(*back, (std::vector<Record>{r, r}));
    }
}

TEST(ReadingRules, BinaryGarbageKeepsTheProperties) {
    std::mt19937 gen(7);
    for (int i = 0; i < 300; ++i) {
        std::string bytes(gen() % 400, '\0');
        // Weighted towards the bytes that steer the reader.
        static const char steer[] = {',', '\r', '\n', '"', ' ', '\t', '\0', 26};
        for (char& ch : bytes) ch = gen() % 3 ? steer[gen() % 8] : static_cast<char>(gen());
        EXPECT_EQ(properties::check_reader(bytes), "") << "case " << i;
    }
}

// The vectorised search for the end of a bare run and the byte-at-a-time one agree for every
// stopping byte at every position and length (across the 16-byte blocks and the tail), and
// on random bytes weighted towards the stopping ones.
TEST(ReadingRules, BareRunSearchesAgree) {
    const char stops[] = {',', '\r', '\n', '\0'};
    const char others[] = {'x', ' ', '\t', '"', '\x1A', '\x0B', '\x0C', '\x0E', '\x80', '\xFF', '\xAC', '\x2D'};
    for (std::size_t n = 0; n <= 70; ++n) {
        for (char filler : others) {
            std::string bytes(n, filler);
            ASSERT_EQ(detail::bare_run(bytes), n);
            ASSERT_EQ(detail::bare_run_bytewise(bytes), n);
            for (std::size_t at = 0; at < n; ++at) {
                for (char stop : stops) {
                    std::string b = bytes;
                    b[at] = stop;
                    if (at + 3 < n) b[at + 3] = stops[(at + 1) % 4];  // a later one must not count
                    ASSERT_EQ(detail::bare_run(b), at) << "length " << n << ", byte " << int(stop) << " at " << at;
                    ASSERT_EQ(detail::bare_run_bytewise(b), at);
                }
            }
        }
    }
    std::mt19937 gen(16);
    for (int i = 0; i < 3000; ++i) {
        std::string bytes(gen() % 100, '\0');
        for (char& ch : bytes) ch = gen() % 40 == 0 ? stops[gen() % 4] : static_cast<char>(gen());
        const std::size_t from = bytes.empty() ? 0 : gen() % bytes.size();  // unaligned starts
        const std::string_view v = std::string_view(bytes).substr(from);
        ASSERT_EQ(detail::bare_run(v), detail::bare_run_bytewise(v)) << "case " << i;
    }
}

TEST(Messages, TextsForEveryKind) {
    const std::pair<ErrorKind, const char*> expected[] = {
        {ErrorKind::NotFound, "File not found"},         {ErrorKind::InputPastEnd, "Input past end of file"},
        {ErrorKind::ReadFailed, "Cannot read file"},     {ErrorKind::WriteFailed, "Cannot write file"},
        {ErrorKind::NotStorable, "Text cannot be stored"}, {ErrorKind::NoSuchRecord, "No such question"},
    };
    for (auto [kind, text] : expected) EXPECT_EQ(message(Error{kind, {}, 0, {}}), text);
}

TEST(BasePath, NamesPerRound) {
    EXPECT_EQ(base_path(1), "base1.qzb");
    EXPECT_EQ(base_path(2), "base2.qzb");
    EXPECT_EQ(base_path(3), "base3.qzb");
    EXPECT_EQ(game_capacities.of(2), 500u);
    EXPECT_EQ(editor_capacities.of(3), 600u);
}

}  // namespace
}  // namespace bases::testing

namespace {

// The one conversion between a correct letter and its answer, both ways, and what names none.
TEST(CorrectLetter, NamesItsAnswerAndBack) {
    for (int answer = 1; answer <= 4; ++answer) {
        EXPECT_EQ(bases::letter_of_answer(answer), std::string(1, "abcd"[answer - 1]));
        EXPECT_EQ(bases::answer_of_letter(bases::letter_of_answer(answer)), answer);
    }
    for (std::string_view other : {"", "A", "D", "e", "`", " a", "a ", "ab", "\xA0", "1"})
        EXPECT_EQ(bases::answer_of_letter(other), std::nullopt) << other;
}

}  // namespace
