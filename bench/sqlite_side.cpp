/*
 * Implements the benchmark's Side on one SQLite file, folder/jop.sqlite, opened durably. create or
 * open must come first: it opens the connection and prepares the one insert that add reuses.
 * durable_adds commits each row in its own implicit transaction, while bulk_load wraps the same
 * adds in BEGIN and COMMIT. Reads and changes prepare their own Statement per call, and read_row
 * fetches every column into members as a program would. Each failure stores its message through
 * fail or sql_fail and returns false, and the destructor closes the connection.
 */
#include "bench/sqlite_side.h"

#include <sqlite3.h>

#include <filesystem>
#include <vector>

#include "bench/jop_rows.h"
#include "bench/sqlite_db.h"

namespace fb::bench {

namespace {

// Owns at most one prepared statement and finalizes it when it is prepared again or destroyed;
// finalizing a null statement does nothing, so an unprepared Statement is harmless.
class Statement {
  public:
    Statement() = default;
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool prepare(sqlite3* db, const char* sql) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        return sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) == SQLITE_OK;
    }
    sqlite3_stmt* get() const { return stmt_; }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

class SqliteSide final : public Side {
  public:
    explicit SqliteSide(const std::string& folder) : path_(folder + "/jop.sqlite") {}
    ~SqliteSide() override { close(); }
    const char* name() const override { return "sqlite"; }

    bool create() override {
        close();
        remove_database(path_);
        if (std::string e; !open_durable(path_, db_, e)) return fail(e);
        if (!exec(kJopSchema)) return false;
        // sql_fail always returns false, so this is true only when the insert was prepared.
        return insert_.prepare(db_, kJopInsert) || sql_fail("prepare insert");
    }

    bool open() override {
        close();
        if (std::string e; !open_durable(path_, db_, e)) return fail(e);
        return insert_.prepare(db_, kJopInsert) || sql_fail("prepare insert");
    }

    bool durable_adds(std::uint32_t first, std::uint32_t count) override {
        for (std::uint32_t i = first; i < first + count; ++i) {
            if (!add(i)) return false;
        }
        return true;
    }

    bool bulk_load(std::uint32_t first, std::uint32_t count) override {
        if (!exec("BEGIN")) return false;
        for (std::uint32_t i = first; i < first + count; ++i) {
            if (!add(i)) return false;
        }
        return exec("COMMIT");
    }

    bool walk(int which, std::uint64_t& rows, double& check) override {
        Statement q;
        // Any value of which other than 0 walks by summa.
        if (!q.prepare(db_, which == 0 ? "SELECT * FROM jop ORDER BY date1"
                                       : "SELECT * FROM jop ORDER BY summa"))
            return sql_fail("prepare walk");
        rows = 0;
        check = 0;
        int rc;
        while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
            read_row(q.get());
            ++rows;
            check += summa_v_;
        }
        // A step that stops with anything but SQLITE_DONE is an error, even after some rows were
        // counted.
        return rc == SQLITE_DONE || sql_fail("walk");
    }

    bool gets(const std::vector<std::uint32_t>& kods, double& check) override {
        Statement q;
        if (!q.prepare(db_, "SELECT * FROM jop WHERE kod=?")) return sql_fail("prepare get");
        check = 0;
        for (const std::uint32_t kod : kods) {
            sqlite3_bind_int64(q.get(), 1, kod);
            // Every KOD must have a row: a missing one ends the call with false, leaving check
            // with the sum so far.
            if (sqlite3_step(q.get()) != SQLITE_ROW) return sql_fail("get");
            read_row(q.get());
            check += summa_v_;
            // Reset so the statement can be bound to the next KOD and run again.
            sqlite3_reset(q.get());
        }
        return true;
    }

    bool update(const std::vector<std::uint32_t>& kods) override {
        Statement q;
        if (!q.prepare(db_, "UPDATE jop SET summa_v=summa_v+1.0 WHERE kod=?"))
            return sql_fail("prepare update");
        return each_in_transaction(q, kods);
    }

