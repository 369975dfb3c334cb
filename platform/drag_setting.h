// The system setting "show window contents while dragging". The program
// switches it off while it runs when it finds it on, and switches it back on
// at a normal exit. The system's one is reached through system_drag_setting();
// tests use FakeDragSetting.
#pragma once

namespace fb::platform {

class DragSetting {
  public:
    virtual ~DragSetting() = default;
    // Whether window contents are shown while a window is dragged.
    virtual bool full_window_drag() = 0;
    // Changes the setting (saved for the user and announced to other
    // programs); false when the system refused.
    virtual bool set_full_window_drag(bool on) = 0;
};

// The system's setting. On systems without one (Linux) it reads as off and
// changing it does nothing.
DragSetting& system_drag_setting();

// A setting kept in memory that counts the changes asked of it.
class FakeDragSetting : public DragSetting {
  public:
    explicit FakeDragSetting(bool on = false) : on_(on) {}
    bool full_window_drag() override { return on_; }
    bool set_full_window_drag(bool on) override {
        ++set_calls_;
        on_ = on;
        return true;
    }
    int set_calls() const { return set_calls_; }

  private:
    bool on_;
    int set_calls_ = 0;
};

}  // namespace fb::platform
