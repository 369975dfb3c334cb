/*
 * Turns a window view from the model into a Qt main window and sends what the person does back to
 * the model as inputs. The constructor builds one widget, menu or action per control, stored at
 * the control's id minus one. It then applies the first view with no earlier view, so every
 * property is set. Each later view goes through apply, which compares each control with its
 * previous state and touches only what changed; updating_ is held meanwhile so signals raised by
 * those changes are not posted back. Controls are placed in design units and scaled to the canvas
 * on every resize, and an event filter turns focus, wheel and key events into inputs.
 */
#include "ui/qt/window_widget.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

#include "ui/desktop.h"
#include "ui/qt/artwork.h"
#include "ui/qt/text.h"
#include "ui/text.h"

namespace fb::uiqt {

using ui::ControlKind;
using ui::ControlView;
using ui::Input;
using ui::InputKind;

namespace {

// Gap from the container's edge to the first control stacked without a hint, and the room kept
// past the farthest control when the window's size is computed.
constexpr int kMargin = 8;
// Height taken for a sheet's tab bar when a page control's window-unit hint is made relative to
// its page.
constexpr int kTabBar = 28;

// Size for a control without a usable hint. Kinds with no fixed size take the widget's size hint,
// at least 60 by 22, or 120 by 24 when there is no widget.
QSize default_size(ControlKind kind, QWidget* w) {
    switch (kind) {
        case ControlKind::List:
            return {480, 200};
        case ControlKind::Text:
        case ControlKind::RichText:
            return {400, 120};
        case ControlKind::Image:
            return {160, 160};
        case ControlKind::Sheet:
            return {560, 360};
        case ControlKind::Entry:
            return {200, 24};
        case ControlKind::Region:
            return {100, 40};
        default: {
            QSize hint = w ? w->sizeHint() : QSize(120, 24);
            return {std::max(hint.width(), 60), std::max(hint.height(), 22)};
        }
    }
}

// Where a text sits in its place: a list column's cells, a prompt's or a display's text.
Qt::Alignment alignment(ui::Column::Align align) {
    const Qt::Alignment across = align == ui::Column::Align::Right    ? Qt::AlignRight
                                 : align == ui::Column::Align::Centre ? Qt::AlignHCenter
                                                                      : Qt::AlignLeft;
    return across | Qt::AlignVCenter;
}

// One tip line per entry of the control's tooltip, joined by newlines; empty when it has none.
QString tooltip_of(const ControlView& c) {
    QStringList lines;
    for (const std::string& l : c.tooltip)
        lines << to_qt(l);
    return lines.join('\n');
}

// A named picture file wins over image bytes; with neither the pixmap is null, which clears the
// label.
QPixmap pixmap_of(const ControlView& c) {
    if (!c.image_file.empty()) return QPixmap::fromImage(picture_for(c.image_file));
    if (c.image_data && !c.image_data->empty())
        return QPixmap::fromImage(picture_from_bytes(*c.image_data));
    return {};
}

}  // namespace

WindowWidget::WindowWidget(ui::ViewPtr view) : view_(view) {
    canvas_ = new QWidget(this);
    setCentralWidget(canvas_);
    build(*view);
    // view_ is cleared so that apply sees no earlier view and sets every property of every
    // control, not only changes.
    ui::ViewPtr first = view_;
    view_ = nullptr;
    apply(first);
    // The window is the design size plus the menu bar's height when the bar has entries and the
    // status bar's when apply made status labels; status_ is filled by apply, so this must follow
    // it.
    int extra = (menuBar()->actions().isEmpty() ? 0 : menuBar()->sizeHint().height()) +
                (status_.empty() ? 0 : statusBar()->sizeHint().height());
    resize(design_.width(), design_.height() + extra);
}

// Ids are 1-based; 0 or an id past the last control gives nullptr, which callers treat as no
// widget or no focus.
QWidget* WindowWidget::widget_of(int control) const {
    if (control < 1 || control > static_cast<int>(items_.size())) return nullptr;
    return items_[control - 1].widget;
}

// Only menus and menu items have an action; other controls give nullptr.
QAction* WindowWidget::action_of(int control) const {
    if (control < 1 || control > static_cast<int>(items_.size())) return nullptr;
    return items_[control - 1].action;
}

// Inputs are dropped once the window is disposed and while no view is applied.
void WindowWidget::post(Input input) {
    if (!disposed_ && view_) ui::desktop().post(view_->id, std::move(input));
}

// Sends an edit's text once, as a Type input, and only when the person changed it: the modified
// flag is reset before posting, so editingFinished, focus loss and Ctrl+H do not repeat it. Text
// set by apply leaves the flag clear, and updating_ stops any post during apply.
void WindowWidget::take_text(int control) {
    if (updating_) return;
    QWidget* w = widget_of(control);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (!e->isModified()) return;
        e->setModified(false);
        post(Input{InputKind::Type, control, from_qt(e->text())});
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
        if (!t->document()->isModified()) return;
        t->document()->setModified(false);
        post(Input{InputKind::Type, control, from_qt(t->toPlainText())});
    }
}

