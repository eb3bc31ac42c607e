#pragma once
// Helpers shared by the tests: temporary working directories, fixture bases, golden files.
#include <filesystem>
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
// Writes raw bytes.
void write_file(const std::filesystem::path& path, std::string_view bytes);
std::string read_file(const std::filesystem::path& path);

// Compares `actual` with the golden file tests/<relative>; with ZORVO_UPDATE_GOLDEN=1 in
// the environment it rewrites the file instead. Reports a failure with a diff hint.
void expect_golden(const std::string& relative, const std::string& actual);

}  // namespace testing_support
