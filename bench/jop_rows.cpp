/*
 * Builds deterministic rows for the JOP table. make_row derives every field of row i from a Random
 * seeded by i, so the same i always yields the same row. fill_record copies such a row into a
 * JopRecord, converting its texts from UTF-8 to the ANSI code page. Random::next advances a 64-bit
 * counter and mixes the sum with shifts and multiplications.
 */
#include "bench/jop_rows.h"

#include <array>
#include <cmath>
#include <string_view>

#include "dictionary/day_number.h"
#include "platform/codepage.h"

namespace fb::bench {

// Each call adds a fixed constant to state_ and scrambles the sum. Unsigned wrap-around is defined
// behaviour here.
std::uint64_t Random::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

namespace {

constexpr std::array<std::string_view, 16> kWhat = {
    "Оплата",      "Поступление", "Перевод", "Покупка",    "Возврат", "Списание",
    "Начисление",  "Погашение",   "Выплата", "Пополнение", "Снятие",  "Взнос",
    "Компенсация", "Аванс",       "Продажа", "Обмен"};
constexpr std::array<std::string_view, 24> kObject = {"электроэнергии", "газа",
                                                      "воды",           "квартплаты",
                                                      "продуктов",      "бензина",
                                                      "лекарств",       "одежды",
                                                      "обуви",          "книг",
                                                      "мебели",         "бытовой техники",
                                                      "интернета",      "мобильной связи",
                                                      "страховки",      "кредита",
                                                      "налога",         "детского сада",
                                                      "обучения",       "ремонта",
                                                      "автомобиля",     "отпуска",
                                                      "подарков",       "зарплаты"};
constexpr std::array<std::string_view, 12> kWhere = {"в магазине «Пятёрочка»",
                                                     "на рынке",
                                                     "через банк",
                                                     "по карте",
                                                     "наличными",
                                                     "в аптеке",
                                                     "по счёту",
                                                     "через кассу",
                                                     "в кредит",
                                                     "по договору",
                                                     "в рассрочку",
                                                     "переводом"};
constexpr std::array<std::string_view, 12> kAccounts = {
    "50", "51", "52", "55.1", "57", "60.1", "62.2", "66", "68.01", "70", "71.3", "76.5"};
constexpr std::array<std::string_view, 3> kCurrency = {"руб", "USD", "EUR"};
constexpr std::array<std::string_view, 6> kNote = {
    "", "", "", "проверено", "к отчёту за квартал", "уточнить у Марии Ивановны"};

template <std::size_t N>
std::string_view pick(Random& r, const std::array<std::string_view, N>& a) {
    // Picks one element by a uniform index below N.
    return a[r.below(N)];
}

double cents(std::uint64_t c) {
    // Turns whole cents into a value, so 12345 becomes 123.45.
    return static_cast<double>(c) / 100.0;
}

}  // namespace

JopRow make_row(std::uint32_t i) {
    Random r(0x5EED0000ULL + i);
    JopRow row;
    row.kod = i;
    // 2005-01-01 .. 2024-12-31.
    static const std::int32_t first = *dict::day_number(2005, 1, 1);
    // Both day numbers are static, so they are computed once. The dereference relies on day_number
    // succeeding for these fixed dates.
    static const std::int32_t last = *dict::day_number(2024, 12, 31);
    // Gives a day in [first, last] inclusive, because below(span) returns 0..span-1. Every r.below
    // call advances the generator, so reordering or adding draws changes all later fields of the
    // row.
    row.day =
        first + static_cast<std::int32_t>(r.below(static_cast<std::uint64_t>(last - first + 1)));
    const auto date = dict::calendar_date(row.day);
    row.year = date->year;
    row.month = date->month;
    row.mday = date->day;
    row.k_op = static_cast<std::int16_t>(1 + r.below(60));
    row.deb = pick(r, kAccounts);
    row.kre = pick(r, kAccounts);
    // A draw below 8 of 10 picks roubles (index 0). The remaining 20% split evenly between USD and
    // EUR through 1 + below(2), 10% each.
    const std::size_t currency = r.below(10) < 8 ? 0 : 1 + r.below(2);
    row.val = kCurrency[currency];
    // Foreign rates fall in [60, 100) in steps of 0.0001, rounded to four decimals. For example, a
    // draw of 123456 gives 60 + 12.3456 = 72.3456.
    row.kurs =
        currency == 0
            ? 1.0
            : std::round((60.0 + static_cast<double>(r.below(400000)) / 10000.0) * 1e4) / 1e4;
    // The inner below(4) is drawn first. One row in four takes up to 10^8 cents (1 000 000.00),
    // and the rest take up to 20 000.00. The smallest amount is 0.01.
    row.summa_v = cents(1 + r.below(r.below(4) == 0 ? 100000000 : 2000000));
    // SUMMA is the converted amount rounded to cents. One row in three then negates it, so SUMMA_V
    // stays positive while SUMMA may be negative.
    row.summa = std::round(row.summa_v * row.kurs * 100.0) / 100.0;
    if (r.below(3) == 0) row.summa = -row.summa;
    row.k_gtv = static_cast<std::int16_t>(1 + r.below(200));
    // k_tov and k_pro can be 0, unlike k_gtv and k_str, which start at 1.
    row.k_tov = static_cast<std::int16_t>(r.below(500));
    row.k_pro = static_cast<std::int16_t>(r.below(100));
    row.k_str = static_cast<std::int32_t>(1 + r.below(5000));
    row.name.reserve(96);
    row.name += pick(r, kWhat);
    row.name += " ";
    row.name += pick(r, kObject);
    row.name += " ";
    row.name += pick(r, kWhere);
    row.name += " №";
    // The number after "№" is in 1..99999.
    row.name += std::to_string(1 + r.below(99999));
    row.r_long1 = static_cast<std::int32_t>(r.below(1000));
    // r_real1, r_real2 and r_str2 are not set here, so they keep JopRow's initial values.
    row.r_long2 = 0;
    // Three of the six notes are empty strings, so about half the rows have no note.
    row.r_str1 = pick(r, kNote);
    return row;
}

void fill_record(dict::JopRecord& rec, const JopRow& row) {
    // Clearing first keeps fields of a previous row out of rec_, which a caller may reuse for
    // every row.
    rec.clear();
    rec.set_KOD(row.kod);
    rec.set_DATE1(row.day);
    rec.set_K_OP(row.k_op);
    rec.set_DEB(platform::utf8_to_ansi(row.deb));
    rec.set_KRE(platform::utf8_to_ansi(row.kre));
    rec.set_VAL(platform::utf8_to_ansi(row.val));
    rec.set_KURS(row.kurs);
    rec.set_SUMMA_V(row.summa_v);
    rec.set_SUMMA(row.summa);
    rec.set_K_GTV(row.k_gtv);
    rec.set_K_TOV(row.k_tov);
    rec.set_K_PRO(row.k_pro);
    rec.set_K_STR(row.k_str);
    rec.set_NAME(platform::utf8_to_ansi(row.name));
    rec.set_R_LONG1(row.r_long1);
    rec.set_R_LONG2(row.r_long2);
    rec.set_R_REAL1(row.r_real1);
    rec.set_R_REAL2(row.r_real2);
    rec.set_R_STR1(platform::utf8_to_ansi(row.r_str1));
    rec.set_R_STR2(platform::utf8_to_ansi(row.r_str2));
}

}  // namespace fb::bench
