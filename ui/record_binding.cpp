/*
 * Builds a Binding whose getter reads the field straight from the record bytes and whose setter
 * writes it back, with text accessors for STRING fields and number accessors for every other type.
 */
#include "ui/record_binding.h"

#include "dictionary/record_buffer.h"

namespace fb::ui {

Binding bind_record_field(std::span<char> record, const dict::FieldDef& field) {
    char* bytes = record.data();
    // Both lambdas keep the field's address as well as the bytes, so the field definition must
    // outlive the binding too.
    const dict::FieldDef* f = &field;
    if (field.type == dict::FieldType::STRING)
        return Binding{[bytes, f] { return Value{std::string(dict::read_text(*f, bytes))}; },
                       [bytes, f](const Value& v) { dict::write_text(*f, bytes, text_of(v)); }};
    return Binding{[bytes, f] { return Value{dict::read_number(*f, bytes)}; },
                   [bytes, f](const Value& v) { dict::write_number(*f, bytes, number_of(v)); }};
}

}  // namespace fb::ui
