// The operation check and its texts (operation_check.h).
#include "journal/operation_check.h"

#include "dictionary/account_balance.h"
#include "dictionary/fixed_text.h"
#include "dictionary/real_math.h"
#include "dictionary/thread_managers.h"
#include "dictionary/thread_records.h"
#include "platform/codepage.h"

namespace fb::journal {
namespace {

using dict::trim_right;

constexpr std::string_view kRoubles = "RUR";

// Fixed-width fields come padded with spaces, so a field of only spaces counts as empty here, the
// same as an empty one.
bool blank(std::string_view text) {
    return trim_right(text).empty();
}

// What the check takes from one account: empty and zero when not found.
struct AccountFacts {
    std::string currency;
    // The first character of SBY:PRI, or a space when PRI is empty or the account was not found;
    // rouble_balance then gets this space as the type.
    char type = ' ';
    double debit_roubles = 0;
    double credit_roubles = 0;
};

// The account with this number through SBY:key2 in the thread's SBY buffer.
AccountFacts look_up(std::string_view number) {
    // Returned untouched when the fetch fails, so a missing account has an empty currency and a
    // space as its type.
    AccountFacts facts;
    dict::SbyRecord& sby = dict::thread_records().SBY;
    // The key is set in the thread's shared SBY buffer and the fetch overwrites that buffer, which
    // is why check_operation saves it first and puts it back afterwards.
    sby.set_NOM(number);
    if (!dict::file_manager(dict::FileId::SBY).fetch(dict::key_number(dict::keys::SBY::KEY2)))
        return facts;
    // Trailing blanks are cut so the currencies of the two accounts compare as text.
    facts.currency = std::string(trim_right(sby.VAL()));
    facts.type = sby.PRI().empty() ? ' ' : sby.PRI().front();
    facts.debit_roubles = sby.DEBR();
    facts.credit_roubles = sby.KRER();
    return facts;
}

// The account's rouble balance by its type; nothing for an account of
// neither type or one not found.
std::optional<double> rouble_balance(const AccountFacts& a) {
    // The type goes in as a one-character view of the stored character.
    const auto b = dict::account_balance(std::string_view(&a.type, 1), 0, 0, a.debit_roubles,
                                         a.credit_roubles);
    return b ? std::optional<double>(b->roubles) : std::nullopt;
}

// Rounding first lets a small negative pass. At step 0.01, -0.004 rounds to 0 and passes, while
// -0.006 rounds to -0.01 and is flagged.
bool below_zero(double balance_after, double step) {
    return dict::round_to_step(balance_after, step) < 0;
}

// Besides returning the result, this fills the verdict's two currencies once both accounts have
// been looked up. Results 99 and 1 return before that, so those currencies stay empty.
int checked_result(const dict::JopRecord& op, bool require_description, const OverdraftSteps& steps,
                   CheckVerdict& verdict) {
    if (op.DATE1() == 0 || op.K_OP() == 0 || blank(op.DEB()) || blank(op.KRE()) ||
        blank(op.VAL()) || op.KURS() == 0 || op.SUMMA_V() == 0 || op.K_GTV() == 0 ||
        op.K_TOV() == 0 || op.K_PRO() == 0 || op.K_STR() == 0 ||
        (require_description && blank(op.NAME())))
        return kFieldsMissing;
    // This compares the stored fields before any lookup, so the same number fires even for an
    // account that is not in the plan. Padding makes "60" and "60 " equal.
    if (op.DEB() == op.KRE()) return kSameAccount;

    const AccountFacts debit = look_up(op.DEB());
    // Each lookup overwrites the SBY buffer, so the facts are copied out before the second lookup.
    const AccountFacts credit = look_up(op.KRE());
    verdict.debit_currency = debit.currency;
    verdict.credit_currency = credit.currency;
    // Two missing accounts both have an empty currency, so they pass this test and go on. With
    // JOP:VAL "USD" they then end at result 7.
    if (debit.currency != credit.currency) return kCurrenciesDiffer;

    // Each test is the rouble balance the account would have after posting:
    // debiting raises an active account and lowers a passive one, crediting
    // the reverse.
    const double sum = op.SUMMA();
    // The debit side is tested before the credit side. For an active debit with a balance of -200
    // and a sum of 199.99, the balance after is -0.01, which gives result 3 at step 0.01; a sum of
    // 200 gives 0 and passes.
    if (const auto b = rouble_balance(debit)) {
        if (debit.type == dict::kActiveType && below_zero(*b + sum, steps.debit_active))
            return kDebitActiveOverdraft;
        if (debit.type == dict::kPassiveType && below_zero(*b - sum, steps.debit_passive))
            return kDebitPassiveOverdraft;
    }
    if (const auto b = rouble_balance(credit)) {
        if (credit.type == dict::kActiveType && below_zero(*b - sum, steps.credit_active))
            return kCreditActiveOverdraft;
        if (credit.type == dict::kPassiveType && below_zero(*b + sum, steps.credit_passive))
            return kCreditPassiveOverdraft;
    }
    // The credit currency equals the debit one at this point, so this comparison covers both
    // accounts.
    if (trim_right(op.VAL()) != debit.currency) return kCurrencyChoice;
    return kCheckPassed;
}

// The texts are written as UTF-8 in the source, and the message lines hold Windows-1251.
std::string ansi(std::string_view utf8) {
    return platform::utf8_to_ansi(utf8);
}

// In Windows-1251 each character is one byte, so the width counts characters.
std::string cut(std::string text, std::size_t width) {
    if (text.size() > width) text.resize(width);
    return text;
}

}  // namespace

// The four values follow the field order: debit active, debit passive, credit active, credit
// passive.
OverdraftSteps overdraft_steps(CheckSite site) {
    switch (site) {
        case CheckSite::CheckButton:
        case CheckSite::PostButton:
            return {0.01, 0.01, 0.01, 0.01};
        case CheckSite::UnpostButton:
            // Only the credit-passive test is coarser here: a balance after posting of -0.4
            // passes, -0.5 is flagged.
            return {0.01, 0.01, 0.01, 1};
        case CheckSite::Refresh:
            return {0.1, 1, 1, 1};
    }
    // This is reached only for a value outside the enum, and it gives 0.01 for every test.
    return {};
}

bool description_required(CheckSite site) {
    return site == CheckSite::CheckButton;
}

CurrencyCase refine_currencies(int result, std::string_view debit_currency,
                               std::string_view credit_currency,
                               std::string_view operation_currency) {
    if (result != kCurrenciesDiffer) return CurrencyCase::None;
    debit_currency = trim_right(debit_currency);
    credit_currency = trim_right(credit_currency);
    // After trimming, "RUR" and "RUR " are equal, so they are not refined.
    if (debit_currency == credit_currency) return CurrencyCase::None;
    // Two currencies that differ with neither in roubles, such as USD and EUR, stay a plain result
    // 2.
    if (debit_currency != kRoubles && credit_currency != kRoubles) return CurrencyCase::None;
    // With USD against RUR, an operation in USD is a currency operation and an operation in RUR is
    // a currency-choice error.
    return trim_right(operation_currency) == kRoubles ? CurrencyCase::CurrencyChoiceError
                                                      : CurrencyCase::CurrencyOperation;
}

CheckVerdict check_operation(const dict::JopRecord& operation, bool require_description,
                             const OverdraftSteps& steps) {
    // The accounts pass through the thread's SBY buffer; the caller's record
    // there is given back.
    dict::SbyRecord& sby = dict::thread_records().SBY;
    const dict::SbyRecord kept = sby;
    CheckVerdict verdict;
    // checked_result fills the verdict's currencies, which the refinement on the next line reads.
    verdict.result = checked_result(operation, require_description, steps, verdict);
    verdict.currency_case = refine_currencies(verdict.result, verdict.debit_currency,
                                              verdict.credit_currency, operation.VAL());
    sby = kept;
    return verdict;
}

CheckVerdict check_operation(const dict::JopRecord& operation, CheckSite site) {
    return check_operation(operation, description_required(site), overdraft_steps(site));
}

CheckTexts check_texts(const CheckVerdict& verdict, CheckSite site,
                       const dict::JopRecord& operation) {
    const bool refresh = site == CheckSite::Refresh;
    const std::string number = std::to_string(verdict.result);
    CheckTexts t;
    switch (verdict.result) {
        case kFieldsMissing:
            t.message1 = ansi("Не введены все поля ");
            break;
        case kSameAccount:
            // The account numbers are appended as stored, padding included. With a nine-character
            // field, "12345" becomes "12345    ".
            t.message1 = ansi("Проводка счета на себя ") + std::string(operation.DEB()) + "  " +
                         std::string(operation.KRE());
            break;
        case kCurrenciesDiffer:
            if (verdict.currency_operation())
                t.message1 = ansi(refresh ? "Ошибок нет - Валютная операция!!!"
                                          : "Ошибок нет-Валютная операция !!!");
            else if (verdict.currency_choice_error())
                t.message1 = ansi(refresh ? "&&& Ошибки в выборе валют !!!"
                                          : "---Ошибки в выборе валют !!!");
            else
                t.message1 = ansi("У счетов разные валюты");
            break;
        case kDebitActiveOverdraft:
        case kDebitPassiveOverdraft: {
            const std::string text =
                ansi(refresh ? " Овердрафт по счету Дебет ???" : "Овердрафт по счету Дебет ???");
            t.message1 = refresh ? number + text : text;
            // Only results 3 and 4 set the second line. It is cut to 40 characters from the first
            // line before that line is cut to 60.
            t.message2 = cut(t.message1, kMessage2Width);
            break;
        }
        case kCreditActiveOverdraft:
        case kCreditPassiveOverdraft: {
            const std::string text =
                ansi(refresh ? " Овердрафт по счету Кредит ???" : "Овердрафт по счету Кредит ???");
            t.message1 = refresh ? number + text : text;
            break;
        }
        case kCurrencyChoice:
            t.message1 = ansi("Ошибка в выборе валюты ???");
            break;
        case kCheckPassed:
            t.message1 = ansi(refresh ? "Ошибок в реквизитах нет" : "Ошибок не обнаружено");
            break;
        // An unknown result leaves message1 empty.
        default:
            break;
    }
    t.message1 = cut(std::move(t.message1), kMessage1Width);
    return t;
}

}  // namespace fb::journal
