#pragma once
// What the readers of other programs' question files share (Moodle's GIFT, Aiken and XML, the
// Open Trivia Database's JSON): the questions that fit a zorvo base, and those that do not
// (not four answers, not one right answer, a picture or a sound, a text longer than the
// editor takes), each with its place, which import refuses or, when asked, leaves out.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qzb/formats.h"

namespace qzb {

struct ForeignRead {
    Parsed parsed;
    std::vector<Problem> unfit;  // a question that does not fit, by its place
};

// A text whose characters all stand at `at` (a text from HTML, XML or JSON, whose characters
// are not placed one by one).
SourceText placed_text(std::u32string_view chars, Pos at);

// HTML's character references (&amp; &quot; &#039; &#x2014; &laquo; ...) as the characters.
std::u32string decode_entities(std::u32string_view html);

// The text of an HTML fragment: tags left out (a line break or a paragraph as a blank),
// character references decoded, runs of blanks as one, no blanks at the ends. `media` tells
// whether it shows a picture, a sound, a video or a file of the course (img, audio, video,
// object, embed, iframe, @@PLUGINFILE@@).
struct HtmlText {
    std::u32string text;
    bool media = false;
};
HtmlText html_text(std::u32string_view html);

// Blanks and line breaks at the ends left out and runs inside as one blank.
std::u32string collapse_blanks(std::u32string_view text);

// A question of four answers, the one at `right` (0 to 3) right, as a record placed at `at`.
SourceRecord question_record(const SourceText& question, const std::vector<SourceText>& answers, std::size_t right,
                             Pos at, std::optional<int> round);

// The round that a category's name gives: its last part ("$course$/top/zorvo/round 2") is
// "round N", "раунд N", "тур N" (N 1 to 3, any case), or easy, medium or hard.
std::optional<int> round_of_category(std::u32string_view name);

// "this question has 3 answers; a question of zorvo has four" and the like.
std::string answers_unfit(std::size_t answers);
std::string right_unfit(std::size_t right);

// Whether a text of `record` is longer than the editor takes (69, 31, 35, 31, 35): each such
// text is noted in `unfit`. Run after the typographic characters are replaced.
bool too_long(const SourceRecord& record, std::vector<Problem>& unfit);

// Moves each record with a text longer than the editor takes (69, 31, 35, 31, 35) from the
// records to the unfit ones. Run after the typographic characters are replaced.
void sort_out_too_long(ForeignRead& read);

}  // namespace qzb
