// The memos and blobs of one row in the file: segment records T FC R memo segment
// (record_kinds.h) holding the segments cut by memo_segments.h.
//
// Memos and blobs are numbered in declaration order. The segments of one memo lie together
// in file order, numbered from 0 without gaps when written here. Contents are passed as one
// string per memo or blob of the layout: a memo's buffer of its declared size (Windows-1251,
// space padded) or a blob's bytes. Everything runs inside the pager's current access.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tps/error.h"
#include "tps/layout.h"
#include "tps/memo_segments.h"
#include "tps/pager.h"

namespace fb::tps {

// The stored segments of memo `memo` of row `record`, in segment order.
Status read_stored_segments(Pager& pager, std::uint32_t table, std::uint32_t record,
                            std::uint8_t memo, std::vector<StoredSegment>& out);

class RowMemos {
  public:
    // `layout` must outlive this object. `oem` is the table's OEM flag.
    RowMemos(Pager& pager, std::uint32_t table, const TableLayout& layout, bool oem);

    // Writes every segment of a new row's memos and blobs (error 80, before anything is
    // written, when a blob is above the limit).
    Status store(std::uint32_t record, const std::vector<std::string>& contents);
    // Brings the stored segments of an existing row in line with `contents`, touching only
    // segments that differ and those after them.
    Status rewrite(std::uint32_t record, const std::vector<std::string>& contents);
    // Fills `contents` from the stored segments. With `copies`, also keeps each memo's stored
    // bytes (empty for blobs) for a later compare of a watched row.
    Status read(std::uint32_t record, std::vector<std::string>& contents,
                std::vector<std::string>* copies = nullptr);
    // Whether any memo (not blob) of the row is stored differently from `copies`.
    Status changed_since(std::uint32_t record, const std::vector<std::string>& copies,
                         bool& changed);

  private:
    Status segments_of(std::size_t memo, const std::string& contents,
                       std::vector<std::string>& out) const;

    Pager& pager_;
    std::uint32_t table_;
    const TableLayout& layout_;
    bool oem_;
};

}  // namespace fb::tps
