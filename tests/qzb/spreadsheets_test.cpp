// qzb import of question tables as spreadsheets save them for Russian users: each separator,
// with and without quoted header names and trailing separators, in UTF-8 (with and without a
// byte-order mark), Windows-1251 and UTF-16 ("Unicode text"); correct letters taken in another
// form with a warning or refused with their line and column; blank rows skipped.
#include <gtest/gtest.h>

#include <sstream>

#include "fixtures.h"
#include "qzb/cli.h"

namespace {

using namespace qzb_test;

// ---- Encodings ----

enum class Enc { Utf8, Utf8Bom, Cp1251, Utf16LeBom, Utf16BeBom };

std::u32string code_points(std::string_view utf8) {
    std::u32string out;
    for (std::size_t pos = 0; pos < utf8.size();) out.push_back(*qzb::next_utf8(utf8, pos));
    return out;
}

std::string encode(std::string_view utf8, Enc enc) {
    std::string out;
    switch (enc) {
        case Enc::Utf8:
            return std::string(utf8);
        case Enc::Utf8Bom:
            return "\xEF\xBB\xBF" + std::string(utf8);
        case Enc::Cp1251:
            for (char32_t ch : code_points(utf8)) {
                for (int code = 0; code < 256; ++code) {
                    if (qzb::cp1251_char(static_cast<unsigned char>(code)) == ch) {
                        out.push_back(static_cast<char>(code));
                        break;
                    }
                }
            }
            return out;
        case Enc::Utf16LeBom:
        case Enc::Utf16BeBom:
            break;
    }
    const bool be = enc == Enc::Utf16BeBom;
    auto unit = [&](char32_t u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += be ? std::string{hi, lo} : std::string{lo, hi};
    };
    unit(0xFEFF);
    for (char32_t ch : code_points(utf8)) {
        if (ch >= 0x10000) {
            unit(0xD800 + ((ch - 0x10000) >> 10));
            unit(0xDC00 + ((ch - 0x10000) & 0x3FF));
        } else {
            unit(ch);
        }
    }
    return out;
}

// ---- Spreadsheet dialects ----

struct Dialect {
    char separator;
    bool quoted_header = false;  // "question";"a";... as some programs write every text
    bool quote_all = false;
    int trailing = 0;    // separators after the last field of every line
    bool topic = false;  // a topic column after the six
    const char* line_end = "\r\n";
    bool never_quote = false;  // TSV: no text between double quotes
};

// Six records whose texts hold each separator and double quotes, letters b a c d a b.
std::vector<Texts> questions() {
    auto rows = six();
    rows[0][0] = "Сколько дней в году, если он високосный?";
    rows[1][2] = "Лион \"на Роне\"";
    rows[2][3] = "Восемь; или нет";
    return rows;
}

std::string cell(const std::string& text, const Dialect& d) {
    const bool quote = !d.never_quote &&
                       (d.quote_all || text.find_first_of(std::string(1, d.separator) + "\"\r\n") != std::string::npos);
    if (!quote) return text;
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string line(const std::vector<std::string>& cells, const Dialect& d, bool header) {
    std::string out;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) out += d.separator;
        out += header && !d.quoted_header ? cells[i] : (header ? "\"" + cells[i] + "\"" : cell(cells[i], d));
    }
    return out + std::string(static_cast<std::size_t>(d.trailing), d.separator) + d.line_end;
}

std::string sheet(const std::vector<Texts>& rows, const Dialect& d) {
    std::vector<std::string> names = {"question", "a", "b", "c", "d", "correct"};
    if (d.topic) names.push_back("topic");
    std::string out = line(names, d, true);
    for (const Texts& r : rows) {
        std::vector<std::string> cells(r.begin(), r.end());
        if (d.topic) cells.push_back("Разное, общее");
        out += line(cells, d, false);
    }
    return out;
}

Outcome import(const TempDir& dir, const std::string& file, std::string_view bytes, const std::string& format) {
    write(dir.file(file), bytes);
    std::vector<std::string> args = {"import", dir.file(file), "-o", dir.file("base1.qzb")};
    if (!format.empty()) args.insert(args.end(), {"--format", format});
    return call(args);
}

// ---- Sheets that import as they are ----

struct SheetCase {
    const char* name;
    Dialect dialect;
    Enc enc;
    const char* file;  // its name tells the format, or `format` does
    const char* format = "";
};

void PrintTo(const SheetCase& c, std::ostream* os) { *os << c.name; }

class Sheets : public ::testing::TestWithParam<SheetCase> {};

