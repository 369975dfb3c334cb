/*
 * Computes an account statement from the operations file: which operations are rows, their debit
 * and credit amounts in the account's currency and in roubles, the totals over a date range, the
 * opening turnovers from earlier operations, and the balances from both. Reads take one of two
 * paths. Through the date key, the record numbers are sorted and then fetched in record order in
 * batches of kProgressStep. When the key's count differs from the file's row count, the whole file
 * is read in sequence instead. Each reader copies the engine's record image into a local JopRecord
 * and calls a visitor, which tests the date again and applies the posting and account rules before
 * adding row_amounts.
 */
#include "reports/statement.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "dictionary/account_balance.h"
#include "dictionary/fixed_text.h"
#include "tps/open_table.h"

namespace fb::reports {
namespace {

// The date key's number, used for every key lookup and key count below; range bounds are made by
// putting DATE1 into a cleared record image.
constexpr std::uint8_t kDateKey = dict::key_number(dict::keys::JOP::KEY2);

// Account numbers and currency codes are fixed-width, so trailing blanks are dropped on both sides
// before comparing; leading characters still count, so "010" never equals "10".
bool same(std::string_view a, std::string_view b) {
    return dict::trim_right(a) == dict::trim_right(b);
}

bool roubles(std::string_view currency) {
    return same(currency, "RUR");
}

// The amounts of one side: the account's currency column and rouble column.
void side_amounts(const dict::JopRecord& op, std::string_view currency, double& in_currency,
                  double& in_roubles) {
    // Worked: a "RUR" account with a "USD" operation gives in_currency 0 and in_roubles SUMMA. A
    // "USD" account, or any "RUR" operation, puts SUMMA_V in the currency column. A blank currency
    // trims to empty, which is not "RUR", so it also takes SUMMA_V.
    const bool currency_column = !roubles(currency) || roubles(op.VAL());
    in_currency = currency_column ? op.SUMMA_V() : 0;
    in_roubles = op.SUMMA();
}

// True when the account is on either side; row_amounts decides which side gets the amounts.
bool names_account(const dict::JopRecord& op, std::string_view account) {
    return same(op.DEB(), account) || same(op.KRE(), account);
}

// Reads every operation into `op` in record order and gives each to
// `visit`. False when a read failed.
template <class Visit>
bool read_every_operation(dict::FileManager& jop, dict::JopRecord& op, Visit&& visit) {
    // A failure to open counts as a failed read.
    if (!jop.ensure_open()) return false;
    tps::OpenTable& t = jop.table();
    // A failing set() is a failed read; otherwise next() is called until the engine reports that
    // no record is left.
    if (!t.set().ok()) return false;
    for (;;) {
        const tps::Status s = t.next();
        // RecordNotAvailable marks the end of the records, so it ends the scan with success; any
        // other error ends it with failure.
        if (s.code == tps::Error::RecordNotAvailable) return true;
        if (!s.ok()) return false;
        // Copies no more than either buffer holds; op is overwritten in place, so visit sees the
        // current operation through the op it captured.
        std::memcpy(op.data(), t.buffer().data(), std::min(op.size(), t.buffer().size()));
        visit();
    }
}

// Reads into `op` the operations dated from `from` up to, not including,
// `until` (0: from the first, to the last), found through the date key and
// then read in record order, so that each page of rows is read once however
// the dates lie; gives each to `visit`. Rows are read kProgressStep at a
// time (one engine operation each), `progress` told after each full step.
// A row changed since its entry was read may lie outside the dates now:
// `visit` tests the date. False when a read failed.
template <class Visit>
bool read_dated(dict::FileManager& jop, std::int32_t from, std::int32_t until, dict::JopRecord& op,
                std::int64_t& read, const ScanProgress& progress, Visit&& visit,
                std::vector<std::uint32_t>* keyed = nullptr) {
    if (!jop.ensure_open()) return false;
    tps::OpenTable& t = jop.table();
    std::string low, high;
    // A bound of 0 leaves its string empty, which means no bound on that side; a positive bound
    // becomes a whole record image with only DATE1 set.
    if (from > 0) {
        // Cleared first so the bound image holds the date and nothing else; op is overwritten by
        // the reads afterwards anyway.
        op.clear();
        op.set_DATE1(from);
        low.assign(op.data(), op.size());
    }
    if (until > 0) {
        op.clear();
        op.set_DATE1(until);
        high.assign(op.data(), op.size());
    }
    std::vector<std::uint32_t> records;
    if (!t.key_records(kDateKey, low, high, records).ok()) return false;
    // Copied before the sort so that statement_rows can put the rows back in the key's order.
    if (keyed) *keyed = records;  // the key's order
    // Sorted record numbers let the reads move forward through the file, so rows on one page are
    // fetched together instead of once for each date that lies there.
    std::sort(records.begin(), records.end());
    std::int64_t count = 0;
    const auto step = static_cast<std::size_t>(kProgressStep);
    // Batches of kProgressStep. For example, 9000 records are read as 4096, 4096 and 808, with
    // progress told at 4096 and 8192.
    for (std::size_t i = 0; i < records.size(); i += step) {
        const std::span<const std::uint32_t> some(records.data() + i,
                                                  std::min(step, records.size() - i));
        const tps::Status s =
            t.read_records(some, [&](std::uint32_t record, const std::string& image) {
                std::memcpy(op.data(), image.data(), std::min(op.size(), image.size()));
                ++count;
                visit(record);
                return true;
            });
        if (!s.ok()) return false;
        // count reaches a multiple of kProgressStep only at the end of a full batch, so a last
        // partial batch is not reported.
        if (progress && count % kProgressStep == 0 && count > 0) progress(count);
    }
    // read is set only when every batch succeeded; it counts the visited records, dated ones only.
    read = count;
    return true;
}

// Whether every operation of the file is in the date key, which leaves out
// those without a date.
bool every_operation_dated(dict::FileManager& jop, bool& all) {
    if (!jop.ensure_open()) return false;
    std::uint32_t rows = 0, dated = 0;
    // The key's count first: a row added between the two counts makes them
    // differ, which only costs a read of the whole file.
    if (!jop.table().records(kDateKey, dated).ok() || !jop.table().records(rows).ok()) return false;
    // Operations without a date are not in the key, so fewer keyed rows than rows means the key
    // would miss operations that count before every date.
    all = rows == dated;
    return true;
}

}  // namespace

// Adds the four sums field by field; the readers use it to add up row_amounts.
Turnovers& Turnovers::operator+=(const Turnovers& other) {
    deb += other.deb;
    debr += other.debr;
    kre += other.kre;
    krer += other.krer;
    return *this;
}

// Each side is tested on its own, so the account on both sides fills both pairs, and the account
// on neither side gives all zeros.
Turnovers row_amounts(const dict::JopRecord& op, std::string_view account,
                      std::string_view currency) {
    Turnovers t;
    if (same(op.DEB(), account)) side_amounts(op, currency, t.deb, t.debr);
    if (same(op.KRE(), account)) side_amounts(op, currency, t.kre, t.krer);
    return t;
}

// A correspondent that is blank after trimming means no filter; otherwise it must appear on either
// side of the operation.
bool is_statement_row(const dict::JopRecord& op, const StatementQuery& query) {
    if (!counts_in_opening(op, query)) return false;
    return dict::trim_right(query.correspondent).empty() || names_account(op, query.correspondent);
}

// Only R_LONG1 equal to 1 counts; this rule is shared by the rows and the opening, and the
// correspondent plays no part here.
bool counts_in_opening(const dict::JopRecord& op, const StatementQuery& query) {
    return op.R_LONG1() == 1 && names_account(op, query.account);
}

std::optional<StatementBalances> statement_balances(std::string_view type, const Turnovers& opening,
                                                    const Turnovers& totals) {
    StatementBalances b;
    // The type is trimmed, so a padded single letter still matches. Worked, active: opening
    // {700,7000,200,2000} and totals {50,500,10,100} give vx_ost 700-200=500 and isx_val
    // 500+50-10=540.
    const std::string_view t = dict::trim_right(type);
    if (t.size() == 1 && t[0] == dict::kActiveType) {
        b.vx_ost = opening.deb - opening.kre;
        b.vx_ostr = opening.debr - opening.krer;
        b.isx_val = b.vx_ost + totals.deb - totals.kre;
        b.isx_rub = b.vx_ostr + totals.debr - totals.krer;
        return b;
    }
    // The passive signs are reversed: the same figures give vx_ost -500 and isx_val -540.
    if (t.size() == 1 && t[0] == dict::kPassiveType) {
        b.vx_ost = opening.kre - opening.deb;
        b.vx_ostr = opening.krer - opening.debr;
        b.isx_val = b.vx_ost + totals.kre - totals.deb;
        b.isx_rub = b.vx_ostr + totals.krer - totals.debr;
        return b;
    }
    // Any other type, blank included, gives nothing, and the caller keeps what it had.
    return std::nullopt;
}

bool statement_rows(dict::FileManager& jop, const StatementQuery& query,
                    std::vector<StatementRow>& out) {
    std::vector<StatementRow> rows;
    // A missing start, or an end before the start, gives an empty list and success without any
    // read.
    if (query.from <= 0 || query.to < query.from) {
        out.swap(rows);
        return true;
    }
    // The rows are read in record order and put back in the key's order.
    std::vector<std::pair<std::uint32_t, std::size_t>> found;  // record, index in rows
    dict::JopRecord op;
    std::int64_t read = 0;
    std::vector<std::uint32_t> keyed;
    // until is to + 1 because the key's upper bound is excluded while to is included; for example,
    // to 20 Mar reads up to 21 Mar.
    const bool ok = read_dated(
        jop, query.from, query.to + 1, op, read, {},
        [&](std::uint32_t record) {
            // The date is tested again because a row may have changed after its key entry was
            // read.
            if (op.DATE1() < query.from || op.DATE1() > query.to || !is_statement_row(op, query))
                return;
            found.emplace_back(record, rows.size());
            rows.push_back({op, row_amounts(op, query.account, query.currency)});
        },
        &keyed);
    if (!ok) return false;
    // Sorted by record number for the binary search below; each record is visited once, so each
    // search finds at most one row.
    std::sort(found.begin(), found.end());
    std::vector<StatementRow> ordered;
    ordered.reserve(rows.size());
    // Walks the key's order, by date, and keeps only the records that passed the filter, so the
    // rows come out in date order although they were read in record order.
    for (const std::uint32_t record : keyed) {
        const auto at =
            std::lower_bound(found.begin(), found.end(), std::make_pair(record, std::size_t{0}));
        if (at != found.end() && at->first == record) ordered.push_back(rows[at->second]);
    }
    // out is replaced only here, after every read succeeded.
    out.swap(ordered);
    return true;
}

bool statement_totals(dict::FileManager& jop, const StatementQuery& query, Turnovers& out) {
    Turnovers sums;
    if (query.from <= 0 || query.to < query.from) {
        out = sums;  // no range, no rows
        return true;
    }
    dict::JopRecord op;
    std::int64_t read = 0;
    const bool ok = read_dated(jop, query.from, query.to + 1, op, read, {}, [&](std::uint32_t) {
        if (op.DATE1() < query.from || op.DATE1() > query.to) return;
        if (is_statement_row(op, query)) sums += row_amounts(op, query.account, query.currency);
    });
    // out changes only on success.
    if (ok) out = sums;
    return ok;
}

bool opening_turnovers(dict::FileManager& jop, const StatementQuery& query, Turnovers& out,
                       std::int64_t& read, const ScanProgress& progress) {
    bool all_dated = false;
    // An operation without a date counts as before every date but is not in the key, so the whole
    // file is scanned whenever one exists.
    if (!every_operation_dated(jop, all_dated)) return false;
    if (!all_dated) return opening_turnovers_full_scan(jop, query, out, read, progress);
    Turnovers sums;
    std::int64_t count = 0;
    // A start of 0 or less has nothing before it: zero sums and a read count of 0.
    if (query.from > 0) {
        dict::JopRecord op;
        const bool ok = read_dated(jop, 0, query.from, op, count, progress, [&](std::uint32_t) {
            // The date is tested again here, as in statement_rows, for a row that changed after
            // its key entry was read.
            if (op.DATE1() < query.from && counts_in_opening(op, query))
                sums += row_amounts(op, query.account, query.currency);
        });
        if (!ok) return false;
    }
    out = sums;
    read = count;
    return true;
}

bool statement_sums(dict::FileManager& jop, const StatementQuery& query, Turnovers& totals,
                    Turnovers& opening, std::int64_t& read, const ScanProgress& progress) {
    // range is false for a missing start or an end before the start; then only the opening is
    // summed.
    const bool range = query.from > 0 && query.to >= query.from;
    Turnovers in_range, before;
    std::int64_t count = 0;
    dict::JopRecord op;
    // Each operation goes to at most one sum. If it is before from, it goes to the opening under
    // counts_in_opening, with no correspondent filter. If it is from from to to, it goes to the
    // totals under is_statement_row. On the full scan, an operation with DATE1 0 is below any
    // positive from, so it lands in the opening.
    const auto take = [&] {
        if (op.DATE1() < query.from) {
            if (counts_in_opening(op, query))
                before += row_amounts(op, query.account, query.currency);
        } else if (range && op.DATE1() <= query.to && is_statement_row(op, query)) {
            in_range += row_amounts(op, query.account, query.currency);
        }
    };
    bool all_dated = false;
    if (!every_operation_dated(jop, all_dated)) return false;
    if (all_dated) {
        // For example, from 10 Mar and to 20 Mar give until 21 Mar; with no range, until is from.
        // The until > 0 test matters because an until of 0 would make read_dated read up to the
        // last date.
        const std::int32_t until = range ? query.to + 1 : query.from;
        if (until > 0 &&
            !read_dated(jop, 0, until, op, count, progress, [&](std::uint32_t) { take(); }))
            return false;
    } else {
        // Here progress is told every kProgressStep operations counted, before each is taken.
        const bool ok = read_every_operation(jop, op, [&] {
            if (++count % kProgressStep == 0 && progress) progress(count);
            take();
        });
        if (!ok) return false;
    }
    // The three outputs are assigned only after every read succeeded.
    totals = in_range;
    opening = before;
    read = count;
    return true;
}

bool opening_turnovers_full_scan(dict::FileManager& jop, const StatementQuery& query,
                                 Turnovers& out, std::int64_t& read, const ScanProgress& progress) {
    Turnovers sums;
    std::int64_t count = 0;
    dict::JopRecord op;
    // Every operation is counted, so read equals the file's row count, whatever the range.
    const bool ok = read_every_operation(jop, op, [&] {
        if (++count % kProgressStep == 0 && progress) progress(count);
        // An operation with DATE1 0 is below any positive from, so it counts in the opening here;
        // opening_turnovers must match this result.
        if (op.DATE1() < query.from && counts_in_opening(op, query))
            sums += row_amounts(op, query.account, query.currency);
    });
    if (!ok) return false;
    out = sums;
    read = count;
    return true;
}

}  // namespace fb::reports
