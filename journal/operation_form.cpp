#include "journal/operation_form.h"

#include <atomic>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "dictionary/account_balance.h"
#include "dictionary/day_number.h"
#include "dictionary/file_use.h"
#include "dictionary/fixed_text.h"
#include "dictionary/globals.h"
#include "dictionary/record_buffer.h"
#include "dictionary/thread_records.h"
#include "journal/operation_check.h"
#include "journal/operation_form_controls.h"
#include "journal/operation_lookups.h"
#include "journal/posting.h"
#include "ui/dialog.h"
#include "ui/form_window.h"
#include "ui/layout.h"
#include "ui/procedure.h"
#include "ui/request.h"
#include "ui/text.h"
#include "ui/tool_calls.h"

namespace fb::journal {
namespace {

using dict::field;
namespace fld = dict::fld;
using ui::ansi;

constexpr std::int64_t kLargestShortCode = std::numeric_limits<std::int16_t>::max();

bool blank(std::string_view text) {
    return dict::trim_right(text).empty();
}

// "(Активный)" or "(Пассивный)" as given, followed by the account's currency;
// blank for an account of neither type.
std::string type_text(const dict::SbyRecord& account, const char* active, const char* passive) {
    const std::string_view type = dict::trim_right(account.PRI());
    if (type == std::string_view(&dict::kActiveType, 1))
        return ansi(active) + std::string(account.VAL());
    if (type == std::string_view(&dict::kPassiveType, 1))
        return ansi(passive) + std::string(account.VAL());
    return {};
}

// A code kept in a SHORT field of JOP, bound so that a typed value above
// 32767 is not cut into the field: the field keeps its value and the control
// is named in `refused` for the procedure to say so.
ui::Binding short_code(const dict::FieldDef& code, int control, int& refused) {
    char* record = dict::thread_records().bytes(dict::FileId::JOP).data();
    const dict::FieldDef* f = &code;
    return ui::Binding{[record, f] { return ui::Value{dict::read_number(*f, record)}; },
                       [record, f, control, &refused](const ui::Value& v) {
                           const double value = ui::number_of(v);
                           if (value > static_cast<double>(kLargestShortCode)) {
                               refused = control;
                               return;
                           }
                           dict::write_number(*f, record, value);
                       }};
}

class OperationForm {
  public:
    OperationForm(ui::FormWindow& form, OperationFormValues& values);
    void run();

  private:
    enum class Side { Debit, Credit };
    struct CodeStep {
        dict::FileId file;
        int control;
        std::string* name;
        std::atomic<std::uint32_t>* picked;
        const char* too_large;  // the refusal of a code above 32767; nullptr: a LONG
    };

    bool take(const ui::Event& e);
    bool accept_field(int control);
    void open();
    void refresh();
    void lock_posted();
    void show_account(Side side, const char* active, const char* passive);
    void take_picked_account(Side side);
    void take_code(const CodeStep& step);
    void take_goods();
    void apply_check(const CheckVerdict& verdict, CheckSite site);
    int check_focus(const CheckVerdict& verdict) const;
    void check_button();
    void post_button();
    void unpost_button();
    void after_refusal();
    void recompute_roubles();
    void lay_buttons();
    void account_event(Side side);
    bool field_check(int control, const dict::FieldDef& field);
    double calculator();
    void pick(const char* procedure, std::atomic<std::uint32_t>* picked,
              dict::SharedText<9>* handover);
    void pick_date();
    std::int64_t code_of(int control) const;
    void set_code(int control, std::int64_t code);
    const char* too_large_text(int control) const;
    bool posted() const { return jop_.R_LONG1() == 1; }

