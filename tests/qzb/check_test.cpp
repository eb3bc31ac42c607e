#include "qzb/check.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <set>

#include "fixtures.h"

namespace {

using qzb::Check;
using qzb::Severity;
using namespace qzb_test;

std::string with(std::function<void(std::vector<Texts>&)> change, std::vector<Texts> texts = six()) {
    change(texts);
    return base(texts);
}

std::string repeat(std::size_t n, const char* utf8_char) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += utf8_char;
    return out;
}

// The base of six() with record 2's answer A "Париж, Франция" written bare: the comma splits it.
std::string comma_split() {
    std::string quoted = with([](auto& t) { t[1][1] = "Париж, Франция"; });
    std::string bare = quoted;
    std::string q = "\"" + cp("Париж, Франция") + "\"";
    bare.replace(bare.find(q), q.size(), cp("Париж, Франция"));
    return bare;
}

struct Case {
    const char* name;
    Check check;
    bool trips;
    std::string bytes;
    std::optional<int> round = std::nullopt;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

bool is_error(Check c) {
    return c == Check::DamagedTail || c == Check::BlankTail || c == Check::BadLetter || c == Check::TooFew;
}

// `n` questions whose answers are four numbers with a unit, the right one at `right` (0 to 3)
// in the order of the values; the letters turn so that the values stand in another order in
// each record.
std::vector<Texts> numeric(std::size_t n, const std::function<int(std::size_t)>& right) {
    std::vector<Texts> out;
    for (std::size_t i = 0; i < n; ++i) {
        std::string k = std::to_string(i + 1);
        Texts t{"Сколько километров до города " + k + "?", "", "", "", "", ""};
        const std::size_t rotate = i % 4;
        for (std::size_t v = 0; v < 4; ++v) t[1 + (v + rotate) % 4] = std::to_string((v + 1) * 100 + i) + " км";
        t[5] = std::string(1, static_cast<char>('a' + (static_cast<std::size_t>(right(i)) + rotate) % 4));
        out.push_back(t);
    }
    return out;
}

std::vector<Case> cases() {
    const std::string good = base(six());
    return {
        {"damaged tail: a record cut after two fields", Check::DamagedTail, true, good + cp("\r\nВопрос?\r\nДа")},
        {"damaged tail: a Ctrl-Z inside a record", Check::DamagedTail, true,
         good.substr(0, good.size() - 10) + "\x1a" + good.substr(good.size() - 10)},
        {"damaged tail: none in a sound base", Check::DamagedTail, false, good},
        {"blank tail: an empty line after the last letter", Check::BlankTail, true, good + "\r\n\r\n"},
        {"blank tail: blanks on a line of their own", Check::BlankTail, true, good + "\r\n   "},
        {"blank tail: one line break after the last letter is fine", Check::BlankTail, false, good + "\r\n"},
        {"blank tail: blanks after the letter on its line are fine", Check::BlankTail, false, good + "   "},
        {"letter: e", Check::BadLetter, true, with([](auto& t) { t[2][5] = "e"; })},
        {"letter: upper case B", Check::BadLetter, true, with([](auto& t) { t[2][5] = "B"; })},
        {"letter: a to d", Check::BadLetter, false, good},
        {"too few: 5 records", Check::TooFew, true, base(many(5))},
        {"too few: an empty base", Check::TooFew, true, ""},
        {"too few: 6 records", Check::TooFew, false, good},
        {"too long: a question of 70", Check::TooLong, true, with([](auto& t) { t[0][0] = repeat(70, "я"); })},
        {"too long: answer B of 36", Check::TooLong, true, with([](auto& t) { t[0][2] = repeat(36, "б"); })},
        {"too long: a question of 69", Check::TooLong, false, with([](auto& t) { t[0][0] = repeat(69, "я"); })},
        {"too long: answer D of 35", Check::TooLong, false, with([](auto& t) { t[0][4] = repeat(35, "д"); })},
        {"board: a question of 68", Check::BoardClear, true, with([](auto& t) { t[0][0] = repeat(68, "я"); })},
        {"board: answer A of 30", Check::BoardClear, true, with([](auto& t) { t[0][1] = repeat(30, "а"); })},
        {"board: a question of 67", Check::BoardClear, false, with([](auto& t) { t[0][0] = repeat(67, "я"); })},
        {"board: answer C of 29", Check::BoardClear, false, with([](auto& t) { t[0][3] = repeat(29, "в"); })},
        {"comma split: a bare comma shifts the fields", Check::CommaSplit, true, comma_split()},
        {"comma split: the same text quoted", Check::CommaSplit, false, with([](auto& t) { t[1][1] = "Париж, Франция"; })},
        {"comma split: one record a line, comma-separated", Check::CommaSplit, false,
         cp("Да?,да,нет,может,никогда,a\r\nНет?,да,нет,может,никогда,b\r\n") + good},
        {"duplicate: case, blanks and punctuation differ", Check::Duplicate, true,
         with([](auto& t) { t[5][0] = "сколько  дней в ВИСОКОСНОМ году"; })},
        {"duplicate: ё and е", Check::Duplicate, true,
         with([](auto& t) { t[0][0] = "Что такое ёж?"; t[5][0] = "Что такое еж?"; })},
        {"duplicate: different questions", Check::Duplicate, false, good},
        {"near duplicate: the words in another order", Check::NearDuplicate, true,
         with([](auto& t) { t[5][0] = "В високосном году сколько дней?"; })},
        {"near duplicate: one word more", Check::NearDuplicate, true,
         with([](auto& t) { t[5][0] = "Какая планета находится ближе всего к солнцу"; })},
        {"near duplicate: one word in five different", Check::NearDuplicate, false,
         with([](auto& t) { t[5][0] = "Сколько ног у жука?"; })},
        {"near duplicate: an exact duplicate is only that", Check::NearDuplicate, false,
         with([](auto& t) { t[5][0] = "Столица Франции?"; })},
        {"near duplicate: none among sound records", Check::NearDuplicate, false, base(many(300))},
        {"same answers: case and a full stop differ", Check::SameAnswers, true,
         with([](auto& t) { t[1][3] = "париж."; })},
        {"same answers: 1,5 and 15 differ", Check::SameAnswers, false,
         with([](auto& t) { t[5][1] = "1,5"; t[5][2] = "15"; })},
        {"latin: a Latin C in a Cyrillic word", Check::LatinLookAlike, true,
         with([](auto& t) { t[1][0] = "Cтолица Франции?"; })},
        {"latin: a Latin o in an answer", Check::LatinLookAlike, true, with([](auto& t) { t[2][2] = "Дeсять"; })},
        {"latin: Latin and Cyrillic words apart", Check::LatinLookAlike, false,
         with([](auto& t) { t[1][0] = "Что такое IP-адрес и TCP?"; })},
        {"capacity: 301 records in round 1", Check::OverCapacity, true, base(many(301)), 1},
        {"capacity: 301 records of an unnamed base", Check::OverCapacity, true, base(many(301))},
        {"capacity: 300 records in round 1", Check::OverCapacity, false, base(many(300)), 1},
        {"capacity: 301 records in round 2", Check::OverCapacity, false, base(many(301)), 2},
        {"uneven: every letter a", Check::UnevenLetters, true,
         with([](auto& t) { for (auto& r : t) r[5] = "a"; })},
        {"uneven: 2 2 1 1", Check::UnevenLetters, false, good},
        {"numbers: the right one never the smallest or largest", Check::ExtremeNumbers, true,
         base(numeric(12, [](std::size_t i) { return 1 + static_cast<int>(i % 2); }))},
        {"numbers: the right one always the smallest or largest", Check::ExtremeNumbers, true,
         base(numeric(16, [](std::size_t i) { return i % 2 ? 0 : 3; }))},
        {"numbers: half at the ends", Check::ExtremeNumbers, false,
         base(numeric(12, [](std::size_t i) { return static_cast<int>(i % 4); }))},
        {"numbers: 4 of 16 at the ends is within chance", Check::ExtremeNumbers, false,
         base(numeric(16, [](std::size_t i) { return i % 4 == 0 ? 0 : 2; }))},
        {"numbers: too few to tell", Check::ExtremeNumbers, false,
         base(numeric(9, [](std::size_t) { return 1; }))},
        {"empty: answer C", Check::EmptyText, true, with([](auto& t) { t[3][3] = ""; })},
        {"empty: an empty line as the question", Check::EmptyText, true,
         cp("\r\nа\r\nб\r\nв\r\nг\r\na\r\n") + good},
        {"empty: none", Check::EmptyText, false, good},
        {"control: a tab inside an answer", Check::ControlChar, true, with([](auto& t) { t[0][1] = "36\t5"; })},
        {"control: a line break inside a quoted question", Check::ControlChar, true,
         with([](auto& t) { t[0][0] = "Сколько\r\nдней?"; })},
        {"control: none", Check::ControlChar, false, good},
        {"joined lines: a line ending in LF alone", Check::JoinedLines, true,
         [] {
             std::string b = base(six());
             b.replace(b.find("\r\n"), 2, "\n");
             return b;
         }()},
        {"joined lines: none", Check::JoinedLines, false, good},
        {"after Ctrl-Z: text never read", Check::HiddenAfterCtrlZ, true, good + "\x1a" + cp("\r\nЕщё вопрос?")},
        {"after Ctrl-Z: a lone Ctrl-Z at the end", Check::HiddenAfterCtrlZ, false, good + "\x1a"},
    };
}

class Checks : public ::testing::TestWithParam<Case> {};

TEST_P(Checks, TripsOnlyWhereItShould) {
    const Case& c = GetParam();
    std::vector<qzb::Finding> findings = qzb::check_base(c.bytes, "base.qzb", c.round);
    bool found = false;
    for (const qzb::Finding& f : findings) {
        if (f.check != c.check) continue;
        found = true;
        EXPECT_EQ(f.severity, is_error(c.check) ? Severity::Error : Severity::Warning) << f.message;
    }
    EXPECT_EQ(found, c.trips);
}

INSTANTIATE_TEST_SUITE_P(Qzb, Checks, ::testing::ValuesIn(cases()), [](const auto& p) {
    std::string name = std::to_string(p.index) + "_";
    for (char c : std::string(p.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

TEST(Check, FixturesReadAsTheProgramsReadThem) {
    for (const Case& c : cases()) expect_read_as_the_programs_do(c.bytes, c.name);
}

TEST(Check, SoundBaseHasNoFindings) {
    EXPECT_TRUE(qzb::check_base(base(six()), "base1.qzb", 1).empty());
    EXPECT_TRUE(qzb::check_base(base(many(300)), "base1.qzb", 1).empty());
}

TEST(Check, ReportsRecordLineAndByte) {
    std::string bytes = with([](auto& t) { t[2][5] = "x"; });
    auto findings = qzb::check_base(bytes, "base1.qzb", 1);
    ASSERT_EQ(findings.size(), 1u);
    std::size_t offset = bytes.find("\r\nx") + 2;
    EXPECT_EQ(qzb::format_finding("base1.qzb", findings[0]),
              "base1.qzb:18: record 3 (byte " + std::to_string(offset) +
                  "): error: the correct letter is \"x\": it must be a, b, c or d, or the game never accepts an "
                  "answer to this question");
}

TEST(Check, DamagedTailStartsWhereTheUnfinishedRecordDoes) {
    std::string good = base(six());
    std::string bytes = good + cp("\r\nВопрос?\r\nДа");
    auto findings = qzb::check_base(bytes, "base1.qzb", 1);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].record, 7u);
    EXPECT_EQ(findings[0].offset, good.size() + 2);
    EXPECT_EQ(findings[0].message, "the base ends inside this record (at byte " + std::to_string(bytes.size()) +
                                       "), after 2 of its 6 fields: the game and the editor stop on this base with "
                                       "\"Input past end of file\"");
}

TEST(Check, DamageStopsOnlyTheProgramsThatReachIt) {
    struct Row {
        std::size_t records;
        int round;
        Severity severity;
        const char* says;
    };
    for (const Row& row : {Row{300, 1, Severity::Warning, "neither stops"}, Row{299, 1, Severity::Error, "the game and"},
                           Row{550, 2, Severity::Error, "the editor stops"}, Row{600, 3, Severity::Warning, "neither"}}) {
        std::string bytes = base(many(row.records)) + cp("\r\nНедописанный?");
        bool found = false;
        for (const qzb::Finding& f : qzb::check_base(bytes, "base.qzb", row.round)) {
            if (f.check != Check::DamagedTail) continue;
            found = true;
            EXPECT_EQ(f.severity, row.severity) << row.records;
            EXPECT_NE(f.message.find(row.says), std::string::npos) << f.message;
        }
        EXPECT_TRUE(found) << row.records;
    }
}

TEST(Check, CommaSplitNamesTheLineWithTheComma) {
    for (const qzb::Finding& f : qzb::check_base(comma_split(), "base1.qzb", 1)) {
        if (f.check != Check::CommaSplit) continue;
        EXPECT_EQ(f.record, 2u);
        EXPECT_NE(f.message.find("line 8 holds a comma outside double quotes"), std::string::npos) << f.message;
        return;
    }
    FAIL() << "no comma split found";
}

TEST(Check, DuplicatesAcrossBasesOfOneRun) {
    qzb::SeenQuestions seen;
    EXPECT_TRUE(qzb::check_base(base(six()), "base1.qzb", 1, &seen).empty());
    auto second = six();
    for (std::size_t i = 0; i < 5; ++i) second[i][0] = "Другой вопрос " + std::to_string(i) + "?";
    auto findings = qzb::check_base(base(second), "base2.qzb", 2, &seen);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].check, Check::Duplicate);
    EXPECT_NE(findings[0].message.find("base1.qzb record 6 (line 31)"), std::string::npos) << findings[0].message;
}

TEST(Check, NearDuplicatesAcrossBasesOfOneRunWithTheirLine) {
    qzb::SeenQuestions seen;
    EXPECT_TRUE(qzb::check_base(base(six()), "base1.qzb", 1, &seen).empty());
    auto second = many(6);
    second[3][0] = "Столицей Франции является какой город?";
    second[4][0] = "Франции столица?";
    auto findings = qzb::check_base(base(second), "base2.qzb", 2, &seen);
    std::vector<std::string> messages;
    for (const qzb::Finding& f : findings) messages.push_back(qzb::format_finding("base2.qzb", f));
    ASSERT_EQ(messages.size(), 1u) << ::testing::PrintToString(messages);
    EXPECT_EQ(findings[0].check, Check::NearDuplicate);
    EXPECT_EQ(findings[0].record, 5u);
    EXPECT_EQ(findings[0].line, 25u);
    EXPECT_NE(messages[0].find("much the same question as base1.qzb record 2 (line 7): they share 2 of their 2 words"),
              std::string::npos) << messages[0];
}

TEST(Check, NumbersAsAnswers) {
    struct Row {
        std::array<const char*, 4> answers;
        char letter;
        std::optional<bool> extreme;
    };
    const Row rows[] = {
        {{"10", "20", "30", "40"}, 'a', true},
        {{"10", "20", "30", "40"}, 'd', true},
        {{"10", "20", "30", "40"}, 'b', false},
        {{"1 000 км", "2 500 км", "900 км", "12 000 км"}, 'a', false},
        {{"1 000 км", "2 500 км", "900 км", "12 000 км"}, 'c', true},
        {{"-273,15 °C", "0 °C", "100 °C", "-40 °C"}, 'a', true},
        {{"3,14", "3.15", "2,71", "1,41"}, 'b', true},
        {{"45%", "50%", "55%", "60%"}, 'c', false},
        {{"5 лет", "10 лет", "21 год", "3 года"}, 'a', std::nullopt},  // units differ
        {{"10", "20", "20", "40"}, 'a', std::nullopt},                    // two the same
        {{"В 1961", "1962", "1963", "1964"}, 'a', std::nullopt},          // not a number first
        {{"1941-1945", "1939", "1950", "1960"}, 'a', std::nullopt},       // a digit in the unit
        {{"10", "20", "30", "40"}, 'e', std::nullopt},                    // no right one
    };
    for (const Row& row : rows) {
        bases::Record r = record({"Вопрос?", row.answers[0], row.answers[1], row.answers[2], row.answers[3],
                                  std::string(1, row.letter)});
        EXPECT_EQ(qzb::right_number_is_extreme(r), row.extreme) << row.answers[0] << " " << row.letter;
    }
    EXPECT_FALSE(qzb::lopsided_extremes(9, 0));
    EXPECT_TRUE(qzb::lopsided_extremes(10, 1));   // |1 - 5| > sqrt(10)
    EXPECT_FALSE(qzb::lopsided_extremes(10, 2));
    EXPECT_FALSE(qzb::lopsided_extremes(100, 40));
    EXPECT_TRUE(qzb::lopsided_extremes(100, 39));
    EXPECT_TRUE(qzb::lopsided_extremes(100, 61));
}

TEST(Check, UnevenMeansMoreThanTwoPlusATwentiethApart) {
    EXPECT_FALSE(qzb::uneven({18, 17, 17, 18}));
    EXPECT_FALSE(qzb::uneven({21, 16, 16, 17}));  // 70 records, 5 apart
    EXPECT_TRUE(qzb::uneven({21, 15, 17, 17}));   // 6 apart
    EXPECT_FALSE(qzb::uneven({3, 1, 1, 1}));
    EXPECT_TRUE(qzb::uneven({3, 0, 2, 1}));
}

TEST(Check, RoundFromTheFileName) {
    EXPECT_EQ(qzb::round_of_name("data/base2.qzb"), 2);
    EXPECT_EQ(qzb::round_of_name("BASE3.QZB"), 3);
    EXPECT_EQ(qzb::round_of_name("base4.qzb"), std::nullopt);
    EXPECT_EQ(qzb::round_of_name("mybase1.qzb"), std::nullopt);
}

}  // namespace

