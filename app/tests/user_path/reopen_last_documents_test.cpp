// The documents open when the program ended come back at the next start,
// as the General preference "Auto Load Last Files" asks.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <string>

#include "app/tests/user_path/user_path_fixture.h"
#include "desktop/windows/frame/document_tab_strip.h"

namespace orvx::testing {
namespace {

class ReopenLastDocumentsTest : public UserPathFixture {
 protected:
  std::vector<std::string> RootOnly() {
    std::vector<std::string> arguments = Arguments("");
    arguments.pop_back();
    return arguments;
  }
};

TEST_F(ReopenLastDocumentsTest, TheLastSessionsWindowsReopenWithTheTopOneOnTop) {
  const std::string schematic = Example("rc_lowpass_schematic.cir");
  const std::string notes = dir_.Write("notes.txt", "Notes\r\n");
  std::vector<std::string> first = Arguments(schematic);
  first.push_back(notes);
  EXPECT_EQ(UserPath::Run(first,
                          [&](UserPath& user) {
                            ASSERT_TRUE(user.WaitUntil([&] {
                              return user.FindWindow("rc_lowpass_schematic") && user.FindWindow("notes.txt");
                            }));
                            // The text is the window worked in last.
                            ASSERT_TRUE(user.ChooseMenu("Windows", "1 " + notes));
                          }),
            0);

  const int status = UserPath::Run(RootOnly(), [&](UserPath& user) {
    QWidget* text = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      return user.FindWindow("rc_lowpass_schematic") && (text = user.FindWindow("notes.txt")) != nullptr;
    }));
    auto* frame = qobject_cast<QMdiSubWindow*>(text);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->mdiArea()->activeSubWindow(), frame);
    // The reopened documents take the place of the empty start-up circuit.
    EXPECT_EQ(frame->mdiArea()->subWindowList().size(), 2);
    EXPECT_TRUE(user.MessagesSeen().empty());
  });
  EXPECT_EQ(status, 0);

  // With the preference off nothing comes back.
  std::string settings = ReadWholeFile(dir_.Path("orvx.dat"));
  const std::size_t at = settings.find("Auto Load Last Files=");
  ASSERT_NE(at, std::string::npos);
  settings.replace(at, settings.find('\r', at) - at, "Auto Load Last Files=No");
  dir_.Write("orvx.dat", settings);
  EXPECT_EQ(UserPath::Run(RootOnly(),
                          [&](UserPath& user) {
                            user.Pump(200);
                            EXPECT_EQ(user.FindWindow("notes.txt"), nullptr);
                            EXPECT_EQ(user.FindWindow("rc_lowpass_schematic"), nullptr);
                          }),
            0);
}

// The circuit windows whose title names the file.
int WindowsOf(UserPath& user, const QString& name) {
  int count = 0;
  for (QMdiSubWindow* w : user.MainWindow()->findChildren<QMdiSubWindow*>())
    if (w->isVisible() && w->windowTitle().contains(name)) ++count;
  return count;
}

// A file open already goes to its window, from File > Open and from the
// command line of a start that reopens the last files; a save of the
// unchanged circuit keeps every line of its component definitions.
TEST_F(ReopenLastDocumentsTest, AnOpenFileOpenedAgainGoesToItsWindow) {
  std::string text = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
  for (std::size_t at = text.find("[compdef]"); at != std::string::npos;
       at = text.find("[compdef]", at + 1)) {
    const std::size_t mask = text.find("\r\nMask=", at);
    ASSERT_NE(mask, std::string::npos);
    text.insert(text.find("\r\n", mask + 2) + 2, "Used=3\r\n");
  }
  const std::string file = dir_.Write("used.cir", text);
  const auto usedLines = [&] {
    const std::string saved = ReadWholeFile(file);
    int n = 0;
    for (std::size_t at = saved.find("\nUsed=3\r\n"); at != std::string::npos;
         at = saved.find("\nUsed=3\r\n", at + 1))
      ++n;
    return n;
  };
  ASSERT_EQ(usedLines(), 4);
  EXPECT_EQ(UserPath::Run(Arguments(file),
                          [&](UserPath& user) {
                            ASSERT_TRUE(user.WaitUntil([&] { return WindowsOf(user, "used.cir") == 1; }));
                            user.AnswerDialogWithText("Open", file, "Open");
                            user.Key(Qt::Key_O, Qt::ControlModifier);
                            ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
                            user.Pump(300);
                            EXPECT_EQ(WindowsOf(user, "used.cir"), 1);
                            user.Key(Qt::Key_S, Qt::ControlModifier);
                            user.Pump(200);
                            EXPECT_EQ(usedLines(), 4);
                          }),
            0);
  // The file comes back as a last file and is on the command line too.
  EXPECT_EQ(UserPath::Run(Arguments(file),
                          [&](UserPath& user) {
                            ASSERT_TRUE(user.WaitUntil([&] { return WindowsOf(user, "used.cir") >= 1; }));
                            user.Pump(500);
                            EXPECT_EQ(WindowsOf(user, "used.cir"), 1);
                            user.Key(Qt::Key_S, Qt::ControlModifier);
                            user.Pump(200);
                            EXPECT_EQ(usedLines(), 4);
                          }),
            0);
}

