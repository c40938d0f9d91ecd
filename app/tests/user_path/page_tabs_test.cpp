// The pages of a schematic as a user changes them: a right click beside
// the page tabs adds a page, a double click on its tab renames it, its
// tab's menu deletes it, and each step shows in the saved file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "app/tests/user_path/tab_bar_clicks.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "core/tests/file_test_util.h"
#include "engine/context/run_flags.h"
#include "plots/limits/limits_doc.h"
#include "plots/probe/probe_mode.h"
#include "desktop/schematic_render/cir_tab_bar.h"
#include "desktop/windows/documents/text_edit_view.h"
#include "desktop/windows/frame/window_tool_bar.h"

namespace orvx::testing {
namespace {

class PageTabsPath : public UserPathFixture {
 protected:
  // The example schematic's window once it is up (null: it did not come).
  static QMdiSubWindow* SchematicWindow(UserPath& user) {
    QWidget* window = nullptr;
    if (!user.WaitUntil([&] { return (window = user.FindWindow("rc_lowpass_schematic")) != nullptr; }))
      return nullptr;
    user.Pump(200);
    return qobject_cast<QMdiSubWindow*>(window);
  }
  // The shown page or section tab bar of the window.
  static CCirTabBar* ShownBar(QMdiSubWindow* window, bool pageBar) {
    for (QWidget* w : window->findChildren<QWidget*>())
      if (auto* bar = dynamic_cast<CCirTabBar*>(w); bar && bar->isVisible() && bar->IsPageBar() == pageBar)
        return bar;
    return nullptr;
  }
  // The visible button of the window's own tool bar whose tip starts so.
  static QToolButton* WindowButton(QMdiSubWindow* window, const QString& tip) {
    if (CWindowToolBar* bar = WindowToolBarOf(window); bar && bar->isVisible())
      for (QToolButton* button : bar->ShownButtons())
        if (button->toolTip().startsWith(tip)) return button;
    return nullptr;
  }
  // The text of the [Section] record of that name in a saved circuit.
  static std::string SavedSection(const std::string& path, const std::string& name) {
    const std::string text = ReadWholeFile(path);
    for (std::size_t at = text.find("[Section]"); at != std::string::npos;
         at = text.find("[Section]", at + 1)) {
      const std::size_t end = text.find("\n[", at + 1);
      const std::string record = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (record.find("Name=\"" + name + "\"") != std::string::npos) return record;
    }
    return {};
  }
  // The names of the [Page] sections of a saved circuit.
  static std::vector<std::string> SavedPageNames(const std::string& path) {
    std::vector<std::string> names;
    const std::string text = ReadWholeFile(path);
    std::size_t at = 0;
    while ((at = text.find("[Page]", at)) != std::string::npos) {
      const std::size_t name = text.find("Name=\"", at);
      if (name == std::string::npos) break;
      const std::size_t end = text.find('"', name + 6);
      names.push_back(text.substr(name + 6, end - name - 6));
      at = end;
    }
    return names;
  }
};

TEST_F(PageTabsPath, AddRenameAndDeleteAPageByItsTabs) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::vector<std::string> before = SavedPageNames(file);
  ASSERT_FALSE(before.empty());
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QMdiSubWindow* frame = SchematicWindow(user);
    ASSERT_NE(frame, nullptr);
    CCirTabBar* bar = ShownBar(frame, true);
    ASSERT_NE(bar, nullptr);
    const int tabs = bar->GetTabCount();

    // Beside the last tab: a schematic page goes after it and is shown.
    ASSERT_TRUE(ChooseFromPopup(user, bar, QPoint(bar->width() - 10, 6), "Add Schematic Page"));
    ASSERT_EQ(bar->GetTabCount(), tabs + 1);
    EXPECT_EQ(bar->GetTabName(tabs), "Page 1");
    EXPECT_EQ(bar->GetCurrentTab(), tabs);

