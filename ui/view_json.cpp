/*
 * Serializes a window's view, and any dialogs waiting on it, into single-line JSON built by string
 * concatenation. view_json writes the procedure, the caption, an optional blocked flag, the
 * controls in their stored order with fields chosen by control kind, the status zone texts, and
 * then the body of each dialog whose window matches the view's id. Every text value passes through
 * str, which converts it to UTF-8 with utf8 before escaping it with json_string. dialog_body is
 * shared by view_json and dialog_json, so a dialog has the same shape inside or outside a window
 * line.
 */
#include "ui/view_json.h"

#include <algorithm>
#include <cstdio>

#include "ui/text.h"

namespace fb::ui {
namespace {

// Kinds whose JSON text is the screen contents, meaning the typed or displayed value, rather than
// the control's own text.
bool shows_screen(ControlKind k) {
    return k == ControlKind::Entry || k == ControlKind::Display || k == ControlKind::Text ||
           k == ControlKind::RichText;
}

std::string str(std::string_view ansi_text) {
    return json_string(utf8(ansi_text));
}

const char* flag(bool b) {
    return b ? "true" : "false";
}

// Builds one dialog object. The printer dialog carries only its kind, and the date is written as
// day.month.year with no zero padding.
std::string dialog_body(const Dialog& d) {
    std::string out = "{";
    switch (d.kind) {
        case DialogKind::MessageBox:
            out += "\"kind\":\"message\",\"title\":" + str(d.box.title) +
                   ",\"text\":" + str(d.box.text);
            break;
        case DialogKind::OpenFile:
            out += "\"kind\":\"file\",\"title\":" + str(d.title) + ",\"filter\":" + str(d.filter);
            break;
        case DialogKind::PrinterSetup:
            out += "\"kind\":\"printer\"";
            break;
        case DialogKind::Date: {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%d.%d.%d", d.date.day, d.date.month, d.date.year);
            out += "\"kind\":\"date\",\"title\":" + str(d.title) + ",\"date\":\"" + buf + "\"";
            break;
        }
    }
    return out + "}";
}

}  // namespace

std::string json_string(std::string_view s) {
    std::string out = "\"";
    // Reading each byte as unsigned char keeps bytes of 0x80 and above from comparing as negative
    // values, so multi-byte UTF-8 sequences fall through to the plain copy unchanged.
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

std::string view_json(const WindowView& v, const std::vector<Dialog>& dialogs) {
    std::string out = "{\"procedure\":" + str(v.procedure) + ",\"caption\":" + str(v.caption);
    // The key appears only when the window is blocked; there is no false form.
    if (v.blocked) out += ",\"blocked\":true";
    out += ",\"controls\":[";
    bool first = true;
    for (const ControlView& c : v.controls) {
        if (!first) out += ',';
        first = false;
        out += "{\"id\":" + std::to_string(c.id) + ",\"kind\":\"" + std::string(kind_name(c.kind)) +
               "\"";
        if (!c.use.empty()) out += ",\"use\":" + str(c.use);
        // A password entry shows a star for each character, as on screen.
        const std::string shown = !shows_screen(c.kind) ? c.text
                                  : c.password ? std::string(trim_right(c.screen).size(), '*')
                                               : c.screen;
        // Trailing blanks are trimmed before the stars are counted, so a password screen of "ab"
        // plus two spaces shows as "**".
        out += ",\"text\":" + str(shown);
        out += std::string(",\"visible\":") + flag(is_visible(v, c.id)) +
               ",\"enabled\":" + flag(is_enabled(v, c.id)) + ",\"read_only\":" + flag(c.read_only) +
               ",\"focus\":" + flag(v.focus == c.id);
        // Window::display and a Press store either "1" or an empty screen, so any non-empty screen
        // counts as checked.
        if (c.kind == ControlKind::Check)
            out += std::string(",\"checked\":") + flag(!c.screen.empty());
        if (c.kind == ControlKind::Option) out += ",\"value\":" + str(c.screen);
        if (!c.refused.empty()) out += ",\"refused\":" + str(c.refused);
        if (c.kind == ControlKind::Image)
            out +=
                ",\"image\":{\"bytes\":" + std::to_string(c.image_data ? c.image_data->size() : 0) +
                ",\"at\":[" + std::to_string(c.at.x) + "," + std::to_string(c.at.y) + "," +
                std::to_string(c.at.w) + "," + std::to_string(c.at.h) + "]}";
        // tab and selected are zero-based in the view and printed one-based, so an empty list's
        // selected of -1 prints as 0.
        if (c.kind == ControlKind::Sheet) out += ",\"tab\":" + std::to_string(c.tab + 1);
        if (!c.tooltip.empty()) {
            out += ",\"tooltip\":[";
            for (std::size_t i = 0; i < c.tooltip.size(); ++i)
                out += (i ? "," : "") + str(c.tooltip[i]);
            out += "]";
        }
        if (c.kind == ControlKind::List) {
            out += ",\"selected\":" + std::to_string(c.selected + 1) + ",\"rows\":[";
            for (std::size_t r = 0; r < c.rows.size(); ++r) {
                out += r ? ",[" : "[";
                for (std::size_t k = 0; k < c.rows[r].size(); ++k)
                    out += (k ? "," : "") + str(c.rows[r][k]);
                out += "]";
            }
            out += "]";
            // Icons are written only when at least one is non-empty. An empty icon list or one
            // with only empty icons is left out.
            if (std::any_of(c.row_icons.begin(), c.row_icons.end(),
                            [](const std::string& i) { return !i.empty(); })) {
                out += ",\"icons\":[";
                for (std::size_t r = 0; r < c.row_icons.size(); ++r)
                    out += (r ? "," : "") + str(c.row_icons[r]);
                out += "]";
            }
        }
        out += "}";
    }
    out += "]";
    // Only the zone texts are printed, not their widths.
    if (!v.status.empty()) {
        out += ",\"status\":[";
        for (std::size_t i = 0; i < v.status.size(); ++i)
            out += (i ? "," : "") + str(v.status[i].text);
        out += "]";
    }
    // Each waiting dialog whose window id matches this view adds its own dialog key to this line.
    for (const Dialog& d : dialogs)
        if (d.window == v.id) out += ",\"dialog\":" + dialog_body(d);
    return out + "}";
}

std::string dialog_json(const Dialog& dialog) {
    return "{\"dialog\":" + dialog_body(dialog) + "}";
}

}  // namespace fb::ui