// Creates each control's widget or menu entry and its design rectangle. A parent is read from
// items_ while its children are built, so it must come earlier in the list; view.controls is
// indexed by id minus one, as items_ is.
void WindowWidget::build(const ui::WindowView& view) {
    items_.assign(view.controls.size(), Item{});
    std::map<QWidget*, int> cursor;  // next free y of each container, for controls without hints
    for (const ControlView& c : view.controls) {
        Item& item = items_[c.id - 1];
        const Item* parent = c.parent >= 1 && c.parent <= static_cast<int>(items_.size())
                                 ? &items_[c.parent - 1]
                                 : nullptr;
        const ControlView* parent_view = parent ? &view.controls[c.parent - 1] : nullptr;
        // Only controls whose parent is a tab page live in that page; everything else, sheets
        // included, sits on the canvas.
        bool in_page = parent_view && parent_view->kind == ControlKind::Tab;
        item.container = in_page ? parent->widget : canvas_;
        QWidget* host = item.container;
        const int id = c.id;
        switch (c.kind) {
            // A menu under another menu becomes its submenu, otherwise a menu of the bar. Menus,
            // menu items and tab pages skip the placing below, since they have no place of their
            // own.
            case ControlKind::Menu: {
                QMenu* m = parent && parent->menu ? parent->menu->addMenu(QString())
                                                  : menuBar()->addMenu(QString());
                item.menu = m;
                item.action = m->menuAction();
                continue;
            }
            case ControlKind::MenuItem: {
                QMenu* m = parent && parent->menu ? parent->menu : nullptr;
                // An item without a parent menu becomes a command directly on the menu bar.
                QAction* a = m ? m->addAction(QString()) : menuBar()->addAction(QString());
                connect(a, &QAction::triggered, this, [this, id] {
                    post(Input{InputKind::Press, id});
                });
                item.action = a;
                continue;
            }
            // A page gets its parent only when the sheet takes it; a page whose parent is not a
            // sheet stays unattached. Its caption and state are set in update.
            case ControlKind::Tab: {
                auto* sheet = parent ? qobject_cast<QTabWidget*>(parent->widget) : nullptr;
                auto* page = new QWidget;
                if (sheet) sheet->addTab(page, QString());
                item.widget = page;
                continue;
            }
            case ControlKind::Sheet: {
                auto* tabs = new QTabWidget(host);
                // Any change of page the person makes (a click, Ctrl+Tab, the tab bar's arrow
                // keys) reaches the model; pages the model itself turns do not come back.
                connect(tabs, &QTabWidget::currentChanged, this, [this, id](int index) {
                    if (updating_ || index < 0 || !view_) return;
                    for (const ControlView& c : view_->controls)
                        if (c.id == id && c.tab == index) return;
                    post(Input{InputKind::Tab, id, {}, index});
                });
                item.widget = tabs;
                break;
            }
            case ControlKind::Prompt:
            case ControlKind::Display:
                item.widget = new QLabel(host);
                break;
            case ControlKind::Entry: {
                auto* e = new QLineEdit(host);
                // Text is taken when editing ends (Return or focus loss), not on each keystroke.
                connect(e, &QLineEdit::editingFinished, this, [this, id] { take_text(id); });
                item.widget = e;
                break;
            }
            case ControlKind::Text: {
                // No change signal is connected: its text is taken on focus loss and on Ctrl+H in
                // eventFilter.
                auto* t = new QPlainTextEdit(host);
                item.widget = t;
                break;
            }
            case ControlKind::RichText: {
                auto* r = new QTextBrowser(host);
                r->setReadOnly(true);
                r->setContextMenuPolicy(Qt::NoContextMenu);
                r->setOpenLinks(false);
                item.widget = r;
                break;
            }
            case ControlKind::Button: {
                auto* b = new QPushButton(host);
                connect(b, &QPushButton::clicked, this, [this, id] {
                    post(Input{InputKind::Press, id});
                });
                item.widget = b;
                break;
            }
            case ControlKind::Check: {
                auto* b = new QCheckBox(host);
                // updating_ stops a press from being posted while apply sets the box.
                connect(b, &QCheckBox::clicked, this, [this, id] {
                    if (!updating_) post(Input{InputKind::Press, id});
                });
                item.widget = b;
                break;
            }
            case ControlKind::Option: {
                // The frame shows the title and its button group keeps the radios exclusive,
                // though the radios are children of the container, not of this frame.
                auto* g = new QGroupBox(host);
                item.widget = g;
                item.group = new QButtonGroup(this);
                break;
            }
            case ControlKind::Group:
                item.widget = new QGroupBox(host);
                break;
            case ControlKind::Radio: {
                auto* r = new QRadioButton(host);
                // A radio joins its parent's group only when the parent, built earlier, is an
                // option.
                if (parent && parent->group) parent->group->addButton(r);
                connect(r, &QRadioButton::clicked, this, [this, id] {
                    if (!updating_) post(Input{InputKind::Press, id});
                });
                item.widget = r;
                break;
            }
            case ControlKind::List: {
                auto* t = new QTableWidget(host);
                t->setSelectionBehavior(QAbstractItemView::SelectRows);
                t->setSelectionMode(QAbstractItemView::SingleSelection);
                t->setEditTriggers(QAbstractItemView::NoEditTriggers);
                t->verticalHeader()->hide();
                t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                // Rows of one height, so the room the list has is a whole number of rows; the
                // list hears of it whenever the viewport's height changes.
                t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
                // The viewport carries the list's id for eventFilter, which reports the rows that
                // fit when it is resized or shown and turns its wheel into Scroll inputs.
                t->viewport()->setProperty("fb_rows_of", id);
                t->viewport()->installEventFilter(this);
                // Posts the chosen row as a Pick; selections made by apply through update_rows
                // fall inside updating_ and are not posted back.
                connect(t, &QTableWidget::itemSelectionChanged, this, [this, id, t] {
                    if (updating_ || t->selectionModel()->selectedRows().isEmpty()) return;
                    post(Input{InputKind::Pick,
                               id,
                               {},
                               t->selectionModel()->selectedRows().front().row()});
                });
                t->setContextMenuPolicy(Qt::CustomContextMenu);
                // The popup is read from the current view at the time of the request, each entry
                // enabled as its press control is, and exec blocks until the person picks or
                // dismisses it.
                connect(t, &QTableWidget::customContextMenuRequested, this,
                        [this, id, t](QPoint at) {
                            const ControlView* c = view_ ? ui::find_control(*view_, id) : nullptr;
                            if (!c || c->popup.empty()) return;
                            QMenu menu;
                            for (const ControlView::PopupItem& p : c->popup) {
                                const int press = p.press;
                                QAction* a = menu.addAction(to_qt(p.text));
                                a->setEnabled(ui::is_enabled(*view_, press));
                                connect(a, &QAction::triggered, this, [this, press] {
                                    post(Input{InputKind::Press, press});
                                });
                            }
                            menu.exec(t->viewport()->mapToGlobal(at));
                        });
                // A double click on any cell of a row opens that row.
                connect(t, &QTableWidget::cellDoubleClicked, this, [this, id](int row, int) {
                    post(Input{InputKind::Open, id, {}, row});
                });
                item.widget = t;
                break;
            }
            case ControlKind::Image: {
                auto* l = new QLabel(host);
                l->setScaledContents(true);
                item.widget = l;
                break;
            }
            case ControlKind::Region:
                item.widget = new QWidget(host);
                break;
        }
        // The filter and the fb_control property let eventFilter find the control's id, and update
        // reads the property to match option buttons to radio controls; the use name lets tests
        // find the widget by object name.
        item.widget->installEventFilter(this);
        item.widget->setProperty("fb_control", id);
        if (!c.use.empty()) item.widget->setObjectName(to_qt(c.use));
        // Place: the hint (window units; inside a tab page relative to the page), or below the
        // previous control of the same container.
        ui::Rect at = place_of(view, c);
        // Without a full hint, controls stack down their container from kMargin, 4 pixels apart: a
        // hintless Entry and then List on the canvas get (8,8,200,24) and (8,36,480,200), leaving
        // the next free y at 240.
        if (at.w <= 0 || at.h <= 0) {
            QSize s = default_size(c.kind, item.widget);
            int& y = cursor.try_emplace(host, kMargin).first->second;
            at = ui::Rect{kMargin, y, s.width(), s.height()};
            y += s.height() + 4;
        }
        item.at = at;
    }
    // Without a window size, the design covers every canvas control plus kMargin, at least 200 by
    // 100: the two controls above give max(200, 8+480+8) by max(100, 36+200+8), that is 496 by
    // 244. Page controls are left out, as their sheet covers them.
    design_ = QSize(view.at.w, view.at.h);
    if (design_.width() <= 0 || design_.height() <= 0) {
        int w = 200, h = 100;
        for (const Item& it : items_) {
            if (!it.widget || it.container != canvas_) continue;
            w = std::max(w, it.at.x + it.at.w + kMargin);
            h = std::max(h, it.at.y + it.at.h + kMargin);
        }
        design_ = QSize(w, h);
    }
}

