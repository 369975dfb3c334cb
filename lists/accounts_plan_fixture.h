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
#include "ui/data_folder_records.h"
#include "ui/data_folder_test.h"

namespace fb::lists {

using Account = ui::test_data::PlanAccount;

class AccountsPlanTest : public ui::DataFolderTest {
  protected:
    AccountsPlanTest() { register_accounts_plan_procedures(); }

    // Adds an account (texts UTF-8); returns its internal number.
    std::uint32_t add_account(const Account& a) { return ui::test_data::add_account(data_, a); }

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
};

}  // namespace fb::lists