namespace {

// Two tells a player learns: the right answer the longest, the right year at an end.
TEST(Check, LongestAnswerAndYearsAtTheEnds) {
    struct Row {
        std::array<const char*, 4> answers;
        char letter;
        std::optional<bool> longest, year_extreme;
    };
    const Row rows[] = {
        {{"Длинный ответ", "Два", "Три", "Четыре"}, 'a', true, std::nullopt},
        {{"Длинный ответ", "Два", "Три", "Четыре"}, 'b', false, std::nullopt},
        {{"Пять", "Два", "Три", "Семь"}, 'a', false, std::nullopt},  // as long as another
        {{"1812", "1805", "1799", "1825"}, 'd', false, true},
        {{"1812", "1805", "1799", "1825"}, 'c', false, true},
        {{"1812", "1805", "1799", "1825"}, 'a', false, false},
        {{"988 г.", "862 г.", "1147 г.", "1240 г."}, 'a', false, false},
        {{"1961 год", "1957 год", "1969 год", "1975 году"}, 'b', false, true},
        {{"1000", "2000", "5000", "1500"}, 'a', false, std::nullopt},  // 5000 is no year
        {{"500", "600", "700", "800"}, 'a', false, std::nullopt},      // three digits, no "г."
        {{"1812", "1812", "1799", "1825"}, 'a', false, std::nullopt},  // two the same
        {{"1 812", "1805", "1799", "1825"}, 'a', true, std::nullopt},  // a blank inside: no year
        {{"Один", "1805", "1799", "1825"}, 'e', std::nullopt, std::nullopt},  // no right one
    };
    for (const Row& row : rows) {
        bases::Record r = record({"Вопрос?", row.answers[0], row.answers[1], row.answers[2], row.answers[3],
                                  std::string(1, row.letter)});
        EXPECT_EQ(qzb::right_is_longest(r), row.longest) << row.answers[0] << " " << row.letter;
        EXPECT_EQ(qzb::right_year_is_extreme(r), row.year_extreme) << row.answers[0] << " " << row.letter;
    }
    // Three standard deviations above a quarter, from 40 questions on.
    EXPECT_FALSE(qzb::longest_right_often(39, 39));
    EXPECT_TRUE(qzb::longest_right_often(40, 19));   // 76 - 40 = 36 > 3 sqrt(120) = 32.9
    EXPECT_FALSE(qzb::longest_right_often(40, 18));  // 32
    EXPECT_FALSE(qzb::longest_right_often(300, 97));
    EXPECT_TRUE(qzb::longest_right_often(300, 98));
    EXPECT_FALSE(qzb::longest_right_often(300, 0));  // below chance is no tell to learn
    // Three above half, from 20 questions on.
    EXPECT_FALSE(qzb::extreme_years_often(19, 19));
    EXPECT_TRUE(qzb::extreme_years_often(20, 17));   // 14 > 3 sqrt(20) = 13.4
    EXPECT_FALSE(qzb::extreme_years_often(20, 16));
    EXPECT_FALSE(qzb::extreme_years_often(100, 0));

    // A whole base: each warning once, with its share and count; the sound base has neither.
    std::vector<Texts> tells;
    for (std::size_t i = 0; i < 40; ++i) {
        const std::string k = std::to_string(i + 1);
        const std::string y = std::to_string(1800 + i);
        tells.push_back({"Вопрос номер " + k + "?", "Самый длинный " + k, "Два " + k, "Три " + k, "Четыре " + k, "a"});
        tells.push_back({"Год номер " + k + "?", y, std::to_string(1900 + i), std::to_string(1850 + i),
                         std::to_string(1870 + i), "a"});
    }
    std::vector<std::string> messages;
    for (const qzb::Finding& f : qzb::check_base(base(tells), "tells.qzb", 3)) {
        if (f.check == Check::LongestRight || f.check == Check::ExtremeYears) messages.push_back(f.message);
    }
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "of the 80 questions, the right answer is the longest of the four in 40 (50%): players who "
                           "notice pick the longest; about a quarter is what chance gives");
    EXPECT_EQ(messages[1], "of the 40 questions whose four answers are years, the right one is the earliest or the "
                           "latest in 40 (100%): players who notice pick the ends; about half is what chance gives");
    for (const qzb::Finding& f : qzb::check_base(base(many(400)), "many.qzb", 3))
        EXPECT_TRUE(f.check != Check::LongestRight && f.check != Check::ExtremeYears) << f.message;
}

}  // namespace