// A hinted control in a tab page is moved from window units to page units by taking off the
// sheet's corner and the tab bar: a sheet at (10,20) and a control at (30,80) give (20,32).
// Without a full hint, or outside a page, the rectangle is returned as it is.
ui::Rect WindowWidget::place_of(const ui::WindowView& view, const ControlView& c) {
    ui::Rect at = c.at;
    const ControlView* parent = ui::find_control(view, c.parent);
    if (parent && parent->kind == ControlKind::Tab && at.w > 0 && at.h > 0) {
        if (const ControlView* sheet = ui::find_control(view, parent->parent)) {
            at.x -= sheet->at.x;
            at.y -= sheet->at.y + kTabBar;
        }
    }
    return at;
}

// Scales every design rectangle by the canvas's size over the design size, each axis on its own,
// with at least one pixel per side: a 400 by 300 design on an 800 by 600 canvas turns (8,8,200,24)
// into (16,16,400,48). The early return guards the divisions.
void WindowWidget::relayout() {
    if (design_.isEmpty()) return;
    double sx = double(canvas_->width()) / design_.width();
    double sy = double(canvas_->height()) / design_.height();
    if (background_) background_->setGeometry(canvas_->rect());
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Item& it = items_[i];
        // Tab pages and items without a widget are skipped: a page's parent is inside its sheet,
        // which sizes it.
        if (!it.widget || !it.container || it.widget->parentWidget() != it.container) continue;
        // Tab pages scale with their sheet, so their controls take the canvas's factors too.
        it.widget->setGeometry(int(it.at.x * sx), int(it.at.y * sy), std::max(1, int(it.at.w * sx)),
                               std::max(1, int(it.at.h * sy)));
        // Tall buttons show their icons large.
        if (auto* b = qobject_cast<QPushButton*>(it.widget)) {
            // The side is the height less 14, held to 16..32: a 48-pixel button gets 32, a
            // 24-pixel one 16.
            const int side = std::clamp(b->height() - 14, 16, 32);
            b->setIconSize(QSize(side, side));
        }
    }
}

