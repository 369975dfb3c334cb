// An update form's record store over one file: the calling thread's file
// manager primes, inserts and checks the record in the thread's record
// buffer, and its relation manager writes changes back and deletes inside
// a transaction. Failures have been reported by the managers (the numbered
// messages) when an operation returns false.
#pragma once

#include "dictionary/file_manager.h"
#include "dictionary/relation_manager.h"
#include "ui/record_store.h"

namespace fb::ui {

class FileRecordStore : public RecordStore {
  public:
    // With `confirm_delete` a delete first asks message 11.
    FileRecordStore(dict::FileManager& file, dict::RelationManager& relation,
                    bool confirm_delete = true)
        : file_(file), relation_(relation), confirm_delete_(confirm_delete) {}

    bool prime() override { return file_.prime(); }
    void cancel_prime() override { file_.cancel_prime(); }
    bool insert() override { return file_.insert(); }
    bool change() override { return relation_.change(); }
    bool remove() override { return relation_.remove(confirm_delete_); }
    // The label ("SBY:PRI") of the first field whose check fails, after its message.
    std::optional<std::string> validate() override;

  private:
    dict::FileManager& file_;
    dict::RelationManager& relation_;
    bool confirm_delete_;
};

}  // namespace fb::ui