    // A double click on its tab renames it.
    const QPoint added = TabCentre(bar, "Page 1");
    ASSERT_GE(added.x(), 0);
    user.AnswerDialogWithText("Rename", "Output", "OK");
    user.DoubleClick(bar, added);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }, 5000));
    EXPECT_EQ(bar->GetTabName(tabs), "Output");
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    std::vector<std::string> saved = SavedPageNames(file);
    EXPECT_EQ(saved.size(), before.size() + 1);
    EXPECT_NE(std::find(saved.begin(), saved.end(), "Output"), saved.end());

    // Its tab's menu deletes it (nothing on it: no question).
    ASSERT_TRUE(ChooseFromPopup(user, bar, TabCentre(bar, "Output"), "Delete 'Output'"));
    EXPECT_EQ(bar->GetTabCount(), tabs);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    EXPECT_EQ(SavedPageNames(file), before);

    // Undo brings it back.
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Delete Page"));
    EXPECT_EQ(bar->GetTabCount(), tabs + 1);
    EXPECT_EQ(bar->GetTabName(tabs), "Output");
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    saved = SavedPageNames(file);
    EXPECT_NE(std::find(saved.begin(), saved.end(), "Output"), saved.end());
  });
  EXPECT_EQ(status, 0);
}

// A Macro section as a user makes it: added from the page bar's menu, the
// section bar appears; a double click renames it, its menu disables it; the
// window's tool bar adds a Text page to it and its Delete Page list takes
// the page away again. Each step shows in the saved file.
TEST_F(PageTabsPath, AddRenameAndDisableASectionThenAddAndDeleteItsPage) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QMdiSubWindow* frame = SchematicWindow(user);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(ShownBar(frame, false), nullptr);  // one section: no section bar
    CCirTabBar* pages = ShownBar(frame, true);
    ASSERT_NE(pages, nullptr);
    ASSERT_TRUE(ChooseFromPopup(user, pages, QPoint(pages->width() - 10, 6), "Add Macro Section"));
    CCirTabBar* sections = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (sections = ShownBar(frame, false)) != nullptr; }, 2000));
    ASSERT_EQ(sections->GetTabCount(), 2);
    EXPECT_EQ(sections->GetTabName(1), "Macro 1");
    EXPECT_EQ(sections->GetCurrentTab(), 1);
    pages = ShownBar(frame, true);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->GetTabName(0), "Main");

    // A double click renames it; its menu disables it.
    user.AnswerDialogWithText("Rename", "Amp", "OK");
    user.DoubleClick(sections, TabCentre(sections, "Macro 1"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }, 5000));
    EXPECT_EQ(sections->GetTabName(1), "Amp");
    ASSERT_TRUE(ChooseFromPopup(user, sections, TabCentre(sections, "Amp"), "Disable Section"));
    EXPECT_FALSE(sections->IsTabEnabled(1));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string amp = SavedSection(file, "Amp");
    ASSERT_FALSE(amp.empty()) << ReadWholeFile(file);
    EXPECT_NE(amp.find("Type=Macro"), std::string::npos) << amp;
    EXPECT_NE(amp.find("Enable=False"), std::string::npos) << amp;

    // The window's tool bar adds a Text page to the section shown (on a
    // screen wide enough for the whole bar).
    user.MainWindow()->resize(2400, user.MainWindow()->height());
    QToolButton* addText = nullptr;
    ASSERT_TRUE(
        user.WaitUntil([&] { return (addText = WindowButton(frame, "Add Text Page")) != nullptr; }, 3000));
    const int before = pages->GetTabCount();
    addText->click();
    ASSERT_TRUE(user.WaitUntil([&] { return pages->GetTabCount() == before + 1; }, 2000));
    const std::string added = pages->GetTabName(before);
    EXPECT_EQ(pages->GetCurrentTab(), before);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    std::vector<std::string> saved = SavedPageNames(file);
    EXPECT_NE(std::find(saved.begin(), saved.end(), added), saved.end());

    // Its tab dragged onto the first one: the page goes first, still shown,
    // as one undo step.
    const QPoint from = TabCentre(pages, added), to = TabCentre(pages, pages->GetTabName(0)) - QPoint(4, 0);
    QTest::mousePress(pages, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(pages, from - QPoint(10, 0));
    QTest::mouseMove(pages, to);
    QTest::mouseRelease(pages, Qt::LeftButton, Qt::NoModifier, to);
    ASSERT_TRUE(user.WaitUntil([&] { return pages->GetTabName(0) == added; }, 2000)) << pages->GetTabName(0);
    EXPECT_EQ(pages->GetCurrentTab(), 0);
    ASSERT_TRUE(user.FindMenuItem("Edit", "Undo Move Page").enabled);

    // Delete Page lists it, selected as the page shown; OK deletes it.
    QToolButton* remove = WindowButton(frame, "Delete Page");
    ASSERT_NE(remove, nullptr);
    user.AnswerDialog("Delete Page", "OK");
    remove->click();
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }, 5000));
    ASSERT_TRUE(user.WaitUntil([&] { return pages->GetTabCount() == before; }, 2000));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    saved = SavedPageNames(file);
    EXPECT_EQ(std::find(saved.begin(), saved.end(), added), saved.end());
  });
  EXPECT_EQ(status, 0);
}