void WindowWidget::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Controls follow the canvas's new size at once.
    relayout();
}

// Rebuilds a list's columns, headers and every cell from the view. Cells past the column count are
// dropped, icons go only in the first column, and a column keeps its width unless the view gives a
// positive one.
void WindowWidget::update_rows(const ControlView& c) {
    auto* t = qobject_cast<QTableWidget*>(widget_of(c.id));
    if (!t) return;
    t->setColumnCount(static_cast<int>(c.columns.size()));
    QStringList headers;
    for (const ui::Column& col : c.columns)
        headers << to_qt(col.header);
    t->setHorizontalHeaderLabels(headers);
    t->setRowCount(static_cast<int>(c.rows.size()));
    for (int r = 0; r < static_cast<int>(c.rows.size()); ++r) {
        for (int k = 0; k < static_cast<int>(c.rows[r].size()) && k < t->columnCount(); ++k) {
            auto* cell = new QTableWidgetItem(to_qt(c.rows[r][k]));
            const ui::Column& col = c.columns[k];
            cell->setTextAlignment(alignment(col.align));
            if (k == 0 && r < static_cast<int>(c.row_icons.size()))
                cell->setIcon(icon_for(c.row_icons[r]));
            t->setItem(r, k, cell);
        }
    }
    for (int k = 0; k < static_cast<int>(c.columns.size()); ++k)
        if (c.columns[k].width > 0) t->setColumnWidth(k, c.columns[k].width);
    // Runs inside apply, so this selection change is not posted back as a Pick; a negative
    // selected leaves no row chosen.
    if (c.selected >= 0)
        t->selectRow(c.selected);
    else
        t->clearSelection();
}

