// Posting and un-posting in one transaction over SBY and JOP (posting.h).
#include "journal/posting.h"

#include <chrono>

#include "dictionary/error_reporter.h"
#include "dictionary/fixed_text.h"
#include "dictionary/real_math.h"
#include "dictionary/thread_managers.h"
#include "dictionary/thread_records.h"
#include "platform/codepage.h"
#include "tps/table_transaction.h"

namespace fb::journal {
namespace {

using dict::FileId;
using dict::trim_right;

constexpr std::chrono::milliseconds kStartWait{2000};
constexpr double kCent = 0.01;
constexpr int kRecordChangedMessage = 7;
constexpr int kTransactionMessage = 24;
constexpr int kWriteMessage = 28;

dict::ErrorReporter& reporter() {
    return dict::ErrorReporter::instance();
}

// Names the file and the engine's error for the message that follows.
void name_failure(dict::FileManager& file, const tps::Status& s) {
    reporter().name_file(file.full_name());
    reporter().set_error(s);
}

// Gives the thread's SBY buffer back as it was, whichever way posting ends.
class KeepAccountBuffer {
  public:
    KeepAccountBuffer() : kept_(dict::thread_records().SBY) {}
    ~KeepAccountBuffer() { dict::thread_records().SBY = kept_; }
    KeepAccountBuffer(const KeepAccountBuffer&) = delete;
    KeepAccountBuffer& operator=(const KeepAccountBuffer&) = delete;

  private:
    dict::SbyRecord kept_;
};

class Posting {
  public:
    explicit Posting(int sign)
        : sign_(sign),
          sby_(dict::file_manager(FileId::SBY)),
          jop_(dict::file_manager(FileId::JOP)),
          op_(dict::thread_records().JOP),
          form_(op_) {}

    PostingOutcome run() {
        if (!sby_.ensure_open() || !jop_.ensure_open()) return PostingOutcome::Failed;
        if (const tps::Status s = tx_.logout(kStartWait, {&sby_.table(), &jop_.table()}); !s.ok()) {
            name_failure(jop_, s);
            (void)reporter().raise(kTransactionMessage);
            return PostingOutcome::Failed;
        }
        // The operation as stored now, held: its posted mark says whether
        // this step was taken by another copy of the program meanwhile.
        if (!jop_.fetch(dict::key_number(dict::keys::JOP::KEY1), true)) {
            if (jop_.error() == static_cast<int>(tps::Error::RecordNotFound)) {
                name_failure(jop_, tps::Status::error(tps::Error::RecordNotFound));
                (void)reporter().raise(kWriteMessage);
            }
            return fail(false);
        }
        record_ = jop_.current_record();
        const bool posted = op_.R_LONG1() == 1;
        if (posted == (sign_ > 0)) {
            release_holds();
            (void)tx_.rollback();
            name_failure(jop_, tps::Status::error(tps::Error::RecordChanged));
            (void)reporter().raise(kRecordChangedMessage);
            return PostingOutcome::Refused;  // the buffer holds the stored operation
        }
        if (!post_side(form_.DEB(), PostingSide::Debit) ||
            !post_side(form_.KRE(), PostingSide::Credit))
            return fail(false);

        op_ = form_;
        op_.set_R_LONG1(sign_ > 0 ? 1 : 0);
        if (!dict::relation_manager(FileId::JOP).change()) return fail(true);
        release_holds();
        if (const tps::Status s = tx_.commit(); !s.ok()) {
            name_failure(jop_, s);
            (void)reporter().raise(kWriteMessage);
            return fail(true);
        }
        jop_.keep_primed();
        return PostingOutcome::Done;
    }

  private:
    // One side: the account read again under a hold and its new turnovers
    // written. A blank number or an account not in the plan is passed over.
    bool post_side(std::string_view number, PostingSide side) {
        if (trim_right(number).empty()) return true;
        dict::SbyRecord& account = dict::thread_records().SBY;
        account.clear();
        account.set_NOM(number);
        if (!sby_.fetch(dict::key_number(dict::keys::SBY::KEY2), true))
            return sby_.error() == static_cast<int>(tps::Error::RecordNotFound);
        if (!apply_posting(account, form_, side, sign_)) return true;
        return dict::relation_manager(FileId::SBY).change();
    }

    void release_holds() {
        if (sby_.table().held()) (void)sby_.table().release();
        if (jop_.table().held()) (void)jop_.table().release();
    }

    // Everything rolled back; the buffer keeps the form's record. When the
    // operation's row was written before the failure, it is read again
    // (quietly) so that the form's later save compares with the row as it
    // is stored.
    PostingOutcome fail(bool operation_written) {
        release_holds();
        if (tx_.active()) (void)tx_.rollback();
        op_ = form_;
        if (operation_written && record_ != 0) {
            jop_.table().watch();
            (void)jop_.table().get_record(record_);
        }
        return PostingOutcome::Failed;
    }

    const int sign_;
    dict::FileManager& sby_;
    dict::FileManager& jop_;
    dict::JopRecord& op_;
    const dict::JopRecord form_;
    tps::TableTransaction tx_;
    std::uint32_t record_ = 0;
    KeepAccountBuffer keep_accounts_;
};

std::string ansi(std::string_view utf8) {
    return platform::utf8_to_ansi(utf8);
}

}  // namespace

bool apply_posting(dict::SbyRecord& account, const dict::JopRecord& operation, PostingSide side,
                   int sign) {
    const bool same_currency = account.VAL() == operation.VAL();
    const bool rouble_side = !same_currency && trim_right(account.VAL()) == "RUR" &&
                             trim_right(operation.VAL()) != "RUR";
    if (!same_currency && !rouble_side) return false;
    const double amount = sign * operation.SUMMA_V();
    const double roubles = sign * operation.SUMMA();
    if (side == PostingSide::Debit) {
        if (same_currency) account.set_DEB(dict::round_to_step(account.DEB() + amount, kCent));
        account.set_DEBR(dict::round_to_step(account.DEBR() + roubles, kCent));
    } else {
        if (same_currency) account.set_KRE(dict::round_to_step(account.KRE() + amount, kCent));
        account.set_KRER(dict::round_to_step(account.KRER() + roubles, kCent));
    }
    return true;
}

PostingOutcome post_operation() {
    return Posting(+1).run();
}

PostingOutcome unpost_operation() {
    return Posting(-1).run();
}

std::string posted_message() {
    return ansi("Проведено!!!");
}
std::string unposted_message() {
    return ansi("Проводка удалена");
}
std::string posted_state_text() {
    return ansi("Проводка выполнена");
}
std::string unposted_state_text() {
    return ansi("Не проведено");
}

}  // namespace fb::journal
