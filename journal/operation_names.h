// The names behind an operation's codes, as the journal shows them: the
// participant (STR:NAME1 of JOP:K_STR), the counterparty (PRD:NAME1 of
// JOP:K_PRO), the goods group (GTV:NAME1 of JOP:K_GTV), the goods item
// (TVR:NAME1 of JOP:K_TOV) and the two accounts (SBY:NAME of JOP:DEB and
// JOP:KRE, by SBY:key2).
//
// Each code is looked up once, through the calling thread's managers (the
// window asking has the five files open), and remembered until forget():
// a journal over a million operations with a few hundred codes makes a few
// hundred lookups, not one per row. A lookup reads the row without its memos
// and blobs (a participant's photo stays on disk). A code of 0, a blank
// account number or a code nobody has gives an empty name, quietly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace fb::journal {

class OperationNames {
  public:
    // Windows-1251, trailing blanks removed. The references stay valid until forget().
    const std::string& participant(std::int64_t code);
    const std::string& counterparty(std::int64_t code);
    const std::string& goods_group(std::int64_t code);
    const std::string& goods(std::int64_t code);
    const std::string& account(std::string_view number);

    // The names are looked up again from the next ask on (after a form may
    // have renamed a participant or an account).
    void forget();
    // Lookups made so far (each reads the file once).
    std::uint64_t lookups() const { return lookups_; }

  private:
    using ByCode = std::unordered_map<std::int64_t, std::string>;
    const std::string& by_code(ByCode& names, int file, std::int64_t code);

    ByCode participants_, counterparties_, groups_, goods_;
    std::unordered_map<std::string, std::string> accounts_;
    std::uint64_t lookups_ = 0;
};

}  // namespace fb::journal
