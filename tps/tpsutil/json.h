// Small JSON writing helpers for tpsutil: string escaping, numbers as JSON
// numbers (REAL with 17 significant digits, SREAL with 9, so both read back
// exactly), base64 for binary data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fb::tps::tpsutil {

// A JSON string literal of UTF-8 text, quotes included.
std::string json_string(std::string_view utf8);
// A REAL as a JSON number; NaN and infinities (which JSON cannot hold) as null.
std::string json_real(double value, bool single_precision = false);
std::string base64(std::string_view bytes);

}  // namespace fb::tps::tpsutil
