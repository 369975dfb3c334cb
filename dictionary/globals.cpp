/*
 * Implements the shared variables declared in the header. The database path and the per-file names
 * sit behind one mutex and change together. The text and number variables reset through their own
 * locks and atomics. Callers reach the single instance through globals().
 */
#include "dictionary/globals.h"

namespace fb::dict {

// TPS files start as spaces of their name width (70 for SBY, 255 otherwise); FNM keeps an empty
// string.
std::array<std::string, kFileCount> Globals::initial_names() {
    std::array<std::string, kFileCount> names;
    for (FileId f : kAllFiles)
        if (is_tps_file(f))
            names[static_cast<std::size_t>(f)] = std::string(file_name_width(f), ' ');
    return names;
}

std::string Globals::P_BAZA() const {
    std::lock_guard lock(path_mutex_);
    return p_baza_;
}

std::string Globals::file_name(FileId file) const {
    std::lock_guard lock(path_mutex_);
    return names_[static_cast<std::size_t>(file)];
}

Globals::PathAndNames Globals::path_and_names() const {
    std::lock_guard lock(path_mutex_);
    return {p_baza_, names_};
}

void Globals::set_database_path(std::string_view path) {
    // All new text is built before the lock is taken, so the mutex is held only for two swaps and
    // a reader sees either the old path with the old names or the new path with the new names.
    std::string p = fixed_width(trim_right(path), kPathWidth);
    std::array<std::string, kFileCount> names;
    for (FileId f : kAllFiles)
        if (is_tps_file(f))
            names[static_cast<std::size_t>(f)] =
                fixed_width(tps_file_name(path, f), file_name_width(f));
    std::lock_guard lock(path_mutex_);
    p_baza_.swap(p);
    names_.swap(names);
}

void Globals::clear_hand_overs() {
    K_SBYD.clear();
    K_SBYK.clear();
    PICK_GTV = 0;
    PICK_TVR = 0;
    PICK_PRD = 0;
    PICK_STR = 0;
}

void Globals::clear() {
    {
        std::lock_guard lock(path_mutex_);
        p_baza_ = std::string(kPathWidth, ' ');
        names_ = initial_names();
    }
    for (auto* t : {&K_SBYD, &K_SBYK})
        t->clear();
    TYP_D.clear();
    N_SHE.clear();
    N_KOR.clear();
    LIST_MODE_SBY = 0;
    LIST_MODE_TVR = 0;
    LIST_MODE_GTV = 0;
    LIST_MODE_PRD = 0;
    LIST_MODE_STR = 0;
    for (auto* a : {&PICK_GTV, &PICK_TVR, &PICK_PRD, &PICK_STR})
        *a = 0;
    DATA1 = 0;
    DATA2 = 0;
    for (auto* a : {&K_USD, &K_EUR, &K_GBP, &K_JPY, &K_CHF})
        *a = 0;
    N_W = 0;
    REPORT_ERROR = 0;
    KOD = 0;
}

Globals& globals() {
    static Globals g;
    return g;
}

}  // namespace fb::dict
