/*
 * These tests run FnmFile against an in-memory file system with a /work folder made before each
 * test, and one test runs in a real temporary folder. They check creation on first open and that a
 * failed read leaves the record as it was. They also check that write_back needs a current record,
 * that flushed data survives a simulated crash, that fields are cut to 60 bytes, that text is
 * stored as OEM and that a torn tail is replaced by the next add. Failures come back as the codes
 * of the file system and the engine.
 */
#include "dictionary/fnm_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/memory_file.h"
#include "platform/posix_file.h"

namespace fb::dict {
namespace {

using platform::MemoryFileSystem;

class FnmFileTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(fs.make_directory("/work").ok()); }
    MemoryFileSystem fs;
};

// This builds the stored form of one field, text padded with spaces to the field width.
std::string pad(std::string s) {
    s.resize(kFnmFieldSize, ' ');
    return s;
}

TEST_F(FnmFileTest, FirstUseCreatesAnEmptyFileThenAddReadAndWriteBack) {
    FnmFile fnm(fs, "/work");
    ASSERT_EQ(fnm.open(), 0);
    EXPECT_TRUE(fs.exists("/work/FNM.DAT"));
    EXPECT_TRUE(fs.contents("/work/FNM.DAT").empty());

    FnmRecord rec;
    // The record is filled before the read so that the 33 result can be shown to leave it
    // unchanged.
    rec.set_path_sec("X");
    EXPECT_EQ(fnm.read_first(rec), 33);
    EXPECT_EQ(rec.path_sec(), pad("X"));  // a failed read leaves the record
    EXPECT_EQ(fnm.write_back(rec), 33);   // nothing read or added yet

    rec.set_path_sec("/data/books/");
    ASSERT_EQ(fnm.add(rec), 0);
    auto bytes = fs.contents("/work/FNM.DAT");
    ASSERT_EQ(bytes.size(), kFnmRecordSize);
    // An unset PATH_BIK is stored as spaces ahead of PATH_SEC, so the file holds exactly the two
    // padded fields in order.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), pad("") + pad("/data/books/"));

    rec.set_path_sec("/other/");
    ASSERT_EQ(fnm.write_back(rec), 0);  // over the record just added
    EXPECT_EQ(fs.contents("/work/FNM.DAT").size(), kFnmRecordSize);

    // Another opener (another thread's instance) reads what was written, and
    // it was flushed: it survives a crash.
    fs.crash();
    // The same folder is given with backslashes and a trailing separator, so the constructor adds
    // no second one.
    FnmFile again(fs, "\\work\\");
    ASSERT_EQ(again.open(), 0);
    FnmRecord read;
    ASSERT_EQ(again.read_first(read), 0);
    EXPECT_EQ(read.path_sec(), pad("/other/"));
    EXPECT_EQ(read.path_bik(), pad(""));
    read.set_path_sec("/third/");
    // read_first made record 0 current, so this overwrites it and the count stays at one.
    ASSERT_EQ(again.write_back(read), 0);
    std::uint64_t n = 0;
    ASSERT_EQ(again.count(n), 0);
    EXPECT_EQ(n, 1u);
}

TEST_F(FnmFileTest, FieldsKeepTheirFirstSixtyBytes) {
    FnmRecord rec;
    std::string seventy(70, 'p');
    rec.set_path_sec(seventy);
    rec.set_path_bik("bik");
    EXPECT_EQ(rec.path_sec(), std::string(60, 'p'));
    EXPECT_EQ(rec.path_bik(), pad("bik"));
    // Copying the raw bytes gives an equal record, so from_bytes loses nothing.
    FnmRecord copy = FnmRecord::from_bytes(rec.data());
    EXPECT_TRUE(copy == rec);
}

