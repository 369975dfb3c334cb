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
    if (keys_.empty()) keys_.push_back(0);
}

void FileRowSource::set_order(int order) {
    order_ = std::clamp(order, 0, orders() - 1);
}

bool FileRowSource::seek(const std::string& value) {
    const auto keys = dict::keys_of(file_.file());
    const auto fields = dict::fields_of(file_.file());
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
            std::optional<Value> day = read_value(trim_right(value), "d6", Value{0.0});
            dict::write_number(f, record, day ? number_of(*day) : 0.0);
            break;
        }
        default:
            dict::write_number(f, record, std::strtod(value.c_str(), nullptr));
            break;
    }
    return file_.seek(key(), kStep);
}

bool FileRowSource::reposition(const Position& position) {
    return !position.empty() && file_.reposition(key(), position, kStep);
}

bool FileRowSource::fetch(const Position& position) {
    return !position.empty() && file_.reposition(key(), position);
}

bool FileRowSource::reposition_buffer() {
    // The row the manager wrote or read last when it is still there, else the
    // first row at or after the buffer's key value.
    Position p = file_.position(key());
    if (!p.empty() && file_.reposition(key(), p, kStep)) return true;
    return file_.seek(key(), kStep);
}

}  // namespace fb::ui
