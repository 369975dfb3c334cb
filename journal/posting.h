// Posting and un-posting an operation: its amounts added to (taken from) the
// running turnovers of its two accounts and its posted mark JOP:R_LONG1 set
// to 1 (0).
//
// Each side, debit (JOP:DEB into SBY:DEB, SBY:DEBR) then credit (JOP:KRE
// into SBY:KRE, SBY:KRER):
//   - a blank account number, or one not in the plan, skips the side;
//   - an account in the operation's currency: currency turnover +/- JOP:SUMMA_V
//     and rouble turnover +/- JOP:SUMMA, each rounded to 0.01;
//   - otherwise a rouble account ("RUR") of a currency operation: rouble
//     turnover +/- JOP:SUMMA, rounded to 0.01;
//   - an account in any other currency is left unchanged.
//
// post_operation() and unpost_operation() work on the operation in the
// calling thread's JOP record buffer (the form's record) with the thread's
// SBY and JOP file managers (the windows of the thread have opened both). All
// three writes are one transaction over SBY and JOP: stored together or not
// at all, even when the program stops in the middle.
//   1. The transaction starts within 2 seconds (message 24 when another
//      copy keeps a file busy longer).
//   2. The operation is read again under a hold, by JOP:KOD. When its posted
//      mark is already what this step would set (another copy of the program
//      posted or un-posted it since the form read it), nothing is written:
//      message 7, and the buffer holds the operation as it is stored now.
//   3. Each account is read again by number under a hold, and the rounded
//      sums of its own stored turnovers are written: two copies posting to
//      one account at once lose no amount.
//   4. The operation is written as the form holds it (every field of the
//      buffer, unsaved edits included) with the new posted mark. Fields that
//      another copy changed meanwhile are written over by the form's record:
//      the form's record is the operation being posted. Only the posted mark
//      is tested, because it alone says which turnovers hold the operation.
//   5. Commit. On any failure everything is rolled back and reported with the
//      file layer's messages; the buffer keeps the form's record with its
//      posted mark unchanged.
// A new operation the form primed (its record added at once, its number
// taken) and posted is kept: cancelling the form afterwards does not delete
// it, so no turnover holds an operation that does not exist.
//
// The thread's SBY record buffer is left as it was.
//
//   switch (post_operation()) {
//   case PostingOutcome::Done: message1 = posted_message(); break;
//   case PostingOutcome::Refused: // show the stored state
//   case PostingOutcome::Failed: ...
//   }
#pragma once

#include <string>

#include "dictionary/records.h"

namespace fb::journal {

enum class PostingOutcome {
    Done,     // all three written; the buffer's JOP:R_LONG1 is the new mark
    Refused,  // another copy posted (un-posted) it first: message 7 shown,
              // the buffer holds the stored operation, nothing written
    Failed,   // a file step failed: messages shown, nothing written, the
              // buffer holds the form's record as before
};

PostingOutcome post_operation();
PostingOutcome unpost_operation();

// The side of an operation an account stands on.
enum class PostingSide { Debit, Credit };

// The change one posting (sign +1) or un-posting (sign -1) makes to an
// account on one side, applied to `account` in memory. False when the account
// takes no part (its currency is neither the operation's nor "RUR" of a
// currency operation); the account is then unchanged.
bool apply_posting(dict::SbyRecord& account, const dict::JopRecord& operation, PostingSide side,
                   int sign);

// The texts that end the post and un-post buttons' work (Windows-1251): the
// message line and the posted-state text (the form's PPROV keeps its first 12
// characters).
std::string posted_message();       // "Проведено!!!"
std::string unposted_message();     // "Проводка удалена"
std::string posted_state_text();    // "Проводка выполнена"
std::string unposted_state_text();  // "Не проведено"

}  // namespace fb::journal
