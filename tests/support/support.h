#pragma once
// Helpers shared by the tests: temporary working directories, fixture bases, golden files.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// Makes a fresh temporary directory and makes it the current directory; on destruction
// goes back and removes it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// Six texts a record, given in UTF-8 and written in code page 866.
using Fields = std::vector<std::string>;

// Writes a base in the exact layout: fields joined by CR LF, no line break after the last.
void write_base(const std::filesystem::path& path, const std::vector<Fields>& records);
// `count` records "Вопрос N" with answers "Ответ N A" .. "Ответ N D" and `letter` correct.
std::vector<Fields> numbered_records(int count, const std::string& letter = "a", const std::string& prefix = "Вопрос");
// The bytes write_base would write, and the same bytes with every CR LF replaced.
std::string base_bytes(const std::vector<Fields>& records);
std::string with_line_ends(const std::string& bytes, const std::string& line_end);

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

// Compares `actual` with the golden file tests/<relative>; with ZORVO_UPDATE_GOLDEN=1 in
// the environment it rewrites the file instead. Reports a failure with a diff hint.
void expect_golden(const std::string& relative, const std::string& actual);

}  // namespace testing_support
