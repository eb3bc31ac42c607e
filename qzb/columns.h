#pragma once
// The header line of a table (TSV, CSV, a spreadsheet's text): the names its columns go by, in
// English as qzb writes them and in Russian as people write them.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace qzb {

// What a column holds: the fields 0 to 5 (question, a to d, correct), then these.
inline constexpr std::size_t topic_column = 6;  // the question's topic, read and dropped
inline constexpr std::size_t round_column = 7;  // the round, 1 to 3

struct Header {
    std::vector<std::size_t> columns;  // for each column, what it holds
    bool cyrillic_letters = false;     // the answers are headed а б в г: a correct letter а to г stands for a to d
    bool has_round = false;
};

// The columns of a header line, or nothing when it is no header: each of the six fields once,
// in any order, and a topic and a round column or none. Names are compared without case and
// blanks around them: question or вопрос; a b c d or а б в г; correct, ответ, верный (верный
// ответ, правильный ответ); topic or тема; round, раунд or тур.
std::optional<Header> header_of(const std::vector<std::u32string_view>& names);

// The Latin correct letter that a Cyrillic one stands for under a header of а б в г (А to Г
// as A to D), else the letter itself.
char32_t latin_of_cyrillic_letter(char32_t letter);

}  // namespace qzb
