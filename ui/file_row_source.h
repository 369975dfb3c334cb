// The rows of one file as a list reads them: through the calling thread's
// file manager of the file, in the order of one of its keys per sort order.
// Every step leaves the row in the thread's record buffer of the file.
//
// A walk (first, last, next, previous, seek and repositioning) reads rows
// without their memos and blobs, so a list over documents or pictures reads
// only what its columns show; fetch() reads the row whole, which is how a
// list puts its chosen row, memos included, into the buffers before its
// form, its hand-over or the boxes under it use the row.
//
// A position is the engine's position of a row in a key's order (the key
// value and the record number), so repositioning finds that row again, or
// the first row after it when it has gone. The locator puts the typed value
// into the key's first field (the other key fields at their lowest; a text
// field with a number picture takes the value as that picture reads it, so
// "000000010" finds the account number "10") and reads the first row at or
// after it.
//
// A sort order may be limited to a range of its key's first field (whole
// numbers: dates as day numbers, codes), both ends included: its walk reads
// only the rows of the range through the key, first() starts at the range's
// low end, last() at its high end, a step past either end finds none, the
// locator and repositioning stay inside it. The range is asked for at every
// walk's start, so it follows the variables it is made of.
//
// A list window over a file, and its form:
//   dict::relation_manager(FileId::SBY).open();                 // init
//   FileRowSource rows(dict::file_manager(FileId::SBY), {0, 1}); // a key per tab
//   Browse list(w, list_control, rows);
//   list.set_sheet(sheet); list.add_column(...); list.set_update_procedure("Updatesby");
//   ...
//   dict::relation_manager(FileId::SBY).close();                // kill
// and in the form: FileRecordStore store(dict::file_manager(FileId::SBY),
// dict::relation_manager(FileId::SBY)); fields bound with bind_record_field().
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dictionary/file_manager.h"
#include "ui/row_source.h"

namespace fb::ui {

// Both ends of a sort order's range, included.
struct KeyRange {
    std::int64_t low = 0, high = 0;
};

class FileRowSource : public RowSource {
  public:
    // `keys`: the key (its place in the file's key list, from 0) of each sort order.
    FileRowSource(dict::FileManager& file, std::vector<std::uint8_t> keys);

    // Limits a sort order to the range `range` gives (nothing: the whole file).
    void set_range(int order, std::function<std::optional<KeyRange>()> range);

    int orders() const override { return static_cast<int>(keys_.size()); }
    void set_order(int order) override;
    int order() const override { return order_; }
    std::uint8_t key() const { return keys_[order_]; }

    bool first() override;
    bool last() override;
    bool next() override { return step(true); }
    bool previous() override { return step(false); }
    bool seek(const std::string& value) override;
    bool reposition(const Position& position) override;
    bool reposition_buffer() override;
    bool fetch(const Position& position) override;
    Position position() const override { return file_.position(key()); }

  private:
    static constexpr dict::FileManager::Memos kStep = dict::FileManager::Memos::Skip;
    enum class Place { Below, Inside, Above };

    std::optional<KeyRange> range() const;
    // Where the buffer's row lies against the range.
    Place place(const KeyRange& range) const;
    // The key's fields in the buffer at their lowest, the first one `value`.
    void set_key_start(std::int64_t value);
    bool seek_value(const std::string& value);
    bool step(bool forward);
    // After a read that found `found` rows: a row outside the range counts as
    // none, and the buffer is given back as it was before the read.
    bool keep_inside(bool found, const KeyRange& range, const std::string& before);

    dict::FileManager& file_;
    std::vector<std::uint8_t> keys_;
    std::vector<std::function<std::optional<KeyRange>()>> ranges_;  // by order
    int order_ = 0;
};

}  // namespace fb::ui
