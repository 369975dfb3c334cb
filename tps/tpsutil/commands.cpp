/*
 * Runs tpsutil's commands. run picks a command by its first word and the number of words, and each
 * command opens its file through OpenFile, which splits the PATH argument, opens the pager and
 * begins an access that lasts until close or destruction. tables, def, dump, keys and check open
 * the file read only and write plain lines or JSON to out; build and pack open it writable and end
 * the access or close the file to commit. Errors go to err with the file name and the described
 * status and give kExitError, while check's faults go to out and give kExitFault.
 */
#include "tps/tpsutil/commands.h"

#include <iostream>
#include <memory>
#include <optional>

#include "platform/codepage.h"
#include "platform/file_path.h"
#include "tps/error.h"
#include "tps/field_types.h"
#include "tps/integrity.h"
#include "tps/key_build.h"
#include "tps/key_encoder.h"
#include "tps/key_row_walk.h"
#include "tps/memo_segments.h"
#include "tps/pager.h"
#include "tps/record_kinds.h"
#include "tps/table.h"
#include "tps/table_catalog.h"
#include "tps/table_path.h"
#include "tps/tpsutil/check.h"
#include "tps/tpsutil/json.h"
#include "tps/tpsutil/load.h"

namespace fb::tps::tpsutil {

namespace {

// Printed to out by run for --help or -h, and to err after a wrong number of words or an unknown
// command.
const char kUsage[] =
    "Usage: tpsutil COMMAND ARGUMENT\n"
    "\n"
    "Commands:\n"
    "  tables FILE   list the table names of a TPS file, one a line\n"
    "  def PATH      print the table definition as JSON\n"
    "  dump PATH     print the rows, one JSON object a line, in record-number order\n"
    "  keys PATH KEY record numbers in the order of a key (its label, such as\n"
    "                \"JOP:KEY2\", in any case, or its number from 1)\n"
    "  load PATH LAYOUT [--tx]\n"
    "                add rows, one JSON object a line as dump prints them, read\n"
    "                from standard input, to a table of one of the program's\n"
    "                layouts (SEC, SBY, JOP, GTV, TVR, PRD, STR, FBD, BAL),\n"
    "                creating the file or table as the program does; one commit\n"
    "                a row, or with --tx one transaction for all of them\n"
    "  build PATH    complete every key of the table (every table without a name)\n"
    "  pack PATH     build, then cut the file to the end of its zones\n"
    "  check PATH    check the file's integrity, and its tables' counters, key\n"
    "                entries and memo segments against their rows;\n"
    "                prints \"ok\" (exit 0) or the first fault (exit 1)\n"
    "\n"
    "PATH is a file name, optionally followed by \"\\!\" or \"/!\" and a table name;\n"
    "without a table name the table is \"UNNAMED\" (check: every table of the file).\n"
    "A file name without extension gets \".TPS\".\n";

// Only ASCII a to z change, so code-page letters above 0x7F compare byte for byte; find_key
// compares both sides through this.
std::string upper_ascii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Names and text values read from the file pass through here before they reach JSON or the
// terminal; dates and decimal digits are written without it.
std::string utf8(std::string_view ansi) {
    return platform::ansi_to_utf8(ansi);
}

// An open file, read only, inside an access for as long as it lives.
class OpenFile {
  public:
    // Ends an access still running, so every early return in the commands leaves none open; its
    // status is dropped, and after close or end_access active() is false, so nothing is ended
    // twice.
    ~OpenFile() {
        if (pager_ && pager_->active()) (void)pager_->end_access();
    }

    // Opens the file of a PATH argument; false after writing the error.
    bool open(platform::FileSystem& fs, const std::string& arg, std::ostream& err,
              bool writable = false) {
        // The callback lets split_table_path ask whether a part of the argument is a folder.
        path_ = split_table_path(arg, [&fs](const std::string& p) { return fs.is_directory(p); });
        // An argument that did not split and is itself a folder is refused before any open, as is
        // a split file part that names a folder.
        if (!path_.split && fs.is_directory(arg)) {
            err << "tpsutil: " << arg << ": is a folder, not a TPS file\n";
            return false;
        }
        if (path_.file.empty()) {
            err << "tpsutil: no file name given\n";
            return false;
        }
        if (fs.is_directory(path_.file)) {
            err << "tpsutil: " << path_.file << ": is a folder, not a TPS file\n";
            return false;
        }
        // Read-only unless writable is set, which only build and pack do; other processes are not
        // denied.
        Status s = Pager::open(fs, path_.file,
                               writable ? platform::Access::ReadWrite : platform::Access::Read,
                               platform::Share::DenyNone, false, pager_);
        // The access begins only after a successful open, and a failure of either step gives the
        // same message, with "not a TPS file" added for InvalidDataFile.
        if (s.ok()) s = pager_->begin_access();
        if (!s.ok()) {
            err << "tpsutil: " << path_.file << ": ";
            if (s.code == Error::InvalidDataFile) err << "not a TPS file, ";
            err << describe(s) << "\n";
            return false;
        }
        return true;
    }

