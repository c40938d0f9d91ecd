// The fixture of the user-path tests: one application for the test
// program, a scratch folder that is the program's root, and the examples
// copied into it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

#include "app/tests/user_path/user_path.h"
#include "core/tests/file_test_util.h"

namespace orvx::testing {

class UserPathFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QApplication::instance()) app_ = new QApplication(argc_, argv_);
  }
  // A copy of an example in the scratch folder.
  std::string Example(const std::string& name) {
    dir_.Write(name, ReadWholeFile(std::string(ORVX_EXAMPLES) + "/" + name));
    return dir_.Path(name);
  }
  // The command line that opens the file with the scratch folder as root.
  std::vector<std::string> Arguments(const std::string& file) {
    std::string root = dir_.Path("");
    if (root.back() == '/') root.pop_back();
    return {"/ROOT:" + root, "/NOLOGO", file};
  }
  // The example schematic's window up, then its Transient limits chosen
  // from the Analysis menu: the limits dialog, null when it did not come.
  static QWidget* OpenSchematicTransientLimits(UserPath& user) {
    QWidget* limits = nullptr;
    if (!user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }) ||
        !user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Transient...").enabled; }) ||
        !user.ChooseMenu("Analysis", "Transient..."))
      return nullptr;
    user.WaitUntil([&] { return (limits = user.FindWindow("Transient Analysis Limits")) != nullptr; });
    return limits;
  }
  // The same limits, then their Run button clicked: the limits dialog,
  // null when it or its Run button did not come.
  static QWidget* RunSchematicTransientFromLimits(UserPath& user) {
    QWidget* limits = OpenSchematicTransientLimits(user);
    QPushButton* run = limits ? ControlWithText<QPushButton>(limits, "Run") : nullptr;
    if (!run) return nullptr;
    user.Click(run, run->rect().center());
    return limits;
  }
  // A child control of the kind showing the text (a button's or check
  // box's label, an edit's contents), visible or not; null when none.
  template <class Control>
  static Control* ControlWithText(QWidget* parent, const QString& text) {
    for (Control* control : parent->findChildren<Control*>())
      if (control->text() == text) return control;
    return nullptr;
  }
  ScratchFolder dir_;

 private:
  static inline int argc_ = 1;
  static inline char name_[] = "ov11_user_path_tests";
  static inline char* argv_[] = {name_, nullptr};
  static inline QApplication* app_ = nullptr;
};

inline QPushButton* ButtonOf(QWidget* dialog, const QString& text) {
  for (QPushButton* b : dialog->findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

// The tab of the sheet with the caption, chosen by a click on it.
inline bool ChooseTab(QWidget* sheet, const QString& caption) {
  auto* tabs = sheet->findChild<QTabWidget*>();
  if (!tabs) return false;
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i) == caption) {
      QTabBar* bar = tabs->tabBar();
      QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
      return tabs->currentIndex() == i;
    }
  return false;
}

// On a plot sheet's colour page: the item chosen in its list, then the
// palette's third colour (green) clicked.
inline bool ClickGreenFor(QWidget* sheet, QListWidget* items, QListWidgetItem* item) {
  QTest::mouseClick(items->viewport(), Qt::LeftButton, Qt::NoModifier, items->visualItemRect(item).center());
  auto* swatch = sheet->findChild<QToolButton*>("19802");
  if (!swatch) return false;
  QTest::mouseClick(swatch, Qt::LeftButton);
  return true;
}

// The sheet's OK, clicked once the step that asks for it has returned.
inline bool ClickOKLater(QWidget* sheet) {
  QTimer::singleShot(0, sheet, [sheet] { ButtonOf(sheet, "OK")->click(); });
  return true;
}

// Runs `steps` on the sheet (the modal dialog whose title starts with
// `title`) once it is up (each step returns true when
// done with it); the test waits for the sheet to go.
class SheetDriver {
 public:
  explicit SheetDriver(std::vector<std::function<bool(QWidget*)>> steps, QString title = "Plot Properties")
      : steps_(std::move(steps)), title_(std::move(title)) {
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (++ticks_ > 500) {
        if (modal) modal->close();
        return;
      }
      if (!modal || !modal->windowTitle().startsWith(title_) || next_ >= steps_.size() || busy_) return;
      busy_ = true;
      if (steps_[next_](modal)) ++next_;
      busy_ = false;
    });
    poll_.start(20);
  }
  bool Done() const { return next_ == steps_.size() && !QApplication::activeModalWidget(); }

 private:
  std::vector<std::function<bool(QWidget*)>> steps_;
  QString title_;
  std::size_t next_ = 0;
  int ticks_ = 0;
  bool busy_ = false;
  QTimer poll_;
};

}  // namespace orvx::testing
