// The font and colour buttons of a text window's own tool bar open their
// choosers, and what is chosen there is one undo step of the text.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <string>

#include "app/tests/user_path/user_path_fixture.h"
#include "core/commands/command_ids.h"
#include "engine/context/documents.h"
#include "desktop/windows/documents/text_view.h"
#include "desktop/windows/frame/window_tool_bar.h"

namespace orvx::testing {
namespace {

class TextFontTest : public UserPathFixture {};

QToolButton* BarButton(UserPath& user, QWidget* window, int command) {
  QToolButton* button = nullptr;
  user.WaitUntil([&] {
    CWindowToolBar* bar = WindowToolBarOf(qobject_cast<QMdiSubWindow*>(window));
    return bar && (button = bar->Button(command)) && button->isVisible() && button->isEnabled();
  });
  return button;
}

// Once a modal dialog with the title is up and the step has done its part
// (false: not ready yet), the dialog is answered with OK.
void WhenModalShows(UserPath& user, const QString& title, std::function<bool(QWidget*)> step) {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [&user, timer, title, step] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->windowTitle().contains(title) || !step(modal)) return;
    user.AnswerDialog(title.toStdString(), "OK");
    timer->deleteLater();
    timer->stop();
  });
  timer->start(10);
}

FontDesc Font(CTxtView* view) {
  CircuitPage* page = view->TextDocument()->TextPage(0, view->currentPage);
  return page ? page->display.textFont : FontDesc{};
}

TEST_F(TextFontTest, TheTextBarsFontAndColourButtonsChangeThePageAsUndoSteps) {
  const std::string text = dir_.Write("notes.txt", "R1 1 0 1k\r\n");
  const int status = UserPath::Run(Arguments(text), [&](UserPath& user) {
    QWidget* window = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (window = user.FindWindow("notes.txt")) != nullptr; }));
    CTxtView* view = nullptr;
    for (QWidget* w : window->findChildren<QWidget*>())
      if (auto* v = dynamic_cast<CTxtView*>(w)) view = v;
    ASSERT_NE(view, nullptr);
    CTxtDoc* doc = view->TextDocument();
    ASSERT_NE(doc, nullptr);
    const FontDesc before = Font(view);
    ASSERT_EQ(before.style & kFontUnderline, 0);
    QToolButton* font = BarButton(user, window, kCmdPlotFont);
    ASSERT_NE(font, nullptr);
    // Cancelled: nothing to undo.
    user.AnswerDialog("Font And Color", "Cancel");
    user.Click(font, font->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_FALSE(doc->CanUndo());
    // Underlined and confirmed: the font change is the step to undo.
    WhenModalShows(user, "Font And Color", [&](QWidget* sheet) {
      QCheckBox* underline = nullptr;
      for (QCheckBox* box : sheet->findChildren<QCheckBox*>())
        if (box->isVisible() && box->text() == "Underline") underline = box;
      if (!underline) return false;
      user.Click(underline, underline->rect().center());
      return true;
    });
    user.Click(font, font->rect().center());
    ASSERT_TRUE(
        user.WaitUntil([&] { return (Font(view).style & kFontUnderline) && user.DialogsAnswered(); }));
    EXPECT_EQ(doc->UndoMenuText(), "&Undo Font Change");
    QToolButton* colour = BarButton(user, window, kCmdColor);
    ASSERT_NE(colour, nullptr);
    // The colour dialog's red (palette entry 9) is clicked, then OK.
    WhenModalShows(user, "Color", [&](QWidget* dialog) {
      auto* red = dialog->findChild<QAbstractButton*>("19809");
      if (!red || !red->isVisible()) return false;
      user.Click(red, red->rect().center());
      return true;
    });
    user.Click(colour, colour->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return Font(view).colour == 0x0000FFu && user.DialogsAnswered(); }));
    EXPECT_EQ(doc->UndoMenuText(), "&Undo Color Change");
    // Undo takes both back, as two steps.
    doc->Undo();
    doc->Undo();
    EXPECT_EQ(Font(view).style & kFontUnderline, 0);
    EXPECT_EQ(Font(view).colour, before.colour);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