TEST_F(FnmFileTest, TextIsStoredInTheOemCodePage) {
    FnmFile fnm(fs, "/work");
    ASSERT_EQ(fnm.open(), 0);
    FnmRecord rec;
    rec.set_path_sec("/\xE4\xE0\xED\xED\xFB\xE5/");  // "/данные/" in Windows-1251
    ASSERT_EQ(fnm.add(rec), 0);
    auto stored = fs.contents("/work/FNM.DAT");
    ASSERT_EQ(stored.size(), kFnmRecordSize);
    // PATH_SEC starts at byte kFnmFieldSize, and only the eight bytes of the path text are
    // compared.
    EXPECT_EQ(std::string(stored.begin() + kFnmFieldSize, stored.begin() + kFnmFieldSize + 8),
              "/\xA4\xA0\xAD\xAD\xEB\xA5/");  // the same text in CP866
    FnmRecord read;
    ASSERT_EQ(fnm.read_first(read), 0);
    EXPECT_EQ(read.path_sec(), rec.path_sec());
}

TEST_F(FnmFileTest, ATornTailIsNotARecordAndTheNextAddReplacesIt) {
    // Fifty bytes are less than one record, so count() sees zero records and the add below writes
    // at offset 0.
    ASSERT_TRUE(fs.set_contents("/work/FNM.DAT", std::vector<std::uint8_t>(50, 'z')).ok());
    FnmFile fnm(fs, "/work");
    ASSERT_EQ(fnm.open(), 0);
    FnmRecord rec;
    EXPECT_EQ(fnm.read_first(rec), 33);
    rec.set_path_sec("p");
    ASSERT_EQ(fnm.add(rec), 0);
    EXPECT_EQ(fs.contents("/work/FNM.DAT").size(), kFnmRecordSize);
    FnmRecord read;
    ASSERT_EQ(fnm.read_first(read), 0);
    EXPECT_TRUE(read == rec);
}

TEST_F(FnmFileTest, FailuresAreReportedAsCodes) {
    FnmFile missing_folder(fs, "/nowhere");
    // Here the folder does not exist, so open returns the file system's path-not-found code. The
    // later calls find no handle and return 37.
    EXPECT_EQ(missing_folder.open(), 3);
    FnmRecord rec;
    EXPECT_EQ(missing_folder.read_first(rec), 37);
    EXPECT_EQ(missing_folder.add(rec), 37);

    FnmFile fnm(fs, "/work");
    ASSERT_EQ(fnm.open(), 0);
    // This injects one failing write, so the add reports the I/O error code and sets no current
    // record.
    fs.fail_write(1);
    EXPECT_EQ(fnm.add(rec), platform::IoStatus::kIoError);
    EXPECT_EQ(fnm.write_back(rec), 33);  // the failed add made no current record
    fs.fail_flush(1);
    EXPECT_EQ(fnm.add(rec), platform::IoStatus::kIoError);

    // Kept from being written by another opener's share mode.
    fnm.close();
    std::unique_ptr<platform::File> holder;
    FnmFile other(fs, "/work");
    // The holder opens the file with DenyWrite, so the next read-write open is refused with code
    // 5.
    ASSERT_TRUE(fs.open("/work/FNM.DAT", platform::Access::ReadWrite, platform::Share::DenyWrite,
                        false, holder)
                    .ok());
    EXPECT_EQ(other.open(), 5);
    holder.reset();

    FnmFile reader(fs, "/work");
    // A read-only open succeeds, and then the append's write is refused with code 5.
    ASSERT_EQ(reader.open(platform::Access::Read), 0);
    EXPECT_EQ(reader.add(rec), 5);
}

TEST(FnmFileOnDisk, RoundTripInARealFolder) {
    // mkdtemp replaces the trailing XXXXXX in place, so the template string becomes the folder
    // path.
    std::string tmpl = (std::filesystem::temp_directory_path() / "fbfnmXXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    {
        FnmFile fnm(platform::os_file_system(), tmpl);
        ASSERT_EQ(fnm.open(), 0);
        FnmRecord rec;
        rec.set_path_sec("C:\\books\\");
        ASSERT_EQ(fnm.add(rec), 0);
        fnm.close();
        // Reopening drops the current record and reads back what the add flushed to disk.
        ASSERT_EQ(fnm.open(), 0);
        FnmRecord read;
        ASSERT_EQ(fnm.read_first(read), 0);
        EXPECT_TRUE(read == rec);
        EXPECT_EQ(std::filesystem::file_size(tmpl + "/FNM.DAT"), kFnmRecordSize);
    }
    std::filesystem::remove_all(tmpl);
}

}  // namespace
}  // namespace fb::dict
