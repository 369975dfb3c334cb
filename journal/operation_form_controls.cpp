/*
 * Builds the operation form's layout as a list of fields in screen order, then adds three posting
 * buttons to a form already built. Display fields are bound by reference to members of the
 * OperationFormValues passed in, so that object must live as long as the form. The control names
 * given here (such as "?CalcSumma", "?LookupSBYD", "?Check") are the ones the operation form looks
 * up by name, so both sides must use the same text. Each code field is followed by its name and a
 * picker. Each account is followed by its name, picker, type and balances.
 */
#include "journal/operation_form_controls.h"

#include <algorithm>

#include "ui/layout.h"
#include "ui/text.h"

namespace fb::journal {

using dict::field;
namespace fld = dict::fld;
using ui::FieldKind;
using ui::FormButton;
using ui::FormField;

namespace {

// Shared by the name displays of both codes and accounts, so every picker lands in the same
// column.
constexpr int kNameWidth = 300;  // the names behind the codes
constexpr int kTypeWidth = 130;  // "(Пассивный) USD"

// `use` is the control name the form later resolves to tell the amount calculator from the rate
// calculator.
FormButton calculator_button(const char* use) {
    return FormButton{
        .use = use,
        .caption = "Калькулятор",
        .tip = {"Можно посчитать на", "калькуляторе и автоматически", "вставить в поле ввода"}};
}

FormButton picker_button(const char* use) {
    return FormButton{.use = use, .caption = "^Выбрать из списка"};
}

// A field that is shown but never typed. By default it stands beside the previous field and has no
// prompt.
FormField display(const char* name, ui::Binding value, const char* picture, int width = 0,
                  std::vector<std::string> prompt = {}) {
    return FormField{.prompt = std::move(prompt),
                     .variable = name,
                     .value = std::move(value),
                     .kind = FieldKind::Display,
                     .picture = picture,
                     .width = width,
                     .beside = true};
}

// A code of a reference list, its name beside it and the picker after the name.
void add_code(std::vector<FormField>& fields, const char* prompt, const dict::FieldDef& code,
              const char* picture, const char* name, std::string& value, const char* picker) {
    // As wide as an account number, so that every picker stands in one column.
    fields.push_back({.prompt = {prompt},
                      .field = &code,
                      .picture = picture,
                      .width = ui::layout::width_for("s9")});
    // Shows up to 100 characters of the name held in `value`, which the form fills after each
    // refresh.
    FormField n = display(name, ui::bind(value), "s100", kNameWidth);
    n.buttons = {picker_button(picker)};
    fields.push_back(std::move(n));
}

// An account block: the number, its name with the picker, its type and
// currency; the balances on the row under it.
void add_account(std::vector<FormField>& fields, const char* prompt, const dict::FieldDef& number,
                 const char* name, std::string& name_value, const char* picker, const char* type,
                 std::string& type_value, const char* balance_prompt, const char* balance,
                 double& balance_value, const char* roubles, double& roubles_value) {
    // Picture "s9" is the same width add_code gives each code field, which keeps the account
    // pickers and the code pickers in one column.
    fields.push_back({.prompt = {prompt}, .field = &number, .picture = "s9"});
    FormField n = display(name, ui::bind(name_value), "s100", kNameWidth);
    n.buttons = {picker_button(picker)};
    fields.push_back(std::move(n));
    // Picture "s15" holds a type word with its trailing space plus a three-letter currency, as the
    // constant's example shows.
    fields.push_back(display(type, ui::bind(type_value), "s15", kTypeWidth));
    FormField b = display(balance, ui::bind(balance_value), "n-19.2b", 0, {balance_prompt});
    // The currency balance starts a new row under the account; the rouble balance added next
    // stands beside it.
    b.beside = false;
    fields.push_back(std::move(b));
    fields.push_back(display(roubles, ui::bind(roubles_value), "n-19.2b", 0, {"Руб.экв.:"}));
}

}  // namespace

ui::FormSpec operation_form_spec(OperationFormValues& v) {
    std::vector<FormField> f;
    // The first field; the form returns focus here when closing is not confirmed.
    f.push_back({.prompt = {"Вн.№:"}, .field = &field(fld::JOP::KOD), .picture = "n_7b"});
    f.push_back({.prompt = {"№ док.:"},
                 .field = &field(fld::JOP::R_STR1),
                 .picture = "s255",
                 .width = 300,
                 .beside = true});
    f.push_back(
        {.prompt = {"Дата:"},
         .field = &field(fld::JOP::DATE1),
         .picture = "D6",
         .buttons = {{.use = "?Calendar",
                      .caption = "Выбрать из календаря",
                      .tip = {"Выбрать дату из", "календаря", "Вставится автоматически"}}}});
    f.push_back({.prompt = {"Признак оп."},
                 .field = &field(fld::JOP::K_OP),
                 .kind = FieldKind::Option,
                 .choices = {"1", "2"},
                 .notes = {"(1-приход,2-расход)"}});
    // The same K_OP field is shown again as a number beside its option choices.
    f.push_back({.field = &field(fld::JOP::K_OP),
                 .kind = FieldKind::Display,
                 .picture = "n-7",
                 .width = 60,
                 .beside = true});
    f.push_back({.prompt = {"Валюта"},
                 .field = &field(fld::JOP::VAL),
                 .kind = FieldKind::Option,
                 .choices = {"RUR", "USD", "EUR", "GBP", "CHF", "JPY"}});
    f.push_back({.field = &field(fld::JOP::VAL),
                 .kind = FieldKind::Display,
                 .picture = "s3",
                 .width = 40,
                 .beside = true});
    f.push_back({.prompt = {"Сумма:"},
                 .field = &field(fld::JOP::SUMMA_V),
                 .picture = "n_15.2b",
                 .buttons = {calculator_button("?CalcSumma")}});
    f.push_back({.prompt = {"Курс:"},
                 .field = &field(fld::JOP::KURS),
                 .picture = "n_10.6b",
                 .buttons = {calculator_button("?CalcKurs")},
                 .beside = true});
    // Recomputed from amount times rate on each refresh and after any edit of amount, rate or this
    // field, so a typed value does not stay.
    f.push_back({.prompt = {"Рублевый эквивалент:"},
                 .field = &field(fld::JOP::SUMMA),
                 .picture = "n-_15.2b"});
    add_account(f, "Счет-дебет:", field(fld::JOP::DEB), "N_SBYD", v.N_SBYD, "?LookupSBYD", "T_DEB",
                v.T_DEB, "Остаток: валюта: ", "OST_DEBD", v.OST_DEBD, "OST_DEBRD", v.OST_DEBRD);
    add_account(f, "Счет-кредит:", field(fld::JOP::KRE), "N_SBYK", v.N_SBYK, "?LookupSBYK", "T_KRE",
                v.T_KRE, "Остаток валюта:", "OST_KREK", v.OST_KREK, "OST_KRERK", v.OST_KRERK);
    add_code(f, "Исполнитель:", field(fld::JOP::K_STR), "n_6b", "N_STR", v.N_STR, "?LookupSTR");
    add_code(f, "Контрагент:", field(fld::JOP::K_PRO), "n_5b", "N_PRD", v.N_PRD, "?LookupPRD");
    add_code(f, "Группа товаров(услуг):", field(fld::JOP::K_GTV), "n_5b", "N_GTV", v.N_GTV,
             "?LookupGTV");
    add_code(f, "Товар(услуга):", field(fld::JOP::K_TOV), "n_5b", "N_TVR", v.N_TVR, "?LookupTVR");
    f.push_back({.prompt = {"Описание операции:"},
                 .field = &field(fld::JOP::NAME),
                 .picture = "s255",
                 .width = 600});
    // The posted mark is shown, never typed: only posting and un-posting change it.
    f.push_back({.field = &field(fld::JOP::R_LONG1),
                 .kind = FieldKind::Display,
                 .picture = "n1",
                 .width = 30});
    // Twelve characters wide, matching the posted-state texts the form cuts to 12 characters.
    f.push_back(display("PPROV", ui::bind(v.PPROV), "s12", 110));
    FormField m1 = display("MESSAGE1", ui::bind(v.MESSAGE1), "s60", 440);
    m1.beside = false;
    f.push_back(std::move(m1));
    FormField m2 = display("MESSAGE2", ui::bind(v.MESSAGE2), "s40", 300);
    m2.beside = false;
    f.push_back(std::move(m2));
    return ui::FormSpec{
        .procedure = kUpdateJopProcedure,
        .caption = "Ввод-корректировка реквизитов операции",
        .icon = "MONEY.ICO",
        .file = dict::FileId::JOP,
        .tab = "Операция",
        .fields = std::move(f),
        .ok_tip = {"Сохранить запись в базе"},
        .prompt_width = 180,
        .refresh_after_value = false,
    };
}

// Must run before the operation form is constructed, since its constructor looks these buttons up
// by their `use` names. The buttons are laid left to right after Cancel, each as wide as its
// caption. For example, with Cancel at x 100 and width 80, the first button starts at 180 plus
// kGap.
void add_posting_buttons(ui::FormWindow& form) {
    using namespace ui::layout;
    ui::Window& w = form.window();
    w.set_tooltip(form.cancel(), {ui::ansi("Закрыть")});
    const ui::Rect cancel = w[form.cancel()].at;
    int x = cancel.x + cancel.w + kGap;
    const std::pair<const char*, const char*> buttons[] = {
        {"?Check", "Проверить"}, {"?Post", "Провести"}, {"?Unpost", "Удалить проводку"}};
    for (const auto& [use, caption] : buttons) {
        const std::string text = ui::ansi(caption);
        const int width = button_width(text);
        // Every button shares Cancel's row, so the layout pass can later close up the gaps left by
        // hidden buttons.
        w.add(ui::ControlKind::Button, use, text, ui::Rect{x, cancel.y, width, kButtonHeight});
        x += width + kGap;
    }
    const ui::Rect window = w.view().at;
    // The window only grows: if the buttons already fit inside it, its width stays as it was.
    w.set_size(std::max(window.w, x + kMargin), window.h);
}

}  // namespace fb::journal
