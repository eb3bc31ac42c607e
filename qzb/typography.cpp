#include "qzb/typography.h"

#include <optional>
#include <string>

#include "qzb/text.h"
#include "text/messages.h"

namespace qzb {

using text::N_;
using text::tr;
using text::trn;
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

// The warning for `n` characters of one kind changed, one whole sentence in the language's
// plural form.
std::string changed(std::size_t kind, std::size_t n) {
    const char* form = "";
    switch (kind) {
        case 0:
            form = trn("%zu typographic quote (« » „ “ ”) was changed to the plain double quote \"",
                       "%zu typographic quotes (« » „ “ ”) were changed to the plain double quote \"", n);
            break;
        case 1:
            form = trn("%zu typographic apostrophe (‘ ’) was changed to the plain apostrophe '",
                       "%zu typographic apostrophes (‘ ’) were changed to the plain apostrophe '", n);
            break;
        case 2: form = trn("%zu dash (— –) was changed to the hyphen -", "%zu dashes (— –) were changed to the hyphen -", n); break;
        case 3:
            form = trn("%zu ellipsis (…) was changed to three full stops ...",
                       "%zu ellipses (…) were changed to three full stops ...", n);
            break;
        case 4:
            form = trn("%zu non-breaking or thin space was changed to a blank",
                       "%zu non-breaking or thin spaces were changed to blanks", n);
            break;
        default: form = trn("%zu soft hyphen was removed", "%zu soft hyphens were removed", n); break;
    }
    return text::format(form, n);
}

// Why a character of each kind is refused under --strict (translated where used).
constexpr const char* refused_because[Typography::kinds] = {
    N_("this typographic quote (« » „ “ ”) is refused under --strict: write the plain double quote \" instead"),
    N_("this typographic apostrophe (‘ ’) is refused under --strict: write the plain apostrophe ' instead"),
    N_("this dash (— –) is refused under --strict: write the hyphen - instead"),
    N_("this ellipsis (…) is refused under --strict: write three full stops ... instead"),
    N_("this non-breaking or thin space is refused under --strict: write a blank instead"),
    N_("this soft hyphen is refused under --strict: remove it"),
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
                problems.push_back(Problem{at, describe_char(text.chars[i]) + ": " + tr(refused_because[*kind])});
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
        out.push_back(Problem{first_[k], changed(k, counts_[k])});
    }
    return out;
}

}  // namespace qzb
