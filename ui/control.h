// One control of a window as a person sees it: its kind, use name, caption,
// what it shows now, its place and the properties the window switches. A
// window's published view is a list of these; the renderers read nothing else.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fb::ui {

enum class ControlKind {
    Prompt,   // a caption beside other controls
    Entry,    // one-line entry field (text in `screen`)
    Display,  // read-only value (text in `screen`)
    Button,
    Check,     // check box: `screen` "1" checked, "" not
    Option,    // group of radios: `screen` is the value of the chosen radio
    Radio,     // one radio of the Option `parent`: `value` is what choosing it sets
    List,      // list of rows: `columns`, the loaded page `rows`, `selected`
    Sheet,     // tab set: `tab` is the index of the chosen Tab child
    Tab,       // one page of the Sheet `parent`
    Image,     // picture from `image_file` or `image_data`, scaled to its place
    Text,      // multi-line entry (text in `screen`)
    RichText,  // read-only formatted text box, no context menu
    Region,    // an area of the window with no look of its own
    Group,     // a frame around other controls
    Menu,      // a menu of the menu bar (its items have it as `parent`)
    MenuItem,
};

std::string_view kind_name(ControlKind kind);

// Layout hint in the window's own units (roughly pixels at the default font).
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Font {
    std::string face;  // empty: the window's font
    int size = 0;      // points; 0: the window's size
    bool bold = false;
    friend bool operator==(const Font&, const Font&) = default;
};

// 0xRRGGBB, or kNoColour for the system's colour.
using Colour = std::int32_t;
inline constexpr Colour kNoColour = -1;

struct Column {
    enum class Align { Left, Centre, Right };
    std::string header;
    std::string picture;
    int width = 0;  // layout units; 0: fit
    Align align = Align::Left;
};

struct ControlView {
    int id = 0;  // 1-based, in the order the window defines its controls
    ControlKind kind = ControlKind::Prompt;
    std::string use;      // use name, "?MESSAGE1"; may be empty
    std::string text;     // caption (Windows-1251), '&' marks the accelerator
    std::string picture;  // display picture of the bound value
    int parent = 0;       // Tab, Option, Group or Menu this control sits in
    Rect at;
    bool hidden = false;
    bool disabled = false;
    bool read_only = false;
    bool password = false;             // entry shows '*' for what is typed
    std::vector<std::string> tooltip;  // lines
    Colour fg = kNoColour, bg = kNoColour;
    std::string icon;
    Font font;
    std::string screen;  // what the control shows now (bound value through the picture)
    Column::Align align = Column::Align::Left;  // Prompt, Display: the text within its place
    std::string refused;      // why the text on screen was not taken (Windows-1251); "" taken
    std::string value;        // Radio: the value choosing it sets
    std::string status_text;  // MenuItem: the status-bar text while it is highlighted
    // List
    std::vector<Column> columns;
    std::vector<std::vector<std::string>> rows;  // the loaded page, already formatted
    int selected = -1;                           // index into rows, -1 none
    std::vector<std::string> row_icons;          // per row, may be empty
    struct PopupItem {
        std::string text;  // "&Добавить"
        int press = 0;     // the control that choosing it presses
    };
    std::vector<PopupItem> popup;  // the list's context menu
    // Sheet
    int tab = 0;
    // Image
    std::string image_file;
    // The raw bytes of a picture file (JPEG, PNG, BMP, GIF, ICO, TIFF), used when image_file
    // is empty. Shared, never changed once set: a window's published views share one copy,
    // and a new picture is a new buffer (renderers compare the pointers).
    std::shared_ptr<const std::string> image_data;
};

}  // namespace fb::ui
