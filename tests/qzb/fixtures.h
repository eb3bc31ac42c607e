#pragma once
// Small bases for the qzb tests, written in UTF-8 and turned into code page 866.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "bases/bases.h"
#include "qzb/cli.h"
#include "qzb/formats.h"
#include "qzb/text.h"
#include "support.h"
#include "tests/bases/placed_properties.h"

namespace qzb_test {

using Texts = std::array<std::string, 6>;

// UTF-8 to code page 866; the fixtures use only characters the code page has.
inline std::string cp(std::string_view utf8) {
    std::string out;
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t ch = *qzb::next_utf8(utf8, pos);
        out.push_back(static_cast<char>(*qzb::cp866_code(ch)));
    }
    return out;
}

inline bases::Record record(const Texts& texts) {
    bases::Record r;
    for (std::size_t f = 0; f < 6; ++f) r.fields[f] = cp(texts[f]);
    return r;
}

inline std::vector<bases::Record> records(const std::vector<Texts>& texts) {
    std::vector<bases::Record> out;
    for (const Texts& t : texts) out.push_back(record(t));
    return out;
}

// The bytes of a base in the layout the editor writes.
inline std::string base(const std::vector<Texts>& texts) { return qzb::base_bytes(records(texts)).value(); }

// Six sound records, correct letters b a c d a b.
inline std::vector<Texts> six() {
    return {
        {"Сколько дней в високосном году?", "365", "366", "364", "367", "b"},
        {"Столица Франции?", "Париж", "Лион", "Марсель", "Ницца", "a"},
        {"Сколько ног у паука?", "Шесть", "Десять", "Восемь", "Двенадцать", "c"},
        {"Какая планета ближе всего к Солнцу?", "Венера", "Марс", "Земля", "Меркурий", "d"},
        {"Кто написал роман \"Война и мир\"?", "Толстой", "Пушкин", "Гоголь", "Чехов", "a"},
        {"Сколько будет 2 + 2?", "3", "4", "5", "6", "b"},
    };
}

// `n` distinct sound records with the letters in turn.
inline std::vector<Texts> many(std::size_t n) {
    std::vector<Texts> out;
    for (std::size_t i = 0; i < n; ++i) {
        std::string k = std::to_string(i + 1);
        out.push_back({"Вопрос номер " + k + "?", "Один " + k, "Два " + k, "Три " + k, "Четыре " + k,
                       std::string(1, static_cast<char>('a' + i % 4))});
    }
    return out;
}

using testing_support::TempDir;

inline void write(const std::string& path, std::string_view bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The tool's reading of `bytes` (the placed reading) against the programs' load_base of the
// same bytes: the same records, and for a damaged base the same "Input past end of file" offset.
inline void expect_read_as_the_programs_do(const std::string& bytes, const std::string& name) {
    EXPECT_EQ(bases::properties::check_placed_reading(bytes), "") << name;
}

// What one qzb command did, run in-process as the program runs it.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

inline Outcome call(std::vector<std::string> args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    int status = qzb::run(args, in, out, err);
    return {status, out.str(), err.str()};
}

}  // namespace qzb_test
