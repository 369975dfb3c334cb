/*
 * Gives the benchmarks a shared SQLite setup: the jop table's schema and insert text, a binder
 * that fills that insert from a JopRow, and a durable open. SqliteDb wraps one connection and ends
 * the run through die() on any failure. It keeps every statement it prepares, so its destructor
 * can finalize them all before closing the connection.
 */
#include "bench/sqlite_db.h"

#include <filesystem>

#include "bench/program.h"

namespace fb::bench {

// Twenty columns in the order bind_row binds them; the five indexes mirror the engine's keys, and
// only kod's is unique.
const char* const kJopSchema =
    "CREATE TABLE jop(kod INTEGER NOT NULL, date1 INTEGER, k_op INTEGER, deb TEXT, kre TEXT,"
    " val TEXT, kurs REAL, summa_v REAL, summa REAL, k_gtv INTEGER, k_tov INTEGER,"
    " k_pro INTEGER, k_str INTEGER, name TEXT, r_long1 INTEGER, r_long2 INTEGER,"
    " r_real1 REAL, r_real2 REAL, r_str1 TEXT, r_str2 TEXT);"
    "CREATE UNIQUE INDEX jop_key1 ON jop(kod);"
    "CREATE INDEX jop_key2 ON jop(date1);"
    "CREATE INDEX jop_key3 ON jop(summa);"
    "CREATE INDEX jop_key4 ON jop(k_gtv);"
    "CREATE INDEX jop_key5 ON jop(k_str);";

const char* const kJopInsert = "INSERT INTO jop VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

namespace {

void bind_text(sqlite3_stmt* s, int column, const std::string& text) {
    sqlite3_bind_text(s, column, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

}  // namespace

void bind_row(sqlite3_stmt* s, const JopRow& row) {
    int c = 1;
    // c counts from 1 to 20, since SQLite numbers its placeholders from 1; row.day goes into
    // date1.
    sqlite3_bind_int64(s, c++, row.kod);
    sqlite3_bind_int64(s, c++, row.day);
    sqlite3_bind_int(s, c++, row.k_op);
    bind_text(s, c++, row.deb);
    bind_text(s, c++, row.kre);
    bind_text(s, c++, row.val);
    sqlite3_bind_double(s, c++, row.kurs);
    sqlite3_bind_double(s, c++, row.summa_v);
    sqlite3_bind_double(s, c++, row.summa);
    sqlite3_bind_int(s, c++, row.k_gtv);
    sqlite3_bind_int(s, c++, row.k_tov);
    sqlite3_bind_int(s, c++, row.k_pro);
    sqlite3_bind_int(s, c++, row.k_str);
    bind_text(s, c++, row.name);
    sqlite3_bind_int(s, c++, row.r_long1);
    sqlite3_bind_int(s, c++, row.r_long2);
    sqlite3_bind_double(s, c++, row.r_real1);
    sqlite3_bind_double(s, c++, row.r_real2);
    bind_text(s, c++, row.r_str1);
    bind_text(s, c++, row.r_str2);
}

bool open_durable(const std::string& path, sqlite3*& db, std::string& error) {
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        error = "open";
        return false;
    }
    char* message = nullptr;
    if (sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr, nullptr,
                     &message) == SQLITE_OK)
        return true;
    error = std::string("PRAGMA: ") + (message ? message : "?");
    sqlite3_free(message);
    return false;
}

void remove_database(const std::string& path) {
    // A missing file only makes remove return false, so removing a database that was never made is
    // harmless.
    std::filesystem::remove(path);
    std::filesystem::remove(path + "-journal");
}

SqliteDb::SqliteDb(const std::string& path) {
    std::string error;
    if (!open_durable(path, db_, error)) die("sqlite: " + error);
}

SqliteDb::~SqliteDb() {
    // Statements go first, because sqlite3_close refuses a connection that still has unfinalized
    // statements.
    for (sqlite3_stmt* s : statements_)
        sqlite3_finalize(s);
    sqlite3_close(db_);
}

void SqliteDb::exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return;
    const std::string text = message ? message : "?";
    sqlite3_free(message);
    // Only the first 40 characters of the SQL go into the message.
    die("sqlite: " + sql.substr(0, 40) + ": " + text);
}

sqlite3_stmt* SqliteDb::prepare(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
        die(std::string("sqlite: prepare: ") + sqlite3_errmsg(db_));
    // Callers must not finalize the returned statement themselves; it lives until the database is
    // destroyed.
    statements_.push_back(s);
    return s;
}

}  // namespace fb::bench
