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
#include "journal/posting.h"
#include "reports/balance_rebuild.h"
#include "reports/balance_sheet.h"
#include "tools/procedures.h"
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
        add(dict::FileId::SBY, [&](dict::ThreadRecords& r) {
            r.SBY.set_NOM(nom);
            r.SBY.set_PRI(ui::ansi(type));
            r.SBY.set_VAL(val);
            r.SBY.set_NAME(ui::ansi(name.empty() ? "Счет " + nom : name));
        });
    }

    // Adds the operation as the form saves a new one, then posts it through
    // the program's own posting unless it stays unposted; its number.
    std::uint32_t operation(const TestOperation& o) {
        dict::FileUse sby(dict::FileId::SBY), jop(dict::FileId::JOP);
        dict::JopRecord& op = dict::thread_records().JOP;
        EXPECT_TRUE(jop.file().prime());
        op.set_DATE1(o.date);
        op.set_K_OP(2);
        op.set_DEB(o.deb);
        op.set_KRE(o.kre);
        op.set_VAL(o.val);
        op.set_KURS(o.rate);
        op.set_SUMMA_V(o.amount);
        op.set_SUMMA(o.amount * o.rate);
        op.set_K_GTV(1);
        op.set_K_TOV(1);
        op.set_K_PRO(1);
        op.set_K_STR(1);
        op.set_NAME(ui::ansi("Операция"));
        EXPECT_TRUE(jop.file().insert());
        if (o.posted) {
            EXPECT_EQ(journal::post_operation(), journal::PostingOutcome::Done);
        }
        return op.KOD();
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
