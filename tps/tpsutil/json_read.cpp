#include "tps/tpsutil/json_read.h"

#include <cstdint>

namespace fb::tps::tpsutil {

namespace {

class Reader {
  public:
    explicit Reader(std::string_view s) : s_(s) {}

    // "{}" is accepted as empty; a repeated name is found by comparing it with every member
    // already read.
    bool object(JsonObject& out) {
        out.clear();
        skip();
        if (!take('{')) return fail("a line must be a JSON object");
        skip();
        if (take('}')) return true;
        for (;;) {
            skip();
            if (peek() != '"') return fail("a member name must be a string");
            std::string name;
            if (!string(name)) return false;
            for (const auto& m : out) {
                if (m.first == name) return fail("member \"" + name + "\" given twice");
            }
            skip();
            if (!take(':')) return fail("':' expected after a member name");
            JsonValue v;
            if (!value(v, 0)) return false;
            out.emplace_back(std::move(name), std::move(v));
            skip();
            if (take(',')) continue;
            if (take('}')) break;
            return fail("',' or '}' expected");
        }
        skip();
        if (pos_ != s_.size()) return fail("text after the object");
        return true;
    }

    const std::string& why() const { return why_; }

  private:
    // Only the first reason is kept, with a 1-based column: a failure at position 0 reads "(at
    // column 1)".
    bool fail(std::string why) {
        if (why_.empty()) why_ = std::move(why) + " (at column " + std::to_string(pos_ + 1) + ")";
        return false;
    }
    char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
    // The position test stops take('\0') from stepping past the end, since peek returns '\0'
    // there.
    bool take(char c) {
        if (peek() != c || pos_ >= s_.size()) return false;
        ++pos_;
        return true;
    }
    void skip() {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n'))
            ++pos_;
    }
    // substr stops at the end of the text, so a remainder shorter than w just fails to match.
    bool word(std::string_view w) {
        if (s_.substr(pos_, w.size()) != w) return false;
        pos_ += w.size();
        return true;
    }

    // Depth is 0 for a member's value and 1 for an array item, so arrays can hold no arrays.
    bool value(JsonValue& v, int depth) {
        skip();
        const char c = peek();
        if (c == '"') {
            v.kind = JsonValue::Kind::String;
            return string(v.text);
        }
        if (c == '[') {
            if (depth > 0) return fail("arrays within arrays are not accepted");
            ++pos_;
            v.kind = JsonValue::Kind::Array;
            skip();
            if (take(']')) return true;
            for (;;) {
                JsonValue item;
                if (!value(item, depth + 1)) return false;
                v.items.push_back(std::move(item));
                skip();
                if (take(',')) continue;
                if (take(']')) return true;
                return fail("',' or ']' expected");
            }
        }
        if (c == '{') return fail("nested objects are not accepted");
        if (word("null")) {
            v.kind = JsonValue::Kind::Null;
            return true;
        }
        if (word("true") || word("false")) {
            v.kind = JsonValue::Kind::Bool;
            // After "true" the last two characters are "ue"; after "false" they are "se".
            v.boolean = s_[pos_ - 1] == 'e' && s_[pos_ - 2] == 'u';
            return true;
        }
        if (c == '-' || (c >= '0' && c <= '9')) return number(v);
        return fail("a value expected");
    }

    bool digits() {
        const std::size_t from = pos_;
        while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9')
            ++pos_;
        return pos_ > from;
    }

    // Follows the JSON number grammar: an optional minus, a single 0 or a run of digits, an
    // optional fraction, an optional exponent; "01" stops after the 0 and the caller fails at the
    // 1, and "1." fails here.
    bool number(JsonValue& v) {
        const std::size_t from = pos_;
        take('-');
        if (peek() == '0') {
            ++pos_;
        } else if (!digits()) {
            return fail("malformed number");
        }
        if (take('.') && !digits()) return fail("malformed number");
        if (peek() == 'e' || peek() == 'E') {
            ++pos_;
            if (!take('+')) take('-');
            if (!digits()) return fail("malformed number");
        }
        v.kind = JsonValue::Kind::Number;
        v.text = std::string(s_.substr(from, pos_ - from));
        return true;
    }

    // Consumes four hex digits of either case; fails when fewer than four characters remain or one
    // is not a hex digit.
    bool hex4(std::uint32_t& out) {
        if (pos_ + 4 > s_.size()) return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = s_[pos_++];
            out <<= 4;
            if (c >= '0' && c <= '9')
                out |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                out |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                out |= static_cast<std::uint32_t>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // Uses one to four bytes by range, so U+00E9 becomes 0xC3 0xA9.
    static void put_utf8(std::uint32_t cp, std::string& out) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Called with the position on the opening quote; raw bytes are copied, so UTF-8 text passes
    // through, but raw control characters below 0x20 are refused.
    bool string(std::string& out) {
        out.clear();
        ++pos_;  // the opening quote
        for (;;) {
            if (pos_ >= s_.size()) return fail("unterminated string");
            const char c = s_[pos_++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return fail("control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= s_.size()) return fail("unterminated string");
            const char e = s_[pos_++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    std::uint32_t cp = 0;
                    if (!hex4(cp)) return fail("malformed \\u escape");
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        std::uint32_t low = 0;
                        if (!word("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF)
                            return fail("unpaired surrogate in a \\u escape");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        return fail("unpaired surrogate in a \\u escape");
                    }
                    put_utf8(cp, out);
                    break;
                }
                default:
                    return fail("unknown escape in a string");
            }
        }
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    std::string why_;
};

int base64_digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

// why is set only on failure.
bool parse_json_object(std::string_view line, JsonObject& out, std::string& why) {
    Reader r(line);
    if (r.object(out)) return true;
    why = r.why();
    return false;
}

// Trailing '=' are stripped first; a length of 1 modulo 4 can't hold whole bytes. Digits add 6
// bits each and a byte is taken whenever 8 are held, so "TQ" gives 12 bits, one byte 0x4D and 4
// bits left unused.
bool base64_decode(std::string_view text, std::string& out) {
    out.clear();
    while (!text.empty() && text.back() == '=')
        text.remove_suffix(1);
    if (text.size() % 4 == 1) return false;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        const int d = base64_digit(c);
        if (d < 0) return false;
        bits = (bits << 6) | static_cast<std::uint32_t>(d);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return true;
}

}  // namespace fb::tps::tpsutil
