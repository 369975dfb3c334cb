// What reaches a window: inputs are the person's actions as a renderer posts
// them; events are what the window procedure's loop receives after the model
// has applied an input (typed text taken through the picture, a radio chosen).
#pragma once

#include <string>
#include <utility>

namespace fb::ui {

enum class InputKind {
    Type,     // control, text: the person typed text into an entry and left it
    Press,    // control: button, check box, radio, menu item or tab clicked
    Pick,     // control (list), number: row index of the loaded page highlighted
    Open,     // control (list), number: row double-clicked or Enter pressed on it
    Scroll,   // control (list), number: rows to move (negative: up)
    Tab,      // control (sheet), number: tab index chosen
    Key,      // control (the focused one, may be 0), text: key name ("Ctrl+H", "Esc")
    Focus,    // control: the focus moved onto it
    Close,    // the person asked to close the window
    Timer,    // a timer tick (the Qt renderer's clock or a test)
    Resumed,  // a window opened over this one has closed
    Rows,     // control (list), number: rows the list has room for now
};

struct Input {
    InputKind kind = InputKind::Close;
    int control = 0;
    std::string text;  // Windows-1251
    int number = 0;

    Input(InputKind k = InputKind::Close, int c = 0, std::string t = {}, int n = 0)
        : kind(k), control(c), text(std::move(t)), number(n) {}
};

enum class EventKind {
    Opened,    // first event of a window
    Accepted,  // control: value taken (entry), pressed (button, menu item), chosen (option, check)
    Selected,  // control: the focus moved onto it
    NewSelection,  // control: list highlight moved, sheet tab changed, list row opened (number 1)
    Scroll,        // control (list), number: rows to move
    Locate,        // control (list), text: locator text typed on the list
    Key,           // control, text: a key the window did not handle itself
    Timer,
    CloseRequest,  // the window closes unless the procedure calls refuse_close()
    Focus,         // the window got the focus back (a window over it closed)
    Rows,          // control (list), number: rows the list has room for now
};

struct Event {
    EventKind kind = EventKind::Opened;
    int control = 0;
    std::string text;
    int number = 0;

    Event(EventKind k = EventKind::Opened, int c = 0, std::string t = {}, int n = 0)
        : kind(k), control(c), text(std::move(t)), number(n) {}
};

}  // namespace fb::ui
