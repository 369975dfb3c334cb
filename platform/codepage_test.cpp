#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <vector>

namespace fb::platform {
namespace {

TEST(Codepage, CyrillicLettersMapBetweenAnsiAndOem) {
    struct Case {
        std::uint8_t ansi, oem;
    } cases[] = {
        {0xC0, 0x80},  // А
        {0xDF, 0x9F},  // Я
        {0xE0, 0xA0},  // а
        {0xEF, 0xAF},  // п
        {0xF0, 0xE0},  // р
        {0xFF, 0xEF},  // я
        {0xA8, 0xF0},  // Ё
        {0xB8, 0xF1},  // ё
        {0xB9, 0xFC},  // №
        {'A', 'A'},   {' ', ' '}, {0x00, 0x00},
    };
    for (auto c : cases) {
        EXPECT_EQ(ansi_to_oem(c.ansi), c.oem) << int(c.ansi);
        EXPECT_EQ(oem_to_ansi(c.oem), c.ansi) << int(c.oem);
    }
}

TEST(Codepage, AnsiOemConversionIsLosslessForEveryByte) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    std::string oem = ansi_to_oem(all);
    std::string seen(256, 0);
    for (char c : oem)
        seen[static_cast<std::uint8_t>(c)]++;
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(seen[b], 1) << "OEM byte " << b << " used twice or never";
    EXPECT_EQ(oem_to_ansi(oem), all);
}

// Runs of every length with high bytes at every place (and none) convert as
// byte by byte, in place and as strings.
TEST(Codepage, RangesConvertAsEachByteWherever) {
    for (std::size_t length = 0; length <= 27; ++length) {
        for (std::size_t high = 0; high <= length; ++high) {
            std::string ansi(length, ' ');
            for (std::size_t i = 0; i < length; ++i)
                ansi[i] = static_cast<char>('a' + i);
            if (high < length) ansi[high] = '\xC0';     // А, or no high byte at all
            if (length > 9) ansi[length - 1] = '\xFF';  // я in the last group
            std::string expected = ansi;
            for (char& c : expected)
                c = static_cast<char>(ansi_to_oem(static_cast<std::uint8_t>(c)));
            std::string oem = ansi;
            ansi_to_oem(oem.data(), oem.size());
            EXPECT_EQ(oem, expected) << length << " " << high;
            EXPECT_EQ(ansi_to_oem(ansi), expected);
            EXPECT_EQ(oem_to_ansi(oem), ansi) << length << " " << high;
        }
    }
}

// Each byte value at each place of runs of Cyrillic letters (which take the
// shortcut of whole blocks) and of Latin text (passed over whole) converts exactly as the table
// does byte by byte, both ways: a byte outside the letters' ranges anywhere
// in a block must not be shifted with them.
TEST(Codepage, EveryByteAtEveryPlaceConvertsAsTheTableSays) {
    const std::string backgrounds[] = {
        "\xC0\xEF\xF0\xFF\xE0\xDF\xC1\xFE",  // А п р я а Я Б ю (1251), both ranges
        "\x80\xAF\xE0\xEF\xA0\x9F\x81\xEE",  // the same letters in 866
        "ab 12 Zz",
    };
    std::vector<std::size_t> lengths;
    for (std::size_t length = 1; length <= 40; ++length)
        lengths.push_back(length);
    for (std::size_t length : {63, 64, 65, 80, 130})
        lengths.push_back(length);
    for (const std::string& pattern : backgrounds) {
        for (std::size_t length : lengths) {
            std::string base(length, ' ');
            for (std::size_t i = 0; i < length; ++i)
                base[i] = pattern[i % pattern.size()];
            for (std::size_t place = 0; place < length; ++place) {
                for (int b = 0; b < 256; ++b) {
                    std::string in = base;
                    in[place] = static_cast<char>(b);
                    std::string to_oem = in, to_ansi = in;
                    for (std::size_t i = 0; i < length; ++i) {
                        const auto c = static_cast<std::uint8_t>(in[i]);
                        to_oem[i] = static_cast<char>(ansi_to_oem(c));
                        to_ansi[i] = static_cast<char>(oem_to_ansi(c));
                    }
                    std::string got = in;
                    ansi_to_oem(got.data(), got.size());
                    ASSERT_EQ(got, to_oem) << length << " " << place << " " << b;
                    got = in;
                    oem_to_ansi(got.data(), got.size());
                    ASSERT_EQ(got, to_ansi) << length << " " << place << " " << b;
                }
            }
        }
    }
}

TEST(Codepage, Utf8RoundTripAndBadInput) {
    const std::string ansi = "\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xB8 \xB9 1";  // Привет, Ёё № 1
    const std::string utf8 = "Привет, Ёё № 1";
    EXPECT_EQ(ansi_to_utf8(ansi), utf8);
    EXPECT_EQ(utf8_to_ansi(utf8), ansi);

    struct Case {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"\xE4\xB8\xAD", "?"},  // a CJK character Windows-1251 lacks
        {"\xD0", "?"},          // truncated two-byte sequence
        {"\xFF"
         "a",
         "?a"},  // invalid lead byte
        {"\xD0"
         "a",
         "?a"},                    // continuation byte missing
        {"\xE2\x84\x96", "\xB9"},  // U+2116 NUMERO SIGN
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8_to_ansi(c.in), c.out) << c.in;

    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(utf8_to_ansi(ansi_to_utf8(all)), all);
}

}  // namespace
}  // namespace fb::platform
