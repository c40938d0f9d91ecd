// The circuit window's schematic commands as a user reaches them: display
// switches and grid styles from the Options menu, F6 fitting the page and
// returning, the Text page beside the schematic and instead of it,
// Disable from the Edit menu and a swatch of the right-click
// menu with their undo steps, Align Attributes naming what it aligns,
// Ctrl+Tab walking the objects a part touches, the line scrolls and
// Ctrl+Home, Go To Flag bringing a flag into the middle of the pane, and
// Enter opening its sheet, and Ctrl+B moving its text to the Text page.
#include <gtest/gtest.h>

#include <QApplication>

#include <QDialog>
#include <QMenu>
#include <QTimer>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <string>
#include "app/tests/user_path/sheet_driver.h"

#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/grid_text.h"
#include "core/commands/command_ids.h"
#include "desktop/gui/mdi_frame.h"
#include "core/profile/palette.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "schematic/schematic_commands.h"
#include "shell/prefs/preference_options.h"
#include "desktop/windows/frame/command_actions.h"
#include "desktop/windows/frame/main_frame.h"

namespace orvx::testing {
namespace {

class SchematicCommandsPath : public UserPathFixture {
 protected:
  static DrawingItem* Part(CCirWindowView* view, const char* name) {
    for (CNode* n = view->Document()->circuit.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind == kItemComponent && std::string(GetAttributeText(item, kAttrIdPart)) == name) return item;
    }
    return nullptr;
  }
  static bool ChooseTool(UserPath& user, CCirWindowView* view, int command) {
    QToolButton* button = nullptr;
    if (!user.WaitUntil([&] {
          button = WindowBarButton(view, command);
          return button && button->isEnabled();
        }))
      return false;
    user.Click(button, button->rect().center());
    return user.WaitUntil([&] { return view->Document()->tool == command; }, 3000);
  }
};

TEST_F(SchematicCommandsPath, OptionsFitDisableSelectNextAndFlags) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &at));
    CCirDoc* doc = view->Document();
    const int pane = view->Model().currentPane;
    // Undo puts the pages back as copies: the page is looked up each time.
    auto Page = [&] { return doc->circuit.GetCurrentPageOfView(pane); };

    // Node numbers on and off again from the Options menu.
    ASSERT_TRUE(user.ChooseMenu("Options", "Display > Node Numbers"));
    EXPECT_EQ(doc->fileSettings.show[0], 1);
    ASSERT_TRUE(user.ChooseMenu("Options", "Display > Node Numbers"));
    EXPECT_EQ(doc->fileSettings.show[0], 0);

    // The grid shows on the screen; chosen again it goes.
    const QImage plain = view->grab().toImage();
    ASSERT_TRUE(user.ChooseMenu("Options", "Grid Style > Grid"));
    EXPECT_EQ(doc->fileSettings.layout.gridType, kCmdGridNormal);
    user.Pump();
    EXPECT_NE(view->grab().toImage(), plain);
    ASSERT_TRUE(user.ChooseMenu("Options", "Grid Style > Grid"));
    EXPECT_EQ(doc->fileSettings.layout.gridType, kCmdGridNone);
    ASSERT_TRUE(user.ChooseMenu("Options", "Grid Style > Graph Paper"));
    EXPECT_EQ(doc->fileSettings.layout.gridType, kCmdGraphPaper);
    // The paper's lines follow the document's interval: twice the
    // interval, half the lines across the pane.
    auto PaperColumns = [&] {
      view->update();
      user.Pump();
      const QImage shot = view->grab().toImage();
      // An empty stretch of the page, clear of the parts and the bars.
      // (The window's bar may take rows of its own, so the stretch ends
      // short of the view's edges.)
      const int left = 300, top = 220;
      const int right = std::min(740, shot.width() - 10), bottom = std::min(520, shot.height() - 10);
      if (right - left < 200 || bottom - top < 120) return -1;
      int columns = 0;
      for (int x = left; x < right; ++x) {
        int light = 0;
        for (int y = top; y < bottom; ++y) {
          const int g = qGray(shot.pixel(x, y));
          light += g > 200 && g < 245;
        }
        columns += light > (bottom - top) / 4;
      }
      return columns;
    };
    const int at6 = PaperColumns();
    doc->fileSettings.layout.graphPaper = 12;
    const int at12 = PaperColumns();
    EXPECT_GT(at6, 4);
    EXPECT_NEAR(at12 * 2, at6, 2) << at6 << " " << at12;
    doc->fileSettings.layout.graphPaper = 6;
    // The schematic beside its Text page, then back to one pane.
    EXPECT_FALSE(user.FindMenuItem("Windows", "Circuit Window > Normal View").enabled);
    ASSERT_TRUE(user.ChooseMenu("Windows", "Circuit Window > Split Circuit/Text Vertically"));
    EXPECT_GT(doc->splitterX, 0);
    EXPECT_EQ(doc->circuit.GetCurrentPageTypeOfView(1), kPageSchematic);
    EXPECT_TRUE(IsTextPageType(doc->circuit.GetCurrentPageTypeOfView(0)));
    ASSERT_TRUE(user.ChooseMenu("Windows", "Circuit Window > Normal View"));
    EXPECT_EQ(doc->splitterX, 0);
    // The one pane left is the one that showed the Text page; Toggle
    // Text/Schematic brings the schematic back to it.
    ASSERT_EQ(view->Model().currentPane, pane);
    EXPECT_TRUE(IsTextPageType(doc->circuit.GetCurrentPageTypeOfView(pane)));
    ASSERT_TRUE(user.ChooseMenu("Windows", "Circuit Window > Toggle Text/Schematic"));
    EXPECT_EQ(doc->circuit.GetCurrentPageTypeOfView(pane), kPageSchematic);

    // F6 fits the page; F6 again returns to the zoom before.
    const double before = Page()->Scale[pane];
    view->setFocus();
    user.Key(Qt::Key_F6);
    const double fitted = Page()->Scale[pane];
    EXPECT_NE(fitted, before);
    user.Key(Qt::Key_F6);
    EXPECT_EQ(Page()->Scale[pane], before);

    // Zoom In goes down to 0.25 units a pixel and no further: there it
    // is greyed, and a press does nothing.
    QAction* zoomIn = CommandAction(17504);
    ASSERT_NE(zoomIn, nullptr);
    for (int i = 0; i < 12; ++i) {
      zoomIn->trigger();
      user.Pump();
    }
    EXPECT_EQ(Page()->Scale[pane], 0.25);
    auto* mainFrame = dynamic_cast<CMainFrame*>(user.MainWindow());
    ASSERT_NE(mainFrame, nullptr);
    EXPECT_FALSE(QueryCommand(*mainFrame, 17504, false).enabled);
    EXPECT_TRUE(QueryCommand(*mainFrame, 17505, false).enabled);
    view->setFocus();
    user.Key(Qt::Key_F6);  // fitted again
    EXPECT_TRUE(QueryCommand(*mainFrame, 17504, false).enabled);
    // Zoom Out back to one unit a pixel, where the parts are found below.
    for (int i = 0; i < 6 && Page()->Scale[pane] < 1; ++i) {
      CommandAction(17505)->trigger();
      user.Pump();
    }
    ASSERT_EQ(Page()->Scale[pane], 1);

    // R1 selected: Disable from the Edit menu, taken back by Undo.
    ASSERT_TRUE(ChooseTool(user, view, kCmdSelect));
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &at));
    EXPECT_FALSE(user.FindMenuItem("Edit", "Schematic > Disable").enabled);
    user.Click(view, at);
    ASSERT_TRUE(Part(view, "R1")->style.flags & kStyleSelected);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Schematic > Disable"));
    EXPECT_EQ(Part(view, "R1")->style.disabled, 1);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Disable"));
    EXPECT_EQ(Part(view, "R1")->style.disabled, 0);

    // A swatch of the right-click menu's Color cascade recolours R1, as one
    // "Color Change" step.
    user.Click(view, at);
    QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, at);
    ASSERT_TRUE(user.WaitUntil([&] { return view->LastPopup() && view->LastPopup()->isVisible(); }));
    QAction* red = nullptr;
    for (QAction* a : view->LastPopup()->actions())
      if (a->menu() && a->text() == "Color")
        for (QAction* swatch : a->menu()->actions())
          if (swatch->data().toInt() == kCmdSwatchFirst + 12) red = swatch;
    ASSERT_NE(red, nullptr);
    ASSERT_TRUE(red->isEnabled());
    red->trigger();
    view->LastPopup()->close();
    user.Pump();
    EXPECT_EQ(Part(view, "R1")->style.borderColour, PaletteColor(12));
    EXPECT_TRUE(user.FindMenuItem("Edit", "Undo Color Change").enabled);

    // Align Attributes names what it aligns; its OK is one undo step.
    const std::string definition = static_cast<ComponentItem*>(Part(view, "R1"))->definition->name;
    const std::string align = "Align All " + definition + "s like R1";
    EXPECT_TRUE(user.FindMenuItem("Edit", "Schematic > " + align).enabled);
    user.AnswerDialog("Align Attributes", "OK");
    ASSERT_TRUE(user.ChooseMenu("Edit", "Schematic > " + align));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_TRUE(user.FindMenuItem("Edit", "Undo Align Attributes").enabled);
    user.MainWindow()->activateWindow();
    user.Pump();

    // Ctrl+Tab goes on to the objects R1 touches, one at a time, and
    // round to R1 again.
    user.Click(view, at);
    int presses = 0;
    do {
      user.Key(Qt::Key_Tab, Qt::ControlModifier);
      EXPECT_EQ(doc->circuit.CountSelected(3, nullptr), 1);
    } while (!(Part(view, "R1")->style.flags & kStyleSelected) && ++presses < 10);
    EXPECT_GT(presses, 0);
    EXPECT_LT(presses, 10);

    // No flag yet: Go To Flag is greyed. A flag placed with the Flag tool,
    // the pane scrolled away; Go To Flag brings it to the middle.
    EXPECT_FALSE(user.FindMenuItem("Edit", "Schematic > Go To Flag").enabled);
    ASSERT_TRUE(ChooseTool(user, view, kCmdFlag));
    SheetDriver add({[](QWidget* sheet) {
                      auto* edit = sheet->findChild<QPlainTextEdit*>("116");
                      if (!edit || !edit->isVisible()) return false;
                      edit->setFocus();
                      QTest::keyClicks(edit, "HERE");
                      return ClickOKLater(sheet);
                    }},
                    "Flag");
    user.Click(view, QPoint(300, 280));
    ASSERT_TRUE(user.WaitUntil([&] { return add.Done(); }));
    user.MainWindow()->activateWindow();
    user.Pump();
    ASSERT_TRUE(user.FindMenuItem("Edit", "Schematic > Go To Flag").enabled);
    GridTextItem* flag = FlagTexts(doc->circuit).front();
    ASSERT_TRUE(ChooseTool(user, view, kCmdSelect));
    const Rect corner = view->PaneArea(pane);
    user.Click(view, QPoint(corner.left + 4, corner.top + 4));
    // Ctrl+Right scrolls a line of 48 units; Ctrl+Home goes back to the origin.
    for (int i = 0; i < 10; ++i) user.Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(Page()->scrollX[pane], 480);
    user.Key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Page()->scrollY[pane], 48);
    user.Key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(Page()->scrollX[pane], 0);
    EXPECT_EQ(Page()->scrollY[pane], 0);
    // Scrolled away from the flag, Go To Flag brings it into the middle as
    // far as the page's origin lets it.
    for (int i = 0; i < 20; ++i) user.Key(Qt::Key_Right, Qt::ControlModifier);
    user.AnswerDialog("Go To Flag", "OK");
    ASSERT_TRUE(user.ChooseMenu("Edit", "Schematic > Go To Flag"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    const Rect area = view->PaneArea(pane);
    const double s = Page()->Scale[pane];
    EXPECT_NEAR(Page()->scrollX[pane], std::max(0.0, flag->x - (area.right - area.left) * s / 2), 2);
    EXPECT_NEAR(Page()->scrollY[pane], std::max(0.0, flag->y - (area.bottom - area.top) * s / 2), 2);

    // Ctrl+B moves the selected flag's text to the end of the Text page.
    user.MainWindow()->activateWindow();
    user.Pump();
    const QPoint onFlag(area.left + static_cast<int>((flag->x - Page()->scrollX[pane]) / s) + 6,
                        area.top + static_cast<int>((flag->y - Page()->scrollY[pane]) / s) + 4);
    user.Click(view, onFlag);
    ASSERT_TRUE(flag->style.flags & kStyleSelected);
    // Enter opens the selected flag's own sheet.
    // The first change of a text may show its tip first: it is closed as a
    // user closes it.
    QTimer tip;
    tip.setInterval(20);
    QObject::connect(&tip, &QTimer::timeout, [] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->windowTitle() == "Did you know?") d->accept();
    });
    tip.start();
    user.AnswerDialog("Flag", "Cancel");
    user.Key(Qt::Key_Return);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    tip.stop();
    user.MainWindow()->activateWindow();
    user.Pump();
    ASSERT_TRUE(flag->style.flags & kStyleSelected);
    // Automatic re-run is held off for the move and on again after it.
    const int autoRun = Preferences().dynamicAutoRun;
    Preferences().dynamicAutoRun = 1;
    user.Key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(Preferences().dynamicAutoRun, 1);
    Preferences().dynamicAutoRun = autoRun;
    EXPECT_TRUE(FlagTexts(doc->circuit).empty());
    const int section = doc->circuit.GetCurrentSectionOfView(pane);
    const CircuitPage* text = doc->circuit.GetPage(section, doc->circuit.GetCurrentTextPage(section));
    ASSERT_NE(text, nullptr);
    const std::string written = CCirThread::GetPageText(*text);
    EXPECT_EQ(written.substr(written.size() - 4), "HERE");
    EXPECT_TRUE(user.FindMenuItem("Edit", "Undo Move Text").enabled);

    // The window bar's grid button: its arrow drops the styles down, the
    // one in force checked. (The bar is wider than the window here: the
    // arrow's press is what the frame is told.)
    CMDIFrame* frame = nullptr;
    for (QWidget* w = view; w && !frame; w = w->parentWidget()) frame = dynamic_cast<CMDIFrame*>(w);
    ASSERT_NE(frame, nullptr);
    frame->OnNotify(kTbnDropDown, kCmdShowGrid);
    ASSERT_TRUE(user.WaitUntil([&] { return view->LastDropDown() && view->LastDropDown()->isVisible(); }));
    QAction* none = nullptr;
    int checked = 0;
    for (QAction* a : view->LastDropDown()->actions()) {
      if (a->isChecked()) checked = a->data().toInt();
      if (a->data().toInt() == kCmdGridNone) none = a;
    }
    EXPECT_EQ(checked, kCmdGraphPaper);
    ASSERT_NE(none, nullptr);
    none->trigger();
    view->LastDropDown()->close();
    EXPECT_EQ(doc->fileSettings.layout.gridType, kCmdGridNone);

  });
  EXPECT_EQ(status, 0);
}

