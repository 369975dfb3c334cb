// SQLite as the benchmarks use it: the JOP table with the engine's columns
// and its five keys as indexes, a row put into its insert, a database
// opened in its durable default (rollback journal, synchronous=FULL), and a
// database whose every failure ends the run, for the benchmarks whose SQLite
// side is a few statements.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "bench/jop_rows.h"

namespace fb::bench {

// The jop table and its five indexes.
extern const char* const kJopSchema;
// An insert of all twenty columns of the jop table, in order.
extern const char* const kJopInsert;

// Binds the twenty columns of `row` to an insert of kJopInsert. The text is
// not copied: `row` must outlive the insert's step.
void bind_row(sqlite3_stmt* insert, const JopRow& row);

// Opens (or creates) the database at `path` in the durable default; false
// with SQLite's message in `error`, `db` then to be closed all the same.
bool open_durable(const std::string& path, sqlite3*& db, std::string& error);

// Removes the database at `path` and its rollback journal.
void remove_database(const std::string& path);

// An open database whose every failure ends the run (die()).
class SqliteDb {
  public:
    // Opens (or creates) the database at `path` in the durable default.
    explicit SqliteDb(const std::string& path);
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    // Runs each statement of `sql`.
    void exec(const std::string& sql);
    // A statement, finalized when the database closes.
    sqlite3_stmt* prepare(const std::string& sql);
    sqlite3* get() { return db_; }

  private:
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
};

}  // namespace fb::bench
