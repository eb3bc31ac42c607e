#include "qzb/formats.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "fixtures.h"

namespace {

using namespace qzb_test;
using qzb::Encoding;
using qzb::Format;

struct Imported {
    std::optional<std::string> bytes;  // the base, when nothing was refused
    std::vector<qzb::Problem> problems;
};

Imported import(std::string_view input, Format format, Encoding encoding = Encoding::Auto) {
    Imported out;
    qzb::Decoded decoded = qzb::decode(input, encoding);
    if (decoded.problem) {
        out.problems.push_back(*decoded.problem);
        return out;
    }
    qzb::Parsed parsed = qzb::parse_source(decoded.text, format);
    if (!parsed.problems.empty()) {
        out.problems = parsed.problems;
        return out;
    }
    qzb::Built built = qzb::build_base(parsed.records);
    if (!built.problems.empty()) {
        out.problems = built.problems;
        return out;
    }
    out.bytes = built.bytes;
    return out;
}

std::string to_cp1251(std::string_view utf8) {
    std::string out;
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t ch = *qzb::next_utf8(utf8, pos);
        for (int code = 0; code < 256; ++code) {
            if (qzb::cp1251_char(static_cast<unsigned char>(code)) == ch) {
                out.push_back(static_cast<char>(code));
                break;
            }
        }
    }
    return out;
}

// Cyrillic, ё, №, double quotes, commas, blanks at either end, blank-only and empty texts.
std::vector<Texts> mixed() {
    return {
        {"Ёжик в тумане: кто режиссёр?", " Норштейн", "Хржановский ", "Котёночкин, Вячеслав", "№ 5", "a"},
        {"Роман \"Война и мир\" написал", "Толстой", "Пушкин А. С.", "", "Гоголь", "b"},
        {"Сколько будет 2,5 + 2,5?", "5", "5,0", "  ", "ёлки-палки", "c"},
        {"ВОПРОС С Ё И № В \"КАВЫЧКАХ\"", "a;b", "'один'", "x", "d ", "d"},
        {"=\"формула?\"", "=\"\"", "=\"a\"\"b\"", "=\"", "-1", "a"},
    };
}

// Texts only CSV and JSON can carry: tabs and line breaks inside, a NUL.
std::vector<Texts> with_breaks() {
    return {
        {"Первая строка\r\nвторая строка", "a\tb", "одна\nстрока", "\t", "конец\r", "a"},
        {std::string("nul\0inside", 10), "x", "y", "z", "w", "b"},
    };
}

class RoundTrip : public ::testing::TestWithParam<Format> {};

