#include "tps/tpsutil/load.h"

#include <memory>
#include <optional>

#include "dictionary/file_layouts.h"
#include "dictionary/locale_settings.h"
#include "dictionary/record_buffer.h"
#include "dictionary/tps_layout.h"
#include "tps/collation.h"
#include "tps/error.h"
#include "tps/open_mode.h"
#include "tps/open_table.h"
#include "tps/pager.h"
#include "tps/table.h"
#include "tps/table_catalog.h"
#include "tps/table_path.h"
#include "tps/tpsutil/check.h"
#include "tps/tpsutil/commands.h"
#include "tps/tpsutil/json_read.h"
#include "tps/tpsutil/load_row.h"
#include "tps/transaction.h"

namespace fb::tps::tpsutil {

namespace {

std::optional<dict::FileId> layout_named(const std::string& name) {
    std::string upper = name;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const dict::FileId f : dict::kAllFiles) {
        if (dict::is_tps_file(f) && dict::prefix(f) == upper) return f;
    }
    return std::nullopt;
}

// The program's collation settings, which a table created here records.
void apply_program_collation() {
    const dict::LocaleSettings& s = dict::locale_settings();
    apply_current_case_table(s.case_table);
    apply_current_sequence(s.collation);
}

// Opens the table with the program's declaration, creating the table (and
// the file) when missing, in one access of its own.
Status open_or_create(Pager& pager, const std::string& name, const TableLayout& declared,
                      std::unique_ptr<Table>& table) {
    FB_TRY(pager.begin_access());
    std::uint32_t number = 0;
    bool found = false;
    Status s = find_table(pager, name, number, found);
    if (s.ok()) {
        if (found) {
            OpenOptions options;
            options.declared = &declared;
            s = open_table(pager, name, options, table);
        } else {
            s = create_table(pager, name, declared, table);
        }
    }
    if (!s.ok()) pager.drop_changes();
    const Status e = pager.end_access();
    return s.ok() ? e : s;
}

// The auto-numbered key of a layout: its first key when that one numbers its field.
struct AutoKey {
    std::uint8_t key = 0;
    dict::FieldDef field;
};

std::optional<AutoKey> auto_key_of(dict::FileId file) {
    const auto keys = dict::keys_of(file);
    if (keys.empty() || !keys.front().autonumber) return std::nullopt;
    return AutoKey{0, dict::fields_of(file)[keys.front().components[0]]};
}

// How many times a number taken meanwhile by another program is drawn again.
constexpr int kNumberingAttempts = 1000;

// Adds a row. A row that leaves the auto-numbered field 0 or blank gets the highest number of
// its key plus 1, as the program numbers a new record; when another program took that number
// meanwhile (error 40 on that key), the next one is drawn.
Status add_row(OpenTable& table, const LoadedRow& row, const std::optional<AutoKey>& auto_key) {
    const bool numbered = auto_key && dict::read_number(auto_key->field, row.image.data()) == 0;
    for (int attempt = 0;; ++attempt) {
        double highest = 0;
        if (numbered) {
            FB_TRY(table.set_key(auto_key->key));
            const Status last = table.previous();
            if (last.ok()) {
                highest = dict::read_number(auto_key->field, table.buffer().data());
            } else if (last.code != Error::RecordNotAvailable) {
                return last;
            }
        }
        table.buffer() = row.image;
        table.memos() = row.contents;
        if (numbered) dict::write_number(auto_key->field, table.buffer().data(), highest + 1);
        const Status s = table.add();
        if (!numbered || s.code != Error::DuplicateKey || attempt + 1 >= kNumberingAttempts)
            return s;
        bool taken = false;
        FB_TRY(table.duplicate(auto_key->key, taken));
        if (!taken) return s;  // another unique key refuses the row
    }
}

}  // namespace

int cmd_load(const std::vector<std::string>& args, platform::FileSystem& fs, std::istream& in,
             std::ostream& /*out*/, std::ostream& err) {
    std::vector<std::string> words;
    bool one_transaction = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--tx") {
            one_transaction = true;
        } else {
            words.push_back(args[i]);
        }
    }
    if (words.size() != 2) {
        err << "Usage: tpsutil load PATH LAYOUT [--tx]   (rows as JSON lines on standard input)\n";
        return kExitError;
    }
    const auto file_id = layout_named(words[1]);
    if (!file_id) {
        err << "tpsutil: unknown layout \"" << words[1]
            << "\"; one of SEC, SBY, JOP, GTV, TVR, PRD, STR, FBD, BAL\n";
        return kExitError;
    }
    const TablePath path =
        split_table_path(words[0], [&fs](const std::string& p) { return fs.is_directory(p); });
    if (path.file.empty() || fs.is_directory(path.file)) {
        err << "tpsutil: " << words[0] << ": not a file name\n";
        return kExitError;
    }
    const TableLayout declared = dict::to_tps_layout(*file_id);
    apply_program_collation();

    // Create the table when missing (one access, so two loads never both create it), then
    // add through the operations of an open table, as the program does.
    {
        std::unique_ptr<Pager> pager;
        std::unique_ptr<Table> table;
        Status s = Pager::open(fs, path.file, platform::Access::ReadWrite,
                               platform::Share::DenyNone, true, pager);
        if (s.ok()) s = open_or_create(*pager, path.table, declared, table);
        if (pager) {
            const Status c = pager->close();
            if (s.ok()) s = c;
        }
        if (!s.ok()) {
            err << "tpsutil: " << path.file << ", table " << path.table << ": " << describe(s)
                << "\n";
            return kExitError;
        }
    }
    OpenTable table(fs);
    table.declare(declared);
    Status s = table.open(words[0], open_mode::kReadWrite | open_mode::kDenyNone);
    if (!s.ok()) {
        err << "tpsutil: " << path.file << ", table " << path.table << ": " << describe(s) << "\n";
        return kExitError;
    }
    const std::optional<AutoKey> auto_key = auto_key_of(*file_id);

    Transaction tx(fs);
    if (one_transaction) {
        s = tx.logout(table.physical_file()->pager());
        if (!s.ok()) {
            err << "tpsutil: " << path.file << ": " << describe(s) << "\n";
            return kExitError;
        }
    }
    // Ends the load: with --tx the rows added so far are committed (or, after
    // a failure that may have left part of a row, all of them dropped).
    auto finish = [&](bool keep) {
        if (!one_transaction) return table.close().ok() ? kExitOk : kExitError;
        if (!keep) {
            tx.rollback();
            (void)table.close();
            err << "tpsutil: the transaction was rolled back; no row of this load was added\n";
            return kExitError;
        }
        const Status c = tx.commit();
        (void)table.close();
        if (c.ok()) return kExitOk;
        err << "tpsutil: " << path.file << ": commit failed: " << describe(c)
            << "; no row of this load was added\n";
        return kExitError;
    };

    std::string line;
    std::size_t number = 0;
    JsonObject object;
    std::string why;
    LoadedRow row;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        if (!parse_json_object(line, object, why) || !row_from_json(declared, object, row, why)) {
            err << "tpsutil: line " << number << ": " << why << "\n";
            (void)finish(true);
            return kExitError;
        }
        s = add_row(table, row, auto_key);
        if (!s.ok()) {
            err << "tpsutil: line " << number << ": ";
            if (s.code == Error::DuplicateKey) err << "a unique key already holds this value: ";
            err << describe(s) << "\n";
            // A refused key (error 40) leaves nothing of the row behind.
            (void)finish(s.code == Error::DuplicateKey);
            return kExitError;
        }
    }
    return finish(true);
}

}  // namespace fb::tps::tpsutil
