// What the tests of the posting rules share (included by tests only): a fresh
// folder of real data files as the database path, the test thread's managers
// with SBY and JOP opened as the operation form opens them, a recording
// message box, a terminate hook that counts instead of ending the test
// program, and accounts and operations written and read back.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dictionary/error_reporter.h"
#include "dictionary/file_use.h"
#include "dictionary/globals.h"
#include "dictionary/recording_message_box.h"
#include "dictionary/thread_managers.h"
#include "dictionary/thread_records.h"
#include "platform/codepage.h"
#include "ui/data_folder_records.h"

namespace fb::journal {

inline std::string ansi(std::string_view utf8) {
    return platform::utf8_to_ansi(utf8);
}
inline std::string utf8(std::string_view ansi_text) {
    return platform::ansi_to_utf8(ansi_text);
}

// An account of the plan; type "А" active, "П" passive (UTF-8).
struct Account {
    std::string nom, type = "А", val = "RUR";
    double deb = 0, kre = 0, debr = 0, krer = 0;
};

// The turnovers of a stored account.
struct Turnovers {
    double deb = 0, kre = 0, debr = 0, krer = 0;
    friend bool operator==(const Turnovers&, const Turnovers&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Turnovers& t) {
        return os << "{" << t.deb << ", " << t.kre << ", " << t.debr << ", " << t.krer << "}";
    }
};

// A complete operation in RUR from `deb` to `kre` (every required field set).
inline void fill_operation(dict::JopRecord& op, std::string_view deb, std::string_view kre,
                           double amount, std::string_view val = "RUR", double rate = 1) {
    ui::test_data::set_operation(op, {.date = 80000,
                                      .deb = std::string(deb),
                                      .kre = std::string(kre),
                                      .val = std::string(val),
                                      .summa_v = amount,
                                      .kurs = rate,
                                      .name = "Покупка"});
}

class PostingTest : public ::testing::Test {
  protected:
    PostingTest() {
        std::string pattern = (std::filesystem::temp_directory_path() / "fb_post_XXXXXX").string();
        folder_ = mkdtemp(pattern.data()) ? pattern : std::string();
        dict::globals().set_database_path(folder_ + "/");
        dict::ErrorReporter::instance().clear_context();
        previous_hook_ = dict::ErrorReporter::set_terminate_hook([this] { ++ended_; });
        dict::build_thread_managers();
        dict::thread_records() = dict::ThreadRecords{};
        sby_.emplace(dict::FileId::SBY);
        jop_.emplace(dict::FileId::JOP);
    }
    ~PostingTest() override {
        sby_.reset();
        jop_.reset();
        dict::free_thread_managers();
        dict::ErrorReporter::set_terminate_hook(previous_hook_);
        dict::ErrorReporter::instance().clear_context();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        EXPECT_EQ(ended_, 0) << "a fatal message ended the program";
    }

    static dict::ThreadRecords& records() { return dict::thread_records(); }

    // Adds an account, or writes over the one with that number.
    void put_account(const Account& a) {
        dict::SbyRecord& r = records().SBY;
        r.clear();
        r.set_NOM(a.nom);
        const bool exists = sby_->file().fetch(dict::key_number(dict::keys::SBY::KEY2));
        r.set_PRI(ansi(a.type));
        r.set_VAL(a.val);
        r.set_DEB(a.deb);
        r.set_KRE(a.kre);
        r.set_DEBR(a.debr);
        r.set_KRER(a.krer);
        if (exists)
            ASSERT_TRUE(sby_->relation().change());
        else
            ASSERT_TRUE(sby_->file().insert());
    }

    // The stored turnovers of an account, read by a separate open of the
    // file (the thread's buffers and managers are left as they were);
    // nothing when it is not in the plan.
    std::optional<Turnovers> turnovers(std::string_view nom) {
        dict::SbyRecord& r = records().SBY;
        const dict::SbyRecord kept = r;
        r.set_NOM(nom);
        std::optional<Turnovers> out;
        dict::FileManager other(dict::FileId::SBY);
        other.add_use();
        if (other.fetch(dict::key_number(dict::keys::SBY::KEY2)))
            out = Turnovers{r.DEB(), r.KRE(), r.DEBR(), r.KRER()};
        other.drop_use();
        r = kept;
        return out;
    }

    // Saves the operation in the JOP buffer as a new record (primed first, as
    // the form does) and leaves it in the buffer as read back.
    std::uint32_t save_new_operation() {
        const dict::JopRecord typed = records().JOP;
        EXPECT_TRUE(jop_->file().prime());
        const std::uint32_t kod = records().JOP.KOD();
        records().JOP = typed;
        records().JOP.set_KOD(kod);
        EXPECT_TRUE(jop_->file().insert());
        EXPECT_TRUE(read_operation(kod));
        return kod;
    }

    // Reads an operation into the JOP buffer, as the journal does before
    // opening the form on it.
    bool read_operation(std::uint32_t kod) {
        records().JOP.set_KOD(kod);
        return jop_->file().fetch(dict::key_number(dict::keys::JOP::KEY1));
    }

    // The stored operation, read by a separate open of the file.
    std::optional<dict::JopRecord> stored_operation(std::uint32_t kod) {
        dict::JopRecord& r = records().JOP;
        const dict::JopRecord kept = r;
        r.set_KOD(kod);
        std::optional<dict::JopRecord> out;
        dict::FileManager other(dict::FileId::JOP);
        other.add_use();
        if (other.fetch(dict::key_number(dict::keys::JOP::KEY1))) out = r;
        other.drop_use();
        r = kept;
        return out;
    }

    std::vector<std::string> box_texts() const {
        std::vector<std::string> out;
        for (const auto& b : boxes_.boxes())
            out.push_back(utf8(b.title) + "|" + utf8(b.text));
        return out;
    }

    std::string folder_;
    int ended_ = 0;
    dict::ErrorReporter::TerminateHook previous_hook_;
    dict::RecordingMessageBox boxes_;
    dict::ScopedMessageBoxHost host_{boxes_};
    std::optional<dict::FileUse> sby_, jop_;
};

}  // namespace fb::journal
