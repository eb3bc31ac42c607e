// A teacher's question set, end to end: qzb new, a set as one file (export --set, import
// --set), and the files question writers bring: Moodle's GIFT, Aiken and XML, the Open Trivia
// Database's JSON, a spreadsheet's "Unicode text" (UTF-16), Russian column names and the
// typographic characters of a word processor. Each table row is a small file with what import
// makes of it and its messages; six filler questions in the row's format follow it, so that
// the base reaches the 6 records the game needs even when the row's own are left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "fixtures.h"
#include "qzb/cli.h"

namespace {

using namespace qzb_test;



enum class Kind { Gift, Aiken, Xml, OpenTdb, Table, Utf16Table };

// Five questions in the row's format, after the row's own.
std::string with_fillers(Kind kind, const std::string& content) {
    std::string out;
    switch (kind) {
        case Kind::Gift:
            out = content + "\n\n";
            for (int i = 1; i <= 6; ++i) out += "Заполнитель " + std::to_string(i) + "? {=а ~б ~в ~г}\n\n";
            return out;
        case Kind::Aiken:
            out = content + "\n\n";
            for (int i = 1; i <= 6; ++i) out += "Заполнитель " + std::to_string(i) + "?\nA. а\nB. б\nC. в\nD. г\nANSWER: A\n\n";
            return out;
        case Kind::Xml:
            out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n" + content + "\n";
            for (int i = 1; i <= 6; ++i) {
                out += "<question type=\"multichoice\"><questiontext format=\"html\"><text>Заполнитель " +
                       std::to_string(i) + "?</text></questiontext><single>true</single>"
                       "<answer fraction=\"100\"><text>а</text></answer><answer fraction=\"0\"><text>б</text></answer>"
                       "<answer fraction=\"0\"><text>в</text></answer><answer fraction=\"0\"><text>г</text></answer></question>\n";
            }
            return out + "</quiz>\n";
        case Kind::OpenTdb:
            out = "{\"response_code\":0,\"results\":[\n" + content;
            for (int i = 1; i <= 6; ++i) {
                out += ",\n{\"type\":\"multiple\",\"difficulty\":\"easy\",\"category\":\"x\",\"question\":\"Заполнитель " +
                       std::to_string(i) + "?\",\"correct_answer\":\"а\",\"incorrect_answers\":[\"б\",\"в\",\"г\"]}";
            }
            return out + "]}\n";
        case Kind::Table:
        case Kind::Utf16Table:
            out = content;
            {
                // The columns beyond the six (a topic, a round) hold "1".
                const std::size_t columns = static_cast<std::size_t>(std::count(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(content.find('\n')), '\t')) + 1;
                for (int i = 1; i <= 6; ++i) {
                    out += "Заполнитель " + std::to_string(i) + "?\tа\tб\tв\tг\ta";
                    for (std::size_t c = 6; c < columns; ++c) out += "\t1";
                    out += "\r\n";
                }
            }
            if (kind == Kind::Table) return out;
            {
                std::string utf16 = "\xFF\xFE";
                for (std::size_t pos = 0; pos < out.size();) {
                    char32_t ch = *qzb::next_utf8(out, pos);
                    utf16 += static_cast<char>(ch & 0xFF);
                    utf16 += static_cast<char>(ch >> 8);
                }
                return utf16;
            }
    }
    return out;
}

struct Row {
    const char* name;
    Kind kind;
    const char* file;                // its name, whose extension tells the format
    std::string content;
    std::vector<std::string> options;
    std::vector<Texts> made;         // the records before the fillers, or none when refused
    std::vector<std::string> messages;  // each a part of standard error, "LINE:COLUMN: severity: text"
    bool refused = false;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class Import : public testing::TestWithParam<Row> {};

TEST_P(Import, MakesTheRecordsWithTheirMessages) {
    const Row& row = GetParam();
    TempDir dir;
    const std::string file = dir.file(row.file);
    const std::string target = dir.file("base1.qzb");
    write(file, with_fillers(row.kind, row.content));
    std::vector<std::string> args = {"import", file, "-o", target};
    args.insert(args.end(), row.options.begin(), row.options.end());
    Outcome r = call(args);
    for (const std::string& m : row.messages) EXPECT_NE(r.err.find(file + ":" + m), std::string::npos) << m << "\n" << r.err;
    if (row.refused) {
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("nothing written"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(target));
        return;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    auto back = bases::parse_base(read(target), SIZE_MAX);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), row.made.size() + 6) << r.err;
    for (std::size_t i = 0; i < row.made.size(); ++i) EXPECT_EQ((*back)[i], record(row.made[i])) << i;
}

std::string name_of(const testing::TestParamInfo<Row>& p) { return testing_support::test_name(p.param.name); }

INSTANTIATE_TEST_SUITE_P(
    Gift, Import,
    testing::Values(
        Row{"one line with a title", Kind::Gift, "q.gift",
            "// a comment\n::T1:: Столица Франции? {=Париж ~Лион ~Марсель ~Ницца}",
            {}, {{"Столица Франции?", "Париж", "Лион", "Марсель", "Ницца", "a"}}, {}},
        Row{"answers on lines, feedback, an escape", Kind::Gift, "q.gift",
            "Сколько будет 2\\=2? {\n  ~1 #нет\n  ~2\n  =4 #да\n  ~5\n}",
            {}, {{"Сколько будет 2=2?", "1", "2", "4", "5", "c"}}, {}},
        Row{"a weight of 100 percent", Kind::Gift, "q.gift", "Один? {~%100%да ~нет ~нет2 ~нет3}",
            {}, {{"Один?", "да", "нет", "нет2", "нет3", "a"}}, {}},
        Row{"missing word, in a .txt", Kind::Gift, "q.txt", "Москва - {=столица ~деревня ~река ~гора} России.",
            {}, {{"Москва - ___ России.", "столица", "деревня", "река", "гора", "a"}}, {}},
        Row{"true or false refused", Kind::Gift, "q.gift", "Земля круглая? {T}", {}, {},
            {"1:16: error: this is a true-or-false question"}, true},
        Row{"true or false skipped", Kind::Gift, "q.gift", "Земля круглая? {T}", {"--skip-unfit"}, {},
            {"1:16: skipped: this is a true-or-false question"}},
        Row{"three answers", Kind::Gift, "q.gift", "Да? {=а ~б ~в}", {}, {}, {"1:5: error: this question has 3 answers"}, true},
        Row{"two right answers", Kind::Gift, "q.gift", "Да? {=а =б ~в ~г}", {}, {},
            {"1:5: error: this question has 2 right answers"}, true},
        Row{"a picture", Kind::Gift, "q.gift",
            "[html]<p>Кто это?</p><img src=\"@@PLUGINFILE@@/a.png\"> {=Пушкин ~Гоголь ~Лермонтов ~Толстой}", {}, {},
            {"1:1: error: this question shows a picture"}, true},
        Row{"longer than the editor takes", Kind::Gift, "q.gift", std::string(70, 'x') + "? {=а ~б ~в ~г}", {}, {},
            {"1:1: error: the question is 71 characters long, and the editor takes 69",
             " error: 1 question does not fit a base of zorvo; nothing written (--skip-unfit leaves them out)"},
            true},
        Row{"an unclosed brace", Kind::Gift, "q.gift", "Да? {=а ~б ~в ~г", {}, {}, {"1:5: error: this brace"}, true}),
    name_of);

INSTANTIATE_TEST_SUITE_P(
    Aiken, Import,
    testing::Values(
        Row{"full stops and brackets", Kind::Aiken, "q.txt",
            "Столица Франции?\nA. Лион\nB) Париж\nC. Марсель\nD. Ницца\nANSWER: B", {},
            {{"Столица Франции?", "Лион", "Париж", "Марсель", "Ницца", "b"}}, {}},
        Row{"Cyrillic letters", Kind::Aiken, "q.aiken.txt", "Вопрос?\nА. x\nБ. y\nВ. z\nГ. w\nОТВЕТ: Г", {},
            {{"Вопрос?", "x", "y", "z", "w", "d"}}, {}},
        Row{"five answers", Kind::Aiken, "q.txt", "Вопрос?\nA. 1\nB. 2\nC. 3\nD. 4\nE. 5\nANSWER: A", {}, {},
            {"1:1: error: this question has 5 answers"}, true},
        Row{"five answers skipped", Kind::Aiken, "q.txt", "Вопрос?\nA. 1\nB. 2\nC. 3\nD. 4\nE. 5\nANSWER: A",
            {"--skip-unfit"}, {}, {"1:1: skipped: this question has 5 answers"}},
        Row{"an answer letter not given", Kind::Aiken, "q.txt", "Вопрос?\nA. 1\nB. 2\nC. 3\nD. 4\nANSWER: E", {}, {},
            {"6:1: error: the ANSWER line must name one of the question's answers"}, true},
        Row{"no ANSWER line", Kind::Aiken, "q.txt", "Вопрос?\nA. 1\nB. 2\nC. 3\nD. 4\nпотом\nANSWER: A", {}, {},
            {"6:1: error: this line is neither an answer"}, true}),
    name_of);

INSTANTIATE_TEST_SUITE_P(
    MoodleXml, Import,
    testing::Values(
        Row{"multiple choice in HTML", Kind::Xml, "q.xml",
            "<question type=\"category\"><category><text>$course$/top/Литература</text></category></question>\n"
            "<question type=\"multichoice\"><name><text>Онегин</text></name>"
            "<questiontext format=\"html\"><text><![CDATA[<p>Кто написал <b>&laquo;Евгения Онегина&raquo;</b>?</p>]]></text></questiontext>"
            "<single>true</single><shuffleanswers>1</shuffleanswers>"
            "<answer fraction=\"0\" format=\"html\"><text>Гоголь</text><feedback><text>Нет</text></feedback></answer>"
            "<answer fraction=\"100\" format=\"html\"><text>Пушкин</text></answer>"
            "<answer fraction=\"0\" format=\"html\"><text>Лермонтов</text></answer>"
            "<answer fraction=\"0\" format=\"html\"><text>Толстой</text></answer></question>",
            {}, {{"Кто написал \"Евгения Онегина\"?", "Гоголь", "Пушкин", "Лермонтов", "Толстой", "b"}},
            {"4:1: warning: 2 typographic quotes (« » „ “ ”) were changed to the plain double quote"}},
        Row{"true or false", Kind::Xml, "q.xml",
            "<question type=\"truefalse\"><questiontext><text>Да?</text></questiontext>"
            "<answer fraction=\"100\"><text>true</text></answer><answer fraction=\"0\"><text>false</text></answer></question>",
            {}, {}, {"3:1: error: this is a question of the type \"truefalse\""}, true},
        Row{"several answers to choose", Kind::Xml, "q.xml",
            "<question type=\"multichoice\"><questiontext><text>Да?</text></questiontext><single>false</single>"
            "<answer fraction=\"50\"><text>1</text></answer><answer fraction=\"50\"><text>2</text></answer>"
            "<answer fraction=\"0\"><text>3</text></answer><answer fraction=\"0\"><text>4</text></answer></question>",
            {}, {}, {"3:1: error: this question has 2 right answers"}, true},
        Row{"a file", Kind::Xml, "q.xml",
            "<question type=\"multichoice\"><questiontext format=\"html\"><text>Кто это?</text>"
            "<file name=\"a.png\" encoding=\"base64\">AAAA</file></questiontext><single>true</single>"
            "<answer fraction=\"100\"><text>1</text></answer><answer fraction=\"0\"><text>2</text></answer>"
            "<answer fraction=\"0\"><text>3</text></answer><answer fraction=\"0\"><text>4</text></answer></question>",
            {"--skip-unfit"}, {}, {"3:1: skipped: this question shows a picture"}},
        Row{"not well-formed", Kind::Xml, "q.xml", "<question type=\"multichoice\"><questiontext>", {}, {},
            {"10:3: error: this is not well-formed XML: mismatched tag"}, true}),
    name_of);

INSTANTIATE_TEST_SUITE_P(
    OpenTdb, Import,
    testing::Values(
        Row{"true or false", Kind::OpenTdb, "trivia.json",
            "{\"type\":\"boolean\",\"difficulty\":\"easy\",\"category\":\"x\",\"question\":\"Да?\",\"correct_answer\":\"True\","
            "\"incorrect_answers\":[\"False\"]}",
            {}, {}, {"2:1: error: this is a true-or-false question"}, true}),
    name_of);

INSTANTIATE_TEST_SUITE_P(
    UnicodeText, Import,
    testing::Values(
        Row{"tabs and quoted cells, read without options", Kind::Utf16Table, "q.txt",
            "question\ta\tb\tc\td\tcorrect\r\n\"Кто сказал \"\"Поехали!\"\"?\"\tГагарин\tТитов\t\"Леонов\nАлексей\"\tКоролёв\ta\r\n",
            {}, {{"Кто сказал \"Поехали!\"?", "Гагарин", "Титов", "Леонов\nАлексей", "Королёв", "a"}}, {}},
        Row{"the same named .tsv", Kind::Utf16Table, "q.tsv",
            "question\ta\tb\tc\td\tcorrect\r\n\"Кто сказал \"\"Поехали!\"\"?\"\tГагарин\tТитов\tЛеонов\tКоролёв\ta\r\n",
            {}, {{"Кто сказал \"Поехали!\"?", "Гагарин", "Титов", "Леонов", "Королёв", "a"}}, {}},
        Row{"no extension", Kind::Utf16Table, "questions",
            "question\ta\tb\tc\td\tcorrect\r\nДа?\t1\t2\t3\t4\td\r\n", {}, {{"Да?", "1", "2", "3", "4", "d"}}, {}}),
    name_of);

INSTANTIATE_TEST_SUITE_P(
    RussianHeaders, Import,
    testing::Values(
        Row{"вопрос а б в г ответ", Kind::Table, "q.tsv", "вопрос\tа\tб\tв\tг\tответ\r\nДа?\t1\t2\t3\t4\tв\r\n", {},
            {{"Да?", "1", "2", "3", "4", "c"}}, {}},
        Row{"Вопрос A B C D Верный, a topic", Kind::Table, "q.tsv",
            "Вопрос\tA\tB\tC\tD\tВерный\tТема\r\nДа?\t1\t2\t3\t4\tB\tМатематика\r\n", {},
            {{"Да?", "1", "2", "3", "4", "b"}}, {"2:13: warning: the correct letter \"B\" is taken as \"b\""}},
        Row{"a round column: раунд", Kind::Table, "q.tsv",
            "вопрос\tа\tб\tв\tг\tответ\tраунд\r\nДа?\t1\t2\t3\t4\tа\t1\r\nНет?\t1\t2\t3\t4\tб\t2\r\n", {"--round", "1"},
            {{"Да?", "1", "2", "3", "4", "a"}}, {}},
        Row{"a bad round", Kind::Table, "q.tsv",
            "вопрос\tа\tб\tв\tг\tответ\tтур\r\nДа?\t1\t2\t3\t4\tа\t4\r\n", {}, {}, {"2:15: error: the round \"4\" must be 1, 2 or 3"},
            true}),
    name_of);

INSTANTIATE_TEST_SUITE_P(
    Typography, Import,
    testing::Values(
        Row{"made plain, one warning a kind", Kind::Table, "q.tsv",
            "question\ta\tb\tc\td\tcorrect\r\nРоман «Война и мир» — чей?\tЛ.\u00A0Толстого…\tА. Пушкина\tН. Гоголя\tА. Чехова\ta\r\n"
            "Кто «Герой нашего времени»?\tЛермонтов\tТургенев – нет\tГрибоедов\tКрылов\ta\r\n",
            {},
            {{"Роман \"Война и мир\" - чей?", "Л. Толстого...", "А. Пушкина", "Н. Гоголя", "А. Чехова", "a"},
             {"Кто \"Герой нашего времени\"?", "Лермонтов", "Тургенев - нет", "Грибоедов", "Крылов", "a"}},
            {"2:7: warning: 4 typographic quotes (« » „ “ ”) were changed to the plain double quote \"",
             "2:21: warning: 2 dashes (— –) were changed to the hyphen -",
             "2:39: warning: 1 ellipsis (…) was changed to three full stops ...",
             "2:30: warning: 1 non-breaking or thin space was changed to a blank"}},
        Row{"refused with --strict", Kind::Table, "q.tsv",
            "question\ta\tb\tc\td\tcorrect\r\nРоман «Война и мир» — чей?\tЛ. Толстого\tА. Пушкина\tН. Гоголя\tА. Чехова\ta\r\n",
            {"--strict"}, {},
            {"2:7: error: \"«\" (U+00AB): this typographic quote", "2:21: error: \"—\" (U+2014): this dash (— –) is refused under --strict"},
            true}),
    name_of);

// The Open Trivia Database lists the right answer apart: it goes to a place its question chooses.
TEST(OpenTdb, RightAnswerPlacedAndEntitiesDecoded) {
    TempDir dir;
    const std::string file = dir.file("trivia.json");
    write(file, with_fillers(Kind::OpenTdb,
                             "{\"type\":\"multiple\",\"difficulty\":\"medium\",\"category\":\"Art\",\"question\":\"Кто написал "
                             "&quot;Мёртвые души&quot;?\",\"correct_answer\":\"Гоголь\",\"incorrect_answers\":[\"Пушкин\","
                             "\"Тургенев&#039;\",\"Чехов\"]}"));
    std::filesystem::create_directory(dir / "set");
    Outcome r = call({"import", file, "--set", dir.file("set")});
    // Round 2 holds the one medium question, too few for the game: nothing is written.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("set/base2.qzb: error: the base would not pass qzb check"), std::string::npos) << r.err;
    std::filesystem::create_directory(dir.file("one"));
    const std::string one = dir.file("one/base1.qzb");
    r = call({"import", file, "-o", one});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("note: the file gives the questions' rounds"), std::string::npos) << r.err;
    auto back = bases::parse_base(read(one), SIZE_MAX).value();
    ASSERT_EQ(back.size(), 7u);
    const bases::Record& q = back[0];
    EXPECT_EQ(q.fields[0], cp("Кто написал \"Мёртвые души\"?"));
    const std::size_t right = static_cast<std::size_t>(q.fields[5][0] - 'a');
    EXPECT_EQ(q.fields[1 + right], cp("Гоголь"));
    std::vector<std::string> wrong;
    for (std::size_t a = 0; a < 4; ++a) {
        if (a != right) wrong.push_back(q.fields[1 + a]);
    }
    EXPECT_EQ(wrong, (std::vector<std::string>{cp("Пушкин"), cp("Тургенев'"), cp("Чехов")}));
}

