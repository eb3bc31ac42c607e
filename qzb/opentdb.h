#pragma once
// The Open Trivia Database's JSON (opentdb.com/api.php): {"response_code": 0, "results": [{
// "type": "multiple", "difficulty": "easy", "question": ..., "correct_answer": ...,
// "incorrect_answers": [...]}]}, or the array of results alone. HTML character references in
// the texts are decoded; the difficulty easy, medium or hard is the round 1, 2 or 3, so that
// such a file can feed a set. The right answer goes to a place that the question's text
// chooses (the same every time), as the database lists it apart from the wrong ones.
#include <string_view>

#include "qzb/foreign.h"

namespace qzb {

ForeignRead read_opentdb(std::u32string_view text);

// Whether a JSON text is the database's (an object, or an array of objects with
// "correct_answer") rather than qzb's own array of questions.
bool looks_like_opentdb(std::u32string_view text);

}  // namespace qzb