// A definition named like a node's label is renamed from the Edit menu:
// the Text page's .define gets "_" in front, one undo step takes it back.
TEST_F(SchematicCommandsPath, RenameDefinesRenamesADefinitionThatClashesWithALabel) {
  std::string text = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
  const std::string area = "[Text Area]\r\nSection=0\r\nPage=1\r\n";
  const std::size_t at = text.find(area);
  ASSERT_NE(at, std::string::npos);
  text.insert(at + area.size(), "Text=\".define OUT 5\"\r\n");
  const std::string file = dir_.Write("rename_defines.cir", text);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint part;
    ASSERT_TRUE(FindPartOnScreen(user, "rename_defines", "R1", &view, &part));
    CCirDoc* doc = view->Document();
    const auto PageText = [&] {
      const int page = doc->circuit.FindTextPageIndex(0);
      const CircuitPage* p = doc->circuit.GetPage(0, page);
      return p ? CCirThread::GetPageText(*p) : std::string();
    };
    ASSERT_NE(PageText().find(".define OUT 5"), std::string::npos) << PageText();
    ASSERT_TRUE(user.FindMenuItem("Edit", "Rename Defines").enabled);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Rename Defines"));
    EXPECT_NE(PageText().find(".define _OUT 5"), std::string::npos) << PageText();
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Rename Defines"));
    EXPECT_NE(PageText().find(".define OUT 5"), std::string::npos) << PageText();
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
