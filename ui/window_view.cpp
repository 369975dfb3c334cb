/*
 * Answers whether a control in a published view can be seen and whether it takes input, by walking
 * from the control up its parent ids to the top level (parent 0); ids are 1-based indexes into
 * controls.
 */
#include "ui/window_view.h"

namespace fb::ui {

const ControlView* find_control(const WindowView& view, int id) {
    if (id < 1 || id > static_cast<int>(view.controls.size())) return nullptr;
    return &view.controls[id - 1];
}

bool is_visible(const WindowView& view, int id) {
    const int start = id;
    // The walk stops at parent 0 or after 64 steps, whichever comes first.
    for (int guard = 0; id != 0 && guard < 64; ++guard) {
        const ControlView* c = find_control(view, id);
        if (!c) return false;
        if (c->hidden) return false;
        // Only what sits inside a tab depends on the tab being chosen; the tab's own header does
        // not.
        if (c->kind == ControlKind::Tab && c->id != start) {  // a tab's own header always shows
            const ControlView* sheet = find_control(view, c->parent);
            if (sheet) {
                // Counts earlier tabs of the same sheet, e.g. its second tab gets index 1, to
                // compare with the sheet's chosen tab.
                int index = 0;
                for (const ControlView& other : view.controls) {
                    if (other.id == c->id) break;
                    if (other.kind == ControlKind::Tab && other.parent == c->parent) ++index;
                }
                if (index != sheet->tab) return false;
            }
        }
        id = c->parent;
    }
    return true;
}

bool is_enabled(const WindowView& view, int id) {
    // A control that cannot be seen never takes input, whatever its disabled flags say.
    if (!is_visible(view, id)) return false;
    for (int guard = 0; id != 0 && guard < 64; ++guard) {
        const ControlView* c = find_control(view, id);
        if (!c || c->disabled) return false;
        id = c->parent;
    }
    return true;
}

}  // namespace fb::ui
