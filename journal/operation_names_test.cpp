/*
 * Checks OperationNames against a folder holding two participants, a counterparty, a group, a
 * goods item and two accounts. The fixture holds the five looked-up files in use for the thread,
 * as the asking window must. Each case asks twice and expects the lookup count to rise only on the
 * first ask. It rises by one for any code read from the file, even one that names nothing, and by
 * zero for code 0 or a blank number. A renamed participant then shows its old name until forget().
 */
#include "journal/operation_names.h"

#include "journal/journal_list_fixture.h"

namespace fb::journal {
namespace {

using dict::FileId;

class OperationNamesTest : public JournalListTest {
  protected:
    // The five FileUse members keep GTV, PRD, SBY, STR and TVR in use for each test's whole run.
    OperationNamesTest()
        : gtv_(FileId::GTV),
          prd_(FileId::PRD),
          sby_(FileId::SBY),
          str_(FileId::STR),
          tvr_(FileId::TVR) {}
    dict::FileUse gtv_, prd_, sby_, str_, tvr_;
};

TEST_F(OperationNamesTest, EachCodeIsLookedUpOnceUntilForgotten) {
    add_participant("Иванов");  // 1
    add_participant("Петров");  // 2
    add_counterparty("Рынок");  // 1
    add_group("Продукты");      // 1
    add_goods("Хлеб", 1);       // 1
    add_account("10", "Касса", "RUR");
    add_account("100", "Вклад", "USD");
    OperationNames names;
    struct Case {
        const char* what;
        std::function<std::string()> ask;
        const char* name;
        int lookups;  // on the first ask
    };
    const Case cases[] = {
        {"participant", [&] { return names.participant(2); }, "Петров", 1},
        {"counterparty", [&] { return names.counterparty(1); }, "Рынок", 1},
        {"group", [&] { return names.goods_group(1); }, "Продукты", 1},
        {"goods", [&] { return names.goods(1); }, "Хлеб", 1},
        {"account", [&] { return names.account("10"); }, "Касса", 1},
        {"account padded", [&] { return names.account("100      "); }, "Вклад", 1},
        // A code nobody has is remembered as no name; 0 and blank are never looked up.
        {"missing participant", [&] { return names.participant(3); }, "", 1},
        {"missing account", [&] { return names.account("1"); }, "", 1},
        {"code 0", [&] { return names.goods(0); }, "", 0},
        {"blank account", [&] { return names.account("         "); }, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint64_t before = names.lookups();
        // Names come back in Windows-1251, so they are converted before comparing with the UTF-8
        // expectations.
        EXPECT_EQ(ui::utf8(c.ask()), c.name);
        EXPECT_EQ(names.lookups() - before, static_cast<std::uint64_t>(c.lookups));
        // The second ask must give the same name from the map, adding no lookup.
        EXPECT_EQ(ui::utf8(c.ask()), c.name);
        EXPECT_EQ(names.lookups() - before, static_cast<std::uint64_t>(c.lookups));
    }
    // Renamed meanwhile: the remembered name stays until forgotten.
    rewrite(FileId::STR, 2, [](dict::ThreadRecords& r) { r.STR.set_NAME1(ui::ansi("Сидоров")); });
    // The old name still comes back, because the map is not checked against the file.
    EXPECT_EQ(ui::utf8(names.participant(2)), "Петров");
    names.forget();
    // After forget() the participant is read again and the new name appears.
    EXPECT_EQ(ui::utf8(names.participant(2)), "Сидоров");
}

}  // namespace
}  // namespace fb::journal
