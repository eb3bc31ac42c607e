#pragma once
// Helpers shared by the tests: temporary working directories, fixture bases, the bases of
// the bad-input tables, golden files and test names. Text grids are in grid.h.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// Makes a fresh temporary directory and makes it the current directory; on destruction
// goes back and removes it with all it holds, also where a test took its permissions away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // The absolute path of `name` in the directory.
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// Six texts a record, given in UTF-8 and written in code page 866.
using Fields = std::vector<std::string>;

// The code page 866 bytes of a UTF-8 text; throws for a character the code page lacks.
std::string cp866(std::string_view utf8);

// Writes a base in the exact layout: fields joined by CR LF, no line break after the last.
void write_base(const std::filesystem::path& path, const std::vector<Fields>& records);
// `count` records "Вопрос N" with answers "Ответ N A" .. "Ответ N D" and `letter` correct.
std::vector<Fields> numbered_records(int count, const std::string& letter = "a", const std::string& prefix = "Вопрос");
// The bytes write_base would write, and the same bytes with every CR LF replaced.
std::string base_bytes(const std::vector<Fields>& records);
std::string with_line_ends(const std::string& bytes, const std::string& line_end);

// The bases of both programs' bad-input tables. Round N's sound base holds `count` records
// "Первый 1", "Второй 1", "Третий 1" ... (by round) with answers "Ответ K A" to "Ответ K D"
// and the letter "a"; its lines end in `line_end`.
const char* round_prefix(int round);
std::string round_base_bytes(int count, int round, const std::string& line_end = "\r\n");
// Writes base1.qzb to base3.qzb in the current directory, `count` records each, but for
// the round `skip` (0 writes all three).
void write_bases_but(int skip, int count = 10);
// About 50 MB of sound records of round `round`: 600 of them, over and over.
std::string fifty_megabytes(int round);
// `size` bytes of the letters A to Z, over and over: one huge text.
std::string letters(std::size_t size);

// 64 KiB of random bytes (a fixed seed), with or without Ctrl-Z among them.
std::string garbage(bool keep_ctrl_z);
// Ten records of random bytes that hold none of the bytes that end or quote a field (or
// drop themselves): binary garbage that reads as records.
std::string garbage_records();

// What the current directory holds, read without opening anything but regular files, so a
// test can check that a run created, changed or left behind nothing.
struct Entry {
    std::filesystem::file_type type = std::filesystem::file_type::none;
    std::filesystem::perms perms = std::filesystem::perms::none;
    std::string target;  // of a symbolic link
    std::uintmax_t size = 0;
    std::string bytes;  // of a regular file that can be read
    bool operator==(const Entry&) const = default;
};
using Snapshot = std::map<std::string, Entry>;
Snapshot snapshot();

// While it lives, a run that hangs ends the test program with a message after two minutes
// instead of holding up the suite. No measure of speed: the limit is far beyond any case.
class Watchdog {
public:
    Watchdog();
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
};

// Writes raw bytes.
void write_file(const std::filesystem::path& path, std::string_view bytes);
std::string read_file(const std::filesystem::path& path);

// Names the cases of a parameterised test by their `name` member.
struct CaseName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& p) const {
        return p.param.name;
    }
};
// A text as a test name: its letters and digits, every other character an underscore.
std::string test_name(std::string_view text);

// Compares `actual` with the golden file tests/<relative>; with ZORVO_UPDATE_GOLDEN=1 in
// the environment it rewrites the file instead. Reports a failure with a diff hint.
void expect_golden(const std::string& relative, const std::string& actual);

}  // namespace testing_support
