// Working a modal property sheet from a user-path test as a user does:
// steps run on the sheet once it is up (tab clicks, typing into an edit),
// and the pixels of a colour in what a window shows.
#pragma once

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace orvx::testing {

// The pixels of the colour in what the widget shows.
inline int PixelsOf(QWidget* widget, QRgb colour) {
  const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
  return n;
}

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

// The page of a tree sheet (the preferences) chosen by a click on its item.
inline bool ChooseTreePage(QWidget* sheet, const QString& title) {
  auto* tree = sheet->findChild<QTreeWidget*>("1886");
  if (!tree) return false;
  const QList<QTreeWidgetItem*> found = tree->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
  if (found.isEmpty()) return false;
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                    tree->visualItemRect(found.front()).center());
  return tree->currentItem() == found.front();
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

// A sheet step on a plot sheet's colour page: the item chosen in its list,
// then a swatch of its colour palette (of its background palette with
// back); done when the item is the chosen one.
inline std::function<bool(QWidget*)> PickColour(const char* item, int swatch, bool back = false) {
  return [=](QWidget* sheet) {
    auto* items = sheet->findChild<QListWidget*>("20201");
    auto* button = sheet->findChild<QToolButton*>(QString::number((back ? 19866 : 19800) + swatch));
    const QList<QListWidgetItem*> found = items ? items->findItems(item, Qt::MatchExactly) : QList<QListWidgetItem*>{};
    if (found.isEmpty() || !button) return false;
    QTest::mouseClick(items->viewport(), Qt::LeftButton, Qt::NoModifier, items->visualItemRect(found.front()).center());
    QTest::mouseClick(button, Qt::LeftButton);
    return items->currentItem() == found.front();
  };
}

// A colour as circuit files write it ("#RRGGBB").
inline std::string FileColourText(std::uint32_t colour) {
  char text[16];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  return text;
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

// Types a value into an edit as a user does: select all, type, Tab.
inline void TypeInto(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
  QTest::keyClick(edit, Qt::Key_Tab);
}

}  // namespace orvx::testing
