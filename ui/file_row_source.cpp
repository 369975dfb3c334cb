/*
 * Walks a file's rows for a list through its file manager, with an optional range on each sort
 * order. Each ranged read first copies the record buffer, then does the manager's read.
 * keep_inside then checks the row's first key field against the range and restores the copy when
 * no row is found or the row lies outside. A seek or reposition that lands below the range
 * restarts at its low end through set_key_start. The range function is called again at the start
 * of every walk.
 */
#include "ui/file_row_source.h"

#include <algorithm>
#include <cstdlib>

#include "dictionary/picture.h"
#include "dictionary/record_buffer.h"
#include "ui/display_format.h"
#include "ui/text.h"

namespace fb::ui {

FileRowSource::FileRowSource(dict::FileManager& file, std::vector<std::uint8_t> keys)
    : file_(file), keys_(std::move(keys)) {
    // An empty key list becomes key 0, so orders() is at least 1 and key() always has an entry to
    // index.
    if (keys_.empty()) keys_.push_back(0);
}

void FileRowSource::set_order(int order) {
    // With 2 orders, asking for 5 gives 1 and asking for -1 gives 0.
    order_ = std::clamp(order, 0, orders() - 1);
}

void FileRowSource::set_range(int order, std::function<std::optional<KeyRange>()> range) {
    if (order < 0 || order >= orders()) return;
    // The vector grows to one slot per order; orders that never got a range keep an empty
    // function, which range() treats as the whole file.
    ranges_.resize(keys_.size());
    ranges_[order] = std::move(range);
}

std::optional<KeyRange> FileRowSource::range() const {
    if (order_ >= static_cast<int>(ranges_.size()) || !ranges_[order_]) return std::nullopt;
    return ranges_[order_]();
}

// Both ends count as inside: with range 10..20, the value 20 is Inside and 21 is Above.
FileRowSource::Place FileRowSource::place(const KeyRange& range) const {
    const auto keys = dict::keys_of(file_.file());
    const dict::FieldDef& f = dict::fields_of(file_.file())[keys[key()].components[0]];
    const double value = dict::read_number(f, file_.buffer().data());
    if (value < static_cast<double>(range.low)) return Place::Below;
    if (value > static_cast<double>(range.high)) return Place::Above;
    return Place::Inside;
}

// All key fields are padded to their lowest before the first one is written, so a seek lands on
// the first row whose first field is at least `value`.
void FileRowSource::set_key_start(std::int64_t value) {
    const auto keys = dict::keys_of(file_.file());
    const auto fields = dict::fields_of(file_.file());
    const dict::KeyDef& k = keys[key()];
    char* record = file_.buffer().data();
    for (std::uint16_t component : k.fields()) {
        const dict::FieldDef& f = fields[component];
        std::fill_n(record + f.offset, f.width, f.padding());
    }
    dict::write_number(fields[k.components[0]], record, static_cast<double>(value));
}

bool FileRowSource::keep_inside(bool found, const KeyRange& range, const std::string& before) {
    if (found && place(range) == Place::Inside) return true;
    // A failed or out-of-range read leaves the buffer holding the row it held before the read.
    std::copy(before.begin(), before.end(), file_.buffer().begin());
    return false;
}

bool FileRowSource::first() {
    const auto r = range();
    if (!r) return file_.first(key(), kStep);
    const std::string before(file_.buffer().begin(), file_.buffer().end());
    set_key_start(r->low);
    // A range with low above high is empty and reads nothing.
    return keep_inside(r->low <= r->high && file_.seek(key(), kStep), *r, before);
}

bool FileRowSource::last() {
    const auto r = range();
    if (!r) return file_.last(key(), kStep);
    const std::string before(file_.buffer().begin(), file_.buffer().end());
    // The row before the first one past the range's end.
    set_key_start(r->high + 1);
    // With range 10..20 it seeks 21 and steps back one row. When no row lies at or after 21, it
    // takes the file's last row instead, and keep_inside rejects it if that row is below 10.
    const bool found = r->low <= r->high && (file_.seek(key(), kStep) ? file_.previous(kStep)
                                                                      : file_.last(key(), kStep));
    return keep_inside(found, *r, before);
}

bool FileRowSource::step(bool forward) {
    const auto r = range();
    if (!r) return forward ? file_.next(kStep) : file_.previous(kStep);
    const std::string before(file_.buffer().begin(), file_.buffer().end());
    // A step past either end reads a row outside the range, which counts as none.
    return keep_inside(forward ? file_.next(kStep) : file_.previous(kStep), *r, before);
}

bool FileRowSource::seek(const std::string& value) {
    const auto r = range();
    if (!r) return seek_value(value);
    const std::string before(file_.buffer().begin(), file_.buffer().end());
    bool found = seek_value(value);
    // A value typed below the range moves to its low end; a value above the range is rejected by
    // keep_inside.
    if (found && place(*r) == Place::Below) {
        set_key_start(r->low);
        found = file_.seek(key(), kStep);
    }
    return keep_inside(found, *r, before);
}

bool FileRowSource::seek_value(const std::string& value) {
    const auto keys = dict::keys_of(file_.file());
    const auto fields = dict::fields_of(file_.file());
    // A key number beyond the file's keys fails before the buffer is touched.
    if (key() >= keys.size()) return false;
    const dict::KeyDef& k = keys[key()];
    char* record = file_.buffer().data();
    for (std::uint16_t component : k.fields()) {
        const dict::FieldDef& f = fields[component];
        std::fill_n(record + f.offset, f.width, f.padding());
    }
    const dict::FieldDef& f = fields[k.components[0]];
    switch (f.type) {
        case dict::FieldType::STRING: {
            // A text field shown through a number picture (an account number
            // shown zero-filled) is looked for as it is stored: what was typed
            // read through that picture, or as typed when it does not read.
            std::optional<std::string> stored;
            if (const auto p = dict::Picture::parse(f.picture);
                p && p->kind() == dict::Picture::Kind::Number)
                stored = dict::parse_text(*p, value);
            dict::write_text(f, record, stored ? *stored : value);
            break;
        }
        case dict::FieldType::DATE: {
            // The typed date is read through the d6 picture; text that does not read writes 0.
            std::optional<Value> day = read_value(trim_right(value), "d6", Value{0.0});
            dict::write_number(f, record, day ? number_of(*day) : 0.0);
            break;
        }
        default:
            // Other field types take the text as a number; text that strtod cannot read gives 0.
            dict::write_number(f, record, std::strtod(value.c_str(), nullptr));
            break;
    }
    return file_.seek(key(), kStep);
}

bool FileRowSource::reposition(const Position& position) {
    const auto r = range();
    if (!r) return !position.empty() && file_.reposition(key(), position, kStep);
    const std::string before(file_.buffer().begin(), file_.buffer().end());
    bool found = !position.empty() && file_.reposition(key(), position, kStep);
    if (found && place(*r) == Place::Below) {
        set_key_start(r->low);
        found = file_.seek(key(), kStep);
    }
    return keep_inside(found, *r, before);
}

bool FileRowSource::fetch(const Position& position) {
    // Unlike the walk, this read does not skip memos and ignores the range.
    return !position.empty() && file_.reposition(key(), position);
}

bool FileRowSource::reposition_buffer() {
    const auto r = range();
    const std::string before(file_.buffer().begin(), file_.buffer().end());
    // The row the manager wrote or read last when it is still there, else the
    // first row at or after the buffer's key value.
    Position p = file_.position(key());
    // Falls back to seeking the key value already in the buffer.
    bool found = (!p.empty() && file_.reposition(key(), p, kStep)) || file_.seek(key(), kStep);
    if (!r) return found;
    if (found && place(*r) == Place::Below) {
        set_key_start(r->low);
        found = file_.seek(key(), kStep);
    }
    return keep_inside(found, *r, before);
}

}  // namespace fb::ui
