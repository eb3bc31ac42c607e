#include "qzb/cli.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>

#include "fixtures.h"

namespace {

using namespace qzb_test;



struct Usage {
    const char* name;
    std::vector<std::string> args;
    const char* message;  // a part of the message on standard error
};

void PrintTo(const Usage& u, std::ostream* os) { *os << u.name; }

class UsageErrors : public ::testing::TestWithParam<Usage> {};

TEST_P(UsageErrors, ExitTwoWithAMessage) {
    const Usage& u = GetParam();
    Outcome r = call(u.args);
    EXPECT_EQ(r.status, qzb::exit_usage);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(u.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("qzb --help"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Qzb, UsageErrors,
    ::testing::Values(Usage{"nothing", {}, "a command is needed"},
                      Usage{"unknown command", {"verify", "a.qzb"}, "unknown command \"verify\""},
                      Usage{"unknown option", {"check", "--fast", "a.qzb"}, "qzb: unrecognized option '--fast'\n"},
                      Usage{"an option first", {"--frob"}, "unrecognized option '--frob'"},
                      Usage{"an option before the command", {"--round=1", "check", "a.qzb"}, "the command comes before its options"},
                      Usage{"a shortened option that could be two", {"export", "--e", "a.qzb"},
                            "option '--e' is ambiguous: --excel, --encoding"},
                      Usage{"a missing short value", {"import", "a.tsv", "-o"}, "option '-o' needs a value"},
                      Usage{"no base", {"check"}, "needs a base"},
                      Usage{"two bases to export", {"export", "a.qzb", "b.qzb"}, "takes one file"},
                      Usage{"an option the command lacks", {"list", "--format", "json", "a.qzb"},
                            "takes no option --format"},
                      Usage{"a missing value", {"export", "a.qzb", "--format"}, "needs a value"},
                      Usage{"an unknown format", {"export", "--format=xlsx", "a.qzb"}, "unknown format \"xlsx\""},
                      Usage{"an unknown encoding", {"import", "a.tsv", "-o", "b.qzb", "--encoding", "koi8"},
                            "unknown encoding"},
                      Usage{"round 4", {"check", "--round", "4", "a.qzb"}, "must be 1, 2 or 3"},
                      Usage{"import without -o", {"import", "a.tsv"}, "needs -o BASE"},
                      Usage{"import to standard output", {"import", "a.tsv", "-o", "-"}, "not standard output"},
                      Usage{"import of an unknown kind", {"import", "a.ods", "-o", "b.qzb"}, "give --format"},
                      Usage{"import from stdin without a format", {"import", "-", "-o", "b.qzb"}, "give --format"},
                      Usage{"export to a format qzb does not write", {"export", "a.qzb", "-o", "a.xlsx"},
                            "qzb does not write the format the name a.xlsx asks for"},
                      Usage{"export to a text file of no known kind", {"export", "a.qzb", "-o", "dir.d/a.txt"},
                            "it writes tsv, csv, json, gift or xml"},
                      Usage{"--excel with another format", {"export", "a.qzb", "--excel", "--format", "json"},
                            "--excel writes CSV"},
                      Usage{"--excel with a value", {"export", "a.qzb", "--excel=yes"}, "takes no value"},
                      Usage{"--excel for another command", {"check", "--excel", "a.qzb"}, "takes no option --excel"}),
    [](const auto& p) { return testing_support::test_name(p.param.name); });

TEST(Cli, HelpAndVersion) {
    Outcome help = call({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: qzb COMMAND", 0), 0u);
    EXPECT_EQ(call({"check", "--help"}).out, help.out);
    Outcome version = call({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "qzb " ZORVO_TEST_VERSION "\n");
}

TEST(Cli, CheckSoundAndBrokenBases) {
    TempDir dir;
    std::string good = dir.file("base1.qzb");
    std::string bad = dir.file("base2.qzb");
    write(good, base(six()));
    auto texts = six();
    texts[3][5] = "D";
    write(bad, base(texts) + "\r\n\r\n");

    Outcome ok = call({"check", good});
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.err, "");
    EXPECT_EQ(ok.out, good + ": 6 records, no problems\n");

    Outcome r = call({"check", bad, dir.file("missing.qzb")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(bad + ":24: record 4 (byte "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("error: the correct letter is \"D\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(bad + ":37: byte "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("error: an empty line after the last record"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("missing.qzb: error: cannot read: No such file or directory"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find(bad + ": 6 records, 2 errors, 0 warnings\n"), std::string::npos) << r.out;
}

TEST(Cli, ImportCheckExportListStats) {
    TempDir dir;
    std::string tsv = dir.file("q.tsv");
    std::string qzb = dir.file("base1.qzb");
    write(tsv, qzb::export_records(records(six()), qzb::Format::Tsv));

    Outcome imported = call({"import", tsv, "-o", qzb});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(read(qzb), base(six()));
    EXPECT_EQ(call({"check", qzb}).status, 0);

    Outcome exported = call({"export", qzb});
    EXPECT_EQ(exported.status, 0);
    EXPECT_EQ(exported.out, read(tsv));
    EXPECT_EQ(call({"export", "-o", "-", qzb}).out, read(tsv));
    std::string json = dir.file("out.json");
    ASSERT_EQ(call({"export", qzb, "-o", json}).status, 0);  // the format from the extension
    EXPECT_EQ(read(json), qzb::export_records(records(six()), qzb::Format::Json));
    Outcome from_stdin = call({"import", "-", "--format", "json", "-o", dir.file("again.qzb")}, read(json));
    ASSERT_EQ(from_stdin.status, 0) << from_stdin.err;
    EXPECT_EQ(read(dir.file("again.qzb")), base(six()));

    Outcome list = call({"list", qzb});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out.substr(0, list.out.find("\n\n")),
              "1. Сколько дней в високосном году?\n     A: 365\n   * B: 366\n     C: 364\n     D: 367");

    Outcome stats = call({"stats", qzb});
    EXPECT_EQ(stats.status, 0);
    EXPECT_NE(stats.out.find("6 records (round 1: the game holds 300, the editor 300)"), std::string::npos) << stats.out;
    EXPECT_NE(stats.out.find("correct letters: a 2 (33%), b 2 (33%), c 1 (17%), d 1 (17%)\n"), std::string::npos)
        << stats.out;
}

// Every spelling of an option gives the same result: joined or apart, shortened, before or
// after the operands, or after "--" an operand.
TEST(Cli, OptionSpellingsAgree) {
    TempDir dir;
    const std::string qzb = dir.file("any.qzb");
    write(qzb, base(six()));
    const std::string expected = call({"stats", "--round", "2", qzb}).out;
    ASSERT_NE(expected.find("(round 2: the game holds 500"), std::string::npos) << expected;
    const std::vector<std::vector<std::string>> spellings = {
        {"stats", "--round=2", qzb}, {"stats", qzb, "--round", "2"}, {"stats", "--ro=2", qzb}, {"stats", "--r", "2", qzb}};
    for (const auto& args : spellings) {
        Outcome r = call(args);
        EXPECT_EQ(r.status, 0) << args[1] << r.err;
        EXPECT_EQ(r.out, expected) << args[1];
    }
    const std::string json = dir.file("out.json");
    for (const auto& args : std::vector<std::vector<std::string>>{{"export", qzb, "-o", json},
                                                                  {"export", qzb, "-o" + json},
                                                                  {"export", "--output=" + json, qzb}}) {
        std::filesystem::remove(json);
        ASSERT_EQ(call(args).status, 0) << args[2];
        EXPECT_EQ(read(json), qzb::export_records(records(six()), qzb::Format::Json)) << args[2];
    }
    Outcome after_dashes = call({"stats", "--", "--round"});
    EXPECT_EQ(after_dashes.status, 1);
    EXPECT_NE(after_dashes.err.find("--round: error: cannot read"), std::string::npos) << after_dashes.err;
}

TEST(Cli, RefusedImportLeavesTheBaseAlone) {
    TempDir dir;
    std::string tsv = dir.file("q.tsv");
    std::string qzb = dir.file("base1.qzb");
    write(qzb, "old bytes");
    write(tsv, "question\ta\tb\tc\td\tcorrect\nКто € автор?\tа\tб\tв\tг\tb\n");
    Outcome r = call({"import", tsv, "-o", qzb});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(tsv + ":2:5: error: \"€\" (U+20AC) is not in code page 866"), std::string::npos) << r.err;
    EXPECT_EQ(read(qzb), "old bytes");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);  // no file left behind
}

TEST(Cli, UnwritableTargets) {
    TempDir dir;
    std::string tsv = dir.file("q.tsv");
    write(tsv, qzb::export_records(records(six()), qzb::Format::Tsv));
    Outcome no_dir = call({"import", tsv, "-o", dir.file("none/base1.qzb")});
    EXPECT_EQ(no_dir.status, 1);
    EXPECT_NE(no_dir.err.find("error: cannot write: cannot create a file in"), std::string::npos) << no_dir.err;
    std::filesystem::create_directory(dir.file("base1.qzb"));
    Outcome a_dir = call({"import", tsv, "-o", dir.file("base1.qzb")});
    EXPECT_EQ(a_dir.status, 1);
    EXPECT_NE(a_dir.err.find("it exists and is not a regular file"), std::string::npos) << a_dir.err;
    Outcome read_dir = call({"check", dir.file("base1.qzb")});
    EXPECT_EQ(read_dir.status, 1);
    EXPECT_NE(read_dir.err.find("cannot read: it is a directory"), std::string::npos) << read_dir.err;
}

TEST(Cli, TsvExportRefusesLineBreaksAndSuggestsAnother) {
    TempDir dir;
    std::string qzb = dir.file("base1.qzb");
    auto texts = six();
    texts[1][2] = "две\r\nстроки";
    write(qzb, base(texts));
    Outcome r = call({"export", qzb, "-o", dir.file("out.tsv")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("record 2 (byte "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--format csv or --format json"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.tsv")));
    EXPECT_EQ(call({"export", qzb, "--format", "csv"}).status, 0);
}

TEST(Cli, ExportOfADamagedBaseKeepsTheCompleteRecords) {
    TempDir dir;
    std::string qzb = dir.file("base1.qzb");
    write(qzb, base(six()) + cp("\r\nНедописанный вопрос?\r\nДа"));
    Outcome r = call({"export", qzb});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, qzb::export_records(records(six()), qzb::Format::Tsv));
    EXPECT_NE(r.err.find("record 7 (byte "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("exported the 6 complete records before it"), std::string::npos) << r.err;
}

TEST(Cli, ExcelExportOpensInASpreadsheetAndReadsBack) {
    TempDir dir;
    std::string qzb = dir.file("base1.qzb");
    auto texts = six();
    texts[0][0] = "Сколько дней в году; в високосном?";
    texts[1][1] = "Париж, Франция";
    texts[2][2] = "Десять \"ног\"";
    write(qzb, base(texts));
    std::string csv = dir.file("base1.csv");
    Outcome r = call({"export", qzb, "--excel", "-o", csv});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string bytes = read(csv);
    EXPECT_EQ(bytes.substr(0, 29), "\xEF\xBB\xBFquestion;a;b;c;d;correct\r\n");
    EXPECT_NE(bytes.find("\r\n\"Сколько дней в году; в високосном?\";365;366;364;367;b\r\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("\r\nСтолица Франции?;Париж, Франция;Лион;"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find(";\"Десять \"\"ног\"\"\";"), std::string::npos) << bytes;
    EXPECT_EQ(bytes.back(), '\n');
    EXPECT_EQ(bytes.find('\n'), bytes.find("\r\n") + 1);  // CR LF line ends
    // The same to standard output; and import reads it back to the same bytes.
    EXPECT_EQ(call({"export", "--excel", qzb}).out, bytes);
    Outcome back = call({"import", csv, "-o", dir.file("again.qzb")});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(read(dir.file("again.qzb")), base(texts));
}

// Texts that a spreadsheet would take for a formula, a number or a date are written as ="...",
// which it shows and saves back as the text; import reads that form as the text inside.
TEST(Cli, ExcelExportKeepsTextsASpreadsheetWouldChange) {
    TempDir dir;
    std::string qzb = dir.file("base1.qzb");
    auto texts = six();
    texts[1] = {"Чему равно число пи?", "3,10", "-273 °C", "=СУММ(A1:A2)", "9.05", "b"};
    texts[2] = {"Сколько?", "+7", "@дом", ",5", "007", "a"};
    texts[3] = {"Какой текст?", "=\"x\"", "=\"\"", "1812 год", "1" + std::string(255, 'x'), "c"};
    write(qzb, base(texts));
    std::string csv = dir.file("base1.csv");
    Outcome r = call({"export", qzb, "--excel", "-o", csv});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string bytes = read(csv);
    EXPECT_NE(bytes.find("\r\nЧему равно число пи?;\"=\"\"3,10\"\"\";\"=\"\"-273 °C\"\"\";\"=\"\"=СУММ(A1:A2)\"\"\";"
                         "\"=\"\"9.05\"\"\";b\r\n"),
              std::string::npos)
        << bytes;
    EXPECT_NE(bytes.find("\r\nСколько?;\"=\"\"+7\"\"\";\"=\"\"@дом\"\"\";\"=\"\",5\"\"\";\"=\"\"007\"\"\";a\r\n"),
              std::string::npos)
        << bytes;
    // Whole numbers come back as they were; a formula cannot hold more than 255 characters.
    EXPECT_NE(bytes.find(";365;366;364;367;b\r\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find(";\"=\"\"1812 год\"\"\";1" + std::string(255, 'x') + ";c\r\n"), std::string::npos) << bytes;
    Outcome back = call({"import", csv, "-o", dir.file("again.qzb")});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(read(dir.file("again.qzb")), base(texts));
}

TEST(Cli, ExportNamesAndFormats) {
    TempDir dir;
    std::string qzb = dir.file("base1.qzb");
    write(qzb, base(six()));
    // A name without an extension is TSV, as before; --format decides for any name.
    ASSERT_EQ(call({"export", qzb, "-o", dir.file("plain")}).status, 0);
    EXPECT_EQ(read(dir.file("plain")), qzb::export_records(records(six()), qzb::Format::Tsv));
    ASSERT_EQ(call({"export", qzb, "--format", "csv", "-o", dir.file("for.xlsx")}).status, 0);
    EXPECT_EQ(read(dir.file("for.xlsx")), qzb::export_records(records(six()), qzb::Format::Csv));
    // A refused name leaves nothing behind.
    EXPECT_EQ(call({"export", qzb, "-o", dir.file("base1.xlsx")}).status, qzb::exit_usage);
    EXPECT_FALSE(std::filesystem::exists(dir.file("base1.xlsx")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);
}

// Export, list and stats read a base record by record: a base larger than one chunk of the
// reading comes out whole, in every format, to a file as to standard output.
TEST(Cli, LargeBaseExportsWhole) {
    TempDir dir;
    std::string qzb = dir.file("base2.qzb");
    const auto texts = many(4000);
    write(qzb, base(texts));
    ASSERT_GT(read(qzb).size(), 3u * 65536);
    for (auto [name, format] : {std::pair{"tsv", qzb::Format::Tsv}, std::pair{"csv", qzb::Format::Csv},
                                std::pair{"json", qzb::Format::Json}}) {
        const std::string expected = qzb::export_records(records(texts), format);
        std::string file = dir.file(std::string("out.") + name);
        ASSERT_EQ(call({"export", qzb, "-o", file}).status, 0) << name;
        EXPECT_EQ(read(file), expected) << name;
        EXPECT_EQ(call({"export", qzb, "--format", name}).out, expected) << name;
    }
    Outcome list = call({"list", qzb});
    EXPECT_NE(list.out.find("\n\n4000. Вопрос номер 4000?\n     A: Один 4000\n"), std::string::npos);
    EXPECT_NE(call({"stats", qzb}).out.find("4000 records (round 2"), std::string::npos);
    Outcome check = call({"check", qzb});
    EXPECT_EQ(check.out, qzb + ": 4000 records, 0 errors, 1 warning\n");  // more than round 2 holds
}

// Import reads its file a piece at a time: a file of many pieces comes in whole, from a file as
// from standard input, and a fault far into it is told at its line and column.
TEST(Cli, LargeFileImportsWhole) {
    TempDir dir;
    const auto texts = many(4000);
    const std::string expected = base(texts);
    for (auto [name, format] : {std::pair{"tsv", qzb::Format::Tsv}, std::pair{"csv", qzb::Format::Csv},
                                std::pair{"json", qzb::Format::Json}}) {
        const std::string source = dir.file(std::string("in.") + name);
        const std::string exported = qzb::export_records(records(texts), format);
        ASSERT_GT(exported.size(), 3u * 65536);
        write(source, exported);
        const std::string target = dir.file("base2.qzb");
        Outcome from_file = call({"import", source, "-o", target});
        EXPECT_EQ(from_file.status, 0) << name << ": " << from_file.err;
        EXPECT_EQ(from_file.out, target + ": 4000 records written\n") << name;
        EXPECT_EQ(read(target), expected) << name;
        std::filesystem::remove(target);
        EXPECT_EQ(call({"import", "-", "--format", name, "-o", target}, exported).status, 0) << name;
        EXPECT_EQ(read(target), expected) << name;
    }
    std::string tsv = qzb::export_records(records(texts), qzb::Format::Tsv);
    const std::size_t at = tsv.find("Вопрос номер 3500?");
    tsv.replace(at, std::string("Вопрос").size(), "Вопрос € ");  // line 3501, column 8
    const std::string source = dir.file("dash.tsv");
    write(source, tsv);
    for (const Outcome& r : {call({"import", source, "-o", dir.file("x.qzb")}),
                             call({"import", "-", "--format", "tsv", "-o", dir.file("x.qzb")}, tsv)}) {
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(":3501:8: error: \"€\" (U+20AC) is not in code page 866"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.qzb")));
}

// A base's control codes would act on a terminal (set its title, write its clipboard, leave its
// screen): export to a terminal shows them as list does; to a file or a pipe it writes them.
TEST(Cli, ExportToATerminalShowsControlCodes) {
    TempDir dir;
    std::string qzb = dir.file("codes.qzb");
    auto texts = six();
    texts[1][0] = "\x1B]0;title\x07Столица?";
    texts[2][1] = "\x1B]52;c;cXdu\x07\x1B[?1049l";
    write(qzb, base(texts));
    for (const char* format : {"tsv", "csv", "json"}) {
        std::istringstream in;
        std::ostringstream out, err;
        ASSERT_EQ(qzb::run({"export", qzb, "--format", format}, in, out, err, true), 0) << format << err.str();
        EXPECT_EQ(out.str().find_first_of("\x1B\x07"), std::string::npos) << format;
        if (std::string(format) != "json") {
            EXPECT_NE(out.str().find("\\x1B]0;title\\x07Столица?"), std::string::npos) << out.str();
            EXPECT_NE(out.str().find("\\x1B]52;c;cXdu\\x07\\x1B[?1049l"), std::string::npos) << out.str();
        }
        // Not a terminal, or a file: the bytes themselves, which import reads back.
        Outcome piped = call({"export", qzb, "--format", format});
        EXPECT_EQ(piped.out, qzb::export_records(records(texts), *qzb::format_named(format))) << format;
        const std::string file = dir.file(std::string("out.") + format);
        std::ostringstream none;
        ASSERT_EQ(qzb::run({"export", qzb, "-o", file}, in, none, err, true), 0);
        EXPECT_EQ(read(file), piped.out) << format;
    }
}

TEST(Cli, DamagedBaseInListAndStats) {
    TempDir dir;
    std::string qzb = dir.file("base1.qzb");
    write(qzb, base(six()) + "\r\n\r\n");
    Outcome list = call({"list", qzb});
    EXPECT_EQ(list.status, 1);
    EXPECT_NE(list.out.find("6. "), std::string::npos);
    EXPECT_NE(list.err.find("error: an empty line after the last record"), std::string::npos) << list.err;
    EXPECT_NE(list.err.find("listed the 6 complete records before it"), std::string::npos) << list.err;
    Outcome stats = call({"stats", qzb});
    EXPECT_EQ(stats.status, 1);
    EXPECT_NE(stats.err.find("counted the 6 complete records before it"), std::string::npos) << stats.err;
}

// The built program, for the exit statuses a shell sees.
int program(const std::string& args) {
    std::string command = std::string(ZORVO_BINARY_DIR) + "/qzb " + args + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Program, ExitStatuses) {
    TempDir dir;
    write(dir.file("base1.qzb"), base(six()));
    write(dir.file("base2.qzb"), base(six()).substr(0, 20));
    EXPECT_EQ(program("--version"), 0);
    EXPECT_EQ(program("check " + dir.file("base1.qzb")), 0);
    EXPECT_EQ(program("check " + dir.file("base2.qzb")), 1);
    EXPECT_EQ(program("check"), 2);
    EXPECT_EQ(program("frobnicate"), 2);
}

// Under a limit on the address space, a base with a question larger than the memory there is
// ends every command with a message and status 1, not an abort.
TEST(Program, OutOfMemoryEndsWithAMessage) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#else
    TempDir dir;
    std::string qzb = dir.file("base1.qzb");
    write(qzb, std::string(24u << 20, '\xEF') + "\r\na\r\nb\r\nc\r\nd\r\na");
    for (const char* command : {"check", "stats", "list", "export"}) {
        std::string line = "ulimit -v 16384 && exec " + std::string(ZORVO_BINARY_DIR) + "/qzb " + command + " " + qzb +
                           " >/dev/null 2>" + dir.file("err");
        int status = std::system(("sh -c '" + line + "'").c_str());
        ASSERT_TRUE(WIFEXITED(status)) << command;
        EXPECT_EQ(WEXITSTATUS(status), 1) << command;
        const std::string err = read(dir.file("err"));
        EXPECT_EQ(err, qzb + ": error: out of memory: a text in it is longer than the memory there is; stopped here\n")
            << command;
    }
#endif
}

TEST(Program, MessagesGoToStandardError) {
    TempDir dir;
    write(dir.file("base2.qzb"), base(six()).substr(0, 20));
    std::string command = std::string(ZORVO_BINARY_DIR) + "/qzb check " + dir.file("base2.qzb") + " 2>" +
                          dir.file("err") + " >" + dir.file("out");
    ASSERT_EQ(WEXITSTATUS(std::system(command.c_str())), 1);
    EXPECT_NE(read(dir.file("err")).find("error: the base ends inside this record"), std::string::npos);
    EXPECT_EQ(read(dir.file("out")).find("error:"), std::string::npos);
}

}  // namespace
