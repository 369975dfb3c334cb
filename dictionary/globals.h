// The program-wide variables: the database path and the file names, the
// signed-in user code, the list modes, the picking hand-overs and the report
// parameters. Every thread sees the same variables and the last write wins;
// each read and write is whole (no torn text or numbers), and the database
// path is written together with the nine file names built from it, so a
// reader never sees names from two different paths.
#pragma once

#include "dictionary/file_layouts.h"
#include "dictionary/fixed_text.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace fb::dict {

// A STRING(Width) variable shared between threads.
template <std::size_t Width>
class SharedText {
  public:
    static constexpr std::size_t kWidth = Width;

    // The value, Width characters padded with spaces.
    std::string get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void set(std::string_view text) {
        std::string v = fixed_width(text, Width);
        std::lock_guard lock(mutex_);
        value_.swap(v);
    }
    void clear() { set({}); }

  private:
    mutable std::mutex mutex_;
    std::string value_ = std::string(Width, ' ');
};

inline constexpr std::size_t kPathWidth = 255;

// Width of a file's name variable: 70 for SBY, 255 for the others.
constexpr std::size_t file_name_width(FileId file) {
    return file == FileId::SBY ? 70 : 255;
}

class Globals {
  public:
    // P_BAZA, the database path in use (255 characters).
    std::string P_BAZA() const;
    // The name variable of a TPS file, padded to its width; FNM has none and
    // gives an empty text.
    std::string file_name(FileId file) const;
    // P_BAZA := the path without its trailing spaces, and every TPS file's
    // name := that path followed by the file's suffix, all in one step.
    void set_database_path(std::string_view path);

    // P_BAZA and the file names as one consistent set.
    struct PathAndNames {
        std::string P_BAZA;
        std::array<std::string, kFileCount> names;  // by FileId; FNM empty
    };
    PathAndNames path_and_names() const;

    SharedText<9> K_SBYD;  // account picked in sby_tab; statement's account
    SharedText<9> K_SBYK;  // account picked in sby_tabk; correspondent account
    SharedText<1> TYP_D;   // type of the statement's account
    SharedText<200> N_SHE, N_KOR;

    // 1 maintenance, 2 picking.
    std::atomic<std::uint8_t> LIST_MODE_SBY{0};
    std::atomic<std::uint8_t> LIST_MODE_TVR{0};
    std::atomic<std::int16_t> LIST_MODE_GTV{0};
    std::atomic<std::int16_t> LIST_MODE_PRD{0};
    std::atomic<std::int16_t> LIST_MODE_STR{0};

    // Codes picked in the lists; 0 none.
    std::atomic<std::uint32_t> PICK_GTV{0};
    std::atomic<std::uint32_t> PICK_TVR{0};
    std::atomic<std::uint32_t> PICK_PRD{0};
    std::atomic<std::uint32_t> PICK_STR{0};

    // Report parameters: date range as day numbers (0 not given), rates.
    std::atomic<std::int32_t> DATA1{0};
    std::atomic<std::int32_t> DATA2{0};
    std::atomic<double> K_USD{0};
    std::atomic<double> K_EUR{0};
    std::atomic<double> K_GBP{0};
    std::atomic<double> K_JPY{0};
    std::atomic<double> K_CHF{0};
    std::atomic<std::int32_t> N_W{0};
    std::atomic<std::uint8_t> REPORT_ERROR{0};

    // The signed-in user code.
    std::atomic<std::int16_t> KOD{0};

    // Back to the start state: texts spaces, numbers 0.
    void clear();
    // The picking hand-overs back to none: K_SBYD, K_SBYK blank, PICK_* 0
    // (what the operation form and the statement request do when they open).
    void clear_hand_overs();

  private:
    mutable std::mutex path_mutex_;
    std::string p_baza_ = std::string(kPathWidth, ' ');
    std::array<std::string, kFileCount> names_ = initial_names();

    static std::array<std::string, kFileCount> initial_names();
};

// The one set of program-wide variables.
Globals& globals();

}  // namespace fb::dict
