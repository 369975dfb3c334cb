// The keyboard aliases of the locale settings (Ctrl+Insert copies, Shift+Insert
// pastes, Shift+Delete cuts), applied to every widget of the application.
#pragma once

#include <QObject>

namespace fb::uiqt {

class KeyAliasFilter : public QObject {
  public:
    using QObject::QObject;
    // Installs the filter on the application (once).
    static void install();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace fb::uiqt
