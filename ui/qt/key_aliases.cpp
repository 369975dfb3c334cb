/*
 * Puts the locale's keyboard aliases into effect with one application-wide event filter. install
 * creates the filter once, owned by qApp. For each key press or release, eventFilter compares the
 * key and its Ctrl/Shift/Alt modifiers with each alias in the locale settings. The first match
 * sends the alias's key to the same object instead and swallows the original.
 */
#include "ui/qt/key_aliases.h"

#include <QApplication>
#include <QKeyEvent>

#include "dictionary/locale_settings.h"

namespace fb::uiqt {
namespace {

int qt_key(dict::KeyName k) {
    switch (k) {
        case dict::KeyName::Insert:
            return Qt::Key_Insert;
        case dict::KeyName::Delete:
            return Qt::Key_Delete;
        case dict::KeyName::C:
            return Qt::Key_C;
        case dict::KeyName::V:
            return Qt::Key_V;
        case dict::KeyName::X:
            return Qt::Key_X;
    }
    // An unlisted key name maps to 0, so an alias naming one matches no key Qt reports.
    return 0;
}

Qt::KeyboardModifiers qt_modifiers(unsigned m) {
    Qt::KeyboardModifiers out;
    if (m & dict::key_mod::kCtrl) out |= Qt::ControlModifier;
    if (m & dict::key_mod::kShift) out |= Qt::ShiftModifier;
    if (m & dict::key_mod::kAlt) out |= Qt::AltModifier;
    return out;
}

}  // namespace

void KeyAliasFilter::install() {
    static KeyAliasFilter* filter = nullptr;
    // Without a QApplication nothing is installed; a later call with one still works, because the
    // static stays null.
    if (filter || !qApp) return;
    // Parenting the filter to qApp ties its lifetime to the application's.
    filter = new KeyAliasFilter(qApp);
    qApp->installEventFilter(filter);
}

bool KeyAliasFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    for (const dict::KeyAlias& a : dict::locale_settings().key_aliases) {
        if (key->key() != qt_key(a.pressed.key) || mods != qt_modifiers(a.pressed.modifiers))
            continue;
        // The replacement carries only the key and modifiers, with no text, and keeps the
        // original's press or release type.
        QKeyEvent replaced(event->type(), qt_key(a.acts_as.key), qt_modifiers(a.acts_as.modifiers));
        QCoreApplication::sendEvent(watched, &replaced);
        // Returning true stops the original key from reaching the widget, so only the aliased
        // action happens.
        return true;
    }
    return false;
}

}  // namespace fb::uiqt
