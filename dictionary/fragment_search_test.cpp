#include "dictionary/fragment_search.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace fb::dict {
namespace {

TEST(FragmentSearch, Cases) {
    struct Case {
        const char* name;
        const char* fragment;
        bool match;
    } cases[] = {
        {"Продукты питания      ", "прод", true},
        {"Продукты питания", "ПИТАН", true},
        {"ёлочные игрушки", "ЁЛОЧ", true},
        {"ЁЛКА", "ёлка", true},
        {"елка", "ёлка", false},           // Е and Ё are different letters
        {"Квартплата", "плата   ", true},  // trailing blanks of the fragment ignored
        {"Квартплата", " плата", false},   // leading blanks count
        {"Квартплата  ", "плата ", true},
        {"Бензин", "", true},  // empty fragment passes everything
        {"", "", true},
        {"", "а", false},
        {"Сок", "Сок яблочный", false},  // longer than the name
        {"Car Service", "SERV", true},
        {"Налоги", "налоги", true},
        {"abc", "bd", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            fragment_matches(platform::utf8_to_ansi(c.name), platform::utf8_to_ansi(c.fragment)),
            c.match)
            << c.name << " / " << c.fragment;
    }
}

}  // namespace
}  // namespace fb::dict
