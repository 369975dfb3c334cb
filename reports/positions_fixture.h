// What the tests of the positions and liquidity windows share (included by
// tests only): a fresh folder of real data files with the two procedures
// registered, accounts of the plan added through the test thread's managers,
// and the refresh a person causes by opening the window's help and closing it.
#pragma once

#include <string>

#include "dictionary/thread_records.h"
#include "reports/positions_and_liquidity.h"
#include "ui/data_folder_test.h"
#include "ui/procedure.h"

namespace fb::reports {

// An account of the plan; type "А" active, "П" passive (UTF-8).
struct PlanAccount {
    std::string nom, type = "А", name, val = "RUR";
    int cls = 1;  // SBY:R_LONG1, the liquidity class
    double deb = 0, kre = 0, debr = 0, krer = 0;
};

class PositionsTest : public ui::DataFolderTest {
  protected:
    PositionsTest() { register_positions_and_liquidity(); }
    ~PositionsTest() override {
        ui::unregister_procedure(kPozTabProcedure);
        ui::unregister_procedure(kLikFormProcedure);
    }

    void add_account(const PlanAccount& a) {
        add(dict::FileId::SBY, [&](dict::ThreadRecords& r) {
            r.SBY.set_NOM(a.nom);
            r.SBY.set_PRI(ui::ansi(a.type));
            r.SBY.set_NAME(ui::ansi(a.name));
            r.SBY.set_VAL(a.val);
            r.SBY.set_R_LONG1(a.cls);
            r.SBY.set_DEB(a.deb);
            r.SBY.set_KRE(a.kre);
            r.SBY.set_DEBR(a.debr);
            r.SBY.set_KRER(a.krer);
        });
    }

    // The window refreshes as when a person comes back to it: its help
    // window opens over it and closes.
    void refresh_by_help() {
        ASSERT_EQ(driver_.press("&Help"), "");
        ASSERT_EQ(driver_.press("Закрыть"), "");
    }
};

}  // namespace fb::reports