void WindowWidget::update(const ControlView& c, const ControlView* before) {
    Item& it = items_[c.id - 1];
    // With no earlier state every property counts as changed, so the first apply sets all of them.
    auto changed = [&](auto member) { return !before || before->*member != c.*member; };
    // For menus and items, caption and icon are set only on change, while visibility, enabling and
    // status tip are set every time.
    if (it.action) {
        if (changed(&ControlView::text)) it.action->setText(to_qt(c.text));
        it.action->setVisible(!c.hidden);
        it.action->setEnabled(!c.disabled);
        it.action->setStatusTip(to_qt(c.status_text));
        // A menu bar shows an icon instead of the caption: its own menus keep their captions.
        const bool on_bar = c.kind == ControlKind::Menu && c.parent == 0;
        if (changed(&ControlView::icon) && !on_bar) it.action->setIcon(icon_for(c.icon));
        return;
    }
    QWidget* w = it.widget;
    if (!w) return;
    // A page's state lives on its sheet's tab, found by the page's index; the page widget itself
    // is not shown or hidden here.
    if (c.kind == ControlKind::Tab) {
        auto* sheet = qobject_cast<QTabWidget*>(widget_of(c.parent));
        if (!sheet) return;
        int index = sheet->indexOf(w);
        sheet->setTabText(index, to_qt(c.text));
        sheet->setTabVisible(index, !c.hidden);
        sheet->setTabEnabled(index, !c.disabled);
        sheet->setTabToolTip(index, tooltip_of(c));
        return;
    }
    // Only a new full hint moves the control; losing the hint keeps its last place. place_of reads
    // view_, which apply has already set to the new view.
    if (before && before->at != c.at && c.at.w > 0 && c.at.h > 0) it.at = place_of(*view_, c);
    w->setVisible(!c.hidden);
    w->setEnabled(!c.disabled);
    // Text the window refused stays as typed, tinted, with the reason as its tip.
    w->setToolTip(c.refused.empty() ? tooltip_of(c) : to_qt(c.refused));
    if (c.kind == ControlKind::Entry || c.kind == ControlKind::Text)
        w->setStyleSheet(c.refused.empty() ? QString() : QStringLiteral("background: #ffd6d6;"));
    // Colours are set only on change; kNoColour leaves that palette role as it was, and a
    // background colour makes the widget fill its background.
    if (changed(&ControlView::fg) || changed(&ControlView::bg)) {
        QPalette p = w->palette();
        if (c.fg != ui::kNoColour) p.setColor(QPalette::WindowText, QColor::fromRgb(QRgb(c.fg)));
        if (c.fg != ui::kNoColour) p.setColor(QPalette::Text, QColor::fromRgb(QRgb(c.fg)));
        if (c.fg != ui::kNoColour) p.setColor(QPalette::ButtonText, QColor::fromRgb(QRgb(c.fg)));
        if (c.bg != ui::kNoColour) {
            p.setColor(QPalette::Window, QColor::fromRgb(QRgb(c.bg)));
            p.setColor(QPalette::Base, QColor::fromRgb(QRgb(c.bg)));
            p.setColor(QPalette::Button, QColor::fromRgb(QRgb(c.bg)));
            w->setAutoFillBackground(true);
        }
        w->setPalette(p);
    }
    // Runs only when the font changed and names a face, a size or bold; bold is then set from the
    // view, on or off.
    if (changed(&ControlView::font) && (!c.font.face.empty() || c.font.size > 0 || c.font.bold)) {
        QFont f = w->font();
        if (!c.font.face.empty()) f.setFamily(to_qt(c.font.face));
        if (c.font.size > 0) f.setPointSize(c.font.size);
        f.setBold(c.font.bold);
        w->setFont(f);
    }
    QString text = to_qt(c.text);
    switch (c.kind) {
        case ControlKind::Prompt:
            static_cast<QLabel*>(w)->setText(to_qt(ui::strip_accelerator(c.text)));
            static_cast<QLabel*>(w)->setAlignment(alignment(c.align));
            break;
        case ControlKind::Display:
            static_cast<QLabel*>(w)->setText(to_qt(c.screen));
            static_cast<QLabel*>(w)->setAlignment(alignment(c.align));
            break;
        case ControlKind::Entry: {
            auto* e = static_cast<QLineEdit*>(w);
            // The model's text replaces the line when it changed or when the person has not typed
            // since, so unsent typing survives an unrelated update. Comparing first leaves the
            // line untouched when the text is the same.
            if (changed(&ControlView::screen) || !e->isModified()) {
                if (e->text() != to_qt(c.screen)) e->setText(to_qt(c.screen));
                e->setModified(false);
            }
            e->setReadOnly(c.read_only);
            e->setEchoMode(c.password ? QLineEdit::Password : QLineEdit::Normal);
            // A text picture's width is the most that can be typed.
            if (c.picture.size() > 1 && c.picture[0] == 's')
                e->setMaxLength(std::max(1, std::atoi(c.picture.c_str() + 1)));
            break;
        }
        case ControlKind::Text: {
            auto* t = static_cast<QPlainTextEdit*>(w);
            // The text is replaced only when the model's text changed, and is marked unmodified so
            // take_text does not send it straight back.
            if (changed(&ControlView::screen)) {
                t->setPlainText(to_qt(c.screen));
                t->document()->setModified(false);
            }
            t->setReadOnly(c.read_only);
            break;
        }
        case ControlKind::RichText:
            if (changed(&ControlView::screen))
                static_cast<QTextBrowser*>(w)->setPlainText(to_qt(c.screen));
            break;
        case ControlKind::Button: {
            auto* b = static_cast<QPushButton*>(w);
            b->setText(text);
            if (changed(&ControlView::icon)) b->setIcon(icon_for(c.icon));
            break;
        }
        case ControlKind::Check: {
            auto* b = static_cast<QCheckBox*>(w);
            b->setText(text);
            // Any non-empty screen value means checked.
            b->setChecked(!c.screen.empty());
            break;
        }
        case ControlKind::Option: {
            static_cast<QGroupBox*>(w)->setTitle(text);
            QButtonGroup* g = it.group;
            // Exclusivity is lifted while the buttons are set, so all of them can be cleared when
            // the screen is empty or matches no radio. A radio is on when its control's value
            // equals the option's screen: a screen of "2" checks the radio whose value is "2".
            g->setExclusive(false);
            for (QAbstractButton* b : g->buttons()) {
                int rid = b->property("fb_control").toInt();
                bool on = rid >= 1 && rid <= static_cast<int>(view_->controls.size()) &&
                          !c.screen.empty() && view_->controls[rid - 1].value == c.screen;
                b->setChecked(on);
            }
            g->setExclusive(true);
            break;
        }
        case ControlKind::Group:
            static_cast<QGroupBox*>(w)->setTitle(text);
            break;
        case ControlKind::Radio:
            static_cast<QRadioButton*>(w)->setText(text);
            // A radio sits beside its option's frame, not in it: it shows the
            // option's state as the model applies it (a disabled option takes no press).
            w->setEnabled(ui::is_enabled(*view_, c.id));
            break;
        case ControlKind::List:
            // Rows are rebuilt only when the rows, the selection, the number of columns or the
            // icons changed.
            if (!before || before->rows != c.rows || before->selected != c.selected ||
                before->columns.size() != c.columns.size() || before->row_icons != c.row_icons)
                update_rows(c);
            break;
        case ControlKind::Sheet: {
            auto* tabs = static_cast<QTabWidget*>(w);
            // Runs inside apply, so the sheet's signal handler ignores this change.
            if (tabs->currentIndex() != c.tab) tabs->setCurrentIndex(c.tab);
            break;
        }
        case ControlKind::Image:
            if (changed(&ControlView::image_file) || changed(&ControlView::image_data))
                static_cast<QLabel*>(w)->setPixmap(pixmap_of(c));
            break;
        default:
            break;
    }
}

