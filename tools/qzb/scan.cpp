/*
 * Splits the bytes of a base into records of six fields and notes where each record and field
 * begins. scan_base drives a Reader whose position only moves forward: a read_field call takes one
 * field together with the separator after it, so the next call starts on the next field. When the
 * bytes run out inside a record, the fields read so far become the tail and the scan stops. Lines
 * works apart from this, turning byte offsets into line numbers.
 */
#include "tools/qzb/scan.h"

#include <algorithm>

namespace qzb {
namespace {

constexpr char ctrl_z = 26;

class Reader {
public:
    // Without a Ctrl-Z, find gives npos and min turns it into the size. The view does not own the
    // bytes, so they must outlive the Reader.
    explicit Reader(std::string_view bytes) : bytes_(bytes.substr(0, std::min(bytes.find(ctrl_z), bytes.size()))) {}

    bool at_end() const { return pos_ >= bytes_.size(); }
    std::uint64_t offset() const { return pos_; }

    // One field; nothing when it starts at the end (after the blanks before it).
    std::optional<Field> read_field() {
        while (!at_end() && bytes_[pos_] == ' ') ++pos_;
        // A separator as the last byte opens no empty field after it: "a," gives "a" and then
        // nothing.
        if (at_end()) return std::nullopt;
        Field field;
        field.offset = pos_;
        if (bytes_[pos_] == '"') read_quoted(field);
        else read_bare(field);
        return field;
    }

private:
    // Called with pos_ on a CR. Taking the LF as well keeps it from starting the next field, where
    // it would count as dropped.
    void line_break() {
        ++pos_;
        if (!at_end() && bytes_[pos_] == '\n') ++pos_;
    }

    void read_quoted(Field& field) {
        field.quoted = true;
        // The next quote closes the field whatever lies between, commas and line breaks included.
        // A doubled quote is no escape: "a""b" reads as the field a, ended as Glued, and then the
        // field b.
        std::size_t close = bytes_.find('"', pos_ + 1);
        if (close == std::string_view::npos) {
            field.text = std::string(bytes_.substr(pos_ + 1));
            pos_ = bytes_.size();
            field.unclosed = true;
            field.ending = Ending::End;
            return;
        }
        field.text = std::string(bytes_.substr(pos_ + 1, close - pos_ - 1));
        pos_ = close + 1;
        while (!at_end() && bytes_[pos_] == ' ') ++pos_;
        if (at_end()) {
            field.ending = Ending::End;
        } else if (bytes_[pos_] == ',') {
            ++pos_;
            field.ending = Ending::Comma;
        } else if (bytes_[pos_] == '\r') {
            line_break();
            field.ending = Ending::LineBreak;
        } else {
            // pos_ stays on this byte, since it belongs to the next field.
            field.ending = Ending::Glued;
        }
    }

    void read_bare(Field& field) {
        std::string& text = field.text;
        field.ending = Ending::End;
        while (!at_end()) {
            char c = bytes_[pos_];
            if (c == ',') {
                ++pos_;
                field.ending = Ending::Comma;
                break;
            }
            if (c == '\r') {
                line_break();
                field.ending = Ending::LineBreak;
                break;
            }
            if (c == '\n') {
                // An LF that follows no CR is dropped with every LF and CR right after it.
                if (!field.dropped_lf) field.dropped_lf = pos_;
                while (!at_end() && (bytes_[pos_] == '\n' || bytes_[pos_] == '\r')) ++pos_;
                // The field goes on after the run: "ab", LF, CR, "cd" is one field, "abcd".
                continue;
            }
            if (c != '\0') text.push_back(c);
            ++pos_;
        }
        std::size_t first = text.find_first_not_of(" \t");
        if (first == std::string::npos) {
            text.clear();
            return;
        }
        // Tabs are trimmed in front but kept at the end. The end is cut first because first is an
        // index into the untrimmed front.
        text.erase(text.find_last_not_of(' ') + 1);
        text.erase(0, first);
    }

    std::string_view bytes_;
    std::size_t pos_ = 0;
};

}  // namespace

bases::Record PlacedRecord::record() const {
    bases::Record r;
    for (std::size_t f = 0; f < 6; ++f) r.fields[f] = fields[f].text;
    return r;
}

Scan scan_base(std::string_view bytes) {
    Scan scan;
    scan.size = bytes.size();
    Reader reader(bytes);
    // The end is tested only before a record, never between its fields.
    while (!reader.at_end()) {
        PlacedRecord record;
        record.offset = reader.offset();
        std::size_t got = 0;
        for (; got < 6; ++got) {
            std::optional<Field> field = reader.read_field();
            if (!field) break;
            record.fields[got] = std::move(*field);
        }
        // A lone CR LF left after the last full record lands here too: it reads as one empty
        // field, then nothing, and makes a blank tail.
        if (got < 6) {
            Tail tail;
            tail.offset = record.offset;
            tail.fields.assign(record.fields.begin(), record.fields.begin() + static_cast<std::ptrdiff_t>(got));
            tail.blank = true;
            for (std::uint64_t i = tail.offset; i < reader.offset(); ++i) {
                char c = bytes[i];
                if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\0') tail.blank = false;
            }
            scan.tail = std::move(tail);
            break;
        }
        scan.records.push_back(std::move(record));
    }
    scan.end = reader.offset();
    return scan;
}

Lines::Lines(std::string_view bytes) {
    starts_.push_back(0);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Steps over the CR of a pair so that the pair adds one start, the one after its LF.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        if (bytes[i] == '\r' || bytes[i] == '\n') starts_.push_back(i + 1);
    }
}

std::uint64_t Lines::line_of(std::uint64_t offset) const {
    auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
    return static_cast<std::uint64_t>(it - starts_.begin());
}

}  // namespace qzb
