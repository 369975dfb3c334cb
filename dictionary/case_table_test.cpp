/*
 * Tests the case table against the full Latin and Cyrillic alphabets, every other byte, and
 * case-blind comparison. Text is written in UTF-8 and converted to Windows-1251 for the functions.
 */
#include "dictionary/case_table.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace fb::dict {
namespace {

std::string ansi(const char* utf8) {
    return platform::utf8_to_ansi(utf8);
}
std::string utf8(const std::string& ansi) {
    return platform::ansi_to_utf8(ansi);
}

TEST(CaseTable, LatinAndCyrillicIncludingYo) {
    const char* upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";
    const char* lower = "abcdefghijklmnopqrstuvwxyzабвгдеёжзийклмнопрстуфхцчшщъыьэюя";
    EXPECT_EQ(utf8(to_lower(ansi(upper))), lower);
    EXPECT_EQ(utf8(to_upper(ansi(lower))), upper);
    EXPECT_EQ(to_lower(0xA8), 0xB8);  // Ё -> ё
    EXPECT_EQ(to_upper(0xB8), 0xA8);
}

TEST(CaseTable, OtherBytesUnchanged) {
    for (int c = 0; c < 256; ++c) {
        const bool latin = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        // Bytes 0xC0 and up are the Windows-1251 Cyrillic letters, with 0xA8 and 0xB8 for Ё and ё.
        const bool cyrillic = c >= 0xC0 || c == 0xA8 || c == 0xB8;
        if (latin || cyrillic) {
            // For a letter exactly one of to_lower and to_upper changes it, so the two results
            // must differ.
            EXPECT_NE(
                to_lower(static_cast<unsigned char>(c)) ^ to_upper(static_cast<unsigned char>(c)),
                0)
                << c;
            continue;
        }
        EXPECT_EQ(to_lower(static_cast<unsigned char>(c)), c) << c;
        EXPECT_EQ(to_upper(static_cast<unsigned char>(c)), c) << c;
    }
    EXPECT_EQ(utf8(to_lower(ansi("№ 12, «Ура»!"))), "№ 12, «ура»!");
}

TEST(CaseTable, EqualIgnoringCase) {
    EXPECT_TRUE(equal_ignoring_case(ansi("ЁЛКА Ab"), ansi("ёлка aB")));
    // Е and Ё are separate letters, so they do not match.
    EXPECT_FALSE(equal_ignoring_case(ansi("елка"), ansi("ёлка")));
    EXPECT_FALSE(equal_ignoring_case("ab", "abc"));
    EXPECT_TRUE(equal_ignoring_case("", ""));
}

}  // namespace
}  // namespace fb::dict