// Status labels are made as zones appear and are never removed; a view with no zones leaves the
// bar as it was. A zone with a width gets at least that width, and one without stretches over the
// rest.
void WindowWidget::update_status(const ui::WindowView& view) {
    if (view.status.empty()) return;
    while (status_.size() < view.status.size()) {
        auto* l = new QLabel(this);
        const ui::StatusZone& z = view.status[status_.size()];
        if (z.width > 0) {
            l->setMinimumWidth(z.width);
            statusBar()->addWidget(l);
        } else {
            statusBar()->addWidget(l, 1);
        }
        status_.push_back(l);
    }
    for (std::size_t i = 0; i < view.status.size(); ++i)
        status_[i]->setText(to_qt(view.status[i].text));
}

// Ignored after dispose.
void WindowWidget::apply(ui::ViewPtr view) {
    if (disposed_) return;
    // The old view is kept to compare against; view_ must be the new one before controls are
    // updated, since update and place_of read it.
    ui::ViewPtr before = view_;
    view_ = view;
    // While set, widget signals and the focus filter post nothing, so the model's own changes do
    // not come back as inputs.
    updating_ = true;
    setWindowTitle(to_qt(view->caption));
    if ((!before || before->font != view->font) &&
        (!view->font.face.empty() || view->font.size > 0)) {
        QFont f = font();
        if (!view->font.face.empty()) f.setFamily(to_qt(view->font.face));
        if (view->font.size > 0) f.setPointSize(view->font.size);
        setFont(f);
    }
    if (!before || before->icon != view->icon) {
        QIcon icon = icon_for(view->icon);
        if (!icon.isNull()) setWindowIcon(icon);
    }
    if (!before || before->background_image != view->background_image ||
        before->background_data != view->background_data) {
        // A named background file wins over background bytes.
        QImage picture = !view->background_image.empty()
                             ? picture_for(view->background_image)
                             : picture_from_bytes(view->background_data);
        // The background label is made only when a picture first appears, placed below the
        // controls, and hidden rather than deleted when the picture goes.
        if (!background_ && !picture.isNull()) {
            background_ = new QLabel(canvas_);
            background_->setScaledContents(true);
            background_->lower();
        }
        if (background_) {
            background_->setPixmap(QPixmap::fromImage(picture));
            background_->setVisible(!picture.isNull());
        }
    }
    for (const ControlView& c : view->controls) {
        // Each control is compared with the entry of the same id in the old view, or with none
        // when the old view was shorter.
        const ControlView* old = before && c.id <= static_cast<int>(before->controls.size())
                                     ? &before->controls[c.id - 1]
                                     : nullptr;
        update(c, old);
    }
    update_status(*view);
    // A blocked window takes no input on its canvas or menu bar.
    canvas_->setEnabled(!view->blocked);
    menuBar()->setEnabled(!view->blocked);
    // Focus moves only when the model's focus changed or the window was just unblocked, so an
    // apply does not pull focus back each time; a focus of 0 finds no widget.
    if (!view->blocked && (!before || before->focus != view->focus || before->blocked))
        if (QWidget* f = widget_of(view->focus)) f->setFocus();
    updating_ = false;
    // Runs after updating_ clears, placing any control whose hint changed.
    relayout();
}

