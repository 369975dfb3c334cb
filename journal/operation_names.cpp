/*
 * Looks up and remembers the names behind an operation's codes and account numbers. by_code serves
 * the four coded files through a table of code field, name field and code key. The public callers
 * pick a table row with an index: participant 0 (STR), counterparty 1 (PRD), goods_group 2 (GTV)
 * and goods 3 (TVR). account does the same for SBY by a nine-character number. On a miss, the
 * wanted key is written into the thread's buffer and the file seeks without memos. The name is
 * kept only when the row found carries that key. Either way the result is stored, so later asks
 * read nothing until forget() empties the five maps.
 */
#include "journal/operation_names.h"

#include <limits>

#include "dictionary/file_layouts.h"
#include "dictionary/fixed_text.h"
#include "dictionary/record_buffer.h"
#include "dictionary/thread_managers.h"
#include "dictionary/thread_records.h"

namespace fb::journal {
namespace {

using dict::FileId;
namespace fld = dict::fld;

// The code field, the name field and the code key of each file looked up by code.
struct CodedFile {
    FileId file;
    const dict::FieldDef& code;
    const dict::FieldDef& name;
    std::uint8_t key;
};

// `which` must be 0 to 3, in the order STR, PRD, GTV, TVR that the public callers pass.
const CodedFile& coded(int which) {
    static const CodedFile files[] = {
        {FileId::STR, dict::field(fld::STR::KOD), dict::field(fld::STR::NAME1),
         dict::key_number(dict::keys::STR::KEY1)},
        {FileId::PRD, dict::field(fld::PRD::KOD), dict::field(fld::PRD::NAME1),
         dict::key_number(dict::keys::PRD::KEY1)},
        {FileId::GTV, dict::field(fld::GTV::KOD), dict::field(fld::GTV::NAME1),
         dict::key_number(dict::keys::GTV::KEY1)},
        {FileId::TVR, dict::field(fld::TVR::KOD), dict::field(fld::TVR::NAME1),
         dict::key_number(dict::keys::TVR::KEY1)},
    };
    return files[which];
}

// Has static storage, so the early returns can hand out a reference that stays valid.
const std::string kNone;

}  // namespace

const std::string& OperationNames::by_code(ByCode& names, int which, std::int64_t code) {
    // The code fields are LONG: 0 and codes outside their range name nobody.
    if (code == 0 || code < std::numeric_limits<std::int32_t>::min() ||
        code > std::numeric_limits<std::int32_t>::max())
        return kNone;
    const auto known = names.find(code);
    if (known != names.end()) return known->second;
    const CodedFile& f = coded(which);
    const std::span<char> record = dict::thread_records().bytes(f.file);
    // The seek takes its key value from the buffer, so the code is written there through the field
    // definition.
    dict::write_number(f.code, record.data(), static_cast<double>(code));
    // Counted before the seek, so a code nobody has still counts as one lookup.
    ++lookups_;
    // The first row at or after the code, read without its blob: the one wanted when it has it.
    std::string name;
    // When the code is missing, the seek can land on a higher code, for example 4 when 3 is asked.
    // The comparison then fails and the name stays empty.
    if (dict::file_manager(f.file).seek(f.key, dict::FileManager::Memos::Skip) &&
        dict::read_number(f.code, record.data()) == static_cast<double>(code))
        name = dict::trim_right(dict::read_text(f.name, record.data()));
    // An empty name is stored too. unordered_map keeps references to its values across rehashing,
    // so the reference returned holds until forget().
    return names.emplace(code, std::move(name)).first->second;
}

const std::string& OperationNames::participant(std::int64_t code) {
    return by_code(participants_, 0, code);
}

const std::string& OperationNames::counterparty(std::int64_t code) {
    return by_code(counterparties_, 1, code);
}

const std::string& OperationNames::goods_group(std::int64_t code) {
    return by_code(groups_, 2, code);
}

const std::string& OperationNames::goods(std::int64_t code) {
    return by_code(goods_, 3, code);
}

const std::string& OperationNames::account(std::string_view number) {
    // Padded to nine characters, so "10" and "10       " are one key in the map and in the seek.
    const std::string wanted = dict::fixed_width(number, 9);
    // A blank number returns before any count or read.
    if (dict::trim_right(wanted).empty()) return kNone;
    const auto known = accounts_.find(wanted);
    if (known != accounts_.end()) return known->second;
    dict::SbyRecord& account = dict::thread_records().SBY;
    account.set_NOM(wanted);
    ++lookups_;
    std::string name;
    // A seek for "1" can land on "10". The padded comparison then fails and the name stays "".
    if (dict::file_manager(FileId::SBY)
            .seek(dict::key_number(dict::keys::SBY::KEY2), dict::FileManager::Memos::Skip) &&
        account.NOM() == wanted)
        name = dict::trim_right(account.NAME());
    return accounts_.emplace(wanted, std::move(name)).first->second;
}

// lookups_ is not reset, so the count keeps growing across forget().
void OperationNames::forget() {
    participants_.clear();
    counterparties_.clear();
    groups_.clear();
    goods_.clear();
    accounts_.clear();
}

}  // namespace fb::journal
