// What a list reads its rows from: rows of one file in the order of one of
// its keys (a sort order, one per tab of the list). Each successful step
// leaves the row in the file's record buffer, where the list's columns and
// row preparation read it.
//
// A Position names a row in the current order (the file-backed source keeps
// the key value and the record number in it); it stays meaningful after
// other rows are added or removed: repositioning finds that row or, when it
// has gone, the first row after it.
#pragma once

#include <string>

namespace fb::ui {

using Position = std::string;

class RowSource {
  public:
    virtual ~RowSource() = default;
    virtual int orders() const = 0;
    virtual void set_order(int order) = 0;  // 0-based
    virtual int order() const = 0;

    // Each reads one row into the buffer; false when there is none (the
    // buffer is then left as it was).
    virtual bool first() = 0;
    virtual bool last() = 0;
    virtual bool next() = 0;
    virtual bool previous() = 0;
    // The first row whose first key field is at or after `value` (the locator).
    virtual bool seek(const std::string& value) = 0;
    // The row at `position`, or the first one after it.
    virtual bool reposition(const Position& position) = 0;
    // The row the buffer holds now (after a form saved it), or the first one after it.
    virtual bool reposition_buffer() = 0;
    // The row at `position` (or the first one after it) read whole, as a form
    // or a box under the list takes it: a source whose walk leaves out parts
    // of its rows reads them here.
    virtual bool fetch(const Position& position) { return reposition(position); }
    // Position of the row last read.
    virtual Position position() const = 0;
};

}  // namespace fb::ui
