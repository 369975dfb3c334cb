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
#include "journal/posted_operation.h"
#include "lists/accounts_plan.h"
#include "reports/statement.h"
#include "reports/wip_form.h"
#include "tools/procedures.h"
#include "ui/data_folder_records.h"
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
    ui::test_data::add_account(data, {.nom = "10", .type = "А", .name = "Касса"});
    ui::test_data::add_account(data, {.nom = "20", .type = "П", .name = "Кредит банка"});
    ui::test_data::add_account(data,
                               {.nom = "30", .type = "А", .name = "Валютный счет", .val = "USD"});
    ui::test_data::add_account(data, {.nom = "40", .type = "А", .name = "Карта"});
    ui::test_data::add_participant(data, "Иванов Иван");
    ui::test_data::add_counterparty(data, "Рынок");
    ui::test_data::add_group(data, "Продукты");
    ui::test_data::add_goods(data, "Хлеб");
}

// Adds the operation to a data folder, then posts it through the program's
// posting when it says so; its number.
inline std::uint32_t add_operation(ui::DataFolder& data, const Operation& o) {
    const auto code = static_cast<std::int16_t>(o.code);
    const ui::test_data::JournalOperation op{.date = o.date,
                                             .deb = o.deb,
                                             .kre = o.kre,
                                             .val = o.val,
                                             .summa_v = o.summa_v,
                                             .kurs = o.kurs,
                                             .k_gtv = code,
                                             .k_tov = code,
                                             .k_pro = code,
                                             .k_str = o.code,
                                             .name = o.name,
                                             .document = o.document};
    return o.posted ? journal::add_posted_operation(data, op)
                    : ui::test_data::add_operation(data, op);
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
