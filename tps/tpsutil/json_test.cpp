/*
 * Pins what the JSON writer prints. json_string escapes quotes, backslashes and control bytes but
 * passes UTF-8 through unchanged. json_real prints enough digits for strtod to give back the same
 * double, no fraction for whole values, and null for NaN and infinities. base64 matches padded
 * reference pairs.
 */
#include "tps/tpsutil/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace fb::tps::tpsutil {
namespace {

TEST(TpsutilJson, StringsAreEscaped) {
    EXPECT_EQ(json_string("a\"b\\c\nd\te"), "\"a\\\"b\\\\c\\nd\\te\"");
    EXPECT_EQ(json_string(std::string("x\0y\x1f", 4)), "\"x\\u0000y\\u001f\"");
    EXPECT_EQ(json_string("\xD0\x81\xD0\xB6"), "\"\xD0\x81\xD0\xB6\"");  // UTF-8 kept
}

TEST(TpsutilJson, RealsReadBackExactly) {
    // -0.0 compares equal to 0.0, so this loop alone cannot tell whether the sign survived.
    for (double v : {0.1, 1.0 / 3.0, -2.5e-300, 1e21, 123456789.123456789, -0.0}) {
        const std::string s = json_real(v);
        EXPECT_EQ(std::strtod(s.c_str(), nullptr), v) << s;
    }
    // Seventeen significant digits rather than the shortest form 0.1; the true flag prints a
    // float's value with float precision instead.
    EXPECT_EQ(json_real(0.1), "0.10000000000000001");
    EXPECT_EQ(json_real(2.0), "2");
    EXPECT_EQ(json_real(0.1f, true), "0.100000001");
    EXPECT_EQ(json_real(NAN), "null");
    EXPECT_EQ(json_real(-INFINITY), "null");
}

TEST(TpsutilJson, Base64) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
    for (auto c : cases)
        EXPECT_EQ(base64(c.in), c.out);
    EXPECT_EQ(base64(std::string("\xFF\x00\x80", 3)), "/wCA");
}

}  // namespace
}  // namespace fb::tps::tpsutil
