// What the journal list's tests share (included by tests only): a data folder with
// a small set of accounts, participants, counterparties, goods groups and
// goods, operations added through the test thread's managers, and a stand-in
// operation form "Updatejop" (the operation's description alone) for the
// tests that open a form from the journal.
#pragma once

#include <cstdint>
#include <string>

#include "dictionary/day_number.h"
#include "journal/jop_tab1.h"
#include "ui/data_folder_records.h"
#include "ui/data_folder_test.h"
#include "ui/form_window.h"
#include "ui/procedure.h"

namespace fb::journal {

inline constexpr const char* kStandInForm = "Updatejop";

inline void run_stand_in_updatejop(const std::string&) {
    ui::FormWindow f(ui::FormSpec{
        .procedure = kStandInForm,
        .caption = "Ввод-корректировка реквизитов операции",
        .file = dict::FileId::JOP,
        .tab = "Операция",
        .fields = {{.prompt = {"Описание операции:"},
                    .field = &dict::field(dict::fld::JOP::NAME),
                    .picture = "s255"}},
    });
    f.run();
}

class JournalListTest : public ui::DataFolderTest {
  protected:
    struct Op {
        int year, month, day;
        std::int16_t k_op;
        const char *deb, *kre, *val;
        double summa_v, kurs;
        std::int16_t k_gtv, k_tov, k_pro;
        std::int32_t k_str;
        const char* name;
        std::int32_t posted;
    };

    JournalListTest() {
        register_journal_list();
        ui::register_procedure(kStandInForm, run_stand_in_updatejop);
    }
    ~JournalListTest() override {
        ui::unregister_procedure(kJopTab1Procedure);
        ui::unregister_procedure(kStandInForm);
    }

    void add_account(const char* nom, const char* name, const char* val) {
        ui::test_data::add_account(data_, {.nom = nom, .name = name, .val = val});
    }
    // Participants, counterparties, groups and goods take the next code.
    void add_participant(const char* name) { ui::test_data::add_participant(data_, name); }
    void add_counterparty(const char* name) { ui::test_data::add_counterparty(data_, name); }
    void add_group(const char* name) { ui::test_data::add_group(data_, name); }
    void add_goods(const char* name, std::int32_t group) {
        ui::test_data::add_goods(data_, name, group);
    }
    // Returns the operation's number.
    std::uint32_t add_op(const Op& o) {
        return ui::test_data::add_operation(
            data_, {.date = dict::day_number(o.year, o.month, o.day).value_or(0),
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

    // Reads a record of `file` by its first key's code, changes it and writes it back.
    template <class Change>
    void rewrite(dict::FileId file, std::int32_t code, Change change) {
        dict::FileUse use(file);
        const dict::FieldDef& kod = dict::fields_of(file)[dict::keys_of(file)[0].components[0]];
        dict::write_number(kod, dict::thread_records().bytes(file).data(), code);
        ASSERT_TRUE(use.file().fetch(0, true));
        change(dict::thread_records());
        ASSERT_TRUE(use.relation().change());
    }
};

}  // namespace fb::journal
