#pragma once
// Moodle's question files: GIFT and Aiken (text) and Moodle XML, read into the records of a
// base, and GIFT and Moodle XML written from a base or a set, so that questions go to a
// school's Moodle and come back from it. Only multiple-choice questions with one right answer
// of four fit a base; the others are reported as unfit (foreign.h).
#include <array>
#include <string>
#include <string_view>

#include "qzb/foreign.h"
#include "qzb/formats.h"

namespace qzb {

// GIFT: questions apart by blank lines, "//" comments, "::title::", "[html]" and the other
// text formats, answers in braces ("=right ~wrong", "#feedback", "%50%" weights), the escapes
// \~ \= \# \{ \} \: \\ \n, and "$CATEGORY: ..." lines, whose last part may give the round
// (round_of_category). A text after the braces makes a missing-word question, read with "___"
// where the braces stand. The answers keep their order.
ForeignRead read_gift(std::u32string_view text);

// Aiken: a question line, its answers "A. text" or "A) text" (Latin A to Z, or Cyrillic А to Г),
// and "ANSWER: B" (or "ОТВЕТ: Б").
ForeignRead read_aiken(std::u32string_view text);

// Moodle XML (<quiz><question type="multichoice">...), through expat, which also reads the
// file's own encoding. Categories give the round as in GIFT. Where qzb is built without expat
// (the web pages), the file is refused with a message saying so.
ForeignRead read_moodle_xml(std::string_view bytes);
bool moodle_xml_readable();

// What a text file (.txt) holds: a table with a header line (Csv: any separator, quoted or
// not), Aiken (a line "ANSWER: X") or GIFT (answers in braces); Csv when it tells nothing.
Format sniff_text(std::u32string_view text);

// --- Writing: records one at a time, as export_record does for its formats. ---

// GIFT: a comment line first; a "$CATEGORY: $course$/top/zorvo/round N" line before a set's
// round; each question as "text {=right ~wrong ~wrong ~wrong}", the answers in their order.
void gift_start(std::string& out);
void gift_category(int round, std::string& out);
void gift_record(const std::array<std::string, 6>& fields, std::string& out);

// Moodle XML: multiple choice, one answer, not shuffled, numbered ABCD, plain text; a category
// question before a set's round.
void xml_start(std::string& out);
void xml_category(int round, std::string& out);
void xml_record(const std::array<std::string, 6>& fields, std::size_t index, std::string& out);
void xml_finish(std::string& out);

}  // namespace qzb
