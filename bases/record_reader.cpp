/*
 * Hands out six-field records one by one, each field with its offset, line and ending, on top of
 * the field reader that loading uses. Each call of next pulls bytes through one shared Source, so
 * calls continue where the last stopped. Once next returns false it stays false, and the end
 * position, any unfinished record and the bytes after a Ctrl-Z can be asked for.
 */
#include "bases/record_reader.h"

#include "bases/reader.h"

namespace bases {

Record PlacedRecord::record() const {
    Record r;
    for (std::size_t f = 0; f < 6; ++f) r.fields[f] = fields[f].text;
    return r;
}

RecordReader::RecordReader(int fd, std::uint64_t size_hint)
    : source_(std::make_unique<detail::Source>(fd, 64 * 1024, size_hint)) {
    source_->count_lines();
}

RecordReader::RecordReader(std::string_view bytes, std::size_t chunk)
    : source_(std::make_unique<detail::Source>(bytes, chunk)) {
    source_->count_lines();
}

// Defined here because destroying source_ needs the complete detail::Source.
RecordReader::~RecordReader() = default;

int RecordReader::read_error() const { return source_->error(); }
bool RecordReader::ended_at_ctrl_z() const { return source_->ended_at_ctrl_z(); }

// One field by read_field, with its place; false when it starts at the end.
bool RecordReader::read_placed(PlacedField& field) {
    detail::Source& s = *source_;
    // read_field skips blanks too, but skipping them first makes the offset and line those of the
    // field's first real byte.
    detail::skip_blanks(s);
    field.offset = s.offset();
    field.line = s.line();
    field.quoted = s.peek() == '"';
    // read_field sets this only while it is empty, so a reused record would keep an old offset.
    field.dropped_lf.reset();
    const detail::FieldEnd end = detail::read_field(s, &field.text, &field.dropped_lf);
    field.end = end.term;
    field.ending = end.ending;
    return !end.past_end;
}

void RecordReader::finish() {
    done_ = true;
    end_ = source_->offset();
    end_line_ = source_->line();
}

bool RecordReader::next(PlacedRecord& record) {
    if (done_) return false;
    detail::Source& s = *source_;
    // The end is tested only before a record, never between its fields.
    if (s.peek() == -1) {
        finish();
        return false;
    }
    record.number = count_ + 1;
    record.offset = s.offset();
    record.line = s.line();
    for (std::size_t f = 0; f < 6; ++f) {
        const bool read = read_placed(record.fields[f]);
        // Tested before `read`, since a read error also looks like the end of the bytes.
        if (s.failed()) {
            finish();
            return false;
        }
        if (!read) {
            Unfinished u;
            u.number = record.number;
            u.offset = record.offset;
            u.line = record.line;
            // Empty when only blanks follow the last record: peek sees a byte, yet field 0 starts
            // at the end.
            for (std::size_t g = 0; g < f; ++g) u.fields.push_back(std::move(record.fields[g]));
            unfinished_ = std::move(u);
            finish();
            return false;
        }
    }
    ++count_;
    return true;
}

RecordReader::Hidden RecordReader::read_past_end() {
    Hidden hidden;
    source_->read_past_end([&hidden](std::string_view piece) {
        hidden.bytes += piece.size();
        if (!hidden.text) {
            // The length 6 keeps the NUL in the set.
            hidden.text = piece.find_first_not_of(std::string_view("\x1a \t\r\n\0", 6)) != std::string_view::npos;
        }
    });
    return hidden;
}

}  // namespace bases
