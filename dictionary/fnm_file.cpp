/*
 * FnmFile keeps a path built once from the folder, an open file handle and the number of the
 * record last read or added. open() replaces any earlier handle and resets that number. count()
 * derives whole records from the file size, and add() writes at the end of those. read_first() and
 * write_back() both work on record 0 or the current record, with text converted to OEM on the way
 * out and back to Windows-1251 on the way in. Each write is flushed before success is returned.
 */
#include "dictionary/fnm_file.h"

#include <array>

#include "platform/codepage.h"

namespace fb::dict {

namespace {
constexpr int kRecordNotAvailable = 33;
constexpr int kFileNotOpen = 37;

// The stored form of a record: every field of FNM is text, so the whole
// record converts to the OEM code page.
std::array<char, kFnmRecordSize> to_stored(const FnmRecord& record) {
    // The conversion works on this copy, so the caller's record stays in Windows-1251 after a
    // write.
    std::array<char, kFnmRecordSize> out;
    std::memcpy(out.data(), record.data(), kFnmRecordSize);
    platform::ansi_to_oem(out.data(), out.size());
    return out;
}
}  // namespace

FnmFile::FnmFile(platform::FileSystem& fs, std::string folder) : fs_(fs) {
    // A separator is added only to a non-empty folder that lacks one. "/work" gives
    // "/work/FNM.DAT", "\work\" keeps its backslash, and "" leaves the bare file name.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    path_ = folder + std::string(kFnmFileName);
}

FnmFile::~FnmFile() = default;

int FnmFile::open(platform::Access access) {
    // Closing first resets the current record, so a reopened file has none until read_first or
    // add. If the open fails, no handle is left and later calls return 37.
    close();
    std::unique_ptr<platform::File> f;
    platform::IoStatus st = fs_.open(path_, access, platform::Share::DenyNone, true, f);
    if (!st.ok()) return st.code;
    file_ = std::move(f);
    return 0;
}

void FnmFile::close() {
    file_.reset();
    current_ = -1;
}

int FnmFile::count(std::uint64_t& records) {
    records = 0;
    if (!file_) return kFileNotOpen;
    std::uint64_t size = 0;
    if (platform::IoStatus st = file_->size(size); !st.ok()) return st.code;
    // Integer division drops a torn tail: 50 bytes give 0 records, and 290 give 2.
    records = size / kFnmRecordSize;
    return 0;
}

int FnmFile::read_first(FnmRecord& record) {
    if (!file_) return kFileNotOpen;
    std::array<char, kFnmRecordSize> buf;
    std::size_t got = 0;
    if (platform::IoStatus st = file_->read(0, buf.data(), buf.size(), got); !st.ok())
        return st.code;
    // A file shorter than one record (empty, or 50 bytes) has no first record. The caller's record
    // has not been touched yet.
    if (got < kFnmRecordSize) return kRecordNotAvailable;
    platform::oem_to_ansi(buf.data(), buf.size());
    record = FnmRecord::from_bytes(buf.data());
    current_ = 0;
    return 0;
}

int FnmFile::add(const FnmRecord& record) {
    std::uint64_t records = 0;
    // count() also checks that the file is open. Writing at records times the record size puts a
    // 290-byte file's new record at offset 240, over its torn tail.
    if (int code = count(records); code != 0) return code;
    const auto stored = to_stored(record);
    if (platform::IoStatus st =
            file_->write(records * kFnmRecordSize, stored.data(), kFnmRecordSize);
        !st.ok())
        return st.code;
    if (platform::IoStatus st = file_->flush(); !st.ok()) return st.code;
    // The current record is set only after both the write and the flush succeed, so a failed add
    // leaves the previous current record in place.
    current_ = static_cast<std::int64_t>(records);
    return 0;
}

int FnmFile::write_back(const FnmRecord& record) {
    if (!file_) return kFileNotOpen;
    // Nothing has been read or added since open, so there is no position to write over.
    if (current_ < 0) return kRecordNotAvailable;
    const auto stored = to_stored(record);
    if (platform::IoStatus st = file_->write(static_cast<std::uint64_t>(current_) * kFnmRecordSize,
                                             stored.data(), kFnmRecordSize);
        !st.ok())
        return st.code;
    if (platform::IoStatus st = file_->flush(); !st.ok()) return st.code;
    return 0;
}

}  // namespace fb::dict