TEST_P(Sheets, ImportAsTheSameBase) {
    const SheetCase& c = GetParam();
    TempDir dir;
    const Outcome r = import(dir, c.file, encode(sheet(questions(), c.dialect), c.enc), c.format);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read(dir.file("base1.qzb")), base(questions()));
    EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Qzb, Sheets,
    ::testing::Values(
        SheetCase{"comma_utf8", {','}, Enc::Utf8, "q.csv"},
        SheetCase{"comma_quoted_header_utf8_bom", {',', true}, Enc::Utf8Bom, "q.csv"},
        SheetCase{"comma_every_text_quoted_lf", {',', true, true, 0, false, "\n"}, Enc::Utf8, "q.csv"},
        // What a spreadsheet in a Russian locale saves as "CSV": semicolons, Windows-1251.
        SheetCase{"semicolon_cp1251", {';'}, Enc::Cp1251, "q.csv"},
        SheetCase{"semicolon_quoted_header_cp1251", {';', true}, Enc::Cp1251, "q.csv"},
        SheetCase{"semicolon_trailing_separators_utf8_bom", {';', false, false, 2}, Enc::Utf8Bom, "q.csv"},
        SheetCase{"semicolon_topic_column_cp1251", {';', false, false, 1, true}, Enc::Cp1251, "q.csv"},
        // "Unicode text": tabs, UTF-16 little endian after its byte-order mark, texts quoted as in CSV.
        SheetCase{"unicode_text_utf16le", {'\t'}, Enc::Utf16LeBom, "q.txt", "csv"},
        SheetCase{"unicode_text_quoted_header_utf16le", {'\t', true, false, 1}, Enc::Utf16LeBom, "q.txt", "csv"},
        SheetCase{"tab_utf16be", {'\t'}, Enc::Utf16BeBom, "q.csv"},
        SheetCase{"comma_utf16le", {','}, Enc::Utf16LeBom, "q.csv"},
        SheetCase{"semicolon_utf16be_trailing", {';', false, false, 1}, Enc::Utf16BeBom, "q.csv"},
        SheetCase{"tsv_trailing_tabs_cp1251", {'\t', false, false, 3, false, "\n", true}, Enc::Cp1251, "q.tsv"}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- Correct letters and blank rows ----

// Six rows "Q1;A1;B1;C1;D1;a" and so on after the header, with row `row`'s letter (line
// row + 1, column 16 for rows 1 to 9) replaced by `letter`, and `extra` after line `after`.
std::string letters_sheet(int row, const std::string& letter, const std::string& extra = "", int after = 0) {
    std::string out = "question;a;b;c;d;correct\r\n";
    const char letters[] = "bacdab";
    for (int r = 1; r <= 6; ++r) {
        const std::string k = std::to_string(r);
        out += "Q" + k + ";A" + k + ";B" + k + ";C" + k + ";D" + k + ";" +
               (r == row ? letter : std::string(1, letters[r - 1])) + "\r\n";
        if (r == after) out += extra;
    }
    return out;
}

std::string letters_base() {
    std::vector<Texts> rows;
    const char letters[] = "bacdab";
    for (int r = 1; r <= 6; ++r) {
        const std::string k = std::to_string(r);
        rows.push_back({"Q" + k, "A" + k, "B" + k, "C" + k, "D" + k, std::string(1, letters[r - 1])});
    }
    return base(rows);
}

struct LetterCase {
    const char* name;
    std::string input;
    Enc enc;
    std::vector<std::string> said;  // parts of standard error, in order: "LINE:COLUMN: error: ..." and so on
    bool written;                   // else refused: nothing written
};

void PrintTo(const LetterCase& c, std::ostream* os) { *os << c.name; }

class Letters : public ::testing::TestWithParam<LetterCase> {};

TEST_P(Letters, TakenWithAWarningOrRefusedWithTheirPlace) {
    const LetterCase& c = GetParam();
    TempDir dir;
    write(dir.file("base1.qzb"), "old bytes");
    const Outcome r = import(dir, "q.csv", encode(c.input, c.enc), "");
    std::size_t from = 0;
    for (const std::string& part : c.said) {
        const std::size_t at = r.err.find(part, from);
        ASSERT_NE(at, std::string::npos) << "\"" << part << "\" not in:\n" << r.err;
        from = at + part.size();
    }
    if (c.written) {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read(dir.file("base1.qzb")), letters_base());
        EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
    } else {
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("nothing written"), std::string::npos) << r.err;
        EXPECT_EQ(read(dir.file("base1.qzb")), "old bytes");
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2) << "a file was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Qzb, Letters,
    ::testing::Values(
        LetterCase{"upper_case",
                   letters_sheet(3, "C"),
                   Enc::Utf8,
                   {"q.csv:4:16: warning: the correct letter \"C\" is taken as \"c\""},
                   true},
        LetterCase{"blank_after",
                   letters_sheet(2, "a "),
                   Enc::Cp1251,
                   {"q.csv:3:16: warning: blanks around the correct letter are removed"},
                   true},
        LetterCase{"blanks_around_upper_case",
                   letters_sheet(5, "  A\t"),
                   Enc::Utf8,
                   {"q.csv:6:16: warning: blanks around the correct letter are removed",
                    "q.csv:6:18: warning: the correct letter \"A\" is taken as \"a\""},
                   true},
        // Messages come in the order of their lines, whichever step found them.
        LetterCase{"blank_row_then_upper_case_then_cyrillic",
                   [] {
                       std::string text = letters_sheet(2, "B", ";;;;;\r\n", 1);
                       return text.replace(text.find("D5;a"), 4, "D5;в");
                   }(),
                   Enc::Cp1251,
                   {"q.csv:3:1: warning: a row with no text", "q.csv:4:16: warning: the correct letter \"B\"",
                    "q.csv:7:16: error: the correct letter \"в\" is Cyrillic"},
                   false},
        LetterCase{"blank_rows",
                   letters_sheet(0, "", ";;;;;\r\n ; ;;;;\r\n", 2) + ";;;;;\r\n",
                   Enc::Utf16LeBom,
                   {"q.csv:4:1: warning: a row with no text in any field is skipped",
                    "q.csv:5:1: warning: a row with no text in any field is skipped",
                    "q.csv:10:1: warning: a row with no text in any field is skipped"},
                   true},
        LetterCase{"cyrillic_ve",
                   letters_sheet(4, "в"),
                   Enc::Cp1251,
                   {"q.csv:5:16: error: the correct letter \"в\" is Cyrillic: it looks like Latin b, and Latin d is on "
                    "its key; write the Latin letter meant (a, b, c or d)"},
                   false},
        LetterCase{
            "cyrillic_upper_ve",
            letters_sheet(4, "В"),
            Enc::Utf8,
            {"q.csv:5:16: error: the correct letter \"В\" is Cyrillic: it looks like Latin b, and Latin d is on"},
            false},
        LetterCase{"cyrillic_a",
                   letters_sheet(1, "а"),
                   Enc::Utf8,
                   {"q.csv:2:16: error: the correct letter \"а\" is Cyrillic: it looks like Latin a;"},
                   false},
        LetterCase{
            "cyrillic_es",
            letters_sheet(6, "с"),
            Enc::Utf16BeBom,
            {"q.csv:7:16: error: the correct letter \"с\" is Cyrillic: Latin c looks like it and is on its key;"},
            false},
        LetterCase{"cyrillic_ef",
                   letters_sheet(6, "ф"),
                   Enc::Cp1251,
                   {"q.csv:7:16: error: the correct letter \"ф\" is Cyrillic: Latin a is on its key;"},
                   false},
        LetterCase{"cyrillic_de",
                   letters_sheet(6, "д"),
                   Enc::Utf8,
                   {"q.csv:7:16: error: the correct letter \"д\" is Cyrillic; write the Latin letter meant"},
                   false},
        LetterCase{"letter_e",
                   letters_sheet(2, "e"),
                   Enc::Utf8,
                   {"q.csv:3:16: error: the correct letter \"e\" must be a, b, c or d"},
                   false},
        LetterCase{"digit",
                   letters_sheet(2, "2"),
                   Enc::Utf8,
                   {"q.csv:3:16: error: the correct letter \"2\" must be a, b, c or d"},
                   false},
        LetterCase{"two_letters",
                   letters_sheet(3, "ab"),
                   Enc::Utf8,
                   {"q.csv:4:16: error: the correct letter \"ab\" is not one letter: it must be a, b, c or d"},
                   false},
        LetterCase{"empty",
                   letters_sheet(3, ""),
                   Enc::Utf8,
                   {"q.csv:4:16: error: the correct letter is empty: it must be a, b, c or d"},
                   false},
        // Every bad letter is reported, not only the first.
        LetterCase{"two_bad_letters",
                   [] {
                       std::string text = letters_sheet(2, "в");
                       return text.replace(text.find("D5;a"), 4, "D5;X");
                   }(),
                   Enc::Utf8,
                   {"q.csv:3:16: error:", "q.csv:6:16: error:"},
                   false},
        LetterCase{"five_records",
                   "question;a;b;c;d;correct\r\nQ;A;B;C;D;a\r\nQ2;A;B;C;D;b\r\nQ3;A;B;C;D;c\r\n"
                   "Q4;A;B;C;D;d\r\nQ5;A;B;C;D;a\r\n",
                   Enc::Utf8,
                   {"base1.qzb: error: the base would not pass qzb check: "},
                   false},
        LetterCase{"utf16_cut_in_a_character",
                   encode(letters_sheet(0, ""), Enc::Utf16LeBom) + "\x41",
                   Enc::Utf8,
                   {"q.csv:8:1: error: the file ends inside a UTF-16 character"},
                   false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Sheets, EncodingNamedOnTheCommandLine) {
    TempDir dir;
    std::string text = sheet(questions(), {';'});
    std::string le = encode(text, Enc::Utf16LeBom).substr(2);  // no byte-order mark
    write(dir.file("q.csv"), le);
    std::istringstream in;
    std::ostringstream out, err;
    ASSERT_EQ(qzb::run({"import", dir.file("q.csv"), "--encoding", "utf-16le", "-o", dir.file("b.qzb")}, in, out, err),
              0)
        << err.str();
    EXPECT_EQ(read(dir.file("b.qzb")), base(questions()));
    write(dir.file("q.csv"), encode(text, Enc::Utf16BeBom).substr(2));
    ASSERT_EQ(qzb::run({"import", dir.file("q.csv"), "--encoding=utf-16be", "-o", dir.file("c.qzb")}, in, out, err), 0)
        << err.str();
    EXPECT_EQ(read(dir.file("c.qzb")), base(questions()));
}

}  // namespace