TEST_P(RoundTrip, ExportThenImportGivesTheSameBytes) {
    std::vector<std::vector<Texts>> sets = {six(), mixed(), {}};
    if (GetParam() != Format::Tsv) sets.push_back(with_breaks());
    for (const auto& texts : sets) {
        std::string original = base(texts);
        auto loaded = bases::parse_base(original, SIZE_MAX);
        ASSERT_TRUE(loaded);
        ASSERT_EQ(*loaded, records(texts));  // the fixture reads back as meant
        std::string text = qzb::export_records(*loaded, GetParam());
        Imported back = import(text, GetParam());
        ASSERT_TRUE(back.bytes) << back.problems.front().message << "\n" << text;
        EXPECT_EQ(*back.bytes, original) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Qzb, RoundTrip, ::testing::Values(Format::Tsv, Format::Csv, Format::Json),
                         [](const auto& p) {
                             return std::string(p.param == Format::Tsv   ? "tsv"
                                                : p.param == Format::Csv ? "csv"
                                                                            : "json");
                         });

TEST(Import, LayoutIsTheEditorsAppend) {
    for (const auto& texts : {six(), mixed(), with_breaks()}) {
        TempDir dir;
        std::string path = dir.file("base.qzb");
        write(path, "");
        for (const auto& r : records(texts)) ASSERT_TRUE(bases::append_record(path, r));
        EXPECT_EQ(read(path), base(texts));
    }
}

TEST(Export, TsvCannotHoldTabsOrLineBreaks) {
    auto r = records(with_breaks());
    EXPECT_EQ(qzb::tsv_unholdable(r[0]), 0u);
    EXPECT_EQ(qzb::tsv_unholdable(records(mixed())[0]), std::nullopt);
}

TEST(Export, Formats) {
    std::vector<bases::Record> r = records({{"Да, \"нет\"", " а", "б", "в", "г", "a"}});
    EXPECT_EQ(qzb::export_records(r, Format::Tsv),
              "question\ta\tb\tc\td\tcorrect\nДа, \"нет\"\t а\tб\tв\tг\ta\n");
    EXPECT_EQ(qzb::export_records(r, Format::Csv),
              "question,a,b,c,d,correct\r\n\"Да, \"\"нет\"\"\",\" а\",б,в,г,a\r\n");
    EXPECT_EQ(qzb::export_records(r, Format::Json),
              "[\n  {\"question\": \"Да, \\\"нет\\\"\", \"a\": \" а\", \"b\": \"б\", \"c\": \"в\", \"d\": \"г\", "
              "\"correct\": \"a\"}\n]\n");
}

TEST(Import, ByteOrderMarkAndWindows1251ReadAsUtf8Does) {
    std::string tsv = qzb::export_records(records(mixed()), Format::Tsv);
    std::string expected = base(mixed());
    EXPECT_EQ(import("\xEF\xBB\xBF" + tsv, Format::Tsv).bytes, expected);
    EXPECT_EQ(import(to_cp1251(tsv), Format::Tsv).bytes, expected);  // told by its bytes
    EXPECT_EQ(import(to_cp1251(tsv), Format::Tsv, Encoding::Cp1251).bytes, expected);
    EXPECT_TRUE(qzb::decode(to_cp1251(tsv), Encoding::Auto).cp1251);
    EXPECT_FALSE(qzb::decode(tsv, Encoding::Auto).cp1251);
    std::string csv = "question;a;b;c;d;correct\r\nДа?;\"x;y\";б;в;г;a\r\n";
    EXPECT_EQ(import(csv, Format::Csv).bytes, base({{"Да?", "x;y", "б", "в", "г", "a"}}));
}

// The sources of the bundled bases state each question's topic in a column the base has no field
// for: import reads it anywhere among the six and drops it.
TEST(Import, TopicColumnIsReadAndDropped) {
    const std::string expected = base({{"Да?", "x;y", "б", "в", "г", "a"}, {"Нет?", "а", "б", "в", "г", "d"}});
    struct Case {
        const char* name;
        Format format;
        std::string input;
    };
    const Case cases[] = {
        {"tsv, topic last", Format::Tsv,
         "question\ta\tb\tc\td\tcorrect\ttopic\nДа?\tx;y\tб\tв\tг\ta\tГеография\nНет?\tа\tб\tв\tг\td\t\n"},
        {"tsv, topic first", Format::Tsv,
         "topic\tquestion\ta\tb\tc\td\tcorrect\nИстория\tДа?\tx;y\tб\tв\tг\ta\nИстория\tНет?\tа\tб\tв\tг\td\n"},
        {"csv with commas, topic inside", Format::Csv,
         "question,a,topic,b,c,d,correct\r\nДа?,x;y,\"Наука, техника\",б,в,г,a\r\nНет?,а,,б,в,г,d\r\n"},
        {"csv with semicolons", Format::Csv,
         "question;a;b;c;d;correct;topic\r\nДа?;\"x;y\";б;в;г;a;Спорт\r\nНет?;а;б;в;г;d;Спорт\r\n"},
        {"json", Format::Json,
         "[{\"topic\": \"Кино\", \"question\": \"Да?\", \"a\": \"x;y\", \"b\": \"б\", \"c\": \"в\", \"d\": \"г\", "
         "\"correct\": \"a\"},\n {\"question\": \"Нет?\", \"a\": \"а\", \"b\": \"б\", \"c\": \"в\", \"d\": \"г\", "
         "\"correct\": \"d\", \"topic\": \"\"}]"},
    };
    for (const Case& c : cases) {
        Imported out = import(c.input, c.format);
        ASSERT_TRUE(out.bytes) << c.name << ": " << out.problems.front().message;
        EXPECT_EQ(*out.bytes, expected) << c.name;
    }
}

struct Refusal {
    const char* name;
    Format format;
    Encoding encoding;
    std::string input;
    std::size_t line, column;
    const char* message;  // a part of it
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class Refusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refusals, NamesLineAndColumn) {
    const Refusal& r = GetParam();
    Imported out = import(r.input, r.format, r.encoding);
    EXPECT_FALSE(out.bytes);
    ASSERT_FALSE(out.problems.empty());
    EXPECT_EQ(out.problems[0].pos.line, r.line) << out.problems[0].message;
    EXPECT_EQ(out.problems[0].pos.column, r.column) << out.problems[0].message;
    EXPECT_NE(out.problems[0].message.find(r.message), std::string::npos) << out.problems[0].message;
}

const std::string header = "question\ta\tb\tc\td\tcorrect\n";

INSTANTIATE_TEST_SUITE_P(
    Qzb, Refusals,
    ::testing::Values(
        Refusal{"dash", Format::Tsv, Encoding::Auto, header + "Да?\tа\tб\tв\tг\ta\nКто — автор?\tа\tб\tв\tг\tb\n", 3, 5,
                "\"—\" (U+2014) is not in code page 866"},
        Refusal{"guillemet from Windows-1251", Format::Tsv, Encoding::Cp1251,
                header + to_cp1251("Да?\tа\tб\tв\tг\ta\n\tа\t«б»\tв\tг\ta\n"), 3, 4, "(U+00AB) is not in code page 866"},
        Refusal{"euro in CSV after a quoted line break", Format::Csv, Encoding::Auto,
                "question,a,b,c,d,correct\n\"Две\r\nстроки\",€,б,в,г,a\n", 3, 9, "(U+20AC)"},
        Refusal{"Ctrl-Z from JSON", Format::Json, Encoding::Auto,
                "[{\"question\": \"Да\\u001a\", \"a\": \"а\", \"b\": \"б\", \"c\": \"в\", \"d\": \"г\", \"correct\": \"a\"}]",
                1, 18, "Ctrl-Z"},
        Refusal{"a double quote in a text with a comma", Format::Tsv, Encoding::Auto,
                header + "Он сказал \"да\", и ушёл\tа\tб\tв\tг\ta\n", 2, 11, "it has a comma"},
        Refusal{"invalid UTF-8", Format::Tsv, Encoding::Utf8, header + "Вопрос\xFF\tа\tб\tв\tг\ta\n", 2, 7,
                "not valid UTF-8"},
        Refusal{"five fields", Format::Tsv, Encoding::Auto, header + "Да?\tа\tб\tв\tг\n", 2, 1, "5 fields, not 6"},
        Refusal{"no header", Format::Tsv, Encoding::Auto, "Да?\tа\tб\tв\tг\ta\n", 1, 1, "header line"},
        Refusal{"unclosed CSV quote", Format::Csv, Encoding::Auto, "question,a,b,c,d,correct\nДа,\"а,б,в,г,a\n", 2, 4,
                "never closed"},
        // A quote never closed is the one problem told, whatever the lines before it hold.
        Refusal{"unclosed CSV quote after a wrong header", Format::Csv, Encoding::Auto, "question,a\nДа,\"а\n", 2, 4,
                "never closed"},
        Refusal{"unclosed CSV quote after a short row", Format::Csv, Encoding::Auto,
                "question,a,b,c,d,correct\nДа,а\nНет,\"б\n", 3, 5, "never closed"},
        Refusal{"JSON without a key", Format::Json, Encoding::Auto,
                "[\n {\"question\": \"Да\", \"a\": \"а\", \"b\": \"б\", \"c\": \"в\", \"d\": \"г\"}\n]", 2, 2,
                "no \"correct\""},
        Refusal{"JSON with an unknown key", Format::Json, Encoding::Auto, "[{\"answer\": \"x\"}]", 1, 3,
                "unknown key"},
        Refusal{"a row without its topic", Format::Tsv, Encoding::Auto,
                "question\ta\tb\tc\td\tcorrect\ttopic\nДа?\tа\tб\tв\tг\ta\n", 2, 1, "6 fields, not 7"},
        Refusal{"two topic columns", Format::Tsv, Encoding::Auto,
                "topic\tquestion\ta\tb\tc\td\tcorrect\ttopic\nД\tДа?\tа\tб\tв\tг\ta\tД\n", 1, 1, "header line"},
        Refusal{"JSON with the topic twice", Format::Json, Encoding::Auto,
                "[{\"topic\": \"x\", \"topic\": \"y\"}]", 1, 17, "comes twice"},
        Refusal{"JSON with a raw line break", Format::Json, Encoding::Auto, "[{\"question\": \"Да\nнет\"}]", 1, 18,
                "escape"}),
    [](const auto& p) { return testing_support::test_name(p.param.name); });

// The characters come from the bytes a piece at a time: a character split between two pieces,
// and a fault beyond the first piece, read as they do in one piece.
TEST(Import, CharactersAcrossTheReadingsPieces) {
    constexpr std::size_t piece = 64 * 1024;
    auto utf16 = [](std::u32string_view text, bool big) {
        std::string out;
        auto unit = [&](char32_t u) {
            out += static_cast<char>(big ? u >> 8 : u & 0xFF);
            out += static_cast<char>(big ? u & 0xFF : u >> 8);
        };
        for (char32_t c : text) {
            if (c < 0x10000) {
                unit(c);
            } else {
                unit(0xD800 + ((c - 0x10000) >> 10));
                unit(0xDC00 + ((c - 0x10000) & 0x3FF));
            }
        }
        return out;
    };
    for (std::size_t before = piece - 5; before <= piece + 1; ++before) {
        const std::u32string text = std::u32string(before, U'x') + U"ё€😀\r\nя";
        EXPECT_EQ(qzb::decode(qzb::to_utf8(text), Encoding::Utf8).text, text) << before;
        EXPECT_EQ(qzb::decode("\xEF\xBB\xBF" + qzb::to_utf8(text), Encoding::Auto).text, text) << before;
        // Odd lengths put the pair's halves on either side of the edge.
        const std::u32string odd = std::u32string(before / 2, U'x') + U"😀ё";
        EXPECT_EQ(qzb::decode(utf16(odd, false), Encoding::Utf16Le).text, odd) << before;
        EXPECT_EQ(qzb::decode("\xFE\xFF" + utf16(odd, true), Encoding::Auto).text, odd) << before;
        EXPECT_EQ(qzb::decode(to_cp1251(qzb::to_utf8(text.substr(0, before + 1))), Encoding::Cp1251).text,
                  text.substr(0, before + 1));
    }
    // A fault on line 3 past the first piece, and Windows-1251 told by one byte after it.
    const std::string lines = std::string(piece, 'x') + "\r\n\r" + "ab";
    qzb::Decoded bad = qzb::decode(lines + "\xFF", Encoding::Utf8);
    ASSERT_TRUE(bad.problem);
    EXPECT_EQ(bad.problem->pos.line, 3u);
    EXPECT_EQ(bad.problem->pos.column, 3u);
    EXPECT_EQ(bad.text.size(), piece + 5);
    qzb::Decoded auto_told = qzb::decode(lines + "\xC0", Encoding::Auto);
    EXPECT_TRUE(auto_told.cp1251);
    EXPECT_FALSE(auto_told.problem);
    EXPECT_EQ(auto_told.text.back(), U'А');
    qzb::Decoded half = qzb::decode(utf16(std::u32string(piece, U'x'), false) + "\x3D", Encoding::Utf16Le);
    ASSERT_TRUE(half.problem);
    EXPECT_NE(half.problem->message.find("ends inside a UTF-16 character"), std::string::npos);
    EXPECT_EQ(half.problem->pos.column, piece + 1);
}

TEST(Formats, ByExtension) {
    EXPECT_EQ(qzb::format_of_path("questions/base1.TSV"), Format::Tsv);
    EXPECT_EQ(qzb::format_of_path("a.tab"), Format::Tsv);
    EXPECT_EQ(qzb::format_of_path("dir.csv/a.json"), Format::Json);
    EXPECT_EQ(qzb::format_of_path("a.txt"), Format::Text);
    EXPECT_EQ(qzb::format_of_path("quiz.gift"), Format::Gift);
    EXPECT_EQ(qzb::format_of_path("moodle.XML"), Format::MoodleXml);
    EXPECT_EQ(qzb::format_of_path("a.ods"), std::nullopt);
    EXPECT_EQ(qzb::format_of_path(".csv"), std::nullopt);
}

}  // namespace
