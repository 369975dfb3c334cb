#include "tps/tpsutil/json_read.h"

#include <gtest/gtest.h>

#include "tps/tpsutil/json.h"

namespace fb::tps::tpsutil {
namespace {

TEST(TpsutilJsonRead, ReadsWhatTheWriterWrites) {
    // The text mixes a quote, a backslash, control characters and a byte below 0x20 with a
    // two-byte UTF-8 sequence, so each kind of escape json_string emits is read back.
    const std::string text = std::string("a\"b\\c\nd\te\x01 ") + "\xD0\x81";
    JsonObject o;
    std::string why;
    // The space after the closing brace checks that white space may follow the object; members
    // come back in written order, which lets the checks below index o by position.
    ASSERT_TRUE(parse_json_object("{" + json_string("k") + ":" + json_string(text) +
                                      ", \"n\":-1.5e3, \"z\":null, \"t\":true, \"a\":[1, \"x\"]} ",
                                  o, why))
        << why;
    ASSERT_EQ(o.size(), 5u);
    EXPECT_EQ(o[0].second.text, text);
    EXPECT_EQ(o[1].second.kind, JsonValue::Kind::Number);
    EXPECT_EQ(o[1].second.text, "-1.5e3");
    EXPECT_EQ(o[2].second.kind, JsonValue::Kind::Null);
    EXPECT_TRUE(o[3].second.boolean);
    ASSERT_EQ(o[4].second.items.size(), 2u);
    EXPECT_EQ(o[4].second.items[1].text, "x");
}

TEST(TpsutilJsonRead, EscapesAndSurrogatePairsBecomeUtf8) {
    JsonObject o;
    std::string why;
    ASSERT_TRUE(parse_json_object(R"({"s":"\u0401\u00e9\ud83d\ude00\/"})", o, why)) << why;
    EXPECT_EQ(o[0].second.text, "\xD0\x81\xC3\xA9\xF0\x9F\x98\x80/");
}

TEST(TpsutilJsonRead, MalformedTextIsRefused) {
    // Each entry fails for its own reason: truncation, a trailing comma or text, an unquoted name,
    // a leading zero, a bare point, a lone surrogate, an unknown escape, nesting, a repeated name
    // or a raw tab; why must be filled every time.
    for (const char* bad :
         {"", "{", "{\"a\":}", "{\"a\":1,}", "{\"a\":1} x", "{a:1}", "{\"a\":01}", "{\"a\":1.}",
          "{\"a\":\"\\ud800\"}", "{\"a\":\"\\q\"}", "{\"a\":{\"b\":1}}", "{\"a\":[[1]]}",
          "{\"a\":\"x", "{\"a\":tru}", "{\"a\":1, \"a\":2}", "{\"a\":\"tab\there\"}"}) {
        JsonObject o;
        std::string why;
        EXPECT_FALSE(parse_json_object(bad, o, why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
}

TEST(TpsutilJsonRead, Base64RoundTrips) {
    const std::string bytes("\x00\x01\x02\xFF\x80 abc", 9);
    // n runs from 0 to 9, so the lengths cover every remainder modulo 3 and with it every padding
    // case.
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
        std::string back;
        ASSERT_TRUE(base64_decode(base64(bytes.substr(0, n)), back));
        EXPECT_EQ(back, bytes.substr(0, n));
    }
    std::string out;
    // A '$' lies outside the alphabet, and five characters leave one over a group of four, which
    // no byte count can produce.
    EXPECT_FALSE(base64_decode("ab$d", out));
    EXPECT_FALSE(base64_decode("abcde", out));
}

}  // namespace
}  // namespace fb::tps::tpsutil
