/*
 * Keeps one ThreadManagers per thread in a thread_local slot: build_thread_managers replaces it,
 * free_thread_managers empties it, and thread_managers() builds a default set the first time a
 * thread asks without having built one. The constructor walks kBuildOrder, making each TPS file's
 * FileManager and then the RelationManager bound to it, and the FnmManager when FNM comes up. The
 * destructor walks the same order backwards. file() and relation() index pairs_ by FileId and
 * abort on a slot that was never filled.
 */
#include "dictionary/thread_managers.h"

#include <cstdlib>

namespace fb::dict {
namespace {

// FNM sits in this order only to place the FnmManager's creation and destruction among the TPS
// pairs; it never gets a pair.
constexpr std::array kBuildOrder = {FileId::SBY, FileId::FBD, FileId::BAL, FileId::FNM,
                                    FileId::JOP, FileId::SEC, FileId::STR, FileId::PRD,
                                    FileId::GTV, FileId::TVR};

// A function-local thread_local, so each thread reaches its own slot, and the set in it is
// destroyed when that thread ends.
std::unique_ptr<ThreadManagers>& slot() {
    thread_local std::unique_ptr<ThreadManagers> managers;
    return managers;
}

}  // namespace

ThreadManagers::ThreadManagers(platform::FileSystem& fs, const std::string& fnm_folder) {
    for (FileId f : kBuildOrder) {
        if (f == FileId::FNM) {
            fnm_ = std::make_unique<FnmManager>(fs, fnm_folder);
            continue;
        }
        Pair& p = pairs_[static_cast<std::size_t>(f)];
        p.file = std::make_unique<FileManager>(f, fs);
        p.relation = std::make_unique<RelationManager>(*p.file);
    }
}

ThreadManagers::~ThreadManagers() {
    // Relation managers go before the file managers they refer to; each file
    // manager closes its file.
    for (auto it = kBuildOrder.rbegin(); it != kBuildOrder.rend(); ++it) {
        if (*it == FileId::FNM) {
            fnm_.reset();
            continue;
        }
        Pair& p = pairs_[static_cast<std::size_t>(*it)];
        p.relation.reset();
        p.file.reset();
    }
}

FileManager& ThreadManagers::file(FileId file) {
    Pair& p = pairs_[static_cast<std::size_t>(file)];
    // FNM's pair is never filled, so asking for FNM here ends the process.
    if (!p.file) std::abort();
    return *p.file;
}

RelationManager& ThreadManagers::relation(FileId file) {
    Pair& p = pairs_[static_cast<std::size_t>(file)];
    if (!p.relation) std::abort();
    return *p.relation;
}

void build_thread_managers(platform::FileSystem& fs, const std::string& fnm_folder) {
    // Resetting first runs the old set's destructor before the new set is constructed, so the two
    // never exist at once.
    slot().reset();
    slot() = std::make_unique<ThreadManagers>(fs, fnm_folder);
}

void free_thread_managers() {
    slot().reset();
}

bool thread_managers_built() {
    return slot() != nullptr;
}

ThreadManagers& thread_managers() {
    // Built with the default file system and the working folder.
    if (!slot()) slot() = std::make_unique<ThreadManagers>();
    return *slot();
}

FileManager& file_manager(FileId file) {
    return thread_managers().file(file);
}

RelationManager& relation_manager(FileId file) {
    return thread_managers().relation(file);
}

}  // namespace fb::dict