// The Open Trivia reader takes JSON's escapes by the same rule as qzb's own JSON: a surrogate
// pair is one character, half of one is refused at its place.
TEST(OpenTdb, EscapesAsInJson) {
    TempDir dir;
    const std::string file = dir.file("trivia.json");
    const auto question = [](const std::string& text) {
        return "{\"type\":\"multiple\",\"difficulty\":\"easy\",\"category\":\"Art\",\"question\":\"" + text +
               "\",\"correct_answer\":\"Да\",\"incorrect_answers\":[\"Нет\",\"Может быть\",\"Никогда\"]}";
    };
    write(file, with_fillers(Kind::OpenTdb, question("Знак \\u2116 \\u0438 \\/?")));
    std::filesystem::create_directory(dir / "one");
    Outcome r = call({"import", file, "-o", dir.file("one/base1.qzb")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(bases::parse_base(read(dir.file("one/base1.qzb")), SIZE_MAX).value()[0].fields[0], cp("Знак № и /?"));
    write(file, with_fillers(Kind::OpenTdb, question("Половина \\ud83d знака?")));
    r = call({"import", file, "-o", dir.file("one/base2.qzb")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("error: a \\u escape holds half a character"), std::string::npos) << r.err;
}

// ---- Sets ----

// `blank_edges`: an answer with a blank at its start, which GIFT cannot keep (Moodle trims texts).
std::vector<Texts> round_of(int round, std::size_t n, bool blank_edges = true) {
    std::vector<Texts> out;
    for (std::size_t i = 0; i < n; ++i) {
        std::string k = std::to_string(round) + "." + std::to_string(i + 1);
        out.push_back({"Вопрос " + k + ", с запятой?", "Один " + k, "Два " + k, (blank_edges ? " Три " : "Три ") + k, "Четыре " + k,
                       std::string(1, static_cast<char>('a' + (i + static_cast<std::size_t>(round)) % 4))});
    }
    return out;
}

void make_set(const TempDir& dir, const std::string& name, bool blank_edges = true) {
    std::filesystem::create_directories(dir / name);
    write(dir.file(name + "/base1.qzb"), base(round_of(1, 6, blank_edges)));
    write(dir.file(name + "/base2.qzb"), base(round_of(2, 7, blank_edges)));
    write(dir.file(name + "/base3.qzb"), base(round_of(3, 8, blank_edges)));
}

class SetRoundTrip : public testing::TestWithParam<const char*> {};

TEST_P(SetRoundTrip, GivesBackTheSameThreeBasesByteForByte) {
    TempDir dir;
    make_set(dir, "from", std::string(GetParam()) != "gift");
    const std::string file = dir.file(std::string("set.") + GetParam());
    Outcome exported = call({"export", "--set", dir.file("from"), "-o", file});
    ASSERT_EQ(exported.status, 0) << exported.err;
    Outcome imported = call({"import", file, "--set", dir.file("to")});
    ASSERT_EQ(imported.status, 1) << "the folder must exist";
    EXPECT_NE(imported.err.find("there is no such folder"), std::string::npos) << imported.err;
    std::filesystem::create_directory(dir / "to");
    imported = call({"import", file, "--set", dir.file("to")});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out, dir.file("to/base1.qzb") + ": 6 records written\n" + dir.file("to/base2.qzb") +
                                ": 7 records written\n" + dir.file("to/base3.qzb") + ": 8 records written\n");
    for (int round = 1; round <= 3; ++round) {
        const std::string name = "/base" + std::to_string(round) + ".qzb";
        EXPECT_EQ(read(dir.file("to" + name)), read(dir.file("from" + name))) << GetParam() << " " << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, SetRoundTrip, testing::Values("tsv", "csv", "json", "gift", "xml"));

TEST(Sets, ExportHasARoundColumn) {
    TempDir dir;
    make_set(dir, "s");
    Outcome r = call({"export", "--set", dir.file("s")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "question\ta\tb\tc\td\tcorrect\tround");
    EXPECT_NE(r.out.find("\tЧетыре 3.8\tc\t3\n"), std::string::npos) << r.out;
}

TEST(Sets, OneBadRecordChangesNothing) {
    TempDir dir;
    make_set(dir, "from");
    make_set(dir, "to");
    write(dir.file("to/base2.qzb"), base(round_of(2, 9)));
    const std::string file = dir.file("set.tsv");
    ASSERT_EQ(call({"export", "--set", dir.file("from"), "-o", file}).status, 0);
    std::string text = read(file);
    const std::size_t at = text.find("\ta\t3\n");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 5, "\te\t3\n");
    write(file, text);
    const std::string before1 = read(dir.file("to/base1.qzb")), before2 = read(dir.file("to/base2.qzb")),
                      before3 = read(dir.file("to/base3.qzb"));
    Outcome r = call({"import", file, "--set", dir.file("to")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("error: the correct letter \"e\" must be a, b, c or d"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing written"), std::string::npos) << r.err;
    EXPECT_EQ(read(dir.file("to/base1.qzb")), before1);
    EXPECT_EQ(read(dir.file("to/base2.qzb")), before2);
    EXPECT_EQ(read(dir.file("to/base3.qzb")), before3);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "to"), {}), 3);  // nothing left beside them
}

TEST(Sets, AQuestionWithoutARoundIsRefused) {
    TempDir dir;
    std::filesystem::create_directory(dir / "to");
    const std::string file = dir.file("q.tsv");
    write(file, "question\ta\tb\tc\td\tcorrect\nДа?\t1\t2\t3\t4\ta\n");
    Outcome r = call({"import", file, "--set", dir.file("to")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(file + ":2:1: error: this question has no round"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "to" / "base1.qzb"));
}

TEST(Sets, GiftCategoriesGiveTheRounds) {
    TempDir dir;
    std::string gift;
    for (int round = 1; round <= 3; ++round) {
        gift += "$CATEGORY: $course$/top/Викторина/Раунд " + std::to_string(round) + "\n\n";
        for (int i = 1; i <= 6; ++i)
            gift += "Вопрос " + std::to_string(round) + "." + std::to_string(i) + "? {~а =б ~в ~г}\n\n";
    }
    write(dir.file("q.gift"), gift);
    std::filesystem::create_directory(dir / "s");
    Outcome r = call({"import", dir.file("q.gift"), "--set", dir.file("s")});
    ASSERT_EQ(r.status, 0) << r.err;
    auto third = bases::parse_base(read(dir.file("s/base3.qzb")), SIZE_MAX).value();
    ASSERT_EQ(third.size(), 6u);
    EXPECT_EQ(third[0], record({"Вопрос 3.1?", "а", "б", "в", "г", "b"}));
}

// ---- qzb new ----

TEST(New, MakesThreeEmptyBasesAndSaysWhatNext) {
    TempDir dir;
    const std::string set = dir.file("класс");
    Outcome r = call({"new", set});
    ASSERT_EQ(r.status, 0) << r.err;
    for (int round = 1; round <= 3; ++round) {
        const std::string path = set + "/base" + std::to_string(round) + ".qzb";
        EXPECT_TRUE(std::filesystem::exists(path));
        EXPECT_EQ(std::filesystem::file_size(path), 0u);
    }
    EXPECT_NE(r.out.find("basedit --bases " + set), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("qzb import questions.tsv --set " + set), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("at least 6 questions"), std::string::npos) << r.out;
    // An empty base takes the editor's append.
    ASSERT_TRUE(bases::append_record(set + "/base1.qzb", record(six()[0])));
    EXPECT_EQ(read(set + "/base1.qzb"), base({six()[0]}));
}

TEST(New, RefusesAFolderThatHoldsABase) {
    TempDir dir;
    write(dir.file("base2.qzb"), "mine");
    Outcome r = call({"new", dir.path().string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("base2.qzb: error: the base exists already"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing written"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "base1.qzb"));
    EXPECT_FALSE(std::filesystem::exists(dir / "base3.qzb"));
    EXPECT_EQ(read(dir.file("base2.qzb")), "mine");
    EXPECT_EQ(call({"new", dir.path().string(), "more"}).status, qzb::exit_usage);
}

}  // namespace

namespace {

std::string as_utf16(const std::string& utf8) {
    std::string out = "\xFF\xFE";
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t ch = *qzb::next_utf8(utf8, pos);
        out += static_cast<char>(ch & 0xFF);
        out += static_cast<char>(ch >> 8);
    }
    return out;
}

}  // namespace

// A .txt file is told by its beginning and then read a record at a time, however long it is:
// a spreadsheet's "Unicode text" with a round column fills a set, an Aiken file one base.
TEST(Sets, LongTextFilesAreToldByTheirBeginning) {
    TempDir dir;
    std::filesystem::create_directory(dir / "to");
    std::string table = "вопрос\tа\tб\tв\tг\tответ\tраунд\r\n";
    std::string aiken;
    for (int i = 0; i < 3000; ++i) {
        const std::string n = std::to_string(i);
        table += "Вопрос номер " + n + "?\tа" + n + "\tб" + n + "\tв" + n + "\tг" + n + "\tб\t" +
                 std::to_string(i % 3 + 1) + "\r\n";
        aiken += "Вопрос номер " + n + "?\nA. а" + n + "\nB. б" + n + "\nC. в" + n + "\nD. г" + n + "\nANSWER: C\n\n";
    }
    ASSERT_GT(table.size(), 2u * 65536);
    ASSERT_GT(aiken.size(), 2u * 65536);
    const std::string tablefile = dir.file("questions.txt");
    write(tablefile, as_utf16(table));
    Outcome r = call({"import", tablefile, "--set", dir.file("to")});
    ASSERT_EQ(r.status, 0) << r.err;
    for (int round = 1; round <= 3; ++round) {
        const std::string base = dir.file("to/base" + std::to_string(round) + ".qzb");
        EXPECT_NE(r.out.find(base + ": 1000 records written"), std::string::npos) << r.out;
    }
    // Round 2 holds questions 1, 4, 7, ...: the Cyrillic letter б is taken as b.
    Outcome shown = call({"export", dir.file("to/base2.qzb")});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out.substr(0, shown.out.find('\n', shown.out.find('\n') + 1) + 1),
              "question\ta\tb\tc\td\tcorrect\nВопрос номер 1?\tа1\tб1\tв1\tг1\tb\n");
    const std::string aikenfile = dir.file("quiz.txt");
    write(aikenfile, aiken);
    r = call({"import", aikenfile, "-o", dir.file("one.qzb")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, dir.file("one.qzb") + ": 3000 records written\n");
}
