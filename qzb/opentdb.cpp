#include "qzb/opentdb.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qzb/json_text.h"
#include "qzb/text.h"
#include "text/messages.h"

namespace qzb {

using text::tr;
namespace {

struct Member;

struct Value {
    enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
    std::u32string string;  // a string, or a number or true/false as written
    std::vector<Value> items;
    std::vector<Member> members;  // an object's, in order
    Pos at;

    const Value* member(std::u32string_view name) const;
};

// A member of an object: a struct of its own, complete after Value, as std::pair<..., Value>
// inside Value is not with every standard library.
struct Member {
    std::u32string name;
    Value value;
};

const Value* Value::member(std::u32string_view name) const {
    for (const Member& m : members) {
        if (m.name == name) return &m.value;
    }
    return nullptr;
}

class Json {
public:
    Json(std::u32string_view text, std::vector<Problem>& problems) : text_(text), problems_(problems) {}

    std::optional<Value> document() {
        space();
        auto v = value(0);
        if (!v) return std::nullopt;
        space();
        if (i_ < text_.size()) return fail(tr("nothing may follow the JSON value"));
        return v;
    }

private:
    std::optional<Value> fail(const std::string& message) {
        problems_.push_back(Problem{pos_, message});
        return std::nullopt;
    }
    char32_t peek(std::size_t k = 0) const { return i_ + k < text_.size() ? text_[i_ + k] : 0xFFFFFFFF; }
    void advance() {
        const char32_t c = text_[i_++];
        if (c == '\n') {
            ++pos_.line;
            pos_.column = 1;
        } else {
            ++pos_.column;
        }
    }
    void space() {
        while (peek() == ' ' || peek() == '\t' || peek() == '\r' || peek() == '\n') advance();
    }

    std::optional<Value> value(int depth) {
        if (depth > 64) return fail(tr("the JSON nests too deep"));
        Value v;
        v.at = pos_;
        const char32_t c = peek();
        if (c == '{') {
            v.kind = Value::Kind::Object;
            advance();
            space();
            if (peek() == '}') {
                advance();
                return v;
            }
            for (;;) {
                space();
                if (peek() != '"') return fail(tr("expected a key in double quotes"));
                auto key = string();
                if (!key) return std::nullopt;
                space();
                if (peek() != ':') return fail(tr("expected \":\""));
                advance();
                space();
                auto member = value(depth + 1);
                if (!member) return std::nullopt;
                v.members.push_back(Member{std::move(*key), std::move(*member)});
                space();
                if (peek() == ',') {
                    advance();
                    continue;
                }
                if (peek() != '}') return fail(tr("expected \",\" or \"}\""));
                advance();
                return v;
            }
        }
        if (c == '[') {
            v.kind = Value::Kind::Array;
            advance();
            space();
            if (peek() == ']') {
                advance();
                return v;
            }
            for (;;) {
                space();
                auto item = value(depth + 1);
                if (!item) return std::nullopt;
                v.items.push_back(std::move(*item));
                space();
                if (peek() == ',') {
                    advance();
                    continue;
                }
                if (peek() != ']') return fail(tr("expected \",\" or \"]\""));
                advance();
                return v;
            }
        }
        if (c == '"') {
            v.kind = Value::Kind::String;
            auto s = string();
            if (!s) return std::nullopt;
            v.string = std::move(*s);
            return v;
        }
        while (i_ < text_.size() && ((peek() >= 'a' && peek() <= 'z') || (peek() >= '0' && peek() <= '9') ||
                                     peek() == '-' || peek() == '+' || peek() == '.' || peek() == 'E')) {
            v.string.push_back(peek());
            advance();
        }
        if (v.string == U"null") v.kind = Value::Kind::Null;
        else if (v.string == U"true" || v.string == U"false") v.kind = Value::Kind::Bool;
        else if (!v.string.empty() && (v.string[0] == '-' || (v.string[0] >= '0' && v.string[0] <= '9'))) v.kind = Value::Kind::Number;
        else return fail(tr("expected a JSON value"));
        return v;
    }

