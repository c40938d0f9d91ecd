// Finding a dialog and its controls by what the user sees: a visible
// top-level window by its exact title, a button by its text.
#pragma once

#include <QApplication>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace orvx::testing {

inline QWidget* DialogTitled(const QString& title) {
  for (QWidget* top : QApplication::topLevelWidgets())
    // A tree sheet's title carries its page after a colon.
    if (top->isVisible() && (top->windowTitle() == title || top->windowTitle().startsWith(title + ":") ||
                             top->windowTitle().startsWith(title + " - ")))
      return top;
  return nullptr;
}

// The first control of the class whose text (without '&') is the text.
template <class W>
W* Named(QWidget* dialog, const QString& text) {
  for (W* w : dialog->findChildren<W*>())
    if (w->text().remove('&') == text) return w;
  return nullptr;
}

// Runs the step once a window of the title shows (opened by a modal call
// made next), queued so that it runs inside that window's own loop; the
// polling ends with this object.
class WhenShown {
 public:
  WhenShown(const QString& title, std::function<void(QWidget*)> step) : step_(std::move(step)) {
    poll_.setInterval(20);
    QObject::connect(&poll_, &QTimer::timeout, [this, title] {
      QWidget* window = DialogTitled(title);
      if (!window) return;
      poll_.stop();
      QMetaObject::invokeMethod(
          qApp, [this, window] { step_(window); }, Qt::QueuedConnection);
    });
    poll_.start();
  }

 private:
  std::function<void(QWidget*)> step_;
  QTimer poll_;
};

}  // namespace orvx::testing
