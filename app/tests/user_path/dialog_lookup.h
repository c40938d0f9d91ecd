// Finding a dialog and its controls by what the user sees: a visible
// top-level window by its exact title, a button by its text.
#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

namespace orvx::testing {

inline QWidget* DialogTitled(const QString& title) {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible() && top->windowTitle() == title) return top;
  return nullptr;
}

// The first control of the class whose text (without '&') is the text.
template <class W>
W* Named(QWidget* dialog, const QString& text) {
  for (W* w : dialog->findChildren<W*>())
    if (w->text().remove('&') == text) return w;
  return nullptr;
}

}  // namespace orvx::testing
