// Rows shaped like the journal of operations (JOP) for the benchmark: the
// same row i on both sides, made from a fixed seed, with Russian text, dates
// over twenty years, amounts and codes. Text is kept in UTF-8; a row put
// into the engine's record buffer is converted to Windows-1251.
#pragma once

#include <cstdint>
#include <string>

#include "dictionary/records.h"

namespace fb::bench {

struct JopRow {
    std::uint32_t kod = 0;
    std::int32_t day = 0;  // day number of DATE1
    int year = 0, month = 0, mday = 0;
    std::int16_t k_op = 0;
    std::string deb, kre, val;  // UTF-8
    double kurs = 0, summa_v = 0, summa = 0;
    std::int16_t k_gtv = 0, k_tov = 0, k_pro = 0;
    std::int32_t k_str = 0;
    std::string name;  // UTF-8
    std::int32_t r_long1 = 0, r_long2 = 0;
    double r_real1 = 0, r_real2 = 0;
    std::string r_str1, r_str2;  // UTF-8
};

// Row number i (from 1) of the benchmark's data: KOD is i.
JopRow make_row(std::uint32_t i);

// The record buffer cleared and given every field of `row`.
void fill_record(dict::JopRecord& rec, const JopRow& row);

// A small, fast pseudo-random sequence (splitmix64) for the scenarios.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    // Uniform in [0, n).
    std::uint64_t below(std::uint64_t n) { return next() % n; }

  private:
    std::uint64_t state_;
};

}  // namespace fb::bench
