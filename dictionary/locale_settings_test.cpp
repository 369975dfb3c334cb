/*
 * Checks the built locale settings. Names, captions and messages are compared after conversion
 * back to UTF-8; the raw Windows-1251 bytes, table sizes and keyboard aliases are checked
 * directly.
 */
#include "dictionary/locale_settings.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace fb::dict {
namespace {

std::string utf8(const std::string& ansi) {
    return platform::ansi_to_utf8(ansi);
}

TEST(LocaleSettings, MonthNames) {
    const auto& s = locale_settings();
    // Comparing in UTF-8 keeps the expected texts readable; the settings themselves hold ANSI
    // bytes.
    EXPECT_EQ(utf8(s.month_short[0]), "Янв");
    EXPECT_EQ(utf8(s.month_short[4]), "Май");
    EXPECT_EQ(utf8(s.month_short[11]), "Дек");
    EXPECT_EQ(utf8(s.month_full[0]), "Январь");
    EXPECT_EQ(utf8(s.month_full[8]), "Сентябрь");
    EXPECT_EQ(utf8(s.month_full[11]), "Декабрь");
    for (const auto& m : s.month_full)
        EXPECT_FALSE(m.empty());
}

TEST(LocaleSettings, TextsAreWindows1251) {
    const auto& s = locale_settings();
    EXPECT_EQ(s.month_short[0], "\xDF\xED\xE2");  // Янв
    // Each half of the case table has 26 Latin and 33 Cyrillic letters, and one comma joins the
    // halves: 119 bytes.
    EXPECT_EQ(s.case_table.size(), 26u + 33u + 1u + 26u + 33u);
    EXPECT_EQ(s.collation.size(), 26u + 33u);
    // Offset 53 is past the 26 Latin letters and the first 27 Cyrillic ones, where the collation
    // places Ъ, Ы and Ь.
    EXPECT_EQ(s.collation.substr(26 + 27, 3), "\xDA\xDB\xDC");  // Ъ Ы Ь
    EXPECT_EQ(s.charset, "WINDOWS");
    EXPECT_EQ(s.window_charset, 204);
}

TEST(LocaleSettings, CaptionsMarkersAndErrors) {
    const auto& s = locale_settings();
    const char* captions[] = {"&OK",        "&Да",           "&Нет",      "Пре&рвать",
                              "&Повторить", "&Игнорировать", "&Отменить", "&Справка"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(utf8(s.button_captions[i]), captions[i]);
    EXPECT_EQ(utf8(s.time_markers[0]), "ут");
    EXPECT_EQ(utf8(s.time_markers[1]), "вч");
    EXPECT_EQ(utf8(s.eval_error_syntax), "Ошибка в выражении");
    EXPECT_EQ(utf8(s.eval_error_unknown_name), "Переменная не найдена");
}

TEST(LocaleSettings, KeyboardAliases) {
    using namespace key_mod;
    const auto& a = locale_settings().key_aliases;
    // Exactly three aliases, checked in the order they are listed.
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].pressed, (KeyStroke{kCtrl, KeyName::Insert}));
    EXPECT_EQ(a[0].acts_as, (KeyStroke{kCtrl, KeyName::C}));
    EXPECT_EQ(a[1].pressed, (KeyStroke{kShift, KeyName::Insert}));
    EXPECT_EQ(a[1].acts_as, (KeyStroke{kCtrl, KeyName::V}));
    EXPECT_EQ(a[2].pressed, (KeyStroke{kShift, KeyName::Delete}));
    EXPECT_EQ(a[2].acts_as, (KeyStroke{kCtrl, KeyName::X}));
}

}  // namespace
}  // namespace fb::dict
