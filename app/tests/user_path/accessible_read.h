// The program's menus and tool bars as an assistive tool reads them: the
// accessibility tree of the main window (QAccessible interfaces, their
// children, names, shortcuts and states), written as lines of text so two
// runs can be compared line by line. The shortcuts are those the tree
// offers: a menu item's text after its tab and its accelerator, a button's
// tool tip.
//
// Every menu is opened as a user opens it (its title clicked, its cascades
// hovered), so whatever the program fills in or greys just before a menu
// shows is read as the user would see it.
#pragma once

#include <QAccessible>
#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QWidget>
#include <string>
#include <vector>

#include "app/tests/user_path/user_path.h"
#include "desktop/windows/frame/main_menu.h"
#include "desktop/windows/frame/window_tool_bar.h"

namespace orvx::testing {

// The state flags of an interface that a user can tell apart, in a fixed
// order: greyed, ticked, tickable, hidden.
inline std::string AccessibleFlags(QAccessibleInterface* item) {
  const QAccessible::State state = item->state();
  std::string flags;
  if (state.disabled) flags += " disabled";
  if (state.checkable) flags += " checkable";
  if (state.checked) flags += " checked";
  if (state.invisible) flags += " hidden";
  return flags;
}

// One line for an item: its name, its shortcut (as Qt's accessibility
// gives it) and its tool tip when they are not empty, then its flags.
inline std::string AccessibleLine(QAccessibleInterface* item, const std::string& indent) {
  if (item->role() == QAccessible::Separator) return indent + "----";
  std::string line = indent + item->text(QAccessible::Name).toStdString();
  const std::string key = item->text(QAccessible::Accelerator).toStdString();
  if (!key.empty()) line += " {" + key + "}";
  const std::string tip = item->text(QAccessible::Description).toStdString();
  if (!tip.empty() && tip != item->text(QAccessible::Name).toStdString()) line += " \"" + tip + "\"";
  return line + AccessibleFlags(item);
}

// The items of a menu that is shown, cascades opened one after the other.
inline void ReadShownMenu(UserPath& user, QMenu* menu, const std::string& indent,
                          std::vector<std::string>* out, int depth = 0) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(menu);
  if (!accessible) return;
  for (int i = 0; i < accessible->childCount(); ++i) {
    QAccessibleInterface* item = accessible->child(i);
    if (!item) continue;
    out->push_back(AccessibleLine(item, indent));
    if (item->childCount() == 0 || depth > 6) continue;
    // A cascade: hover it as the pointer does, then read what opened.
    QAccessibleInterface* cascade = item->child(0);
    auto* sub = cascade ? qobject_cast<QMenu*>(cascade->object()) : nullptr;
    if (!sub || item->state().disabled) continue;
    const QList<QAction*> actions = menu->actions();
    if (i < actions.size()) menu->setActiveAction(actions[i]);
    user.Pump();
    if (!sub->isVisible()) {
      if (i < actions.size()) sub->popup(menu->mapToGlobal(menu->actionGeometry(actions[i]).topRight()));
      user.Pump();
    }
    ReadShownMenu(user, sub, indent + "    ", out, depth + 1);
    sub->hide();
    user.Pump();
  }
}

// Every title of the main menu bar and, for each one shown, its menu.
inline void ReadMenuBar(UserPath& user, std::vector<std::string>* out) {
  QMenuBar* bar = MainMenuBar();
  if (!bar) return;
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(bar);
  if (!accessible) return;
  std::vector<std::string> titles;
  for (int i = 0; i < accessible->childCount(); ++i) {
    QAccessibleInterface* title = accessible->child(i);
    if (!title || title->state().invisible || title->role() == QAccessible::Separator) continue;
    titles.push_back(title->text(QAccessible::Name).toStdString());
  }
  for (const std::string& title : titles) {
    out->push_back("menu " + title);
    QMenu* menu = user.OpenMenu(title);
    if (!menu) continue;
    ReadShownMenu(user, menu, "    ", out);
    menu->hide();
    user.Pump();
  }
}

// The buttons of a bar (a main tool bar or a document window's own): its
// title, then each child it holds.
inline void ReadBar(QWidget* bar, const std::string& title, std::vector<std::string>* out) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(bar);
  if (!accessible) return;
  out->push_back("bar " + title + AccessibleFlags(accessible));
  for (int i = 0; i < accessible->childCount(); ++i)
    if (QAccessibleInterface* item = accessible->child(i)) out->push_back(AccessibleLine(item, "    "));
}

// The main window's tool bars, then each document window (by its title)
// with its own bar.
inline void ReadToolBars(UserPath& user, std::vector<std::string>* out) {
  QWidget* main = user.MainWindow();
  if (!main) return;
  for (QToolBar* bar : main->findChildren<QToolBar*>())
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(bar))
      ReadBar(bar, accessible->text(QAccessible::Name).toStdString(), out);
  for (QMdiSubWindow* window : main->findChildren<QMdiSubWindow*>()) {
    out->push_back("window " + window->windowTitle().toStdString() + (window->isVisible() ? "" : " hidden"));
    for (QWidget* child : window->findChildren<QWidget*>())
      if (dynamic_cast<CWindowToolBar*>(child)) ReadBar(child, "of the window", out);
  }
}

// The whole read, each line replaced where it holds the text `hide` (the
// scratch folder's path) by "<root>".
inline std::vector<std::string> ReadMenusAndBars(UserPath& user, const std::string& hide) {
  std::vector<std::string> out;
  ReadMenuBar(user, &out);
  ReadToolBars(user, &out);
  if (!hide.empty())
    for (std::string& line : out)
      for (std::size_t at = line.find(hide); at != std::string::npos; at = line.find(hide, at))
        line.replace(at, hide.size(), "<root>");
  return out;
}

}  // namespace orvx::testing
