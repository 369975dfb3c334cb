/*
 * Gives each control kind the short lower-case name used for it, one per ControlKind enumerator; a
 * value outside the enumeration gets "?".
 */
#include "ui/control.h"

namespace fb::ui {

std::string_view kind_name(ControlKind kind) {
    switch (kind) {
        case ControlKind::Prompt:
            return "prompt";
        case ControlKind::Entry:
            return "entry";
        case ControlKind::Display:
            return "display";
        case ControlKind::Button:
            return "button";
        case ControlKind::Check:
            return "check";
        case ControlKind::Option:
            return "option";
        case ControlKind::Radio:
            return "radio";
        case ControlKind::List:
            return "list";
        case ControlKind::Sheet:
            return "sheet";
        case ControlKind::Tab:
            return "tab";
        case ControlKind::Image:
            return "image";
        case ControlKind::Text:
            return "text";
        case ControlKind::RichText:
            return "richtext";
        case ControlKind::Region:
            return "region";
        case ControlKind::Group:
            return "group";
        case ControlKind::Menu:
            return "menu";
        case ControlKind::MenuItem:
            return "menuitem";
    }
    // Reached only by a value cast into ControlKind that matches no enumerator, since every listed
    // kind returns above; the switch has no default, so a new kind must add its own case here.
    return "?";
}

}  // namespace fb::ui
