/*
 * Holds a settings file's whole text in memory: open reads all of it, update rewrites it only
 * while it is marked changed, and close drops both the handle and the text. update does nothing
 * before open or after close, because it needs file_.
 */
#include "app/settings_file.h"

namespace fb::app {

SettingsFile::SettingsFile(platform::FileSystem& fs, std::string folder, std::string_view name)
    : fs_(fs) {
    // A separator is added only when missing, so "data" and "data/" both give "data/tamr.INI",
    // while an empty folder leaves the bare name.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    path_ = folder + std::string(name);
}

SettingsFile::~SettingsFile() {
    close();
}

int SettingsFile::open() {
    // Closing first means a second open drops the old handle and text before reading again.
    close();
    std::unique_ptr<platform::File> f;
    platform::IoStatus st =
        fs_.open(path_, platform::Access::ReadWrite, platform::Share::DenyNone, true, f);
    if (!st.ok()) return st.code;
    std::uint64_t size = 0;
    if (st = f->size(size); !st.ok()) return st.code;
    // The buffer is sized to the reported length, then shrunk to what the read returned, so a
    // short read leaves no trailing zero bytes.
    text_.assign(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    if (size > 0) {
        if (st = f->read(0, text_.data(), text_.size(), got); !st.ok()) return st.code;
        text_.resize(got);
    }
    // file_ is set only after every step succeeded, so after a failed open is_open() stays false.
    file_ = std::move(f);
    changed_ = false;
    return 0;
}

int SettingsFile::update() {
    if (!file_ || !changed_) return 0;
    // Truncating before writing at offset 0 means a shorter text leaves no tail of the old
    // contents.
    if (platform::IoStatus st = file_->truncate(0); !st.ok()) return st.code;
    if (platform::IoStatus st = file_->write(0, text_.data(), text_.size()); !st.ok())
        return st.code;
    if (platform::IoStatus st = file_->flush(); !st.ok()) return st.code;
    changed_ = false;
    return 0;
}

void SettingsFile::close() {
    file_.reset();
    text_.clear();
    changed_ = false;
}

}  // namespace fb::app
