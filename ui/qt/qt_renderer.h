// The Qt renderer: shows window models as Qt windows and the blocking
// dialogs as Qt dialogs. It lives on the GUI thread; the desktop calls it from
// procedure threads and it only queues the work onto the GUI thread. The
// person's actions go back through the desktop (inputs and answers).
#pragma once

#include <QObject>
#include <QPointer>
#include <map>

#include "ui/ask.h"
#include "ui/renderer.h"

class QDialog;

namespace fb::uiqt {

class WindowWidget;

class QtRenderer : public QObject, public ui::Renderer {
  public:
    // Installs itself as the desktop's renderer and the message-box host;
    // needs a QApplication.
    QtRenderer();
    ~QtRenderer() override;

    void window_changed(ui::ViewPtr view) override;
    void window_closed(ui::WindowId id) override;
    void dialog_opened(const ui::Dialog& dialog) override;
    void dialog_closed(std::uint64_t id) override;
    bool real_timers() const override { return true; }

    // GUI thread only.
    WindowWidget* widget(ui::WindowId id) const;
    QDialog* dialog(std::uint64_t id) const;

  private:
    void show_view(ui::ViewPtr view);
    void show_dialog(const ui::Dialog& dialog);

    std::map<ui::WindowId, QPointer<WindowWidget>> windows_;
    std::map<std::uint64_t, QPointer<QDialog>> dialogs_;
    ui::DesktopMessageBoxHost host_;
    dict::MessageBoxHost* previous_host_ = nullptr;
};

// Runs the program's windows: a QApplication on this (the main) thread,
// `procedure` started on a procedure thread; returns when it has ended.
int run_application(int& argc, char** argv, const std::string& procedure);

}  // namespace fb::uiqt