    // Opens the PATH's table with the layout its definition stores.
    bool open_table(std::ostream& err) {
        // The empty layout makes the table use its stored definition; since the file is already
        // open, FileNotFound here means the table is missing, not the file.
        const Status s = tps::open_table(*pager_, path_.table, {}, table_);
        if (s.code == Error::FileNotFound) {
            err << "tpsutil: " << path_.file << ": the file has no table \"" << path_.table
                << "\"\n";
            return false;
        }
        if (!s.ok()) {
            err << "tpsutil: " << path_.file << ", table " << path_.table << ": " << describe(s)
                << "\n";
            return false;
        }
        return true;
    }

    // Ends the access (committing) and closes the file, which cuts it to the
    // end of its zones.
    Status close() {
        // The table is released first, before the pager it was opened on ends its access and
        // closes.
        table_.reset();
        Status s = pager_->end_access();
        const Status c = pager_->close();
        // close runs even when end_access failed, and the end_access failure is the one returned;
        // the close status only when end_access succeeded.
        return s.ok() ? c : s;
    }

    Pager& pager() { return *pager_; }
    Table& table() { return *table_; }
    const TablePath& path() const { return path_; }

  private:
    TablePath path_;
    std::unique_ptr<Pager> pager_;
    std::unique_ptr<Table> table_;
};

// True on success; otherwise writes the file name and the described status to err and returns
// false, so callers return kExitError.
bool report(const Status& s, const OpenFile& f, std::ostream& err) {
    if (s.ok()) return true;
    err << "tpsutil: " << f.path().file << ": " << describe(s) << "\n";
    return false;
}

int cmd_tables(platform::FileSystem& fs, const std::string& arg, std::ostream& out,
               std::ostream& err) {
    OpenFile f;
    if (!f.open(fs, arg, err)) return kExitError;
    std::vector<std::string> names;
    if (!report(list_tables(f.pager(), names), f, err)) return kExitError;
    for (const auto& n : names)
        out << utf8(n) << "\n";
    return kExitOk;
}

// An absent external name is written as JSON null, a present one as a quoted UTF-8 string.
std::string optional_name(const std::optional<std::string>& s) {
    return s ? json_string(utf8(*s)) : "null";
}

// Writes the definition by hand with two-space indents; each list item but the first is preceded
// by a comma, and a list's closing bracket goes on its own line only when it has items, so an
// empty memo list prints "memos": [].
int cmd_def(platform::FileSystem& fs, const std::string& arg, std::ostream& out,
            std::ostream& err) {
    OpenFile f;
    if (!f.open(fs, arg, err) || !f.open_table(err)) return kExitError;
    const Table& t = f.table();
    const TableLayout& l = t.layout();
    out << "{\n";
    out << "  \"table\": " << json_string(utf8(t.name())) << ",\n";
    out << "  \"number\": " << t.number() << ",\n";
    out << "  \"record_length\": " << l.record_length << ",\n";
    out << "  \"oem\": " << (t.oem() ? "true" : "false") << ",\n";
    out << "  \"fields\": [";
    for (std::size_t i = 0; i < l.fields.size(); ++i) {
        const FieldDecl& fd = l.fields[i];
        out << (i ? ",\n" : "\n") << "    {\"label\": " << json_string(utf8(fd.label))
            << ", \"type\": " << json_string(type_name(fd.type)) << ", \"offset\": " << fd.offset
            << ", \"size\": " << fd.size << ", \"elements\": " << fd.elements
            << ", \"over\": " << (fd.over ? "true" : "false");
        // Places and element size are written only for DECIMAL fields, and the picture only for
        // string types.
        if (fd.type == FieldType::Decimal) {
            out << ", \"places\": " << int{fd.decimal_places}
                << ", \"element_size\": " << int{fd.decimal_element_size};
        }
        if (is_string_type(fd.type)) out << ", \"picture\": " << json_string(utf8(fd.picture));
        out << "}";
    }
    out << (l.fields.empty() ? "],\n" : "\n  ],\n");
    out << "  \"memos\": [";
    for (std::size_t i = 0; i < l.memos.size(); ++i) {
        const MemoDecl& m = l.memos[i];
        out << (i ? ",\n" : "\n") << "    {\"label\": " << json_string(utf8(m.label))
            << ", \"external_name\": " << optional_name(m.external_name) << ", \"size\": " << m.size
            << ", \"blob\": " << (m.is_blob() ? "true" : "false")
            << ", \"binary\": " << (m.is_binary() ? "true" : "false") << "}";
    }
    out << (l.memos.empty() ? "],\n" : "\n  ],\n");
    out << "  \"keys\": [";
    for (std::size_t i = 0; i < l.keys.size(); ++i) {
        const KeyDecl& k = l.keys[i];
        // Each flag tests one bit of attributes, which is also written whole as a number.
        auto flag = [&](std::uint8_t bit) { return (k.attributes & bit) ? "true" : "false"; };
        out << (i ? ",\n" : "\n") << "    {\"label\": " << json_string(utf8(k.label))
            << ", \"external_name\": " << optional_name(k.external_name)
            << ", \"attributes\": " << int{k.attributes}
            << ", \"duplicates\": " << flag(key_attr::kDuplicates)
            << ", \"exclude_nulls\": " << flag(key_attr::kExcludeNulls)
            << ", \"ignore_case\": " << flag(key_attr::kIgnoreCase)
            << ", \"primary\": " << flag(key_attr::kPrimary)
            << ", \"index\": " << flag(key_attr::kIndex) << ", \"components\": [";
        for (std::size_t c = 0; c < k.components.size(); ++c) {
            const KeyComponent& kc = k.components[c];
            // A component stores its field as an index into the layout's fields, so its label
            // comes from there.
            out << (c ? ", " : "") << "{\"field\": " << json_string(utf8(l.fields[kc.field].label))
                << ", \"descending\": " << (kc.descending ? "true" : "false") << "}";
        }
        out << "]}";
    }
    // keys is the last member, so its closing bracket takes no comma.
    out << (l.keys.empty() ? "]\n" : "\n  ]\n");
    out << "}\n";
    return kExitOk;
}

// DECIMAL text is written unquoted as a JSON number, a date as a quoted string without code-page
// conversion, and only TEXT is converted to UTF-8; the final return covers a kind outside the
// switch.
std::string value_json(const FieldValue& v) {
    using K = FieldValue::Kind;
    switch (v.kind) {
        case K::Null:
            return "null";
        case K::Integer:
            return std::to_string(v.integer);
        case K::Unsigned:
            return std::to_string(v.unsigned_value);
        case K::Real:
            return json_real(v.real, v.single_precision);
        case K::Decimal:
            return v.text;
        case K::Date:
            return json_string(v.text);
        case K::Text:
            return json_string(utf8(v.text));
    }
    return "null";
}

// A field of more than one element becomes a JSON array of its elements, each read by index; one
// or zero elements give a single value.
std::string field_json(const FieldDecl& f, std::string_view image) {
    if (f.elements <= 1) return value_json(read_field(f, image));
    std::string s = "[";
    for (std::uint16_t e = 0; e < f.elements; ++e) {
        s += (e ? ", " : "") + value_json(read_field(f, image, e));
    }
    return s + "]";
}

// Finds the first key at or after prefix and walks on while keys start with it; keys that
// parse_memo_key rejects are skipped, and segment numbers must strictly rise, so numbers 1, 2, 2
// give the check status kOutOfOrderCheck at the second 2.
Status read_segments(Pager& pager, const std::string& prefix, std::vector<StoredSegment>& out) {
    out.clear();
    Cursor at;
    bool found = false;
    FB_TRY(pager.find_at_or_after(prefix, at, found));
    while (found && at.key_view().starts_with(prefix)) {
        auto k = parse_memo_key(at.key_view());
        if (k && !out.empty() && k->segment <= out.back().number) {
            return Status::check(kOutOfOrderCheck);
        }
        if (k) {
            out.push_back({k->segment, std::string(at.data_view())});
        }
        FB_TRY(pager.next(at, found));
    }
    return Status::success();
}

Status memo_json(Table& t, std::uint32_t record, std::size_t m, std::string& json) {
    const MemoDecl& memo = t.layout().memos[m];
    std::vector<StoredSegment> segments;
    FB_TRY(read_segments(t.pager(), memo_prefix(t.number(), record, static_cast<std::uint8_t>(m)),
                         segments));
    // memo_converts_text decides from the memo and the table's OEM flag whether stored text is
    // converted.
    const bool convert = memo_converts_text(memo, t.oem());
    // A blob is assembled by read_blob and written as base64 whatever its contents.
    if (memo.is_blob()) {
        std::string contents;
        FB_TRY(read_blob(segments, convert, contents));
        json = json_string(base64(contents));
        return Status::success();
    }
    // A memo is read at its declared size and its trailing spaces cut, so "abc   " becomes "abc"
    // and all spaces become ""; binary memos are then base64, others converted to UTF-8.
    std::string text = read_memo(segments, memo.size, convert);
    const std::size_t end = text.find_last_not_of(' ');
    text.resize(end == std::string::npos ? 0 : end + 1);
    json = json_string(memo.is_binary() ? base64(text) : utf8(text));
    return Status::success();
}

// Rows come from t.next starting at record 0, each call given the last record number found; every
// non-group, non-overlaying field and then every memo is appended to one line per row.
int cmd_dump(platform::FileSystem& fs, const std::string& arg, std::ostream& out,
             std::ostream& err) {
    OpenFile f;
    if (!f.open(fs, arg, err) || !f.open_table(err)) return kExitError;
    Table& t = f.table();
    const TableLayout& l = t.layout();
    std::uint32_t record = 0;
    std::string image;
    for (;;) {
        bool found = false;
        // The same variable is both the record to start after and the record found, which keeps
        // the walk moving forward.
        if (!report(t.next(record, record, image, found), f, err)) return kExitError;
        if (!found) break;
        std::string line = "{\"rec\":" + std::to_string(record);
        for (const FieldDecl& fd : l.fields) {
            // A group is dumped through its members; a field lying over
            // another shows bytes that the other field already shows.
            if (fd.type == FieldType::Group || fd.over) continue;
            line += ", " + json_string(utf8(fd.label)) + ":" + field_json(fd, image);
        }
        for (std::size_t m = 0; m < l.memos.size(); ++m) {
            std::string json;
            if (!report(memo_json(t, record, m, json), f, err)) return kExitError;
            line += ", " + json_string(utf8(l.memos[m].label)) + ":" + json;
        }
        out << line << "}\n";
    }
    return kExitOk;
}

// A key by its label (case-insensitive) or by its number, counted from 1 in
// declaration order.
std::optional<std::uint8_t> find_key(const TableLayout& l, const std::string& arg) {
    // The argument is UTF-8 from the command line, so it is converted to the file's ANSI code page
    // before the byte comparison with stored labels and external names.
    const std::string wanted = upper_ascii(platform::utf8_to_ansi(arg));
    for (std::size_t k = 0; k < l.keys.size(); ++k) {
        if (upper_ascii(l.keys[k].label) == wanted ||
            (l.keys[k].external_name && upper_ascii(*l.keys[k].external_name) == wanted))
            return static_cast<std::uint8_t>(k);
    }
    // A number is tried only when no label matched, so a key labelled "2" wins over the second
    // key; at most three digits keeps stoi in range, and "0" or a number above the key count
    // matches nothing.
    if (!arg.empty() && arg.size() <= 3 &&
        arg.find_first_not_of("0123456789") == std::string::npos) {
        const int n = std::stoi(arg);
        if (n >= 1 && static_cast<std::size_t>(n) <= l.keys.size())
            return static_cast<std::uint8_t>(n - 1);
    }
    return std::nullopt;
}

int cmd_keys(platform::FileSystem& fs, const std::string& arg, const std::string& key,
             std::ostream& out, std::ostream& err) {
    OpenFile f;
    if (!f.open(fs, arg, err) || !f.open_table(err)) return kExitError;
    Table& t = f.table();
    const auto k = find_key(t.layout(), key);
    if (!k) {
        err << "tpsutil: table " << utf8(t.name()) << " has no key \"" << key << "\"; its keys:";
        for (const KeyDecl& d : t.layout().keys)
            err << " " << utf8(d.label);
        err << "\n";
        return kExitError;
    }
    // The walk starts at the key's first entry, printing each entry's record number in key order.
    const KeyEncoder encoder(t.layout(), t.collation());
    KeyRowWalk walk(t, encoder, *k);
    KeyRow row;
    bool found = false;
    if (!report(walk.first(row, found), f, err)) return kExitError;
    while (found) {
        out << row.entry.record << "\n";
        // The key is copied because next writes the following entry into row while it uses from.
        const std::string from = row.entry.key;
        if (!report(walk.next(from, row, found), f, err)) return kExitError;
    }
    return kExitOk;
}

// build: every key kept current automatically, each from its missing-from
// record number; pack: the same, then the file cut to the end of its zones.
int cmd_build(platform::FileSystem& fs, const std::string& arg, bool pack, std::ostream& out,
              std::ostream& err) {
    OpenFile f;
    if (!f.open(fs, arg, err, true)) return kExitError;
    std::vector<std::string> names;
    // A split PATH builds only its named table; otherwise every table the file lists is built.
    if (f.path().split) {
        names.push_back(f.path().table);
    } else if (!report(list_tables(f.pager(), names), f, err)) {
        return kExitError;
    }
    Pager& pager = f.pager();
    KeyBuildOptions options;
    // build_keys is given a callback that commits through this file's pager.
    options.commit = [&pager] { return pager.commit(); };
    // Run files of the sort go beside the data file.
    options.fs = &fs;
    options.sort_folder = platform::parent_folder(platform::normalize_path(f.path().file));
    for (const auto& name : names) {
        std::unique_ptr<Table> table;
        // Each table opens with its stored layout, and its encoder is built from that layout and
        // the table's collation.
        Status s = tps::open_table(pager, name, {}, table);
        if (s.ok()) {
            const KeyEncoder encoder(table->layout(), table->collation());
            s = build_keys(*table, encoder, options);
        }
        // The first failure stops the loop, leaving later tables unbuilt; close ends the access,
        // committing what was done so far, and its status gives way to the build error.
        if (!s.ok()) {
            err << "tpsutil: " << f.path().file << ", table " << utf8(name) << ": " << describe(s)
                << "\n";
            if (s.code == Error::DuplicateKey)
                err << "tpsutil: a unique key has rows of one value; the key stays incomplete\n";
            (void)f.close();
            return kExitError;
        }
    }
    // build only ends the access, which commits; pack closes the file, which also cuts it to the
    // end of its zones.
    const Status s = pack ? f.close() : pager.end_access();
    if (!report(s, f, err)) return kExitError;
    out << "ok\n";
    return kExitOk;
}

int cmd_check(platform::FileSystem& fs, const std::string& arg, std::ostream& out,
              std::ostream& err) {
    OpenFile f;
    if (!f.open(fs, arg, err)) return kExitError;
    // The file's integrity comes first; a fault there is written to out and exits with kExitFault
    // before any table is checked.
    const IntegrityReport integrity = check_integrity(f.pager());
    if (!integrity.ok) {
        out << integrity.fault << "\n";
        return kExitFault;
    }
    // A PATH without a table name checks every table of the file.
    std::vector<std::string> names;
    if (f.path().split) {
        names.push_back(f.path().table);
    } else if (!report(list_tables(f.pager(), names), f, err)) {
        return kExitError;
    }
    for (const auto& name : names) {
        std::string fault;
        // A failed read is an error written to err (exit 2), while a fault stops at the first
        // table that has one (exit 1).
        if (!report(check_table(f.pager(), name, fault), f, err)) return kExitError;
        if (!fault.empty()) {
            out << fault << "\n";
            return kExitFault;
        }
    }
    out << "ok\n";
    return kExitOk;
}

}  // namespace

// Rows for load come from standard input.
int run(const std::vector<std::string>& args, platform::FileSystem& fs, std::ostream& out,
        std::ostream& err) {
    return run(args, fs, std::cin, out, err);
}

int run(const std::vector<std::string>& args, platform::FileSystem& fs, std::istream& in,
        std::ostream& out, std::ostream& err) {
    // --help or -h anywhere among the words wins, so "dump --help" prints the usage.
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            out << kUsage;
            return kExitOk;
        }
    }
    // A const reference to the temporary empty string keeps it alive for the whole function, so no
    // words give an empty command.
    const std::string& command = args.empty() ? std::string() : args[0];
    // keys takes three words and load checks its own words, so both are tried before the rule that
    // every other command has exactly two.
    if (command == "keys" && args.size() == 3) return cmd_keys(fs, args[1], args[2], out, err);
    if (command == "load") return cmd_load(args, fs, in, out, err);
    if (args.size() != 2) {
        err << kUsage;
        return kExitError;
    }
    if (command == "tables") return cmd_tables(fs, args[1], out, err);
    if (command == "def") return cmd_def(fs, args[1], out, err);
    if (command == "dump") return cmd_dump(fs, args[1], out, err);
    if (command == "check") return cmd_check(fs, args[1], out, err);
    if (command == "build") return cmd_build(fs, args[1], false, out, err);
    if (command == "pack") return cmd_build(fs, args[1], true, out, err);
    err << "tpsutil: unknown command \"" << command << "\"\n\n" << kUsage;
    return kExitError;
}

}  // namespace fb::tps::tpsutil
