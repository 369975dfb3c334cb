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
        add(dict::FileId::SBY, [&](dict::ThreadRecords& r) {
            r.SBY.set_NOM(nom);
            r.SBY.set_NAME(ui::ansi(name));
            r.SBY.set_VAL(val);
            r.SBY.set_PRI(ui::ansi("А"));
        });
    }
    // Participants, counterparties, groups and goods take the next code.
    void add_participant(const char* name) {
        add(dict::FileId::STR, [&](dict::ThreadRecords& r) { r.STR.set_NAME1(ui::ansi(name)); });
    }
    void add_counterparty(const char* name) {
        add(dict::FileId::PRD, [&](dict::ThreadRecords& r) { r.PRD.set_NAME1(ui::ansi(name)); });
    }
    void add_group(const char* name) {
        add(dict::FileId::GTV, [&](dict::ThreadRecords& r) { r.GTV.set_NAME1(ui::ansi(name)); });
    }
    void add_goods(const char* name, std::int32_t group) {
        add(dict::FileId::TVR, [&](dict::ThreadRecords& r) {
            r.TVR.set_NAME1(ui::ansi(name));
            r.TVR.set_R_LONG1(group);
        });
    }
    // Returns the operation's number.
    std::uint32_t add_op(const Op& o) {
        return static_cast<std::uint32_t>(add(dict::FileId::JOP, [&](dict::ThreadRecords& r) {
            r.JOP.set_DATE1(dict::day_number(o.year, o.month, o.day).value_or(0));
            r.JOP.set_K_OP(o.k_op);
            r.JOP.set_DEB(o.deb);
            r.JOP.set_KRE(o.kre);
            r.JOP.set_VAL(o.val);
            r.JOP.set_SUMMA_V(o.summa_v);
            r.JOP.set_KURS(o.kurs);
            r.JOP.set_SUMMA(o.summa_v * o.kurs);
            r.JOP.set_K_GTV(o.k_gtv);
            r.JOP.set_K_TOV(o.k_tov);
            r.JOP.set_K_PRO(o.k_pro);
            r.JOP.set_K_STR(o.k_str);
            r.JOP.set_NAME(ui::ansi(o.name));
            r.JOP.set_R_LONG1(o.posted);
        }));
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