    ui::FormWindow& f_;
    ui::Window& w_;
    OperationFormValues& v_;
    dict::JopRecord& jop_;
    dict::SbyRecord& sby_;
    dict::Globals& g_;
    const bool view_;
    int kod_, date_, k_op_, val_, rur_, summa_v_, kurs_, summa_, deb_, kre_;
    int k_str_, k_pro_, k_gtv_, k_tov_, name_, flag_;
    int calendar_, calc_summa_, calc_kurs_;
    int pick_sbyd_, pick_sbyk_, pick_str_, pick_prd_, pick_gtv_, pick_tvr_;
    int check_, post_, unpost_;
    bool locked_ = false;   // the posted state's locks, kept until the form closes
    int refused_code_ = 0;  // the code control whose typed value was above 32767
};

OperationForm::OperationForm(ui::FormWindow& form, OperationFormValues& values)
    : f_(form),
      w_(form.window()),
      v_(values),
      jop_(dict::thread_records().JOP),
      sby_(dict::thread_records().SBY),
      g_(dict::globals()),
      view_(form.request() == ui::Request::View),
      kod_(form.control("?JOP:KOD")),
      date_(form.control("?JOP:DATE1")),
      k_op_(form.control("?JOP:K_OP")),
      val_(form.control("?JOP:VAL")),
      rur_(0),
      summa_v_(form.control("?JOP:SUMMA_V")),
      kurs_(form.control("?JOP:KURS")),
      summa_(form.control("?JOP:SUMMA")),
      deb_(form.control("?JOP:DEB")),
      kre_(form.control("?JOP:KRE")),
      k_str_(form.control("?JOP:K_STR")),
      k_pro_(form.control("?JOP:K_PRO")),
      k_gtv_(form.control("?JOP:K_GTV")),
      k_tov_(form.control("?JOP:K_TOV")),
      name_(form.control("?JOP:NAME")),
      flag_(form.control("?JOP:R_LONG1")),
      calendar_(form.control("?Calendar")),
      calc_summa_(form.control("?CalcSumma")),
      calc_kurs_(form.control("?CalcKurs")),
      pick_sbyd_(form.control("?LookupSBYD")),
      pick_sbyk_(form.control("?LookupSBYK")),
      pick_str_(form.control("?LookupSTR")),
      pick_prd_(form.control("?LookupPRD")),
      pick_gtv_(form.control("?LookupGTV")),
      pick_tvr_(form.control("?LookupTVR")),
      check_(form.control("?Check")),
      post_(form.control("?Post")),
      unpost_(form.control("?Unpost")) {
    // The first currency radio, "RUR".
    for (const ui::ControlView& c : w_.view().controls)
        if (c.kind == ui::ControlKind::Radio && c.parent == val_) {
            rur_ = c.id;
            break;
        }
    for (int code : {k_gtv_, k_tov_, k_pro_}) {
        const dict::FieldDef& def = code == k_gtv_   ? field(fld::JOP::K_GTV)
                                    : code == k_tov_ ? field(fld::JOP::K_TOV)
                                                     : field(fld::JOP::K_PRO);
        w_.bind(code, short_code(def, code, refused_code_), w_[code].picture);
    }
    w_.set_tooltip(date_, {ansi("дата операции")});
    for (int b : {f_.ok(), post_, unpost_})
        w_.hide(b);
    lay_buttons();
    f_.on_refresh([this] { refresh(); });
    f_.on_event([this](const ui::Event& e) { return take(e); });
    f_.form().set_field_acceptance([this](int control) { return accept_field(control); });
}

void OperationForm::run() {
    f_.run();
}

// --- Opening -------------------------------------------------------------------

void OperationForm::open() {
    g_.LIST_MODE_SBY = 2;
    g_.LIST_MODE_TVR = 2;
    g_.LIST_MODE_GTV = 2;
    g_.LIST_MODE_PRD = 2;
    g_.LIST_MODE_STR = 2;
    g_.clear_hand_overs();
    v_.MESSAGE1.clear();
    v_.MESSAGE2.clear();
    if (blank(jop_.VAL())) jop_.set_VAL("RUR");
    if (jop_.KURS() == 0) jop_.set_KURS(1);
    w_.display(val_);
    w_.display(kurs_);
    if (view_) {
        // The sign, the currency, the rouble equivalent and the description stay
        // open to typing; nothing typed in view mode is saved.
        for (int c : {k_op_, val_, summa_, name_})
            w_.set_read_only(c, false);
        for (int b : {check_, post_, unpost_})
            w_.disable(b);
    }
    // The defaults are the form's, not changes of the person's.
    f_.form().take_as_unchanged();
}

// --- Refresh -------------------------------------------------------------------

void OperationForm::lock_posted() {
    locked_ = true;
    // The currency is locked with the amounts: un-posting applies the rules of
    // the currency the operation has then, which must be the one posted.
    for (int c : {deb_, kre_, summa_v_, date_, kurs_, val_})
        w_.disable(c);
    for (int b : {calc_summa_, calc_kurs_, calendar_, pick_sbyd_, pick_sbyk_})
        w_.hide(b);
}

void OperationForm::show_account(Side side, const char* active, const char* passive) {
    const bool debit = side == Side::Debit;
    std::string& type = debit ? v_.T_DEB : v_.T_KRE;
    std::string& name = debit ? v_.N_SBYD : v_.N_SBYK;
    type.clear();
    name.clear();
    if (!fetch_account(debit ? jop_.DEB() : jop_.KRE())) {
        sby_.clear();
        return;
    }
    name = first_chars(sby_.NAME(), 100);
    type = type_text(sby_, active, passive);
    // An account of neither type leaves the balances as they were.
    if (const auto b = dict::account_balance(sby_)) {
        (debit ? v_.OST_DEBD : v_.OST_KREK) = b->currency;
        (debit ? v_.OST_DEBRD : v_.OST_KRERK) = b->roubles;
    }
}

void OperationForm::take_picked_account(Side side) {
    const bool debit = side == Side::Debit;
    const std::string picked = (debit ? g_.K_SBYD : g_.K_SBYK).get();
    if (blank(picked)) return;
    debit ? jop_.set_DEB(picked) : jop_.set_KRE(picked);
    w_.display(debit ? deb_ : kre_);
    if (!fetch_account(picked)) {
        (debit ? v_.T_DEB : v_.T_KRE).clear();
        (debit ? v_.N_SBYD : v_.N_SBYK).clear();
        return;
    }
    show_account(side, "(Активный) ", "(Пассивный) ");
    // Either pick clears the debit hand-over; the credit one is cleared by its
    // picker button afterwards.
    g_.K_SBYD.clear();
    w_.select(debit ? deb_ : kre_);
}

void OperationForm::take_code(const CodeStep& step) {
    *step.name = code_name(step.file, code_of(step.control));  // blank when none has it
    const std::uint32_t picked = *step.picked;
    if (picked == 0) return;
    if (step.too_large && picked > kLargestShortCode) {
        // Not cut into the field: the pick is refused and forgotten.
        v_.MESSAGE2 = ansi(step.too_large);
        *step.picked = 0;
        w_.select(step.control);
        return;
    }
    set_code(step.control, picked);
    *step.name = code_name(step.file, picked);
    w_.select(step.control);
}

void OperationForm::take_goods() {
    v_.N_TVR = code_name(dict::FileId::TVR, jop_.K_TOV());
    const std::uint32_t picked = g_.PICK_TVR;
    if (picked == 0) return;
    if (picked > kLargestShortCode) {
        v_.MESSAGE2 = ansi(too_large_text(k_tov_));
        g_.PICK_TVR = 0;
        w_.select(k_tov_);
        return;
    }
    set_code(k_tov_, picked);
    if (!fetch_code(dict::FileId::TVR, picked)) {
        v_.N_TVR.clear();
    } else {
        const dict::TvrRecord& goods = dict::thread_records().TVR;
        v_.MESSAGE2.clear();
        v_.N_TVR = first_chars(goods.NAME1(), 255);
        if (goods.R_LONG1() != jop_.K_GTV()) {
            set_code(k_tov_, 0);
            v_.N_TVR.clear();
            v_.MESSAGE2 = ansi("Товар не из своей группы !!!");
        }
    }
    w_.select(k_tov_);
}

void OperationForm::refresh() {
    // 1. The posted state.
    v_.PPROV.clear();
    if (posted()) {
        v_.PPROV = ansi("Проведено");
        w_.hide(post_);
        w_.unhide(unpost_);
        lock_posted();
    } else if (jop_.R_LONG1() == 0) {
        v_.PPROV = ansi("Не Проведено");
        w_.unhide(post_);
        w_.hide(unpost_);
    }
    // 2.
    g_.LIST_MODE_SBY = 2;
    jop_.set_SUMMA(jop_.SUMMA_V() * jop_.KURS());
    w_.display();
    // 3, 4. The two accounts.
    if (!blank(jop_.DEB())) show_account(Side::Debit, "(Активный)", "(Пассивный)");
    if (!blank(jop_.KRE())) show_account(Side::Credit, "(Активный) ", "(Пассивный) ");
    // 5, 6. Accounts picked.
    take_picked_account(Side::Debit);
    take_picked_account(Side::Credit);
    // 7-10. The codes and the codes picked.
    take_code({dict::FileId::GTV, k_gtv_, &v_.N_GTV, &g_.PICK_GTV, too_large_text(k_gtv_)});
    take_code({dict::FileId::STR, k_str_, &v_.N_STR, &g_.PICK_STR, nullptr});
    take_code({dict::FileId::PRD, k_pro_, &v_.N_PRD, &g_.PICK_PRD, too_large_text(k_pro_)});
    take_goods();
    // 11. The check at the refresh site.
    w_.hide(post_);
    w_.hide(unpost_);
    const CheckVerdict verdict = check_operation(jop_, CheckSite::Refresh);
    apply_check(verdict, CheckSite::Refresh);
    switch (verdict.result) {
        case kCurrenciesDiffer:
            if (verdict.currency_choice_error())
                w_.select(date_);
            else if (!verdict.currency_operation())
                w_.select(rur_);
            break;
        case kCurrencyChoice:
            w_.select(rur_);
            break;
        case kDebitActiveOverdraft:
        case kDebitPassiveOverdraft:
            w_.select(deb_);
            break;
        case kCreditActiveOverdraft:
        case kCreditPassiveOverdraft:
            w_.select(kre_);
            break;
        default:
            break;
    }
    if (verdict.accepted()) {
        w_.unhide(f_.ok());
        if (!posted()) w_.unhide(post_);
    }
    if (verdict.currency_choice_error())
        for (int b : {f_.ok(), post_, unpost_})
            w_.hide(b);
    // 12.
    if (posted()) w_.unhide(unpost_);
    w_.display(flag_);
    lay_buttons();
}

// The bottom row holds only the buttons shown, side by side.
void OperationForm::lay_buttons() {
    ui::layout::flow(w_, {f_.ok(), f_.cancel(), check_, post_, unpost_}, ui::layout::kMargin,
                     w_[f_.cancel()].at.y);
}

// --- The check, post and un-post buttons --------------------------------------------

void OperationForm::apply_check(const CheckVerdict& verdict, CheckSite site) {
    const CheckTexts texts = check_texts(verdict, site, jop_);
    v_.MESSAGE1 = texts.message1;
    if (texts.message2) v_.MESSAGE2 = *texts.message2;
}

// Where the check and un-post buttons put the focus for a verdict.
int OperationForm::check_focus(const CheckVerdict& verdict) const {
    switch (verdict.result) {
        case kSameAccount:
            return summa_v_;
        case kCurrenciesDiffer:
            return verdict.currency_case == CurrencyCase::None ? rur_ : date_;
        case kDebitActiveOverdraft:
        case kDebitPassiveOverdraft:
            return deb_;
        case kCreditActiveOverdraft:
        case kCreditPassiveOverdraft:
            return kre_;
        case kCurrencyChoice:
            return rur_;
        default:  // 99 and 0
            return date_;
    }
}

void OperationForm::check_button() {
    for (int b : {post_, unpost_, f_.ok()})
        w_.hide(b);
    const CheckVerdict verdict = check_operation(jop_, CheckSite::CheckButton);
    apply_check(verdict, CheckSite::CheckButton);
    w_.select(check_focus(verdict));
    if (!posted() && (verdict.result == kCheckPassed || verdict.result == kCurrenciesDiffer))
        w_.unhide(post_);
    if (posted()) w_.unhide(unpost_);
    if (verdict.accepted()) w_.unhide(f_.ok());
    if (verdict.currency_choice_error())
        for (int b : {f_.ok(), post_, unpost_})
            w_.hide(b);
    lay_buttons();
}

// The form after a posting refused because another copy of the program
// posted (or un-posted) the operation first: the buffer holds it as stored.
void OperationForm::after_refusal() {
    // Stored posted, it is kept even if the form had only primed it.
    if (posted()) f_.file().keep_primed();
    f_.form().take_as_unchanged();
    refresh();
}

void OperationForm::post_button() {
    for (int b : {post_, unpost_, f_.ok()})
        w_.hide(b);
    const CheckVerdict verdict = check_operation(jop_, CheckSite::PostButton);
    apply_check(verdict, CheckSite::PostButton);
    w_.select(verdict.result == kCurrencyChoice ? rur_ : date_);
    switch (post_operation()) {
        case PostingOutcome::Done:
            w_.unhide(f_.ok());
            w_.unhide(unpost_);
            w_.hide(post_);
            v_.MESSAGE1 = posted_message();
            v_.PPROV = posted_state_text().substr(0, 12);
            w_.display(flag_);
            w_.display(summa_);
            // Posted, its amounts may not change while the form stays open.
            lock_posted();
            f_.form().record_written();
            break;
        case PostingOutcome::Refused:
            after_refusal();
            break;
        case PostingOutcome::Failed:
            // Nothing was written: the operation is shown unposted, as it is.
            v_.MESSAGE1 = ansi("Проводка не выполнена !!!");
            if (verdict.result == kCheckPassed || verdict.result == kCurrenciesDiffer)
                w_.unhide(post_);
            if (verdict.accepted()) w_.unhide(f_.ok());
            break;
    }
    lay_buttons();
}

void OperationForm::unpost_button() {
    for (int b : {post_, unpost_, f_.ok()})
        w_.hide(b);
    const CheckVerdict verdict = check_operation(jop_, CheckSite::UnpostButton);
    apply_check(verdict, CheckSite::UnpostButton);
    w_.select(check_focus(verdict));
    if (verdict.accepted()) w_.unhide(f_.ok());
    if (verdict.currency_choice_error()) w_.hide(f_.ok());
    switch (unpost_operation()) {
        case PostingOutcome::Done:
            w_.hide(unpost_);
            if (verdict.accepted()) w_.unhide(post_);
            v_.MESSAGE1 = unposted_message();
            v_.PPROV = unposted_state_text().substr(0, 12);
            w_.display(flag_);
            f_.form().record_written();
            break;
        case PostingOutcome::Refused:
            after_refusal();
            break;
        case PostingOutcome::Failed:
            // Nothing was written: the operation is shown posted, as it is.
            v_.MESSAGE1 = ansi("Проводка не удалена !!!");
            w_.unhide(unpost_);
            break;
    }
    lay_buttons();
}

// --- Field events ---------------------------------------------------------------------

void OperationForm::recompute_roubles() {
    jop_.set_SUMMA(jop_.KURS() * jop_.SUMMA_V());
    w_.display(summa_);
}

// An account number typed or left in the debit or credit field: the account's
// name and type shown, or the field marked as a number the plan lacks.
void OperationForm::account_event(Side side) {
    const bool debit = side == Side::Debit;
    const std::string_view number = debit ? jop_.DEB() : jop_.KRE();
    if (blank(number)) return;
    std::string& name = debit ? v_.N_SBYD : v_.N_SBYK;
    std::string& type = debit ? v_.T_DEB : v_.T_KRE;
    type.clear();
    name.clear();
    v_.MESSAGE1.clear();
    if (!fetch_account(number)) {
        sby_.clear();
        v_.MESSAGE1 = ansi("Счет в базе не найден");
        const int control = debit ? deb_ : kre_;
        if (debit)
            jop_.set_DEB("?????");
        else
            jop_.set_KRE("????????");
        w_.display(control);
        w_.select(control);
        return;
    }
    name = first_chars(sby_.NAME(), 100);
    type = type_text(sby_, "(Активный) ", debit ? "(Пассивный) " : "(Пассивный )");
}

// The file's check of one field (an account number from 1 to 999999999): a
// failure has been reported and the focus goes back to the field.
bool OperationForm::field_check(int control, const dict::FieldDef& def) {
    if (f_.file().validate_field(def.number)) return true;
    w_.select(control);
    return false;
}

// The accept-all pass before a save: the two account fields are accepted as
// when typed. A locked field takes no events, and a deletion needs no
// account in the plan.
bool OperationForm::accept_field(int control) {
    if (!w_.enabled(control) || f_.request() == ui::Request::Delete) return true;
    if (control == deb_) {
        account_event(Side::Debit);
        return field_check(deb_, field(fld::JOP::DEB));
    }
    if (control == kre_) {
        account_event(Side::Credit);
        return field_check(kre_, field(fld::JOP::KRE));
    }
    return true;
}

// --- Calls: calculator, pickers, calendar ------------------------------------------------

double OperationForm::calculator() {
    return ui::call_calculator(0).value_or(0);
}

// A picking list: a code list's picked code is cleared first, an account
// list's hand-over after the refresh that took it.
void OperationForm::pick(const char* procedure, std::atomic<std::uint32_t>* picked,
                         dict::SharedText<9>* handover) {
    if (picked) *picked = 0;
    w_.update();  // what the fields show goes into the record first
    ui::call(procedure);
    ui::set_response(ui::Response::None);
    ui::set_result({});
    f_.form().refresh();
    if (handover) handover->clear();
}

void OperationForm::pick_date() {
    w_.update();
    if (const auto day = ui::call_calendar(jop_.DATE1(), ansi("Выбор даты"))) {
        jop_.set_DATE1(*day);
        w_.display(date_);
    }
    f_.form().refresh();
}

// --- Codes ------------------------------------------------------------------------------------

std::int64_t OperationForm::code_of(int control) const {
    if (control == k_gtv_) return jop_.K_GTV();
    if (control == k_tov_) return jop_.K_TOV();
    if (control == k_pro_) return jop_.K_PRO();
    return jop_.K_STR();
}

void OperationForm::set_code(int control, std::int64_t code) {
    if (control == k_gtv_) jop_.set_K_GTV(static_cast<std::int16_t>(code));
    if (control == k_tov_) jop_.set_K_TOV(static_cast<std::int16_t>(code));
    if (control == k_pro_) jop_.set_K_PRO(static_cast<std::int16_t>(code));
    if (control == k_str_) jop_.set_K_STR(static_cast<std::int32_t>(code));
    w_.display(control);
}

const char* OperationForm::too_large_text(int control) const {
    if (control == k_gtv_) return "Код группы больше 32767 - не принят";
    if (control == k_tov_) return "Код товара больше 32767 - не принят";
    return "Код контрагента больше 32767 - не принят";
}

// --- Events ------------------------------------------------------------------------------------

bool OperationForm::take(const ui::Event& e) {
    using ui::EventKind;
    if (e.kind == EventKind::Opened) {
        open();
        return false;  // the form's own opening refreshes
    }
    const bool accepted = e.kind == EventKind::Accepted;
    const bool on_field =
        e.kind == EventKind::Accepted || e.kind == EventKind::Selected || e.kind == EventKind::Key;
    if (accepted) {
        const int c = e.control;
        // A text on screen that its field refused is mended before a check.
        if ((c == check_ || c == post_) && !w_.update()) return true;
        if (c == check_) return check_button(), true;
        if (c == post_) return post_button(), true;
        if (c == unpost_) return unpost_button(), true;
        if (c == calendar_) return pick_date(), true;
        if (c == calc_summa_ || c == calc_kurs_) {
            w_.update();
            const double value = calculator();
            c == calc_summa_ ? jop_.set_SUMMA_V(value) : jop_.set_KURS(value);
            w_.display(c == calc_summa_ ? summa_v_ : kurs_);
            recompute_roubles();
            return true;
        }
        if (c == pick_sbyd_) return pick("sby_tab", nullptr, &g_.K_SBYD), true;
        if (c == pick_sbyk_) return pick("sby_tabk", nullptr, &g_.K_SBYK), true;
        if (c == pick_str_) return pick("str_tab", &g_.PICK_STR, nullptr), true;
        if (c == pick_prd_) return pick("prd_tab", &g_.PICK_PRD, nullptr), true;
        if (c == pick_gtv_) return pick("gtv_tab", &g_.PICK_GTV, nullptr), true;
        if (c == pick_tvr_) return pick("tvr_tab", &g_.PICK_TVR, nullptr), true;
        if (c == f_.ok() && f_.request() == ui::Request::Delete && posted()) {
            // A posted operation is not deleted: its amounts are in the turnovers.
            v_.MESSAGE1 = ansi("Удалить нельзя - были проводки");
            return true;
        }
        if (c == refused_code_ && c != 0) {
            refused_code_ = 0;
            v_.MESSAGE2 = ansi(too_large_text(c));
            w_.select(c);
            return true;
        }
        if (c == date_) {
            w_.display(summa_);
            return false;
        }
        if (c == kre_) {
            f_.form().take(e);
            account_event(Side::Credit);
            field_check(kre_, field(fld::JOP::KRE));
            return true;
        }
    }
    if (on_field && e.control == deb_) {
        account_event(Side::Debit);
        if (accepted) {
            f_.form().take(e);
            field_check(deb_, field(fld::JOP::DEB));
            return true;
        }
        return false;
    }
    if (on_field && (e.control == summa_v_ || e.control == kurs_ || e.control == summa_)) {
        // The standard handling (the history key) first, then the rouble
        // equivalent from amount and rate: a value typed into it never stays.
        f_.form().take(e);
        recompute_roubles();
        if (e.control == summa_v_ && e.kind == EventKind::Key && e.text == "Ctrl+H") {
            jop_.set_SUMMA_V(calculator());
            w_.display(summa_v_);
            recompute_roubles();
        }
        return true;
    }
    const bool cancelling =
        (accepted && e.control == f_.cancel()) || e.kind == EventKind::CloseRequest;
    if (cancelling) {
        if (!f_.form().cancel()) {
            // Not confirmed: the form stays, back on its first field.
            if (e.kind == EventKind::CloseRequest) w_.refuse_close();
            w_.select(kod_);
        }
        return true;
    }
    return false;
}

}  // namespace

void run_operation_form() {
    // The files the form reads besides its own JOP, used while it is open.
    dict::FileUse groups(dict::FileId::GTV), parties(dict::FileId::PRD),
        accounts(dict::FileId::SBY), people(dict::FileId::STR), goods(dict::FileId::TVR);
    OperationFormValues values;
    ui::FormWindow form(operation_form_spec(values));
    add_posting_buttons(form);
    OperationForm(form, values).run();
}

void register_operation_form() {
    ui::register_procedure(kUpdateJopProcedure, [](const std::string&) { run_operation_form(); });
}

}  // namespace fb::journal