    bool erase(const std::vector<std::uint32_t>& kods) override {
        Statement q;
        if (!q.prepare(db_, "DELETE FROM jop WHERE kod=?")) return sql_fail("prepare delete");
        return each_in_transaction(q, kods);
    }

    bool pack() override { return exec("VACUUM"); }

    bool close() override {
        if (!db_) return true;
        // Finalizes the kept insert before closing, because sqlite3_close refuses a connection
        // with open statements; the prepare's own result is ignored.
        insert_.prepare(nullptr, "");
        const bool ok = sqlite3_close(db_) == SQLITE_OK;
        // The handle is dropped even if closing failed, so a second close returns true.
        db_ = nullptr;
        return ok || fail("close");
    }

    std::uint64_t file_bytes() const override {
        std::error_code ec;
        // Only the main file is measured, and a missing file gives 0 rather than an error.
        const auto n = std::filesystem::file_size(path_, ec);
        return ec ? 0 : n;
    }

    std::uint64_t count() override {
        Statement q;
        // A failed query also returns 0, the same as an empty table.
        if (!q.prepare(db_, "SELECT count(*) FROM jop") || sqlite3_step(q.get()) != SQLITE_ROW)
            return 0;
        return static_cast<std::uint64_t>(sqlite3_column_int64(q.get(), 0));
    }

  private:
    bool sql_fail(const char* what) {
        return fail(std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : "no database"));
    }
    bool exec(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
        std::string text = message ? message : "?";
        sqlite3_free(message);
        return fail(std::string(sql).substr(0, 40) + ": " + text);
    }

    bool add(std::uint32_t i) {
        const JopRow row = make_row(i);
        sqlite3_stmt* s = insert_.get();
        bind_row(s, row);
        // The insert is reset right after its step, whatever the result, so the next row can be
        // bound.
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        return rc == SQLITE_DONE || sql_fail("insert");
    }

    // Reads every column of a result row, as a program filling its record would.
    void read_row(sqlite3_stmt* s) {
        // Copies and totals are kept in members, so each column is really fetched and converted
        // rather than only located.
        std::uint64_t bytes = 0;
        for (int c = 0; c < 20; ++c) {
            switch (sqlite3_column_type(s, c)) {
                case SQLITE_TEXT:
                    bytes += static_cast<std::uint64_t>(sqlite3_column_bytes(s, c));
                    text_.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                                 static_cast<std::size_t>(sqlite3_column_bytes(s, c)));
                    break;
                case SQLITE_FLOAT:
                    number_ += sqlite3_column_double(s, c);
                    break;
                default:
                    // INTEGER and NULL columns both land here, and NULL reads as 0.
                    number_ += static_cast<double>(sqlite3_column_int64(s, c));
                    break;
            }
        }
        // Column 7 is summa_v in the schema's order.
        summa_v_ = sqlite3_column_double(s, 7);
        bytes_read_ += bytes;
    }

    bool each_in_transaction(Statement& q, const std::vector<std::uint32_t>& kods) {
        if (!exec("BEGIN")) return false;
        for (const std::uint32_t kod : kods) {
            sqlite3_bind_int64(q.get(), 1, kod);
            if (sqlite3_step(q.get()) != SQLITE_DONE) return sql_fail("change");
            // kod's index is unique, so exactly one changed row means the KOD existed; zero means
            // it had no row.
            if (sqlite3_changes(db_) != 1) return fail("change: no such row");
            sqlite3_reset(q.get());
        }
        return exec("COMMIT");
    }

    std::string path_;
    sqlite3* db_ = nullptr;
    Statement insert_;
    std::string text_;
    double number_ = 0, summa_v_ = 0;
    std::uint64_t bytes_read_ = 0;
};

}  // namespace

// Nothing is opened here; the store exists only after create or open.
std::unique_ptr<Side> make_sqlite_side(const std::string& folder) {
    return std::make_unique<SqliteSide>(folder);
}

}  // namespace fb::bench
