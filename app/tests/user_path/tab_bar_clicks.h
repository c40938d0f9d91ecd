// Clicking the page and section tab bars as a user does: where a tab of a
// name is drawn, and a right or left click that opens a pop-up menu
// followed by a click on one of its items.
#pragma once

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <string>

#include "app/tests/user_path/user_path.h"
#include "desktop/schematic_render/cir_tab_bar.h"

namespace orvx::testing {

// The middle of the tab of that name, as the bar draws it ({-1, -1}: none).
inline QPoint TabCentre(CCirTabBar* bar, const std::string& name) {
  const TabStrip strip = bar->Strip();
  for (const PlacedTab& t : PlaceTabs(strip, strip.first))
    if (bar->GetTabName(t.tab) == name)
      return {t.x + strip.frame.Slant() + strip.widths[static_cast<std::size_t>(t.tab)] / 2,
              strip.frame.top + strip.frame.TabHeight() / 2};
  return {-1, -1};
}

// The pop-up menu a click opened (null when none came).
inline QMenu* OpenedPopup(UserPath& user) {
  QMenu* menu = nullptr;
  user.WaitUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; },
                 3000);
  return menu;
}

// A click of the button at the point, then a click on the menu item it
// opened; false (the menu closed) when there is no such item.
inline bool ChooseFromPopup(UserPath& user, QWidget* widget, QPoint at, const QString& item,
                            Qt::MouseButton button = Qt::RightButton) {
  QTest::mouseClick(widget, button, Qt::NoModifier, at);
  QMenu* menu = OpenedPopup(user);
  if (!menu) return false;
  for (QAction* a : menu->actions()) {
    if (a->text() != item) continue;
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(a).center());
    user.Pump();
    return true;
  }
  menu->close();
  return false;
}

}  // namespace orvx::testing
