// Accounts of the plan, operations of the journal and the names behind the
// operations' codes as the tests of every subsystem write them into a data
// folder (included by tests only): each kind of record with the fields the
// tests set, in UTF-8, and the one place that knows how they go into the
// record buffer.
//
//   ui::test_data::add_account(data, {.nom = "10", .name = "Касса"});
//   ui::test_data::add_participant(data, "Иванов Иван");
//   ui::test_data::add_operation(data, {.date = day, .deb = "50", .kre = "10", .summa_v = 100});
#pragma once

#include <cstdint>
#include <string>

#include "dictionary/records.h"
#include "dictionary/thread_records.h"
#include "ui/data_folder.h"
#include "ui/text.h"

namespace fb::ui::test_data {

// An account of the plan: type "А" active, "П" passive; a new account's
// liquidity class and characteristic unless given.
struct PlanAccount {
    std::string nom, type = "А", name, val = "RUR";
    std::int32_t cls = 1;  // SBY:R_LONG1, the liquidity class
    double deb = 0, kre = 0, debr = 0, krer = 0;
    std::string chr = "1";  // SBY:R_STR1, the characteristic
};

// Adds the account; its internal number.
inline std::uint32_t add_account(DataFolder& data, const PlanAccount& a) {
    return static_cast<std::uint32_t>(data.add(dict::FileId::SBY, [&](dict::ThreadRecords& r) {
        r.SBY.set_NOM(ansi(a.nom));
        r.SBY.set_PRI(ansi(a.type));
        r.SBY.set_NAME(ansi(a.name));
        r.SBY.set_VAL(ansi(a.val));
        r.SBY.set_R_LONG1(a.cls);
        r.SBY.set_DEB(a.deb);
        r.SBY.set_KRE(a.kre);
        r.SBY.set_DEBR(a.debr);
        r.SBY.set_KRER(a.krer);
        r.SBY.set_R_STR1(ansi(a.chr));
    }));
}

// A participant (STR), a counterparty (PRD), a goods group (GTV) and goods
// (TVR) of a group, each by its name; each takes the next code.
inline void add_participant(DataFolder& data, const std::string& name) {
    data.add(dict::FileId::STR, [&](dict::ThreadRecords& r) { r.STR.set_NAME1(ansi(name)); });
}
inline void add_counterparty(DataFolder& data, const std::string& name) {
    data.add(dict::FileId::PRD, [&](dict::ThreadRecords& r) { r.PRD.set_NAME1(ansi(name)); });
}
inline void add_group(DataFolder& data, const std::string& name) {
    data.add(dict::FileId::GTV, [&](dict::ThreadRecords& r) { r.GTV.set_NAME1(ansi(name)); });
}
inline void add_goods(DataFolder& data, const std::string& name, std::int32_t group = 0) {
    data.add(dict::FileId::TVR, [&](dict::ThreadRecords& r) {
        r.TVR.set_NAME1(ansi(name));
        r.TVR.set_R_LONG1(group);
    });
}

// An operation of the journal, every field the operation form requires set
// unless given otherwise; JOP:SUMMA is the amount at the rate.
struct JournalOperation {
    std::int32_t date = 0;  // day number
    std::int16_t k_op = 2;
    std::string deb, kre, val = "RUR";
    double summa_v = 0, kurs = 1;
    std::int16_t k_gtv = 1, k_tov = 1, k_pro = 1;
    std::int32_t k_str = 1;
    std::string name, document;  // JOP:NAME, JOP:R_STR1
    std::int32_t posted = 0;     // JOP:R_LONG1 as stored
};

// Writes the operation's fields into a record buffer (its number left as it is).
inline void set_operation(dict::JopRecord& op, const JournalOperation& o) {
    op.set_DATE1(o.date);
    op.set_K_OP(o.k_op);
    op.set_DEB(ansi(o.deb));
    op.set_KRE(ansi(o.kre));
    op.set_VAL(ansi(o.val));
    op.set_KURS(o.kurs);
    op.set_SUMMA_V(o.summa_v);
    op.set_SUMMA(o.summa_v * o.kurs);
    op.set_K_GTV(o.k_gtv);
    op.set_K_TOV(o.k_tov);
    op.set_K_PRO(o.k_pro);
    op.set_K_STR(o.k_str);
    op.set_NAME(ansi(o.name));
    op.set_R_STR1(ansi(o.document));
    op.set_R_LONG1(o.posted);
}

// Adds the operation, stored as it is written (a posted mark is not a
// posting: no account changes); its number.
inline std::uint32_t add_operation(DataFolder& data, const JournalOperation& o) {
    return static_cast<std::uint32_t>(
        data.add(dict::FileId::JOP, [&](dict::ThreadRecords& r) { set_operation(r.JOP, o); }));
}

}  // namespace fb::ui::test_data
