// The programs under a memory limit, on a base with a question bigger than the memory they may
// use: the game and the editor end with "Out of memory" on the screen and on standard error
// and status 1, qzb import with its message and status 1, and none of them writes anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support.h"
#include "writers.h"

namespace {

namespace fs = std::filesystem;
using testing_support::run_program;
using testing_support::TempDir;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;  // the address sanitizer keeps memory of its own beyond any limit
#else
constexpr bool sanitized = false;
#endif

constexpr std::uint64_t limit = 128u << 20;
constexpr std::size_t question = 160u << 20;

// A base of six records whose first question is `question` bytes long.
void write_big_base(const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    const std::string block(1 << 20, 'W');
    for (std::size_t done = 0; done < question; done += block.size()) out << block;
    for (int r = 0; r < 6; ++r) out << (r ? "\r\nQ" : "") << "\r\nA\r\nB\r\nC\r\nD\r\na";
}

struct Listing {
    std::vector<std::pair<std::string, std::uintmax_t>> files;
    bool operator==(const Listing&) const = default;
};

Listing listing() {
    Listing l;
    for (const auto& e : fs::directory_iterator("."))
        l.files.emplace_back(e.path().filename(), fs::file_size(e.path()));
    std::sort(l.files.begin(), l.files.end());
    return l;
}

struct Case {
    const char* name;
    std::vector<std::string> args;
    int row;                // where the screen shows the message
    std::string on_screen;  // that row, trimmed
    std::string on_stderr;  // a part of standard error
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class MemoryLimit : public ::testing::TestWithParam<Case> {};

TEST_P(MemoryLimit, EndsWithAMessageAndStatusOneAndWritesNothing) {
    if (sanitized) GTEST_SKIP() << "no memory limit under the address sanitizer";
    const Case& c = GetParam();
    TempDir dir;
    write_big_base("base1.qzb");
    for (const char* other : {"base2.qzb", "base3.qzb"})
        testing_support::write_base(other, testing_support::numbered_records(6));
    testing_support::write_file("script", "key Enter\nscreen\nkey x\n");
    const Listing before = listing();
    std::string out, err;
    const int status = run_program(c.args[0], {c.args.begin() + 1, c.args.end()}, &out, &err, limit);
    EXPECT_EQ(status, 1) << err;
    EXPECT_NE(err.find(c.on_stderr), std::string::npos) << err;
    EXPECT_EQ(err.find("bad_alloc"), std::string::npos) << err;
    if (c.row > 0) {
        std::istringstream lines(out);
        std::string line;
        for (int r = 1; r <= c.row; ++r) std::getline(lines, line);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        EXPECT_EQ(line, c.on_screen) << out;
    }
    EXPECT_EQ(listing(), before) << "a file was written";
}

INSTANTIATE_TEST_SUITE_P(
    Programs, MemoryLimit,
    ::testing::Values(
        // The game's start-up: the message under the loading line.
        Case{"game", {"zorvo-replay", "script"}, 2, "Out of memory", "zorvo: base1.qzb: Out of memory"},
        // The editor's loading: the failure screen.
        Case{"editor",
             {"zorvo-replay", "--editor", "script"},
             29,
             "  Out of memory",
             "basedit: base1.qzb: Out of memory"},
        Case{"qzb_import",
             {"qzb", "import", "--format", "tsv", "base1.qzb", "-o", "base2.qzb"},
             0,
             "",
             "base1.qzb: error: out of memory"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
