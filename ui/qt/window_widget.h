// One open window as Qt widgets, built from its published view and brought up
// to date with every new view. Lives on the GUI thread; the person's actions
// go back to the window's procedure thread as inputs through the desktop.
//
// Controls are placed by their layout hints (window units) scaled to the
// window's size, so they keep their relative places when it is resized; a
// control without a hint is stacked below the previous one. A hint the
// window changes later (a button row laid again, a picture fitted) moves the
// control.
//
// A list shows the page of rows its model holds; the widget reports how many
// rows fit (so the page is what is visible) and sends the moves past the page,
// the wheel and the locator's typing to the list, which reads on.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <map>
#include <vector>

#include "ui/event.h"
#include "ui/window_view.h"

class QAction;
class QButtonGroup;
class QKeyEvent;
class QTableWidget;
class QMenu;
class QLabel;

namespace fb::uiqt {

class WindowWidget : public QMainWindow {
  public:
    explicit WindowWidget(ui::ViewPtr view);
    void apply(ui::ViewPtr view);
    ui::WindowId id() const { return view_->id; }
    // Closes the widget for good (the model has closed the window).
    void dispose();
    // The widget that shows a control (nullptr for menus and menu items).
    QWidget* widget_of(int control) const;
    QAction* action_of(int control) const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Item {
        QWidget* widget = nullptr;
        QWidget* container = nullptr;  // the canvas or a tab page
        QAction* action = nullptr;
        QMenu* menu = nullptr;
        QButtonGroup* group = nullptr;
        ui::Rect at;  // layout hint, or the place given when it had none
    };

    void build(const ui::WindowView& view);
    // A control's hint in its container's units (inside a tab page relative to the page).
    static ui::Rect place_of(const ui::WindowView& view, const ui::ControlView& c);
    void update(const ui::ControlView& c, const ui::ControlView* before);
    void update_rows(const ui::ControlView& c);
    void update_status(const ui::WindowView& view);
    void relayout();
    void post(ui::Input input);
    void take_text(int control);
    // Tells the list how many rows its viewport has room for, when that changed.
    void report_rows(int list);
    // A key on a list: the locator, and the moves that reach past the shown page.
    bool list_key(QTableWidget* table, int list, QKeyEvent* key);

    ui::ViewPtr view_;
    std::vector<Item> items_;  // by control id - 1
    QWidget* canvas_ = nullptr;
    QLabel* background_ = nullptr;  // the window's background picture, under every control
    std::vector<QLabel*> status_;
    QSize design_;
    std::map<int, int> reported_rows_;  // list id -> rows last reported
    QString locator_;
    int locator_list_ = 0;
    QElapsedTimer locator_age_;
    bool updating_ = false;
    bool disposed_ = false;
};

}  // namespace fb::uiqt
