#include "platform/drag_setting.h"

namespace fb::platform {

namespace {

// Linux window systems have no such setting: it is off and stays so.
class NoDragSetting : public DragSetting {
  public:
    bool full_window_drag() override { return false; }
    bool set_full_window_drag(bool) override { return true; }
};

}  // namespace

DragSetting& system_drag_setting() {
    static NoDragSetting instance;
    return instance;
}

}  // namespace fb::platform
