/*
 * Lists, finds, creates and opens the tables of a file through its pager; each table is reached by
 * a name record holding its table number. create_table first erases any table of the same name
 * with all its records. It then writes the name record, the definition blocks, a zero counter for
 * the rows and one for each key, and a collation record taken from the current settings.
 * open_table takes the layout from the caller's declaration, checked against the stored
 * definition, or else loads it from the stored definition. It uses the stored collation record
 * when there is one. definition_reader gives the definition code a callback that fetches one block
 * by its number.
 */
#include "tps/table_catalog.h"

#include "tps/collation.h"
#include "tps/definition.h"
#include "tps/record_kinds.h"

namespace fb::tps {

Status list_tables(Pager& pager, std::vector<std::string>& names) {
    names.clear();
    // Starts at the one-byte key of the table-name kind and stops at the first key that does not
    // parse as a table name.
    const std::string start(1, static_cast<char>(record_kind::kTableName));
    Cursor at;
    bool found = false;
    FB_TRY(pager.find_at_or_after(start, at, found));
    while (found) {
        auto name = parse_table_name_key(at.key_view());
        if (!name) break;
        // Names come in ascending order; anything else is a damaged tree.
        if (!names.empty() && *name <= names.back()) return Status::check(kOutOfOrderCheck);
        names.push_back(std::move(*name));
        FB_TRY(pager.next(at, found));
    }
    return Status::success();
}

Status find_table(Pager& pager, std::string_view name, std::uint32_t& number, bool& found) {
    Cursor at;
    FB_TRY(pager.find_exact(table_name_key(name), at, found));
    // number is left unchanged when no name record is found.
    if (!found) return Status::success();
    const auto t = parse_table_name_data(at.data_view());
    // A name record whose data is not a table number cannot be followed.
    if (!t) return Status::check(kBadNameRecordCheck);
    number = *t;
    return Status::success();
}

DefinitionBlockReader definition_reader(Pager& pager, std::uint32_t number) {
    // The callback captures pager by reference, so it must not be called after the pager is gone.
    // A missing block yields nullopt rather than an error.
    return [&pager, number](std::uint16_t block, std::optional<std::string>& out) {
        Cursor at;
        bool found = false;
        FB_TRY(pager.find_exact(definition_key(number, block), at, found));
        out = found ? std::optional<std::string>(std::string(at.data_view())) : std::nullopt;
        return Status::success();
    };
}

namespace {

Status insert_record(Pager& pager, const std::string& key, std::string_view data) {
    // Key and data are joined into one record, with key.size() telling the pager where the key
    // ends.
    return pager.insert(key + std::string(data), key.size());
}

Status read_collation(Pager& pager, std::uint32_t number, std::optional<CollationRecord>& out) {
    Cursor at;
    bool found = false;
    FB_TRY(pager.find_exact(collation_key(number), at, found));
    // out is reset before the not-found return, so a missing record leaves it empty.
    out.reset();
    if (!found) return Status::success();
    const std::string_view d = at.data_view();
    out = CollationRecord::parse(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(d.data()), d.size()));
    return Status::success();
}

}  // namespace

Status create_table(Pager& pager, std::string_view name, const TableLayout& declared,
                    std::unique_ptr<Table>& out) {
    // The layout is validated and its definition stream built before anything is erased, so a bad
    // declaration leaves an existing table of that name in place.
    FB_TRY(validate_layout(declared, true));
    std::string stream;
    FB_TRY(definition_stream(declared, stream));

    std::uint32_t old = 0;
    bool exists = false;
    FB_TRY(find_table(pager, name, old, exists));
    if (exists) {
        // An existing table of the same name loses its name record and every record under its old
        // number's prefix.
        FB_TRY(pager.erase(table_name_key(name)));
        FB_TRY(erase_records_with_prefix(pager, table_prefix(old)));
    }

    std::uint32_t number = 0;
    FB_TRY(pager.issue_number(number));
    FB_TRY(insert_record(pager, table_name_key(name), table_name_data(number)));
    const auto blocks = definition_blocks(stream);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        FB_TRY(
            insert_record(pager, definition_key(number, static_cast<std::uint16_t>(i)), blocks[i]));
    }
    const std::string zero = counter_data({});
    FB_TRY(insert_record(pager, counter_key(number, kRowsCounter), zero));
    // Key counters are numbered from 0 in declaration order: a table with two keys gets counters 0
    // and 1 besides the rows' counter.
    for (std::size_t k = 0; k < declared.keys.size(); ++k) {
        FB_TRY(insert_record(pager, counter_key(number, static_cast<std::uint8_t>(k)), zero));
    }
    CollationRecord collation;
    collation.oem = declared.oem;
    // The collation record takes the running program's current tables at creation.
    collation.tables = current_collation();
    const auto bytes = collation.encode();
    FB_TRY(
        insert_record(pager, collation_key(number),
                      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    // The table keeps the name as upper_table_name returns it and is marked as having its own
    // collation record.
    out = std::make_unique<Table>(pager, number, upper_table_name(name), declared, collation, true);
    return Status::success();
}

Status open_table(Pager& pager, std::string_view name, const OpenOptions& options,
                  std::unique_ptr<Table>& out) {
    std::uint32_t number = 0;
    bool found = false;
    FB_TRY(find_table(pager, name, number, found));
    if (!found) return Status::error(Error::FileNotFound);

    TableLayout layout;
    // With a declaration, the stored definition is checked against it and the declared layout is
    // used; otherwise the layout is loaded from the stored definition.
    if (options.declared) {
        FB_TRY(validate_layout(*options.declared, options.may_create));
        FB_TRY(check_definition(definition_reader(pager, number), *options.declared,
                                options.decimal_check));
        layout = *options.declared;
    } else {
        FB_TRY(load_definition(definition_reader(pager, number), layout));
    }

    std::optional<CollationRecord> stored;
    FB_TRY(read_collation(pager, number, stored));
    CollationRecord collation;
    if (stored) {
        collation = *stored;
    } else {
        // Without a stored collation record, the OEM flag comes from the declaration, or false
        // when there is none, and the tables from the current settings. has_collation_record is
        // then false.
        collation.oem = options.declared ? options.declared->oem : false;
        collation.tables = current_collation();
    }
    // The collation's OEM flag overrides whatever the layout held, so a stored record wins over
    // the declaration.
    layout.oem = collation.oem;
    out = std::make_unique<Table>(pager, number, upper_table_name(name), std::move(layout),
                                  collation, stored.has_value());
    return Status::success();
}

}  // namespace fb::tps
