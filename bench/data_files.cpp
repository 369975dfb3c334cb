/*
 * Writes benchmark rows into data files. fill_file opens the file, starts one transaction on its
 * table and, for each row, clears the thread's record buffer, lets the callback set it, calls
 * to_engine and adds the row, committing once at the end. fill_plan uses it for the accounts file.
 */
#include "bench/data_files.h"

#include <chrono>

#include "bench/program.h"
#include "dictionary/file_use.h"
#include "platform/codepage.h"
#include "tps/table_transaction.h"

namespace fb::bench {

void fill_file(dict::FileId file, std::uint32_t count,
               const std::function<void(dict::ThreadRecords&, std::uint32_t)>& fill) {
    dict::FileUse use(file);
    dict::FileManager& f = use.file();
    if (!f.ensure_open()) die("a file did not open");
    tps::TableTransaction tx;
    if (!tx.logout(std::chrono::seconds(2), {&f.table()}).ok()) die("no transaction");
    for (std::uint32_t i = 1; i <= count; ++i) {
        // Clearing before every row keeps fields the callback leaves unset from carrying over from
        // the previous row.
        dict::clear_record(file, dict::thread_records().bytes(file).data());
        fill(dict::thread_records(), i);
        f.to_engine();
        if (!f.table().add().ok()) die("adding row " + std::to_string(i) + " failed");
    }
    if (!tx.commit().ok()) die("the commit failed");
}

std::string plan_number(std::uint64_t i) {
    // Numbering starts at 1001 for i = 1, so account 5 is "1005".
    return std::to_string(1000 + i);
}

std::string plan_name(std::uint32_t i) {
    return "Счет учета N" + std::to_string(i);
}

const char* plan_type(std::uint32_t i) {
    // Multiples of 3 get "П" and all others "А". For example, i = 30 is both "П" and, below, USD.
    return i % 3 == 0 ? "П" : "А";
}

const char* plan_currency(std::uint32_t i) {
    return i % 10 == 0 ? "USD" : "RUR";
}

void fill_plan(std::uint32_t count) {
    fill_file(dict::FileId::SBY, count, [](dict::ThreadRecords& r, std::uint32_t i) {
        r.SBY.set_KOD(i);
        r.SBY.set_NOM(plan_number(i));
        // The name and type are converted from UTF-8 to the ANSI code page. The currency codes are
        // ASCII and are set unchanged.
        r.SBY.set_NAME(platform::utf8_to_ansi(plan_name(i)));
        r.SBY.set_PRI(platform::utf8_to_ansi(plan_type(i)));
        r.SBY.set_VAL(plan_currency(i));
    });
}

}  // namespace fb::bench
