// Files encrypted with an owner string.
//
// A 64-byte key block is derived from the owner string: the string repeated
// to fill 64 positions, each byte combined with its position (byte ^ (37 * i
// + 11)), then mixed twice by the ChaCha20 block function (key = bytes 0-31,
// nonce = bytes 32-43, counter = bytes 44-47, little-endian). The mixed block
// gives the stream key (bytes 0-31) and nonce (bytes 32-43).
//
// Every 64-byte block of the file, block b covering offsets 64b .. 64b + 63,
// is stored XORed with the ChaCha20 keystream block of counter b (the low 32
// bits of b), so every block is transformed on write and restored on read,
// wherever a read or write starts. The header and pages look like noise on
// disk; a wrong owner string reads a file whose header is not a TPS header.
//
// This keeps a file's content from casual reading; it is not authenticated,
// and one who sees several versions of a block can compare them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace fb::tps {

class OwnerKey {
  public:
    explicit OwnerKey(std::string_view owner);
    // XORs data (which starts at file offset) with the keystream.
    void apply(std::uint64_t offset, std::uint8_t* data, std::size_t size) const;
    const std::array<std::uint8_t, 64>& key_block() const { return key_block_; }

  private:
    std::array<std::uint8_t, 64> key_block_{};
    std::array<std::uint32_t, 8> key_{};
    std::array<std::uint32_t, 3> nonce_{};
};

// The ChaCha20 block function (RFC 8439) of key, counter and nonce.
void chacha20_block(const std::array<std::uint32_t, 8>& key, std::uint32_t counter,
                    const std::array<std::uint32_t, 3>& nonce, std::uint8_t out[64]);

class EncryptedFile : public platform::File {
  public:
    EncryptedFile(std::unique_ptr<platform::File> base, std::shared_ptr<const OwnerKey> key)
        : base_(std::move(base)), key_(std::move(key)) {}

    platform::IoStatus read(std::uint64_t offset, void* buffer, std::size_t size,
                            std::size_t& bytes_read) override;
    platform::IoStatus write(std::uint64_t offset, const void* data, std::size_t size) override;
    platform::IoStatus size(std::uint64_t& out) override { return base_->size(out); }
    platform::IoStatus truncate(std::uint64_t size) override { return base_->truncate(size); }
    platform::IoStatus flush() override { return base_->flush(); }
    platform::IoStatus try_lock(std::uint64_t offset, std::uint64_t length) override {
        return base_->try_lock(offset, length);
    }
    platform::IoStatus unlock(std::uint64_t offset, std::uint64_t length) override {
        return base_->unlock(offset, length);
    }
    platform::IoStatus test_lock(std::uint64_t offset, std::uint64_t length) override {
        return base_->test_lock(offset, length);
    }

  private:
    std::unique_ptr<platform::File> base_;
    std::shared_ptr<const OwnerKey> key_;
};

// Opens every file of base through an EncryptedFile keyed by owner.
class EncryptedFileSystem : public platform::FileSystem {
  public:
    EncryptedFileSystem(platform::FileSystem& base, std::string_view owner)
        : base_(base), key_(std::make_shared<const OwnerKey>(owner)) {}

    platform::IoStatus open(const std::string& path, platform::Access access, platform::Share share,
                            bool create, std::unique_ptr<platform::File>& out) override;
    bool exists(const std::string& path) override { return base_.exists(path); }
    bool is_directory(const std::string& path) override { return base_.is_directory(path); }
    platform::IoStatus remove(const std::string& path) override { return base_.remove(path); }
    platform::IoStatus rename(const std::string& from, const std::string& to) override {
        return base_.rename(from, to);
    }
    platform::IoStatus copy(const std::string& from, const std::string& to) override {
        return base_.copy(from, to);
    }
    // Scratch files are encrypted like every other file.
    platform::IoStatus open_temporary(const std::string& folder,
                                      std::unique_ptr<platform::File>& out) override;

  private:
    platform::FileSystem& base_;
    std::shared_ptr<const OwnerKey> key_;
};

}  // namespace fb::tps
