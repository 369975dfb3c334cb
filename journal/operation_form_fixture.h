// What the operation form's tests share (included by tests only): a fresh
// folder of real data files with the reference lists, the calculator and the
// calendar registered, a fixed today, accounts, codes and operations added
// and read back through the test thread's own managers (a separate open of
// the files, as another copy of the program has), and the form opened on one
// stored operation as the journal opens it.
//
//   accounts  10 "Касса" active RUR, rouble balance 1000
//             20 "Кредит банка" passive RUR, balance 1000
//             30 "Валютный счет" active USD     31 "Доллары дома" active USD
//             40 "Евро" active EUR              50 "Кошелек" active RUR, 0
//             60 "Карта" active RUR, rouble balance -500
//   groups    1 "Продукты", 2 "Транспорт", 3 "Связь"
//   goods     1 "Хлеб" (group 1), 2 "Билет" (group 2), 3 "Интернет" (group 3)
//   people    1 "Иванов Иван"        counterparties 1 "Рынок"
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "dictionary/day_number.h"
#include "dictionary/file_use.h"
#include "dictionary/thread_records.h"
#include "journal/operation_form.h"
#include "lists/accounts_plan.h"
#include "lists/goods.h"
#include "lists/parties.h"
#include "platform/clock.h"
#include "tools/procedures.h"
#include "ui/data_folder_records.h"
#include "ui/data_folder_test.h"
#include "ui/procedure.h"
#include "ui/request.h"

namespace fb::journal {

// An operation as the tests write it (texts UTF-8).
struct Operation {
    std::int32_t date = 0;  // day number
    std::int16_t k_op = 1;
    std::string deb = "50", kre = "10", val = "RUR";
    double summa_v = 100, kurs = 1;
    std::int16_t k_gtv = 1, k_tov = 1, k_pro = 1;
    std::int32_t k_str = 1;
    std::string name = "Покупка";
    std::int32_t posted = 0;
};

struct Turnovers {
    double deb = 0, kre = 0, debr = 0, krer = 0;
    friend bool operator==(const Turnovers&, const Turnovers&) = default;
};

class OperationFormTest : public ui::DataFolderTest {
  protected:
    // Today is Sunday 13 December 2026.
    OperationFormTest() : clock_({2026, 12, 13, 9, 0, 0, 0}), scoped_clock_(clock_) {
        lists::register_accounts_plan_procedures();
        lists::register_goods_procedures();
        lists::register_parties_procedures();
        tools::register_tool_procedures();
        register_operation_form();
        // The form on the operation whose number is in kod_ (none: 0), as the
        // journal hands its row over.
        ui::register_procedure("Updatejop_on", [this](const std::string&) {
            dict::FileUse use(dict::FileId::JOP);
            dict::thread_records().JOP.set_KOD(kod_);
            if (kod_ == 0 || use.file().fetch(0)) run_operation_form();
        });
        add_account("10", "А", "Касса", "RUR", 0, 0, 1000, 0);
        add_account("20", "П", "Кредит банка", "RUR", 0, 0, 0, 1000);
        add_account("30", "А", "Валютный счет", "USD");
        add_account("31", "А", "Доллары дома", "USD");
        add_account("40", "А", "Евро", "EUR");
        add_account("50", "А", "Кошелек", "RUR");
        add_account("60", "А", "Карта", "RUR", 0, 0, 0, 500);
        for (const char* name : {"Продукты", "Транспорт", "Связь"})
            ui::test_data::add_group(data_, name);
        const std::pair<const char*, int> goods[] = {{"Хлеб", 1}, {"Билет", 2}, {"Интернет", 3}};
        for (const auto& [name, group] : goods)
            ui::test_data::add_goods(data_, name, group);
        ui::test_data::add_participant(data_, "Иванов Иван");
        ui::test_data::add_counterparty(data_, "Рынок");
    }
    ~OperationFormTest() override {
        for (const char* name : {"Updatejop", "Updatejop_on", "sby_tab", "sby_tabk", "Updatesby",
                                 "gtv_tab", "Updategtv", "tvr_tab", "Updatetvr", "prd_tab",
                                 "Updateprd", "str_tab", "Updatestr", "Calculator", "Calendar"})
            ui::unregister_procedure(name);
    }

