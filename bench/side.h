// One side of the benchmark: a store that runs each scenario on the same
// rows. Every call reports failure by returning false with a message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fb::bench {

class Side {
  public:
    virtual ~Side() = default;
    virtual const char* name() const = 0;
    // Starts an empty store (removing an old one).
    virtual bool create() = 0;
    // Opens the existing store again.
    virtual bool open() = 0;
    // Rows first..first+count-1, each added and made durable on its own.
    virtual bool durable_adds(std::uint32_t first, std::uint32_t count) = 0;
    // Rows first..first+count-1 added in one transaction.
    virtual bool bulk_load(std::uint32_t first, std::uint32_t count) = 0;
    // Reads every row in the order of the date key (0) or of the amount key
    // (1); `rows` is how many were read, `check` a sum over what was read.
    virtual bool walk(int which, std::uint64_t& rows, double& check) = 0;
    // Reads the row of each KOD through the unique key.
    virtual bool gets(const std::vector<std::uint32_t>& kods, double& check) = 0;
    // Changes SUMMA_V of the rows of these KODs, in one transaction.
    virtual bool update(const std::vector<std::uint32_t>& kods) = 0;
    // Deletes the rows of these KODs, in one transaction.
    virtual bool erase(const std::vector<std::uint32_t>& kods) = 0;
    // Gives the space of deleted rows back (engine: pack; SQLite: VACUUM).
    virtual bool pack() = 0;
    virtual bool close() = 0;
    virtual std::uint64_t file_bytes() const = 0;
    virtual std::uint64_t count() = 0;
    const std::string& error() const { return error_; }

  protected:
    bool fail(std::string message) {
        error_ = std::move(message);
        return false;
    }
    std::string error_;
};

}  // namespace fb::bench
