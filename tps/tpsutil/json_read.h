// Reading one line of JSON for tpsutil load: an object whose members are
// null, true, false, numbers, strings (UTF-8; \u escapes, surrogate pairs
// included) or arrays of those. Numbers keep their text, so integers are read
// exactly and decimals keep their digits.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fb::tps::tpsutil {

struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::string text;  // Number: its text; String: the UTF-8 text
    std::vector<JsonValue> items;
};

using JsonObject = std::vector<std::pair<std::string, JsonValue>>;

// Parses `line` as one JSON object (nothing but white space may follow it);
// false with `why` set when it is not one. Nested objects are refused.
bool parse_json_object(std::string_view line, JsonObject& out, std::string& why);

// Decodes base64 (padding optional, no white space); false when malformed.
bool base64_decode(std::string_view text, std::string& out);

}  // namespace fb::tps::tpsutil
