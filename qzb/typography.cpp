#include "qzb/typography.h"

#include <optional>
#include <string>

#include "qzb/text.h"

namespace qzb {
namespace {

// The kind of a typographic character, if it is one.
std::optional<std::size_t> kind_of(char32_t c) {
    switch (c) {
        case 0xAB: case 0xBB: case 0x201E: case 0x201C: case 0x201D: case 0x201F: return 0;  // quotes
        case 0x2018: case 0x2019: case 0x201A: return 1;                                  // single quotes
        case 0x2014: case 0x2013: case 0x2012: case 0x2015: case 0x2212: return 2;        // dashes, minus
        case 0x2026: return 3;                                                            // ellipsis
        case 0xA0: case 0x202F: case 0x2007: case 0x2009: return 4;                       // no-break, thin spaces
        case 0xAD: return 5;                                                              // soft hyphen
        default: return std::nullopt;
    }
}

constexpr const char32_t* plain_of[Typography::kinds] = {U"\"", U"'", U"-", U"...", U" ", U""};

// One whole sentence for one character changed and one for several, {n} standing for the count.
struct Sentences {
    const char* one;
    const char* many;
    const char* refused;
};
constexpr Sentences sentences[Typography::kinds] = {
    {"1 typographic quote (« » „ “ ”) was changed to the plain double quote \"",
     "{n} typographic quotes (« » „ “ ”) were changed to the plain double quote \"",
     "this typographic quote (« » „ “ ”) is refused under --strict: write the plain double quote \" instead"},
    {"1 typographic apostrophe (‘ ’) was changed to the plain apostrophe '",
     "{n} typographic apostrophes (‘ ’) were changed to the plain apostrophe '",
     "this typographic apostrophe (‘ ’) is refused under --strict: write the plain apostrophe ' instead"},
    {"1 dash (— –) was changed to the hyphen -", "{n} dashes (— –) were changed to the hyphen -",
     "this dash (— –) is refused under --strict: write the hyphen - instead"},
    {"1 ellipsis (…) was changed to three full stops ...", "{n} ellipses (…) were changed to three full stops ...",
     "this ellipsis (…) is refused under --strict: write three full stops ... instead"},
    {"1 non-breaking or thin space was changed to a blank", "{n} non-breaking or thin spaces were changed to blanks",
     "this non-breaking or thin space is refused under --strict: write a blank instead"},
    {"1 soft hyphen was removed", "{n} soft hyphens were removed",
     "this soft hyphen is refused under --strict: remove it"},
};

}  // namespace

void Typography::plain(SourceRecord& record, std::vector<Problem>& problems) {
    for (std::size_t f = 0; f < 5; ++f) {
        SourceText& text = record.fields[f];
        bool any = false;
        for (char32_t c : text.chars) any = any || kind_of(c).has_value();
        if (!any) continue;
        SourceText out;
        out.start = text.start;
        for (std::size_t i = 0; i < text.chars.size(); ++i) {
            const Pos at = i < text.at.size() ? text.at[i] : text.start;
            auto kind = kind_of(text.chars[i]);
            if (!kind) {
                out.chars.push_back(text.chars[i]);
                out.at.push_back(at);
                continue;
            }
            if (strict_) {
                problems.push_back(Problem{at, describe_char(text.chars[i]) + ": " + sentences[*kind].refused});
                out.chars.push_back(text.chars[i]);
                out.at.push_back(at);
                continue;
            }
            if (counts_[*kind]++ == 0) first_[*kind] = at;
            for (const char32_t* p = plain_of[*kind]; *p; ++p) {
                out.chars.push_back(*p);
                out.at.push_back(at);
            }
        }
        text = std::move(out);
    }
}

std::vector<Problem> Typography::warnings() const {
    std::vector<Problem> out;
    for (std::size_t k = 0; k < kinds; ++k) {
        if (counts_[k] == 0) continue;
        std::string message = counts_[k] == 1 ? sentences[k].one : sentences[k].many;
        if (auto n = message.find("{n}"); n != std::string::npos) message.replace(n, 3, std::to_string(counts_[k]));
        out.push_back(Problem{first_[k], message});
    }
    return out;
}

}  // namespace qzb
