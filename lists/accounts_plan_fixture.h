// What the accounts plan's window tests share (included by tests only): the
// procedures registered, accounts added and read back through the test
// thread's own managers (a separate open of the file, as another copy of the
// program has), and the list's cells.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dictionary/records.h"
#include "lists/accounts_plan.h"
#include "ui/data_folder_test.h"

namespace fb::lists {

struct Account {
    std::string nom, type, name, val = "RUR";
    double deb = 0, kre = 0, debr = 0, krer = 0;
    std::int32_t cls = 1;
    std::string chr = "1";
};

class AccountsPlanTest : public ui::DataFolderTest {
  protected:
    AccountsPlanTest() { register_accounts_plan_procedures(); }

    // Adds an account (texts UTF-8); returns its internal number.
    std::uint32_t add_account(const Account& a) {
        return static_cast<std::uint32_t>(add(dict::FileId::SBY, [&](dict::ThreadRecords& r) {
            r.SBY.set_NOM(ui::ansi(a.nom));
            r.SBY.set_PRI(ui::ansi(a.type));
            r.SBY.set_NAME(ui::ansi(a.name));
            r.SBY.set_VAL(ui::ansi(a.val));
            r.SBY.set_DEB(a.deb);
            r.SBY.set_KRE(a.kre);
            r.SBY.set_DEBR(a.debr);
            r.SBY.set_KRER(a.krer);
            r.SBY.set_R_LONG1(a.cls);
            r.SBY.set_R_STR1(ui::ansi(a.chr));
        }));
    }

    // The stored account with this internal number, as it is in the file now.
    std::optional<dict::SbyRecord> stored(std::uint32_t kod) {
        std::optional<dict::SbyRecord> out;
        each(dict::FileId::SBY, dict::key_number(dict::keys::SBY::KEY1),
             [&](dict::ThreadRecords& r) {
                 if (r.SBY.KOD() == kod) out = r.SBY;
             });
        return out;
    }
    // Every stored account's number in the order of the internal number.
    std::vector<std::string> stored_numbers() {
        std::vector<std::string> out;
        each(dict::FileId::SBY, dict::key_number(dict::keys::SBY::KEY1),
             [&](dict::ThreadRecords& r) { out.push_back(text(r.SBY.NOM())); });
        return out;
    }
    static std::string text(std::string_view field) { return ui::utf8(ui::trim_right(field)); }

    // The list's column of the loaded page, read from its first row.
    std::vector<std::string> numbers() {
        EXPECT_EQ(driver_.focus("?Browse:1"), "");
        EXPECT_EQ(driver_.key("Home"), "");
        return column(1);
    }
    // A cell of the highlighted row.
    std::string selected_cell(std::size_t column_index) {
        const ui::ControlView* list = driver_.find("?Browse:1");
        if (!list || list->selected < 0) return "<none>";
        return driver_.rows()[static_cast<std::size_t>(list->selected)][column_index];
    }
    // The waiting message box as "title|text" (UTF-8), answered with `button`.
    std::string message(const char* button = "ok") {
        auto d = driver_.dialog();
        if (!d) return "<no message>";
        std::string out = ui::utf8(d->box.title) + "|" + ui::utf8(d->box.text);
        EXPECT_EQ(driver_.answer(button), "");
        return out;
    }
};

}  // namespace fb::lists
