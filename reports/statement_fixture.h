// What the statement's tests share (included by tests only): a fresh folder
// of real data files with the accounts plan, the calendar and the statement
// windows registered, and operations added and posted through the program's
// own posting, as the operation form posts them.
//
//   accounts  10 "Касса" active RUR          20 "Кредит банка" passive RUR
//             30 "Валютный счет" active USD  40 "Карта" active RUR
//   participant 1 "Иванов Иван", counterparty 1 "Рынок", group 1 "Продукты",
//   goods 1 "Хлеб"
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "dictionary/day_number.h"
#include "dictionary/file_use.h"
#include "dictionary/thread_records.h"
#include "journal/posting.h"
#include "lists/accounts_plan.h"
#include "reports/statement.h"
#include "reports/wip_form.h"
#include "tools/procedures.h"
#include "ui/data_folder_test.h"
#include "ui/procedure.h"

namespace fb::reports {

// How a failed expectation prints the sums.
inline void PrintTo(const Turnovers& t, std::ostream* os) {
    *os << "{" << t.deb << ", " << t.debr << ", " << t.kre << ", " << t.krer << "}";
}
inline void PrintTo(const StatementBalances& b, std::ostream* os) {
    *os << "{" << b.vx_ost << ", " << b.vx_ostr << ", " << b.isx_val << ", " << b.isx_rub << "}";
}

// An operation as the tests write it (texts UTF-8).
struct Operation {
    std::int32_t date = 0;  // day number; 0 none
    std::string deb = "10", kre = "20", val = "RUR";
    double summa_v = 100, kurs = 1;
    bool posted = true;  // posted through the program's posting
    std::string name = "Покупка", document = "";
    std::int32_t code = 1;  // participant, counterparty, group and goods
};

// The accounts and the names behind code 1, added to a data folder.
inline void add_statement_plan(ui::DataFolder& data) {
    const auto account = [&](const char* nom, const char* type, const char* name, const char* val) {
        data.add(dict::FileId::SBY, [&](dict::ThreadRecords& r) {
            r.SBY.set_NOM(nom);
            r.SBY.set_PRI(ui::ansi(type));
            r.SBY.set_NAME(ui::ansi(name));
            r.SBY.set_VAL(val);
        });
    };
    account("10", "А", "Касса", "RUR");
    account("20", "П", "Кредит банка", "RUR");
    account("30", "А", "Валютный счет", "USD");
    account("40", "А", "Карта", "RUR");
    data.add(dict::FileId::STR,
             [](dict::ThreadRecords& r) { r.STR.set_NAME1(ui::ansi("Иванов Иван")); });
    data.add(dict::FileId::PRD, [](dict::ThreadRecords& r) { r.PRD.set_NAME1(ui::ansi("Рынок")); });
    data.add(dict::FileId::GTV,
             [](dict::ThreadRecords& r) { r.GTV.set_NAME1(ui::ansi("Продукты")); });
    data.add(dict::FileId::TVR, [](dict::ThreadRecords& r) { r.TVR.set_NAME1(ui::ansi("Хлеб")); });
}

// Adds the operation to a data folder, then posts it through the program's
// posting when it says so; its number.
inline std::uint32_t add_operation(ui::DataFolder& data, const Operation& o) {
    data.add(dict::FileId::JOP, [&](dict::ThreadRecords& r) {
        r.JOP.set_DATE1(o.date);
        r.JOP.set_K_OP(2);
        r.JOP.set_DEB(o.deb);
        r.JOP.set_KRE(o.kre);
        r.JOP.set_VAL(o.val);
        r.JOP.set_KURS(o.kurs);
        r.JOP.set_SUMMA_V(o.summa_v);
        r.JOP.set_SUMMA(o.summa_v * o.kurs);
        r.JOP.set_K_GTV(static_cast<std::int16_t>(o.code));
        r.JOP.set_K_TOV(static_cast<std::int16_t>(o.code));
        r.JOP.set_K_PRO(static_cast<std::int16_t>(o.code));
        r.JOP.set_K_STR(o.code);
        r.JOP.set_NAME(ui::ansi(o.name));
        r.JOP.set_R_STR1(ui::ansi(o.document));
    });
    const std::uint32_t kod = dict::thread_records().JOP.KOD();
    if (o.posted) {
        dict::FileUse sby(dict::FileId::SBY), jop(dict::FileId::JOP);
        EXPECT_EQ(journal::post_operation(), journal::PostingOutcome::Done);
    }
    return kod;
}

inline std::int32_t day(int y, int m, int d) {
    return dict::day_number(y, m, d).value_or(0);
}

class StatementTest : public ui::DataFolderTest {
  protected:
    StatementTest() {
        lists::register_accounts_plan_procedures();
        tools::register_tool_procedures();
        register_statement_windows();
        add_statement_plan(data_);
    }

    std::uint32_t operation(const Operation& o) { return add_operation(data_, o); }
};

}  // namespace fb::reports
