// What the tests of the positions and liquidity windows share (included by
// tests only): a fresh folder of real data files with the two procedures
// registered, accounts of the plan added through the test thread's managers,
// and the refresh a person causes by opening the window's help and closing it.
#pragma once

#include <string>

#include "dictionary/thread_records.h"
#include "reports/positions_and_liquidity.h"
#include "ui/data_folder_records.h"
#include "ui/data_folder_test.h"
#include "ui/procedure.h"

namespace fb::reports {

using PlanAccount = ui::test_data::PlanAccount;

class PositionsTest : public ui::DataFolderTest {
  protected:
    PositionsTest() { register_positions_and_liquidity(); }
    ~PositionsTest() override {
        ui::unregister_procedure(kPozTabProcedure);
        ui::unregister_procedure(kLikFormProcedure);
    }

    void add_account(const PlanAccount& a) { ui::test_data::add_account(data_, a); }

    // The window refreshes as when a person comes back to it: its help
    // window opens over it and closes.
    void refresh_by_help() {
        ASSERT_EQ(driver_.press("&Help"), "");
        ASSERT_EQ(driver_.press("Закрыть"), "");
    }
};

}  // namespace fb::reports
