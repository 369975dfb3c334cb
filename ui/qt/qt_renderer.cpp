/*
 * Bridges the desktop's window and dialog models to Qt widgets. The desktop calls the Renderer
 * methods from procedure threads; each one only queues a lambda onto this object's GUI thread,
 * where show_view and show_dialog build or update the widgets. windows_ and dialogs_ map model ids
 * to those widgets and are touched only on the GUI thread. Each dialog's finished handler removes
 * its entry and returns the person's choice through ui::desktop().answer. run_application ties the
 * QApplication's event loop to the lifetime of one procedure.
 */
#include "ui/qt/qt_renderer.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "dictionary/locale_settings.h"
#include "ui/desktop.h"
#include "ui/procedure.h"
#include "ui/qt/file_filter.h"
#include "ui/qt/key_aliases.h"
#include "ui/qt/text.h"
#include "ui/qt/window_widget.h"

namespace fb::uiqt {
namespace {

using dict::MessageButton;

// One row per message button. The caption index picks the locale's text for it, and the
// show_dialog date case reuses index 0 for OK and 6 for Cancel.
struct ButtonMap {
    MessageButton ours;
    QMessageBox::StandardButton qt;
    int caption;  // index into the locale's button captions
};
// The order of this table is the order the buttons are added to a message box.
constexpr ButtonMap kButtons[] = {
    {MessageButton::Ok, QMessageBox::Ok, 0},
    {MessageButton::Yes, QMessageBox::Yes, 1},
    {MessageButton::No, QMessageBox::No, 2},
    {MessageButton::Abort, QMessageBox::Abort, 3},
    {MessageButton::Retry, QMessageBox::Retry, 4},
    {MessageButton::Ignore, QMessageBox::Ignore, 5},
    {MessageButton::Cancel, QMessageBox::Cancel, 6},
    {MessageButton::Help, QMessageBox::Help, 7},
};

QMessageBox::Icon qt_icon(dict::MessageIcon icon) {
    switch (icon) {
        case dict::MessageIcon::Exclamation:
            return QMessageBox::Warning;
        case dict::MessageIcon::Information:
            return QMessageBox::Information;
        case dict::MessageIcon::Question:
            return QMessageBox::Question;
        case dict::MessageIcon::Stop:
            return QMessageBox::Critical;
        case dict::MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

QtRenderer::QtRenderer() {
    // The key filter goes in before any window exists, so every widget created later is covered.
    KeyAliasFilter::install();
    ui::desktop().set_renderer(this);
    // The previous message-box host is kept so the destructor can put it back.
    previous_host_ = dict::message_box_host();
    dict::set_message_box_host(&host_);
}

QtRenderer::~QtRenderer() {
    ui::desktop().set_renderer(nullptr);
    // Undone in reverse of the constructor, and windows still open are disposed of.
    dict::set_message_box_host(previous_host_);
    for (auto& [id, w] : windows_)
        if (w) w->dispose();
}

void QtRenderer::window_changed(ui::ViewPtr view) {
    // Queued onto the GUI thread, because widgets must not be touched from the procedure thread
    // that calls this.
    QMetaObject::invokeMethod(
        this, [this, view] { show_view(view); }, Qt::QueuedConnection);
}

void QtRenderer::window_closed(ui::WindowId id) {
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            auto it = windows_.find(id);
            if (it == windows_.end()) return;
            // The QPointer is null if the widget was already destroyed; the entry is erased either
            // way.
            if (it->second) it->second->dispose();
            windows_.erase(it);
        },
        Qt::QueuedConnection);
}

void QtRenderer::dialog_opened(const ui::Dialog& dialog) {
    QMetaObject::invokeMethod(
        this, [this, dialog] { show_dialog(dialog); }, Qt::QueuedConnection);
}

void QtRenderer::dialog_closed(std::uint64_t id) {
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            auto it = dialogs_.find(id);
            if (it == dialogs_.end()) return;
            if (it->second) {
                // Disconnecting first keeps the finished signal from close() from reaching the
                // answer handler, so a dialog the desktop already closed sends no answer back.
                it->second->disconnect(this);
                it->second->close();
                it->second->deleteLater();
            }
            dialogs_.erase(it);
        },
        Qt::QueuedConnection);
}

WindowWidget* QtRenderer::widget(ui::WindowId id) const {
    auto it = windows_.find(id);
    // A destroyed widget shows up as a null pointer through QPointer.
    return it == windows_.end() ? nullptr : it->second.data();
}

QDialog* QtRenderer::dialog(std::uint64_t id) const {
    auto it = dialogs_.find(id);
    return it == dialogs_.end() ? nullptr : it->second.data();
}

void QtRenderer::show_view(ui::ViewPtr view) {
    // A change queued before the window closed can arrive after it; such a view is dropped rather
    // than reopened.
    if (!ui::desktop().view(view->id)) return;  // closed meanwhile
    auto it = windows_.find(view->id);
    // An entry whose widget has died falls through and gets a fresh WindowWidget under the same
    // id.
    if (it != windows_.end() && it->second) {
        it->second->apply(view);
        return;
    }
    // Top-level with no parent; windows_ only watches it through QPointer, and ownership ends in
    // dispose.
    auto* w = new WindowWidget(view);
    windows_[view->id] = w;
    w->show();
}

