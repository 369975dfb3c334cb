// The key block, keystream and block layout are stated in encrypted_file.h.
#include "tps/encrypted_file.h"

#include <cstring>
#include <vector>

namespace fb::tps {

namespace {

// Callers pass only 7, 8, 12 and 16, so neither shift reaches 32.
std::uint32_t rotl(std::uint32_t v, int n) {
    return (v << n) | (v >> (32 - n));
}

// Applies one ChaCha20 quarter round to four state words in place; the additions wrap modulo 2^32,
// as unsigned arithmetic does.
void quarter(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d) {
    a += b;
    d = rotl(d ^ a, 16);
    c += d;
    b = rotl(b ^ c, 12);
    a += b;
    d = rotl(d ^ a, 8);
    c += d;
    b = rotl(b ^ c, 7);
}

// Reads four bytes as a little-endian word whatever the host byte order: bytes 00 01 02 03 give
// 0x03020100.
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Bytes 48-63 of the block are never read. A null counter also skips bytes 44-47.
void split(const std::uint8_t* block, std::array<std::uint32_t, 8>& key,
           std::array<std::uint32_t, 3>& nonce, std::uint32_t* counter) {
    for (int i = 0; i < 8; ++i)
        key[i] = le32(block + 4 * i);
    for (int i = 0; i < 3; ++i)
        nonce[i] = le32(block + 32 + 4 * i);
    if (counter != nullptr) *counter = le32(block + 44);
}

}  // namespace

void chacha20_block(const std::array<std::uint32_t, 8>& key, std::uint32_t counter,
                    const std::array<std::uint32_t, 3>& nonce, std::uint8_t out[64]) {
    // The state is the four fixed constant words of the standard, then the eight key words, the
    // counter and the three nonce words.
    std::uint32_t s[16] = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574};
    for (int i = 0; i < 8; ++i)
        s[4 + i] = key[i];
    s[12] = counter;
    for (int i = 0; i < 3; ++i)
        s[13 + i] = nonce[i];
    std::uint32_t x[16];
    // The rounds work on the copy x, so the untouched state s can be added back at the end.
    std::memcpy(x, s, sizeof x);
    // Ten passes of four column and four diagonal quarter rounds make the standard twenty rounds.
    for (int round = 0; round < 10; ++round) {
        quarter(x[0], x[4], x[8], x[12]);
        quarter(x[1], x[5], x[9], x[13]);
        quarter(x[2], x[6], x[10], x[14]);
        quarter(x[3], x[7], x[11], x[15]);
        quarter(x[0], x[5], x[10], x[15]);
        quarter(x[1], x[6], x[11], x[12]);
        quarter(x[2], x[7], x[8], x[13]);
        quarter(x[3], x[4], x[9], x[14]);
    }
    // Each summed word is written out least significant byte first.
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t v = x[i] + s[i];
        out[4 * i] = static_cast<std::uint8_t>(v);
        out[4 * i + 1] = static_cast<std::uint8_t>(v >> 8);
        out[4 * i + 2] = static_cast<std::uint8_t>(v >> 16);
        out[4 * i + 3] = static_cast<std::uint8_t>(v >> 24);
    }
}

OwnerKey::OwnerKey(std::string_view owner) {
    for (std::size_t i = 0; i < key_block_.size(); ++i) {
        // The owner repeats over the 64 positions, and an empty owner gives zeros. The int result
        // is cut to its low byte, so at i = 7 the 270 of 37 * 7 + 11 counts as 14.
        const std::uint8_t c =
            owner.empty() ? 0 : static_cast<std::uint8_t>(owner[i % owner.size()]);
        key_block_[i] = static_cast<std::uint8_t>(c ^ (37 * i + 11));
    }
    for (int pass = 0; pass < 2; ++pass) {
        std::array<std::uint32_t, 8> key{};
        std::array<std::uint32_t, 3> nonce{};
        std::uint32_t counter = 0;
        split(key_block_.data(), key, nonce, &counter);
        // The output may overwrite key_block_ because split has already copied the key, nonce and
        // counter out of it.
        chacha20_block(key, counter, nonce, key_block_.data());
    }
    // The stream takes no counter from the block; apply uses the block number instead.
    split(key_block_.data(), key_, nonce_, nullptr);
}

// XOR undoes itself, so the same call encrypts and decrypts. For offset 100 and size 50, block 1
// supplies its bytes 36-63 for the first 28 bytes, then block 2 its bytes 0-21 for the other 22.
void OwnerKey::apply(std::uint64_t offset, std::uint8_t* data, std::size_t size) const {
    std::uint8_t stream[64];
    std::size_t done = 0;
    while (done < size) {
        const std::uint64_t at = offset + done;
        const std::uint64_t block = at / 64;
        const std::size_t from = static_cast<std::size_t>(at % 64);
        // Only the low 32 bits of the block number become the counter.
        chacha20_block(key_, static_cast<std::uint32_t>(block), nonce_, stream);
        const std::size_t n = std::min<std::size_t>(64 - from, size - done);
        for (std::size_t i = 0; i < n; ++i)
            data[done + i] ^= stream[from + i];
        done += n;
    }
}

platform::IoStatus EncryptedFile::read(std::uint64_t offset, void* buffer, std::size_t size,
                                       std::size_t& bytes_read) {
    platform::IoStatus io = base_->read(offset, buffer, size, bytes_read);
    // Only the bytes actually read are restored, using the offset they came from.
    if (io.ok()) key_->apply(offset, static_cast<std::uint8_t*>(buffer), bytes_read);
    return io;
}

platform::IoStatus EncryptedFile::write(std::uint64_t offset, const void* data, std::size_t size) {
    // The caller's const buffer keeps its plain text; only the copy is transformed and written.
    std::vector<std::uint8_t> copy(static_cast<const std::uint8_t*>(data),
                                   static_cast<const std::uint8_t*>(data) + size);
    key_->apply(offset, copy.data(), copy.size());
    return base_->write(offset, copy.data(), copy.size());
}

platform::IoStatus EncryptedFileSystem::open(const std::string& path, platform::Access access,
                                             platform::Share share, bool create,
                                             std::unique_ptr<platform::File>& out) {
    std::unique_ptr<platform::File> file;
    platform::IoStatus io = base_.open(path, access, share, create, file);
    // out is set only on success, and every opened file shares the one key object.
    if (io.ok()) out = std::make_unique<EncryptedFile>(std::move(file), key_);
    return io;
}

platform::IoStatus EncryptedFileSystem::open_temporary(const std::string& folder,
                                                       std::unique_ptr<platform::File>& out) {
    std::unique_ptr<platform::File> file;
    platform::IoStatus io = base_.open_temporary(folder, file);
    // Scratch files get the same shared key as regular files.
    if (io.ok()) out = std::make_unique<EncryptedFile>(std::move(file), key_);
    return io;
}

}  // namespace fb::tps