// The flag is set first so closeEvent accepts and post stops; deleteLater waits until pending
// events have run.
void WindowWidget::dispose() {
    disposed_ = true;
    close();
    deleteLater();
}

void WindowWidget::closeEvent(QCloseEvent* event) {
    if (disposed_) {
        event->accept();
        return;
    }
    // A close the person asks for is refused here and handed to the model as a Close input; the
    // window goes only through dispose.
    event->ignore();
    post(Input{InputKind::Close});
}

// Tells the model how many whole rows fit the list's viewport, and only when that count changes: a
// 200-pixel viewport with 30-pixel rows reports 6. At least 1 is reported.
void WindowWidget::report_rows(int id) {
    auto* t = qobject_cast<QTableWidget*>(widget_of(id));
    // A list not on screen (a tab behind) is laid out when it shows: it reports then.
    if (!t || !view_ || disposed_ || !t->isVisible()) return;
    const int row = std::max(1, t->verticalHeader()->defaultSectionSize());
    const int fit = std::max(1, t->viewport()->height() / row);
    int& reported = reported_rows_[id];
    if (fit == reported) return;
    reported = fit;
    post(Input{InputKind::Rows, id, {}, fit});
}

// Handles a key in a list; true means the key was used and the table does not see it.
bool WindowWidget::list_key(QTableWidget* t, int id, QKeyEvent* key) {
    const int row = t->currentRow(), rows = t->rowCount();
    const auto ctrl_alt = Qt::ControlModifier | Qt::AltModifier;
    const QString typed = key->text();
    // Printable text without Ctrl or Alt feeds the locator, which restarts on another list, on its
    // first use, or after 1.5 seconds without typing. Typing S and then m within that time posts S
    // and then Sm.
    if (!typed.isEmpty() && typed.front().isPrint() && !(key->modifiers() & ctrl_alt)) {
        // The locator: what is typed in a row gathers until a pause and moves the list.
        if (locator_list_ != id || !locator_age_.isValid() || locator_age_.hasExpired(1500))
            locator_.clear();
        locator_ += typed;
        locator_list_ = id;
        locator_age_.restart();
        post(Input{InputKind::Type, id, from_qt(locator_)});
        return true;
    }
    // Backspace shortens the locator and posts only while text is left.
    if (key->key() == Qt::Key_Backspace && locator_list_ == id && !locator_.isEmpty()) {
        locator_.chop(1);
        locator_age_.restart();
        if (!locator_.isEmpty()) post(Input{InputKind::Type, id, from_qt(locator_)});
        return true;
    }
    // Any other key ends the locator.
    locator_.clear();
    auto send = [&](const char* name) {
        post(Input{InputKind::Key, id, name});
        return true;
    };
    // Up and Down reach the model only at the list's edges (a row of -1 counts as the top);
    // elsewhere they return false and the table moves its own selection. Paging, Home and End
    // always go to the model.
    switch (key->key()) {
        case Qt::Key_Up:
            return row <= 0 && send("Up");  // above the page: the list reads on
        case Qt::Key_Down:
            return row >= rows - 1 && send("Down");
        case Qt::Key_PageUp:
            return send("PageUp");
        case Qt::Key_PageDown:
            return send("PageDown");
        case Qt::Key_Home:
            return send("Home");
        case Qt::Key_End:
            return send("End");
        // Return and Enter are always used, opening the current row when there is one.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (row >= 0) post(Input{InputKind::Open, id, {}, row});
            return true;
        default:
            return false;
    }
}

