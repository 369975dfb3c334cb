/*
 * Tests the encryption layer at three levels: the ChaCha20 block function against a standard test
 * vector, OwnerKey's derivation and slice-by-slice restoring, and a Pager writing and reading a
 * table through EncryptedFileSystem over a MemoryFileSystem. The last test also inspects the raw
 * stored bytes. It then opens the file with a wrong owner and with no encryption at all.
 */
#include "tps/encrypted_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/memory_file.h"
#include "tps/pager.h"

namespace fb::tps {
namespace {

using platform::Access;
using platform::Share;

TEST(ChaCha20, MatchesTheStandardTestVector) {
    // RFC 8439, 2.3.2.
    std::array<std::uint32_t, 8> key{};
    for (int i = 0; i < 8; ++i) {
        const int b = 4 * i;
        // Key bytes are 0 to 31 in order, packed little-endian, so key[0] is 0x03020100.
        key[i] = static_cast<std::uint32_t>(b | (b + 1) << 8 | (b + 2) << 16 | (b + 3) << 24);
    }
    const std::array<std::uint32_t, 3> nonce = {0x09000000, 0x4a000000, 0x00000000};
    std::uint8_t out[64];
    chacha20_block(key, 1, nonce, out);
    // Only the first 16 output bytes and the last byte are checked.
    const std::uint8_t expected[16] = {0x10, 0xf1, 0xe7, 0xe4, 0xd1, 0x3b, 0x59, 0x15,
                                       0x50, 0x0f, 0xdd, 0x1f, 0xa3, 0x20, 0x71, 0xc4};
    EXPECT_TRUE(std::equal(expected, expected + 16, out));
    EXPECT_EQ(out[63], 0x4e);
}

TEST(OwnerKey, DependsOnTheOwnerAndRestoresAnySlice) {
    // The second owner differs from the first by one trailing character; the third repeats the
    // first.
    OwnerKey a("Иванов"), b("Иванова"), c("Иванов");
    EXPECT_NE(a.key_block(), b.key_block());
    EXPECT_EQ(a.key_block(), c.key_block());
    std::mt19937 rng(5);
    std::vector<std::uint8_t> plain(1000);
    for (auto& x : plain)
        x = static_cast<std::uint8_t>(rng());
    std::vector<std::uint8_t> whole = plain;
    // Offset 128 starts the data on a block boundary, while the random slices below mostly start
    // inside blocks.
    a.apply(128, whole.data(), whole.size());
    EXPECT_NE(whole, plain);
    // Any slice of the stored bytes restores on its own.
    for (int t = 0; t < 50; ++t) {
        const std::size_t from = rng() % plain.size();
        // n may be 0, in which case an empty slice is checked.
        const std::size_t n = rng() % (plain.size() - from);
        std::vector<std::uint8_t> part(whole.begin() + from, whole.begin() + from + n);
        a.apply(128 + from, part.data(), part.size());
        ASSERT_TRUE(std::equal(part.begin(), part.end(), plain.begin() + from));
    }
}

TEST(EncryptedFile, PagerWorksThroughItAndTheDiskHoldsNoPlainText) {
    platform::MemoryFileSystem mem;
    {
        EncryptedFileSystem fs(mem, "owner of the books");
        std::unique_ptr<Pager> pager;
        ASSERT_TRUE(
            Pager::open(fs, "/secret.tps", Access::ReadWrite, Share::DenyNone, true, pager).ok());
        ASSERT_TRUE(pager->begin_access().ok());
        for (int i = 0; i < 300; ++i)
            ASSERT_TRUE(pager->insert("Balance" + std::to_string(1000 + i) + "=RUB", 11).ok());
        ASSERT_TRUE(pager->close().ok());
    }
    const std::vector<std::uint8_t> raw = mem.contents("/secret.tps");
    ASSERT_GT(raw.size(), 512u);
    const std::string text(raw.begin(), raw.end());
    // Neither the record text nor the string "tOpS" may appear in the stored bytes.
    EXPECT_EQ(text.find("Balance"), std::string::npos);
    EXPECT_EQ(text.find("tOpS"), std::string::npos);
    {
        EncryptedFileSystem fs(mem, "owner of the books");
        std::unique_ptr<Pager> pager;
        ASSERT_TRUE(
            Pager::open(fs, "/secret.tps", Access::Read, Share::DenyNone, false, pager).ok());
        Cursor c;
        bool found = false;
        ASSERT_TRUE(pager->find_exact(std::string_view("Balance1234"), c, found).ok());
        EXPECT_TRUE(found);
        EXPECT_EQ(c.data_view(), "=RUB");
    }
    for (const char* other : {"owner of the book", ""}) {
        std::unique_ptr<Pager> pager;
        Status s;
        // An empty entry opens the raw MemoryFileSystem directly, with no decryption at all.
        if (*other == '\0') {
            s = Pager::open(mem, "/secret.tps", Access::Read, Share::DenyNone, false, pager);
        } else {
            EncryptedFileSystem fs(mem, other);
            s = Pager::open(fs, "/secret.tps", Access::Read, Share::DenyNone, false, pager);
        }
        EXPECT_EQ(s.code, Error::InvalidDataFile) << other;
    }
}

}  // namespace
}  // namespace fb::tps
