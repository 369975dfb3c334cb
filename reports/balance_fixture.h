// What the balance sheet's tests share (included by tests only): a fresh
// folder of real data files with the sheet's procedures and the real
// calendar, accounts added to the plan, operations added and posted through
// the program's own posting (as the operation form posts them), the rows of
// BAL read back, and other copies of the program run as processes.
#pragma once

#include <stdio.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "dictionary/day_number.h"
#include "dictionary/file_use.h"
#include "dictionary/fixed_text.h"
#include "dictionary/thread_records.h"
#include "journal/posted_operation.h"
#include "reports/balance_rebuild.h"
#include "reports/balance_sheet.h"
#include "tools/procedures.h"
#include "ui/data_folder_records.h"
#include "ui/data_folder_test.h"
#include "ui/dialog.h"
#include "ui/procedure.h"

namespace fb::reports {

// An operation of a test: UTF-8 texts, the date as a day number.
struct TestOperation {
    std::int32_t date = 0;
    std::string deb, kre;
    double amount = 0;  // JOP:SUMMA_V
    std::string val = "RUR";
    double rate = 1;  // JOP:SUMMA = amount * rate
    bool posted = true;
};

class BalanceTest : public ui::DataFolderTest {
  protected:
    BalanceTest() {
        register_balance_sheet();
        tools::register_tool_procedures();
    }
    ~BalanceTest() override {
        for (const char* name :
             {kBalMenProcedure, kBalTabProcedure, "Calculator", ui::kCalendarWindowProcedure})
            ui::unregister_procedure(name);
    }

    static std::int32_t day(int d, int m, int y) { return dict::day_number(y, m, d).value_or(0); }

    // An account of the plan; type "А" or "П" (UTF-8).
    void account(const std::string& nom, const std::string& type, const std::string& val = "RUR",
                 const std::string& name = {}) {
        ui::test_data::add_account(
            data_,
            {.nom = nom, .type = type, .name = name.empty() ? "Счет " + nom : name, .val = val});
    }

    // Adds the operation, then posts it through the program's own posting
    // unless it stays unposted; its number.
    std::uint32_t operation(const TestOperation& o) {
        const ui::test_data::JournalOperation op{.date = o.date,
                                                 .deb = o.deb,
                                                 .kre = o.kre,
                                                 .val = o.val,
                                                 .summa_v = o.amount,
                                                 .kurs = o.rate,
                                                 .name = "Операция"};
        return o.posted ? journal::add_posted_operation(data_, op)
                        : ui::test_data::add_operation(data_, op);
    }
    void operations(const std::vector<TestOperation>& list) {
        for (const TestOperation& o : list)
            operation(o);
    }

    // The rows of BAL by type and number, read on the test thread.
    std::vector<BalanceRow> rows() {
        const auto read = read_balance_rows();
        EXPECT_TRUE(read);
        return read.value_or(std::vector<BalanceRow>{});
    }

    // A row as a test writes it: type (UTF-8), number as stored, twelve amounts.
    static BalanceRow row(const std::string& type, const std::string& nom,
                          const BalanceAmounts& amounts) {
        return BalanceRow{ui::ansi(type), dict::fixed_width(nom, 9), amounts};
    }
};

// A command's exit status and standard output.
struct CommandResult {
    int status = -1;
    std::string out;
};
// Reads what a command started with popen() writes until it ends, then its exit status.
inline CommandResult finish_command(FILE* pipe) {
    CommandResult r;
    if (!pipe) return r;
    char chunk[4096];
    while (const std::size_t n = fread(chunk, 1, sizeof chunk, pipe))
        r.out.append(chunk, n);
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
// Runs a command through the shell and waits for it.
inline CommandResult run_command(const std::string& command) {
    return finish_command(popen(command.c_str(), "r"));
}

// Lines of text.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        out.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

}  // namespace fb::reports