// Two kinds of watched object are handled: a list's viewport, marked by fb_rows_of, and each
// control's widget, marked by fb_control; anything else passes on to Qt.
bool WindowWidget::eventFilter(QObject* watched, QEvent* event) {
    if (int list = watched->property("fb_rows_of").toInt(); list != 0 && !disposed_) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) report_rows(list);
        // The wheel scrolls the model's list by 3 rows a notch, up for a positive delta; the event
        // is always used, so the table does not scroll itself.
        if (event->type() == QEvent::Wheel) {
            int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
            if (delta != 0) post(Input{InputKind::Scroll, list, {}, delta > 0 ? -3 : 3});
            return true;
        }
        return QMainWindow::eventFilter(watched, event);
    }
    auto* w = qobject_cast<QWidget*>(watched);
    int id = w ? w->property("fb_control").toInt() : 0;
    if (id == 0 || disposed_) return QMainWindow::eventFilter(watched, event);
    // A focus change the person makes is posted unless the model already has that control, which
    // stops apply's own setFocus from coming back.
    if (event->type() == QEvent::FocusIn && !updating_ && view_ && view_->focus != id) {
        post(Input{InputKind::Focus, id});
    } else if (event->type() == QEvent::FocusOut) {
        // A plain text commits its text when focus leaves it; entries do this through
        // editingFinished.
        if (qobject_cast<QPlainTextEdit*>(w)) take_text(id);
    } else if (event->type() == QEvent::Wheel) {
        if (auto* t = qobject_cast<QTableWidget*>(w)) {
            int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
            // An empty list takes the wheel without posting.
            if (t->rowCount() > 0) post(Input{InputKind::Scroll, id, {}, delta > 0 ? -3 : 3});
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Escape from any control goes to the model and is used.
        if (key->key() == Qt::Key_Escape) {
            post(Input{InputKind::Key, id, "Esc"});
            return true;
        }
        // Ctrl+H with no other modifier first sends any unsent text, so the model sees it before
        // the key.
        if (key->key() == Qt::Key_H && key->modifiers() == Qt::ControlModifier) {
            take_text(id);
            post(Input{InputKind::Key, id, "Ctrl+H"});
            return true;
        }
        if (auto* t = qobject_cast<QTableWidget*>(w))
            if (list_key(t, id, key)) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace fb::uiqt
