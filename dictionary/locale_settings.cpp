/*
 * Builds the locale settings once, on first use, from UTF-8 literals converted to the ANSI code
 * page, and hands out the same constant object after that.
 */
#include "dictionary/locale_settings.h"

#include "platform/codepage.h"

#include <string_view>

namespace fb::dict {
namespace {

std::string ansi(std::string_view utf8) {
    return platform::utf8_to_ansi(utf8);
}

template <std::size_t N>
std::array<std::string, N> split(std::string_view utf8_list) {
    std::array<std::string, N> out;
    std::size_t i = 0;
    for (std::size_t start = 0; i < N; ++i) {
        const auto comma = utf8_list.find(',', start);
        out[i] = ansi(utf8_list.substr(start, comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

LocaleSettings build() {
    using key_mod::kCtrl;
    using key_mod::kShift;
    LocaleSettings s;
    s.charset = "WINDOWS";
    s.month_short = split<12>("Янв,Фев,Мар,Апр,Май,Июн,Июл,Авг,Сен,Окт,Ноя,Дек");
    s.month_full = split<12>(
        "Январь,Февраль,Март,Апрель,Май,Июнь,Июль,Август,Сентябрь,Октябрь,Ноябрь,Декабрь");
    s.case_table = ansi(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЬЫЪЭЮЯ,"
        "abcdefghijklmnopqrstuvwxyzабвгдеёжзийклмнопрстуфхцчшщьыъэюя");
    // The collation lists only upper-case letters, 26 Latin and 33 Cyrillic, with Ъ before Ы
    // before Ь.
    s.collation = ansi("ABCDEFGHIJKLMNOPQRSTUVWXYZАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
    s.time_markers = split<2>("ут,вч");
    s.button_captions =
        split<8>("&OK,&Да,&Нет,Пре&рвать,&Повторить,&Игнорировать,&Отменить,&Справка");
    s.eval_error_syntax = ansi("Ошибка в выражении");
    s.eval_error_unknown_name = ansi("Переменная не найдена");
    s.key_aliases = {
        {{kCtrl, KeyName::Insert}, {kCtrl, KeyName::C}},   // copy
        {{kShift, KeyName::Insert}, {kCtrl, KeyName::V}},  // paste
        {{kShift, KeyName::Delete}, {kCtrl, KeyName::X}},  // cut
    };
    s.window_charset = 204;
    return s;
}

}  // namespace

const LocaleSettings& locale_settings() {
    static const LocaleSettings settings = build();
    return settings;
}

}  // namespace fb::dict