    static std::int32_t day(int d, int m, int y) { return dict::day_number(y, m, d).value_or(0); }

    void add_account(const char* nom, const char* type, const char* name, const char* val,
                     double deb = 0, double kre = 0, double debr = 0, double krer = 0) {
        ui::test_data::add_account(data_, {.nom = nom,
                                           .type = type,
                                           .name = name,
                                           .val = val,
                                           .deb = deb,
                                           .kre = kre,
                                           .debr = debr,
                                           .krer = krer});
    }

    // Adds an operation; returns its number.
    std::uint32_t add_operation(const Operation& o) {
        return ui::test_data::add_operation(data_, {.date = o.date ? o.date : day(1, 12, 2026),
                                                    .k_op = o.k_op,
                                                    .deb = o.deb,
                                                    .kre = o.kre,
                                                    .val = o.val,
                                                    .summa_v = o.summa_v,
                                                    .kurs = o.kurs,
                                                    .k_gtv = o.k_gtv,
                                                    .k_tov = o.k_tov,
                                                    .k_pro = o.k_pro,
                                                    .k_str = o.k_str,
                                                    .name = o.name,
                                                    .posted = o.posted});
    }

    // The stored operation with this number, as the file holds it now.
    std::optional<dict::JopRecord> stored(std::uint32_t kod) {
        std::optional<dict::JopRecord> out;
        each(dict::FileId::JOP, 0, [&](dict::ThreadRecords& r) {
            if (r.JOP.KOD() == kod) out = r.JOP;
        });
        return out;
    }
    std::size_t operations() {
        std::size_t n = 0;
        each(dict::FileId::JOP, 0, [&](dict::ThreadRecords&) { ++n; });
        return n;
    }
    // An account's turnovers as stored.
    Turnovers turnovers(const char* nom) {
        Turnovers t;
        each(dict::FileId::SBY, 0, [&](dict::ThreadRecords& r) {
            if (ui::trim_right(r.SBY.NOM()) != nom) return;
            t = {r.SBY.DEB(), r.SBY.KRE(), r.SBY.DEBR(), r.SBY.KRER()};
        });
        return t;
    }
    // Changes the stored operation as another copy of the program does.
    void change_stored(std::uint32_t kod, const std::function<void(dict::JopRecord&)>& change) {
        dict::FileUse use(dict::FileId::JOP);
        dict::thread_records().JOP.set_KOD(kod);
        ASSERT_TRUE(use.file().fetch(0));
        change(dict::thread_records().JOP);
        ASSERT_TRUE(use.relation().change());
    }

    // Opens the form with a request on operation `kod` (0: none, for an insert).
    std::string open_form(ui::Request request, std::uint32_t kod = 0) {
        kod_ = kod;
        ui::set_request(request);
        if (auto e = driver_.call("Updatejop_on"); !e.empty()) return e;
        return procedure() == "Updatejop" ? "" : "the form is not open";
    }
    // What a control shows, blanks around it removed.
    std::string shown(const std::string& control) {
        std::string t = driver_.text(control);
        t.erase(0, t.find_first_not_of(' '));
        return std::string(ui::trim_right(t));
    }
    // The use name of the control that has the focus ("?JOP:DATE1"); a radio
    // is named by its option and value ("?JOP:VAL=RUR").
    std::string focused() {
        ui::ViewPtr v = driver_.current();
        if (!v) return "<no window>";
        for (const ui::ControlView& c : v->controls) {
            if (c.id != v->focus) continue;
            if (c.kind != ui::ControlKind::Radio) return c.use;
            for (const ui::ControlView& o : v->controls)
                if (o.id == c.parent) return o.use + "=" + c.value;
        }
        return "<none>";
    }

    platform::ManualClock clock_;
    platform::ScopedClock scoped_clock_;
    std::uint32_t kod_ = 0;
};

}  // namespace fb::journal