void QtRenderer::show_dialog(const ui::Dialog& d) {
    // Null when the dialog names no window or its widget is gone, which makes the dialog
    // application-modal below.
    QWidget* parent = widget(d.window);
    const std::uint64_t id = d.id;
    QDialog* shown = nullptr;
    switch (d.kind) {
        case ui::DialogKind::MessageBox: {
            auto* box = new QMessageBox(qt_icon(d.box.icon), to_qt(d.box.title), to_qt(d.box.text),
                                        QMessageBox::NoButton, parent);
            const auto& captions = dict::locale_settings().button_captions;
            for (const ButtonMap& b : kButtons) {
                // Only buttons whose bit is set in the request's mask are added; Yes|No gives a
                // two-button box.
                if ((d.box.buttons & static_cast<unsigned>(b.ours)) == 0) continue;
                QPushButton* button = box->addButton(b.qt);
                // Captions come from the locale by index, so Yes shows caption 1 instead of Qt's
                // translation.
                button->setText(to_qt(captions[b.caption]));
                if (b.ours == d.box.default_button) box->setDefaultButton(button);
            }
            connect(box, &QMessageBox::finished, this, [this, box, id] {
                ui::DialogAnswer a;
                // Cancel stands unless the clicked button is one of the mapped ones.
                a.button = MessageButton::Cancel;
                for (const ButtonMap& b : kButtons)
                    if (box->clickedButton() == box->button(b.qt)) a.button = b.ours;
                // The entry goes before the answer, so a dialog_closed for this id that is queued
                // later finds nothing to close.
                dialogs_.erase(id);
                box->deleteLater();
                ui::desktop().answer(id, a);
            });
            shown = box;
            break;
        }
        case ui::DialogKind::OpenFile: {
            // The title passes through to_qt, but the starting path is read as UTF-8 with
            // fromStdString, and the chosen path is returned the same way.
            auto* f = new QFileDialog(parent, to_qt(d.title), QString::fromStdString(d.path),
                                      qt_file_filter(d.filter));
            f->setFileMode(QFileDialog::ExistingFile);
            f->setOption(QFileDialog::DontUseNativeDialog);
            connect(f, &QFileDialog::finished, this, [this, f, id](int result) {
                ui::DialogAnswer a;
                // An accepted chooser with nothing selected still answers not-ok.
                a.ok = result == QDialog::Accepted && !f->selectedFiles().isEmpty();
                if (a.ok) a.path = f->selectedFiles().front().toStdString();
                dialogs_.erase(id);
                f->deleteLater();
                ui::desktop().answer(id, a);
            });
            shown = f;
            break;
        }
        case ui::DialogKind::PrinterSetup: {
            // One printer object is shared by every printer dialog in the run, so settings chosen
            // once are offered again next time.
            static QPrinter printer;
            auto* p = new QPrintDialog(&printer, parent);
            connect(p, &QPrintDialog::finished, this, [this, p, id](int result) {
                ui::DialogAnswer a;
                a.ok = result == QDialog::Accepted;
                dialogs_.erase(id);
                p->deleteLater();
                ui::desktop().answer(id, a);
            });
            shown = p;
            break;
        }
        case ui::DialogKind::Date: {
            auto* dlg = new QDialog(parent);
            dlg->setWindowTitle(to_qt(d.title));
            auto* layout = new QVBoxLayout(dlg);
            auto* cal = new QCalendarWidget(dlg);
            QDate start(d.date.year, d.date.month, d.date.day);
            // An invalid date, such as all zeros, leaves the calendar on its own default day.
            if (start.isValid()) cal->setSelectedDate(start);
            layout->addWidget(cal);
            auto* buttons =
                new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dlg);
            const auto& captions = dict::locale_settings().button_captions;
            buttons->button(QDialogButtonBox::Ok)->setText(to_qt(captions[0]));
            buttons->button(QDialogButtonBox::Cancel)->setText(to_qt(captions[6]));
            layout->addWidget(buttons);
            connect(buttons, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
            connect(buttons, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
            // Activating a day (double-click or Enter) accepts the dialog, just as OK does.
            connect(cal, &QCalendarWidget::activated, dlg, &QDialog::accept);
            connect(dlg, &QDialog::finished, this, [this, dlg, cal, id](int result) {
                ui::DialogAnswer a;
                a.ok = result == QDialog::Accepted;
                QDate s = cal->selectedDate();
                // The selected date is returned even on Cancel; a.ok tells the procedure whether
                // to use it.
                a.date = ui::CalendarDay{s.year(), s.month(), s.day()};
                dialogs_.erase(id);
                dlg->deleteLater();
                ui::desktop().answer(id, a);
            });
            shown = dlg;
            break;
        }
    }
    // With a parent window only that window is blocked; without one, the whole application is.
    shown->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    dialogs_[id] = shown;
    // open() returns at once; the procedure thread stays blocked in the desktop until the finished
    // handler answers.
    shown->open();
}

int run_application(int& argc, char** argv, const std::string& procedure) {
    // The QApplication is created before the renderer, whose constructor needs one.
    QApplication app(argc, argv);
    int status = 0;
    {
        // The inner scope destroys the renderer, restoring the message-box host and disposing of
        // windows, while the QApplication still exists.
        QtRenderer renderer;
        // An unknown procedure ends the run with status 1 before any thread starts.
        if (!ui::has_procedure(procedure)) return 1;
        ui::desktop().start([procedure] {
            ui::call(procedure);
            // quit is queued onto qApp from the procedure thread, so the event loop ends only
            // after the procedure has returned.
            QMetaObject::invokeMethod(
                qApp, [] { QApplication::quit(); }, Qt::QueuedConnection);
        });
        // Closing the last window does not end the run, because a procedure may open its next
        // window after closing one.
        app.setQuitOnLastWindowClosed(false);
        status = app.exec();
        // Procedure threads are ended after the event loop returns and before the renderer goes
        // away.
        ui::desktop().shutdown();
    }
    return status;
}

}  // namespace fb::uiqt
