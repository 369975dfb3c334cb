// Filling the program's data files for the benchmarks: many rows added to a
// file in one transaction, and the plan of accounts the journal benchmarks
// share (on our side; sheet_bench_main.cpp writes the same plan to SQLite).
// A failure ends the run (die()).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "dictionary/file_layouts.h"
#include "dictionary/thread_records.h"

namespace fb::bench {

// Adds `count` rows to a file of the data folder in one transaction, the
// file created as the program creates it; `fill` sets row i (from 1) in the
// thread's record buffer, cleared before each row.
void fill_file(dict::FileId file, std::uint32_t count,
               const std::function<void(dict::ThreadRecords&, std::uint32_t)>& fill);

// Account i (from 1) of the plan: number 1000 + i, named "Счет учета N<i>",
// every third one passive, every tenth in dollars (the texts in UTF-8).
std::string plan_number(std::uint64_t i);
std::string plan_name(std::uint32_t i);
const char* plan_type(std::uint32_t i);
const char* plan_currency(std::uint32_t i);

// Accounts 1..count of the plan in the accounts file (SBY), KOD i.
void fill_plan(std::uint32_t count);

}  // namespace fb::bench
