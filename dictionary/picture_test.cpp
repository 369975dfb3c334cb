/*
 * Tests the picture module through its public calls: token reading, formatting of numbers, text,
 * dates and times, reading typed text back, and the text-field path of parse_text. Most tests are
 * tables of picture, input and expected output checked in a loop, with the inputs echoed in
 * failure messages. Cyrillic month names are written in UTF-8 and converted to Windows-1251 with
 * the platform code page functions before they reach the code under test. One test formats values
 * and parses the shown text back to check that the two directions agree.
 */
#include "dictionary/picture.h"

#include "dictionary/day_number.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace fb::dict {
namespace {

// Flags a token that fails to parse but still returns a default Picture (text kind, width 0), so
// the rest of the table runs.
Picture pic(const char* token) {
    auto p = Picture::parse(token);
    EXPECT_TRUE(p) << token;
    return p.value_or(Picture{});
}

TEST(Picture, ReadsTokens) {
    const auto p = pic("n-_15.2b");
    EXPECT_EQ(p.kind(), Picture::Kind::Number);
    EXPECT_EQ(p.width(), 15);
    EXPECT_EQ(p.decimals(), 2);
    EXPECT_TRUE(p.allows_minus());
    EXPECT_EQ(p.fill(), ' ');
    EXPECT_FALSE(p.thousands());
    EXPECT_TRUE(p.blank_when_zero());

    const auto z = pic("n09b");
    EXPECT_EQ(z.fill(), '0');
    EXPECT_EQ(z.width(), 9);
    EXPECT_FALSE(z.thousands());
    EXPECT_FALSE(z.allows_minus());

    const auto c = pic("n-19.2b");
    EXPECT_TRUE(c.thousands());
    EXPECT_EQ(c.width(), 19);

    EXPECT_EQ(pic("n10").width(), 10);  // a leading '1' is width, not fill
    EXPECT_EQ(pic("@s255").kind(), Picture::Kind::Text);
    EXPECT_EQ(pic("s255").width(), 255);
    EXPECT_EQ(pic("D6").kind(), Picture::Kind::Date);
    EXPECT_TRUE(pic("d6b").blank_when_zero());
    EXPECT_EQ(pic("D4").kind(), Picture::Kind::LongDate);
    EXPECT_EQ(pic("T4").kind(), Picture::Kind::Time);

    // Each token breaks one rule: a missing kind or width, width 0, a point with no decimals, a
    // doubled or unknown flag, a width or decimal count over its limit, or a flag that text
    // pictures do not take.
    for (const char* bad :
         {"",   "@",  "n", "n-", "n_",  "n0", "n-_", "n15.", "n15.2x", "n15.2bb", "n.2",    "s",
          "s0", "sx", "D", "D5", "D6x", "T",  "T1",  "x9",   "n99999", "n15.16",  "n-_-15", "s12b"})
        EXPECT_FALSE(Picture::parse(bad)) << bad;
}

TEST(Picture, FormatsNumbers) {
    struct Case {
        const char* picture;
        double value;
        const char* shown;
    } cases[] = {
        {"n-_15.2", 1234567.891, "     1234567.89"},
        {"n-_15.2", -1234567.891, "    -1234567.89"},
        {"n-_15.2", 0.0, "           0.00"},
        {"n-_15.2b", 0.0, "               "},
        {"n-_15.2b", 0.004, "               "},  // rounds to zero
        {"n-_15.2b", -0.004, "               "},
        {"n-_15.2", -0.004, "           0.00"},  // no "-0.00"
        {"n-19.2b", 1234567.891, "       1,234,567.89"},
        {"n-19.2b", -1234567.005, "      -1,234,567.01"},
        {"n-19.2", 999.0, "             999.00"},
        {"n-19.2", 1000.0, "           1,000.00"},
        {"n-15.2", 0.125, "           0.13"},
        {"n-15.2", 0.10 + 0.125, "           0.23"},
        {"n_10.6b", 75.5, " 75.500000"},
        {"n_10.6", 1.0, "  1.000000"},
        {"n09b", 123.0, "000000123"},
        {"n09b", 0.0, "         "},
        {"n09", 0.0, "000000000"},
        {"n-09", -12.0, "-00000012"},
        {"n_7b", 42.0, "     42"},
        {"n3b", 1.0, "  1"},
        {"n1", 1.0, "1"},
        {"n1", 0.0, "0"},
        {"n-14b", -5.0, "            -5"},
        {"n_5b", 32767.0, "32767"},
        {"n_5b", 100000.0, "#####"},  // too wide
        {"n-_15.2", 1e20, "###############"},
        {"n-7", 1234567.0, "#######"},  // "1,234,567" needs 9 characters
        {"n-9", 1234567.0, "1,234,567"},
        {"n_7", 1234567.0, "1234567"},
        {"n_15.2", -5.0, "          -5.00"},  // a negative is never shown without its sign
        {"n_15.2", std::nan(""), "###############"},
        {"n_5", 2.5, "    3"},  // halves away from zero
        {"n_5", -2.5, "   -3"},
    };
    // The cases cover blank against zero fill, comma grouping (999 has none, 1000 has one),
    // rounding half away from zero, the sign on a rounded zero, and '#' for NaN or values too
    // wide: "n-7" with 1234567 needs 9 characters once grouped.
    for (const auto& c : cases)
        EXPECT_EQ(format(c.picture, c.value), c.shown) << c.picture << " " << c.value;
    // A malformed token formats as an empty string.
    EXPECT_EQ(format("nonsense", 1.0), "");
}

TEST(Picture, FormatsText) {
    EXPECT_EQ(format("s3", "RUR"), "RUR");
    EXPECT_EQ(format("s9", "12"), "12       ");
    EXPECT_EQ(format("s3", "ABCDEF"), "ABC");
    EXPECT_EQ(format("s3", ""), "   ");
    // A number through a text picture is written as plain decimal text, then padded.
    EXPECT_EQ(format("s9", 12.5), "12.5     ");
    // An account number held as text, shown by a number picture.
    EXPECT_EQ(format("n09b", "123      "), "000000123");
    EXPECT_EQ(format("n09b", "         "), "         ");
    // Text that is not a number reads as 0, which a zero-fill picture without b shows as nine
    // zeros.
    EXPECT_EQ(format("n09", "abc"), "000000000");
}

TEST(Picture, FormatsDates) {
    const std::int32_t d5_03_2026 = *day_number(2026, 3, 5);
    const std::int32_t d31_12_9999 = kLastDay;
    struct Case {
        const char* picture;
        std::int32_t day;
        const char* shown;
    } cases[] = {
        {"D6", d5_03_2026, " 5/03/2026"},
        {"d6", d5_03_2026, " 5/03/2026"},
        {"d6b", d5_03_2026, " 5/03/2026"},
        {"D6", *day_number(2026, 12, 25), "25/12/2026"},
        {"D6", *day_number(2026, 11, 10), "10/11/2026"},  // a 0 units digit stays
        {"D6", 4, " 1/01/1801"},
        {"D6", d31_12_9999, "31/12/9999"},
        {"d6b", 0, "          "},
        {"D6", 0, "          "},  // no date has no calendar date
        {"D6", 3, "          "},
        {"D6", kLastDay + 1, "          "},
        {"D6", -5, "          "},
    };
    // Day 4 is the first day with a calendar date and kLastDay the last; 0, 3, kLastDay + 1 and
    // negatives all show blank.
    for (const auto& c : cases)
        EXPECT_EQ(format(c.picture, c.day), c.shown) << c.picture << " " << c.day;
    // A value outside int32 shows as no date.
    EXPECT_EQ(format("D6", 1e12), "          ");
    // D4 output is Windows-1251 and is converted back to UTF-8 to compare.
    EXPECT_EQ(platform::ansi_to_utf8(format("D4", d5_03_2026)), "Март 5, 2026");
    EXPECT_EQ(platform::ansi_to_utf8(format("D4", *day_number(2026, 12, 31))), "Декабрь 31, 2026");
    // D4 with no date is empty rather than blank-padded, since its width is 0.
    EXPECT_EQ(format("D4b", 0), "");
}

TEST(Picture, FormatsTimes) {
    EXPECT_EQ(format("T4", 0), "00:00:00");
    EXPECT_EQ(format("T4b", 0), "        ");
    EXPECT_EQ(format("T4", 9 * 3600 + 5 * 60 + 7), "09:05:07");
    EXPECT_EQ(format("T4", 86399), "23:59:59");
    // 86400 is past the last second of the day and shows blank.
    EXPECT_EQ(format("T4", 86400), "        ");
    EXPECT_EQ(format("T4", -1), "        ");
}

TEST(Picture, ParsesTypedNumbers) {
    struct Case {
        const char* picture;
        const char* typed;
        std::optional<double> value;
    } cases[] = {
        {"n-_15.2b", "12.5", 12.5},
        {"n-_15.2b", "  -12.5  ", -12.5},
        {"n-_15.2b", "", 0.0},
        {"n-_15.2b", "   ", 0.0},
        {"n-_15.2b", "1.125", 1.13},               // rounded to the picture's places
        {"n-_15.2b", "1,234,567.89", 1234567.89},  // as a column shows it
        {"n-_15.2b", "1234567.89", 1234567.89},
        {"n-_15.2b", "1,5", {}},  // not a thousands group: refused
        {"n-_15.2b", "12,34", {}},
        {"n-_15.2b", ",123", {}},
        {"n-_15.2b", "1234,567", {}},
        {"n-_15.2b", "12a", {}},
        {"n-_15.2b", "1.2.3", {}},
        {"n-_15.2b", "- 5", {}},
        {"n-_15.2b", "5-", {}},
        {"n-_15.2b", "1e5", {}},
        {"n-_15.2b", "999999999999.99", 999999999999.99},
        {"n-_15.2b", "9999999999999.99", {}},  // does not fit 15 characters
        {"n-_15.2b", "-999999999999.99", {}},
        {"n_15.2b", "-5", {}},  // no minus in the picture
        {"n_15.2b", "5", 5.0},
        {"n_10.6b", "75.123456789", 75.123457},
        {"n09b", "000000123", 123.0},
        {"n09b", "123", 123.0},
        {"n09b", "1234567890", {}},
        {"n09b", "1.5", 2.0},
        {"n3b", "255", 255.0},
        {"n3b", "1000", {}},
        {"n1", "7", 7.0},
        {"n1", "12", {}},
    };
    // Notable cases: "1.125" rounds to 1.13; grouped text must use groups of three; the width
    // counts the minus, so "-999999999999.99" fails 15 characters; and "n09b" rounds "1.5" to 2
    // here, while parse_text refuses it.
    for (const auto& c : cases)
        EXPECT_EQ(parse(pic(c.picture), c.typed), c.value) << c.picture << " '" << c.typed << "'";
}

TEST(Picture, ParsesTypedDatesAndTimes) {
    const double d = *day_number(2026, 3, 5);
    struct Case {
        const char* picture;
        const char* typed;
        std::optional<double> value;
    } cases[] = {
        {"D6", " 5/03/2026", d},
        {"D6", "5/3/2026", d},
        {"d6b", "05.03.2026", d},
        {"D6", "5-3-2026", d},
        {"D6", "5.3.26", d},
        {"D6", "", 0.0},
        {"d6b", "  ", 0.0},
        {"D6", "1/1/1801", 4.0},
        {"D6", "31/12/9999", double(kLastDay)},
        {"D6", "31/12/1800", {}},
        {"D6", "29/02/2026", {}},
        {"D6", "32/01/2026", {}},
        {"D6", "00/01/2026", {}},
        {"D6", "1/13/2026", {}},
        {"D6", "1/0/2026", {}},
        {"D6", "5/3", {}},
        {"D6", "5/3/2026/1", {}},
        {"D6", "a/3/2026", {}},
        {"D6", "5/3/202", {}},
        {"D6", "5/3/20261", {}},
        {"D6", "5//2026", {}},
        {"D6", "05032026", {}},
        {"D6", "5/3/99", double(*day_number(1999, 3, 5))},
        {"T4", "09:05:07", 9 * 3600.0 + 5 * 60 + 7},
        {"T4", "9:05", 9 * 3600.0 + 5 * 60},
        {"T4", "", 0.0},
        {"T4", "24:00:00", {}},
        {"T4", "12:60", {}},
        {"T4", "12:5", {}},
        {"T4", "12", {}},
        {"T4", "12:00:00:00", {}},
    };
    // Dates take '/', '.' or '-' between parts and a day and month of 1 or 2 digits; years of 2
    // digits pivot at 50, other lengths besides 2 and 4 are refused, and the date must exist.
    for (const auto& c : cases)
        EXPECT_EQ(parse(pic(c.picture), c.typed), c.value) << c.picture << " '" << c.typed << "'";

    // Long dates match full or short month names in any case; an unknown name or a day the month
    // lacks is refused.
    const auto ansi = [](const char* s) { return platform::utf8_to_ansi(s); };
    EXPECT_EQ(parse(pic("D4"), ansi("Март 5, 2026")), d);
    EXPECT_EQ(parse(pic("D4"), ansi("мар 5, 2026")), d);
    EXPECT_EQ(parse(pic("D4"), ansi("Март 31, 2026")), double(*day_number(2026, 3, 31)));
    EXPECT_FALSE(parse(pic("D4"), ansi("Мартобря 5, 2026")));
    EXPECT_FALSE(parse(pic("D4"), ansi("Февраль 30, 2026")));
}

TEST(Picture, ShownTextReadsBackAsTheSameValue) {
    const char* pictures[] = {"n-_15.2b", "n-19.2b", "n-15.2", "n_10.6b", "n09b",
                              "n_7b",     "D6",      "d6b",    "T4",      "D4"};
    // 82530 is 22:55:30 as a time; 999999.5 is past one day, so T4 shows it blank and the loop
    // skips it.
    const double values[] = {0, 1, 12.34, 1234567.89, 4, 82530, 3600, 999999.5};
    for (const char* pt : pictures) {
        const Picture p = pic(pt);
        for (double v : values) {
            const std::string shown = format(p, v);
            if (shown.find('#') != std::string::npos) continue;  // too wide
            // A value the picture cannot show (a time past midnight) shows blank.
            if (shown.find_first_not_of(' ') == std::string::npos && !p.blank_when_zero()) continue;
            const auto back = parse(p, shown);
            ASSERT_TRUE(back) << pt << " " << v << " '" << shown << "'";
            // Shown texts are compared rather than values, since parse rounds to the picture's
            // places just as format does.
            EXPECT_EQ(format(p, *back), shown) << pt << " " << v;
        }
    }
}

TEST(Picture, TypedTextForTextFields) {
    EXPECT_EQ(parse_text(pic("s9"), "123"), "123");
    EXPECT_EQ(parse_text(pic("s3"), "RUR   "), "RUR");
    EXPECT_EQ(parse_text(pic("s3"), "RURX"), std::nullopt);  // too long: refused
    // Empty text fits any width and stays empty.
    EXPECT_EQ(parse_text(pic("s3"), ""), "");
    // As wide as the longest memo, and no wider.
    EXPECT_EQ(parse_text(pic("s64000"), std::string(64000, 'x'))->size(), 64000u);
    EXPECT_EQ(parse_text(pic("s64000"), std::string(64001, 'x')), std::nullopt);
    // The same limit holds for the token itself.
    EXPECT_FALSE(Picture::parse("s64001"));
    // An account number typed into "n09b": stored as its decimal text.
    EXPECT_EQ(parse_text(pic("n09b"), "000000123"), "123");
    EXPECT_EQ(parse_text(pic("n09b"), "0"), "0");
    // Blank typed text gives an empty field, not "0".
    EXPECT_EQ(parse_text(pic("n09b"), " "), "");
    EXPECT_EQ(parse_text(pic("n09b"), "12x"), std::nullopt);
    // Ten digits exceed the width of nine for "n09b".
    EXPECT_EQ(parse_text(pic("n09b"), "1234567890"), std::nullopt);
}

TEST(Picture, TextThroughANumberPictureTakesOnlyWhatThePictureWrites) {
    struct Case {
        const char* picture;
        const char* typed;
        std::optional<std::string> stored;
    } cases[] = {
        {"n09b", "999999999", "999999999"},
        {"n09b", " 12 ", "12"},
        {"n09b", "0000000012", "12"},   // leading zeros: still a number of two digits
        {"n09b", "1.5", std::nullopt},  // not rounded to 2
        {"n09b", "12.", std::nullopt},
        {"n09b", "12.0", std::nullopt},
        {"n09b", ".5", std::nullopt},
        {"n09b", "-5", std::nullopt},
        {"n09b", "-0", std::nullopt},
        {"n09b", "+5", std::nullopt},
        {"n09b", "1e5", std::nullopt},
        {"n09b", "1,234", std::nullopt},  // no thousands in the picture
        {"n09b", "12 34", std::nullopt},
        {"n09b", "abc", std::nullopt},
        {"n09b", "9999999999", std::nullopt},
        {"n09", "1.5", std::nullopt},
        {"n-_15.2", "-1.25", "-1.25"},
        {"n-_15.2", "1.255", std::nullopt},  // more places than the picture shows
        {"n-15.2", "1,234.5", "1234.5"},     // thousands shown: commas read
    };
    // parse_text refuses rather than rounds: "n09b" takes no point, minus, plus, exponent or inner
    // blank. Leading zeros pass because the width is checked on the value, so "0000000012" is
    // stored as "12". Commas are read only where the picture groups thousands.
    for (const Case& c : cases)
        EXPECT_EQ(parse_text(pic(c.picture), c.typed), c.stored)
            << c.picture << " '" << c.typed << "'";
}

}  // namespace
}  // namespace fb::dict