// A Text page's tab shows the page's text in the window, where a user
// types into it; the schematic's tab brings the drawing back. What was
// typed is in the saved file.
TEST_F(PageTabsPath, TheTextPagesTabShowsAndEditsItsText) {
  const std::string file = Example("diode_rectifier_schematic.cir");
  std::string shown, typed, saved;
  bool hiddenOnMain = false;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* window = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (window = user.FindWindow("diode_rectifier_schematic")) != nullptr; }));
    user.Pump(200);
    auto* frame = qobject_cast<QMdiSubWindow*>(window);
    ASSERT_NE(frame, nullptr);
    CCirTabBar* bar = ShownBar(frame, true);
    ASSERT_NE(bar, nullptr);
    user.Click(bar, TabCentre(bar, "Text"));
    TextEditView* editor = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      editor = dynamic_cast<TextEditView*>(frame->findChild<QWidget*>(QStringLiteral("CircuitTextPage")));
      return editor && editor->isVisible();
    }));
    shown = std::string(editor->Buffer().Text());
    user.Click(editor, QPoint(4, 4));
    QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(editor, "* 50 * 7");
    QTest::keyClick(editor, Qt::Key_Return);
    typed = std::string(editor->Buffer().Text());
    user.Click(bar, TabCentre(bar, "Main"));
    user.Pump(100);
    hiddenOnMain = !editor->isVisible();
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    saved = ReadWholeFile(file);
  });
  EXPECT_EQ(status, 0);
  EXPECT_NE(shown.find(".MODEL DRECT D("), std::string::npos) << shown;
  EXPECT_TRUE(hiddenOnMain);
  EXPECT_NE(typed.find("* 50 * 7"), std::string::npos) << typed;
  EXPECT_NE(saved.find("* 50 * 7"), std::string::npos);
}

// In probe mode a click on a node of a netlist line on the schematic's own
// Text page plots that node, as in a SPICE text window.
TEST_F(PageTabsPath, AProbeClickOnTheTextPagePlotsItsNode) {
  std::string text = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
  const std::string area = "[Text Area]\r\nSection=0\r\nPage=1\r\n";
  const std::size_t at = text.find(area);
  ASSERT_NE(at, std::string::npos);
  text.insert(at + area.size(), "Text=\".SPICE\"\r\nText=\"RX OUT 0 1MEG\"\r\nText=\".ENDSPICE\"\r\n");
  const std::string file = dir_.Write("rc_lowpass_schematic.cir", text);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QMdiSubWindow* frame = SchematicWindow(user);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Probe Transient...").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Probe Transient..."));
    const auto ready = [] {
      CAnalysisLimitsDoc* doc = ProbeDocument();
      return doc && doc->runMode == kProbeReady && !RunFlags().runActive.load();
    };
    ASSERT_TRUE(user.WaitUntil(ready, 20000));
    const int before = ProbeDocument()->recordCount;
    CCirTabBar* bar = ShownBar(frame, true);
    ASSERT_NE(bar, nullptr);
    user.Click(bar, TabCentre(bar, "Text"));
    TextEditView* editor = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      editor = dynamic_cast<TextEditView*>(frame->findChild<QWidget*>(QStringLiteral("CircuitTextPage")));
      return editor && editor->isVisible();
    }));
    // "RX OUT 0 1MEG", the second line: OUT.
    const int top = editor->Editor()->view.topLine;
    user.Click(editor, QPoint(editor->charWidth * 4 + editor->charWidth / 2,
                              editor->lineHeight * (1 - top) + editor->lineHeight / 2));
    ASSERT_TRUE(user.WaitUntil([&] { return ready() && ProbeDocument()->recordCount == before + 1; }));
    std::string curves;
    for (int i = 0; i < ProbeDocument()->recordCount; ++i) curves += ProbeDocument()->plotRecords[i].expressionText[1] + ";";
    EXPECT_EQ(ProbeDocument()->plotRecords[before].expressionText[1], "V(OUT)") << curves << " before " << before << " text " << editor->Buffer().Text();
    for (const std::string& m : user.MessagesSeen()) ADD_FAILURE() << m;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