// The tab strip's texts, left to right.
std::vector<std::string> TabTexts(UserPath& user) {
  std::vector<std::string> texts;
  for (DocumentTabStrip* strip : user.MainWindow()->findChildren<DocumentTabStrip*>())
    if (strip->isVisible())
      for (int i = 0; i < strip->count(); ++i) texts.push_back(strip->tabText(i).toStdString());
  return texts;
}

// Two circuits maximised, Ctrl+F4 on the top one: the other fills the
// window area as it did and the closed file's tab goes at once; Save As
// names the tab anew at once.
TEST_F(ReopenLastDocumentsTest, ClosingAMaximisedWindowLeavesTheOtherMaximisedAndTheTabsTrue) {
  const std::string one = Example("rc_lowpass_schematic.cir");
  const std::string two = Example("diode_rectifier_schematic.cir");
  std::vector<std::string> arguments = Arguments(one);
  arguments.push_back(two);
  EXPECT_EQ(UserPath::Run(arguments,
                          [&](UserPath& user) {
                            QMdiSubWindow* first = nullptr;
                            QMdiSubWindow* second = nullptr;
                            ASSERT_TRUE(user.WaitUntil([&] {
                              first = qobject_cast<QMdiSubWindow*>(user.FindWindow("rc_lowpass_schematic"));
                              second =
                                  qobject_cast<QMdiSubWindow*>(user.FindWindow("diode_rectifier_schematic"));
                              return first && second;
                            }));
                            QMdiArea* area = first->mdiArea();
                            DocumentTabStrip* strip = user.MainWindow()->findChild<DocumentTabStrip*>();
                            ASSERT_TRUE(area && strip);
                            ASSERT_TRUE(user.WaitUntil([&] { return TabTexts(user).size() == 2; }));
                            // The windows open maximised; a click on the other tab brings that
                            // window up, maximised as well.
                            ASSERT_TRUE(user.WaitUntil([&] {
                              return area->activeSubWindow() && area->activeSubWindow()->isMaximized();
                            }));
                            const int tab = area->activeSubWindow() == second ? 0 : 1;
                            user.Click(strip, strip->tabRect(tab).center());
                            ASSERT_TRUE(user.WaitUntil(
                                [&] { return area->activeSubWindow() == (tab == 0 ? first : second); }));
                            EXPECT_TRUE(area->activeSubWindow()->isMaximized());
                            QPointer<QMdiSubWindow> top = area->activeSubWindow();
                            QMdiSubWindow* other = top == first ? second : first;
                            top->setFocus();
                            user.Key(Qt::Key_F4, Qt::ControlModifier);
                            ASSERT_TRUE(user.WaitUntil([&] {
                              return !top || !top->isVisible() || !area->subWindowList().contains(top);
                            }));
                            user.Pump(200);
                            ASSERT_TRUE(area->subWindowList().contains(other));
                            EXPECT_TRUE(other->isVisible());
                            EXPECT_TRUE(other->isMaximized());
                            EXPECT_GE(other->height(), area->viewport()->height() - 4);
                            EXPECT_EQ(TabTexts(user).size(), 1u);
                            // Save As under another name: the tab shows it.
                            const std::string renamed = dir_.Path("renamed_copy.cir");
                            user.AnswerDialogWithText("Save As", renamed, "Save");
                            ASSERT_TRUE(user.ChooseMenu("File", "Save As"));
                            ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
                            user.Pump(50);
                            const std::vector<std::string> tabs = TabTexts(user);
                            ASSERT_EQ(tabs.size(), 1u);
                            EXPECT_NE(tabs.front().find("renamed_copy"), std::string::npos) << tabs.front();
                          }),
            0);
}

}  // namespace
}  // namespace orvx::testing
