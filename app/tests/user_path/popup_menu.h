// Choosing from a context menu in a user-path test: the menu pops up (and
// runs its own event loop) while the test's right click is handled, so the
// entry is picked from a timer as a user would pick it with the keyboard.
#pragma once

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QString>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

namespace orvx::testing {

// Runs `open` (the click that pops the menu up), then picks the menu's entry
// with the text (as the menu shows it, '&' included) when it is enabled,
// else closes the menu. Returns the entries as the menu showed them ("-"
// before a greyed one).
inline std::vector<std::string> ChooseFromPopupMenu(const std::function<void()>& open, const QString& entry) {
  std::vector<std::string> shown;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible()) return;
    poll.stop();
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      shown.push_back((action->isEnabled() ? "" : "-") + action->text().toStdString());
      if (action->text() == entry) chosen = action;
    }
    if (chosen && chosen->isEnabled()) {
      menu->setActiveAction(chosen);
      QTest::keyClick(menu, Qt::Key_Return);
    } else {
      menu->close();
    }
  });
  poll.start();
  open();
  poll.stop();
  return shown;
}

}  // namespace orvx::testing