    std::optional<std::u32string> string() {
        const Pos start = pos_;
        advance();
        std::u32string out;
        for (;;) {
            if (i_ >= text_.size()) {
                problems_.push_back(Problem{start, tr("this text is never closed")});
                return std::nullopt;
            }
            const char32_t c = peek();
            if (c == '"') {
                advance();
                return out;
            }
            if (c != '\\') {
                out.push_back(c);
                advance();
                continue;
            }
            const Pos at = pos_;
            advance();
            std::string why;
            bool whole = false;
            struct Here {  // the escape reader's cursor on this text
                Json& json;
                char32_t peek(std::size_t k = 0) const { return json.peek(k); }
                void advance() { json.advance(); }
            } here{*this};
            const auto ch = read_json_escape(here, why, whole);
            if (!ch) {
                problems_.push_back(Problem{whole ? at : pos_, why});
                return std::nullopt;
            }
            out.push_back(*ch);
        }
    }

    std::u32string_view text_;
    std::vector<Problem>& problems_;
    std::size_t i_ = 0;
    Pos pos_;
};

// The place of the right answer among four: from a hash of the question's text, so that the
// right answers spread over a to d and an import gives the same base every time.
std::size_t place_of_right(std::u32string_view question) {
    std::uint32_t h = 2166136261u;
    for (char32_t c : question) {
        h ^= static_cast<std::uint32_t>(c);
        h *= 16777619u;
    }
    return h % 4;
}

std::u32string text_of(const Value* v) {
    if (!v || v->kind != Value::Kind::String) return {};
    return collapse_blanks(decode_entities(v->string));
}

void result(const Value& r, ForeignRead& read) {
    if (r.kind != Value::Kind::Object) {
        read.parsed.problems.push_back(Problem{r.at, tr("each result must be an object with a question and its answers")});
        return;
    }
    const Value* question = r.member(U"question");
    const Value* correct = r.member(U"correct_answer");
    const Value* incorrect = r.member(U"incorrect_answers");
    if (!question || !correct || !incorrect || incorrect->kind != Value::Kind::Array) {
        read.parsed.problems.push_back(
            Problem{r.at, tr("this result lacks \"question\", \"correct_answer\" or \"incorrect_answers\"")});
        return;
    }
    if (const Value* type = r.member(U"type"); type && type->string == U"boolean") {
        read.unfit.push_back(Problem{r.at, tr("this is a true-or-false question, and a question of zorvo has four "
                                           "answers to choose from")});
        return;
    }
    if (incorrect->items.size() != 3) {
        read.unfit.push_back(Problem{r.at, answers_unfit(incorrect->items.size() + 1)});
        return;
    }
    std::optional<int> round;
    Pos round_at = r.at;
    if (const Value* difficulty = r.member(U"difficulty")) {
        round_at = difficulty->at;
        if (difficulty->string == U"easy") round = 1;
        else if (difficulty->string == U"medium") round = 2;
        else if (difficulty->string == U"hard") round = 3;
        else read.parsed.problems.push_back(Problem{difficulty->at, tr("the difficulty must be easy, medium or hard")});
    }
    const std::u32string q = text_of(question);
    const std::size_t right = place_of_right(q);
    std::vector<SourceText> answers;
    std::size_t wrong = 0;
    for (std::size_t a = 0; a < 4; ++a) {
        const Value* v = a == right ? correct : &incorrect->items[wrong++];
        answers.push_back(placed_text(text_of(v), v->at));
    }
    SourceRecord record = question_record(placed_text(q, question->at), answers, right, r.at, round);
    record.round_at = round_at;
    read.parsed.records.push_back(std::move(record));
}

}  // namespace

bool looks_like_opentdb(std::u32string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    if (i < text.size() && text[i] == '{') return true;
    return text.find(U"\"correct_answer\"") != std::u32string_view::npos;
}

ForeignRead read_opentdb(std::u32string_view text) {
    ForeignRead read;
    Json json(text, read.parsed.problems);
    auto document = json.document();
    if (!document) return read;
    const Value* results = &*document;
    if (document->kind == Value::Kind::Object) {
        if (const Value* code = document->member(U"response_code"); code && code->string != U"0") {
            read.parsed.problems.push_back(Problem{code->at, text::format(tr("the database answered with the response code %s and sent "
                                                                                  "no questions"),
                                                                               to_utf8(code->string).c_str())});
            return read;
        }
        results = document->member(U"results");
        if (!results) {
            read.parsed.problems.push_back(Problem{document->at, tr("the object has no \"results\" array of questions")});
            return read;
        }
    }
    if (results->kind != Value::Kind::Array) {
        read.parsed.problems.push_back(Problem{results->at, tr("the questions must be a JSON array")});
        return read;
    }
    for (const Value& r : results->items) result(r, read);
    return read;
}

}  // namespace qzb
