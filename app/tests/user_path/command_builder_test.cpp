// The command builder as a user meets it: Build Command on the Edit menu
// of a schematic opens it on the .MEASURE page; the user composes a 10-90 %
// rise time with its lists and edits, OK puts it on the page as a grid text
// (on the Text page, at the caret)
// under one undo step, a save writes the statement, and a transient run
// measures it (tau ln 9 of the RC stage). A .WARNING built on its page fires
// in the run and is listed on the schematic. Cancel leaves the schematic as it
// was; another command chosen in the list writes that command. From a grid
// text's sheet the builder works on the sheet's text: its bold button makes
// the keywords bold and turns the sheet to formatted text.
#include <gtest/gtest.h>
#include <strings.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/user_path/sheet_driver.h"
#include "app/tests/user_path/tab_bar_clicks.h"
#include "app/tests/user_path/text_fit.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "circuit/cir_thread.h"
#include "circuit/grid_text.h"
#include "circuit/sections.h"
#include "core/commands/command_ids.h"
#include "core/numbers/engineering_numbers.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/schematic_render/grid_text_sheet.h"
#include "desktop/windows/dialogs/command_builder_dlg.h"
#include "desktop/windows/frame/window_tool_bar.h"

namespace orvx::testing {
namespace {

class CommandBuilderPath : public UserPathFixture {
 protected:
  // The example with its numeric output listing the measurements.
  std::string MeasuredExample() {
    std::string text = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
    const std::string off = "Num Out Write Measurement Values=False";
    const std::size_t at = text.find(off);
    if (at != std::string::npos) text.replace(at, off.size(), "Num Out Write Measurement Values=True");
    dir_.Write("rc_lowpass_schematic.cir", text);
    return dir_.Path("rc_lowpass_schematic.cir");
  }
  static CCirWindowView* CircuitView(UserPath& user) {
    CCirWindowView* view = nullptr;
    user.WaitUntil([&] {
      for (QWidget* w : QApplication::allWidgets())
        if (auto* v = dynamic_cast<CCirWindowView*>(w); v && v->isVisible()) view = v;
      return view != nullptr;
    });
    return view;
  }
  static int GridTexts(CCirWindowView* view) {
    int n = 0;
    for (CNode* node = view->Document()->circuit.gridTexts.head; node; node = node->next) ++n;
    return n;
  }
  static const GridTextItem* LastGridText(CCirWindowView* view) {
    return static_cast<const GridTextItem*>(view->Document()->circuit.gridTexts.tail);
  }
  // Runs the menu item and, while its builder is up, the steps on it.
  static void WithBuilder(UserPath& user, const std::string& title, const std::string& item,
                          const std::function<void(CBuildCommandDlg&)>& steps) {
    bool done = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
      if (done) return;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = dynamic_cast<CBuildCommandDlg*>(w); dialog && dialog->isVisible()) {
          done = true;
          steps(*dialog);
          return;
        }
    });
    driver.start(20);
    ASSERT_TRUE(user.ChooseMenu(title, item));
    EXPECT_TRUE(user.WaitUntil([&] { return done; }, 3000));
    driver.stop();
  }
  // Picks a list entry with the keys a user presses on the focused list.
  static void Pick(CBCCommandDlg* page, int id, const QString& text) {
    auto* combo = page->Item<QComboBox>(id);
    ASSERT_NE(combo, nullptr) << id;
    ASSERT_GE(combo->findText(text), 0) << text.toStdString();
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_End);
    QTest::keyClick(combo, Qt::Key_Home);
    while (combo->currentText() != text && combo->currentIndex() < combo->count() - 1)
      QTest::keyClick(combo, Qt::Key_Down);
  }
  static void Type(CBCCommandDlg* page, int id, const char* text) {
    auto* edit = page->Item<QLineEdit>(id);
    ASSERT_NE(edit, nullptr) << id;
    ASSERT_TRUE(edit->isVisible()) << id;
    edit->setFocus();
    QTest::keyClicks(edit, text);
  }
  static void ClickButton(QWidget* dialog, const QString& text) {
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
      if (b->text() == text && b->isVisible()) {
        QTest::mouseClick(b, Qt::LeftButton);
        return;
      }
    ADD_FAILURE() << "no button " << text.toStdString();
  }
  // The value listed for the measurement in a numeric output's ".Measure" table.
  static bool MeasuredValue(const std::string& output, const std::string& name, double* value) {
    const std::size_t table = output.find("\n.Measure\n");
    if (table == std::string::npos) return false;
    std::istringstream lines(output.substr(table + 10));
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string first, second;
      fields >> first >> second;
      if (first.empty()) break;
      if (strcasecmp(first.c_str(), name.c_str()) == 0) {
        int error = 0;
        *value = ParseNumber(second.c_str(), &error);
        return error == 0;
      }
    }
    return false;
  }
};

TEST_F(CommandBuilderPath, MeasureBuiltFromTheMenuRunsAndIsSaved) {
  const std::string file = MeasuredExample();
  const std::string output = dir_.Path("rc_lowpass_schematic.TNO");
  const std::string expected =
      ".MEASURE TRAN trise TRIG V(OUT) VAL=0.825 RISE=1 TARG V(OUT) VAL=1.425 RISE=1";
  const std::string warning = ".WARNING TRAN \"hot\" \"OUT above 1.4\" V(OUT)>1.4";
  std::string previewAtOpen, previewBeforeOk, previewOther;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = CircuitView(user);
    ASSERT_NE(view, nullptr);
    const int textsBefore = GridTexts(view);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Edit", "Build Command").enabled; }));

    // Cancel after edits: nothing changes.
    WithBuilder(user, "Edit", "Build Command", [&](CBuildCommandDlg& dialog) {
      Type(dialog.Page(0), 24413, "m9");
      ClickButton(&dialog, "Cancel");
    });
    EXPECT_EQ(GridTexts(view), textsBefore);
    // The window bar carries the same command (its button may lie past the
    // bar's end, in the bar's extension), enabled as the menu item is.
    QToolButton* button = nullptr;
    for (QWidget* w = view; w && !button; w = w->parentWidget())
      if (auto* frame = qobject_cast<QMdiSubWindow*>(w))
        for (CWindowToolBar* bar : WindowBarsOf(frame))
          if (!button) button = bar->Button(kCmdBuildCommand);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());

    // On the Text page the command goes in at the caret, on its own line.
    CCirTabBar* tabs = view->TabBar(0);
    ASSERT_NE(tabs, nullptr);
    const QPoint textTab = TabCentre(tabs, "Text");
    ASSERT_NE(textTab.x(), -1);
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, textTab);
    CCirThread& circuit = view->Document()->circuit;
    ASSERT_TRUE(user.WaitUntil([&] {
      const CircuitPage* page = circuit.GetCurrentPageOfView(0);
      return page && page->Type == kPageText;
    }));
    CTxtEdit* textPage = circuit.GetCurrentPageOfView(0)->textWindow;
    ASSERT_NE(textPage, nullptr);
    const std::string pageBefore = textPage->GetText();
    WithBuilder(user, "Edit", "Build Command", [&](CBuildCommandDlg& dialog) {
      Pick(dialog.Page(0), kIdCommandList, ".DEFINE");
      Type(dialog.Page(2), 24487, "RSPARE");
      Type(dialog.Page(2), 24488, "2k");
      ClickButton(&dialog, "OK");
    });
    EXPECT_NE(textPage->GetText().find("\r\n.DEFINE RSPARE 2k\r\n"), std::string::npos)
        << textPage->GetText();
    EXPECT_EQ(textPage->GetText().size(), pageBefore.size() + 21);
    EXPECT_EQ(GridTexts(view), textsBefore);
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, TabCentre(tabs, "Main"));
    ASSERT_TRUE(user.WaitUntil([&] { return circuit.GetCurrentPageOfView(0)->Type == kPageSchematic; }));

    // The rise time composed on the .MEASURE page.
    WithBuilder(user, "Edit", "Build Command", [&](CBuildCommandDlg& dialog) {
      previewAtOpen = dialog.PreviewText();
      CBCCommandDlg* page = dialog.Page(0);
      EXPECT_TRUE(page->isVisible());
      EXPECT_FALSE(dialog.GetDlgItem(kIdCommandBold)->isEnabled());
      Pick(page, 24404, "TRAN");
      Type(page, 24413, "trise");
      Pick(page, 24414, "TRIG");
      Type(page, 24415, "V(OUT)");
      Type(page, 24417, "0.825");
      Pick(page, 24418, "RISE");
      Type(page, 24419, "1");
      Pick(page, 24436, "TARG");
      Type(page, 24437, "V(OUT)");
      Pick(page, 24438, "VAL");
      Type(page, 24439, "1.425");
      Pick(page, 24441, "RISE");
      Type(page, 24442, "1");
      previewBeforeOk = dialog.PreviewText();
      ClickButton(&dialog, "OK");
    });
    ASSERT_EQ(GridTexts(view), textsBefore + 1);
    const GridTextItem* made = LastGridText(view);
    EXPECT_EQ(std::string(made->block.text), expected);
    // 24 units in from the pane's origin, on the grid.
    EXPECT_EQ(made->x % 8, 0);
    EXPECT_EQ(made->y % 8, 0);
    EXPECT_TRUE(user.FindMenuItem("Edit", "Undo Build Command").found);

    // Another command picked in the list writes that command.
    WithBuilder(user, "Edit", "Build Command", [&](CBuildCommandDlg& dialog) {
      Pick(dialog.Page(0), kIdCommandList, ".PARAMETERS");
      CBCCommandDlg* page = dialog.Page(4);
      EXPECT_TRUE(page->isVisible());
      Type(page, 24502, "RV");
      Type(page, 24510, "1k");
      previewOther = dialog.PreviewText();
      ClickButton(&dialog, "OK");
    });
    EXPECT_EQ(std::string(LastGridText(view)->block.text), ".PARAMETERS(RV=1k)");

    // A warning that fires once the output passes 1.4 V.
    WithBuilder(user, "Edit", "Build Command", [&](CBuildCommandDlg& dialog) {
      Pick(dialog.Page(0), kIdCommandList, ".WARNING");
      CBCCommandDlg* page = dialog.Page(1);
      Pick(page, 24404, "TRAN");
      Type(page, 24471, "hot");
      Type(page, 24472, "OUT above 1.4");
      Type(page, 24473, "V(OUT)>1.4");
      ClickButton(&dialog, "OK");
    });
    EXPECT_EQ(std::string(LastGridText(view)->block.text), warning);

    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    // The run measures it: the stage's time constant is (1k || 3k) 1u.
    ASSERT_NE(RunSchematicTransientFromLimits(user), nullptr);
    ASSERT_TRUE(
        user.WaitUntil([&] { return ReadWholeFile(output).find("\n.Measure\n") != std::string::npos; }));
    user.Pump(200);
    double rise = 0;
    ASSERT_TRUE(MeasuredValue(ReadWholeFile(output), "trise", &rise)) << ReadWholeFile(output);
    EXPECT_NEAR(rise, 0.75e-3 * std::log(9.0), 0.75e-3 * std::log(9.0) * 0.005);
    // The fired warning is listed on the schematic.
    bool listed = false;
    for (CNode* node = view->Document()->circuit.gridTexts.head; node; node = node->next) {
      const char* text = static_cast<const GridTextItem*>(node)->block.text;
      listed = listed || (text && std::string(text).find("OUT above 1.4 at T=") != std::string::npos);
    }
    EXPECT_TRUE(listed);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(previewAtOpen, ".MEASURE <name> <expr>");
  EXPECT_EQ(previewBeforeOk, expected);
  EXPECT_EQ(previewOther, ".PARAMETERS(RV=1k)");
  const std::string saved = ReadWholeFile(file);
  EXPECT_NE(saved.find(expected), std::string::npos);
  EXPECT_NE(saved.find(".PARAMETERS(RV=1k)"), std::string::npos);
  EXPECT_NE(saved.find("OUT above 1.4"), std::string::npos);
  EXPECT_NE(saved.find(".DEFINE RSPARE 2k"), std::string::npos);
}

TEST_F(CommandBuilderPath, BuildCommandOnAGridTextSheet) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string expected = ".MEASURE tavg AVG V(OUT) FROM=1m TO=2m";
  bool enabled = false, bold = false;
  std::string sheetText;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = CircuitView(user);
    ASSERT_NE(view, nullptr);
    QToolButton* textTool = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      textTool = WindowBarButton(view, kCmdText);
      return textTool && textTool->isEnabled();
    }));
    user.Click(textTool, textTool->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return view->Document()->tool == kCmdText; }, 3000));
    const int before = GridTexts(view);
    SheetDriver sheet({[&](QWidget* s) {
                         auto* bar = s->findChild<QToolBar*>();
                         QAction* build =
                             bar ? bar->findChild<QAction*>(QString::number(kCmdBuildCommand)) : nullptr;
                         if (!build || !bar->isVisible()) return false;
                         enabled = build->isEnabled();
                         // The builder runs modally inside the click.
                         QTimer driver;
                         bool done = false;
                         QObject::connect(&driver, &QTimer::timeout, [&] {
                           for (QWidget* w : QApplication::topLevelWidgets())
                             if (auto* dialog = dynamic_cast<CBuildCommandDlg*>(w);
                                 dialog && dialog->isVisible() && !done) {
                               done = true;
                               CBCCommandDlg* page = dialog->Page(0);
                               Type(page, 24413, "tavg");
                               Pick(page, 24414, "AVG");
                               Type(page, 24415, "V(OUT)");
                               Type(page, 24427, "1m");
                               Type(page, 24428, "2m");
                               bold = dialog->GetDlgItem(kIdCommandBold)->isEnabled();
                               QTest::mouseClick(dialog->Item<QPushButton>(kIdCommandBold), Qt::LeftButton);
                               ClickButton(dialog, "OK");
                             }
                         });
                         driver.start(20);
                         QTest::mouseClick(bar->widgetForAction(build), Qt::LeftButton);
                         driver.stop();
                         if (auto* rich = s->findChild<QTextEdit*>("2348"); rich && rich->isVisible())
                           sheetText = rich->toPlainText().toStdString();
                         return true;
                       },
                       [](QWidget* s) { return ClickOKLater(s); }},
                      "Grid Text");
    user.Click(view, QPoint(300, 280));
    ASSERT_TRUE(user.WaitUntil([&] { return sheet.Done(); }));
    ASSERT_EQ(GridTexts(view), before + 1);
    const GridTextItem* made = LastGridText(view);
    EXPECT_EQ(std::string(made->block.text), expected);
    EXPECT_NE(made->block.richText, nullptr);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(enabled);
  EXPECT_TRUE(bold);
  // The bold button turned the sheet to formatted text.
  EXPECT_EQ(sheetText, expected);
  const std::string saved = ReadWholeFile(file);
  const std::size_t section = saved.find("[Grid Text]\r\nText=\"" + expected + "\"\r\nRTF=");
  ASSERT_NE(section, std::string::npos) << saved;
  const std::string rtf = saved.substr(section, saved.find("\r\n", section + 60) - section);
  for (const char* keyword : {"\\b .MEASURE}", "\\b AVG}", "\\b FROM}", "\\b TO}"})
    EXPECT_NE(rtf.find(keyword), std::string::npos) << keyword << " in " << rtf;
  EXPECT_EQ(rtf.find("\\b V(OUT)"), std::string::npos) << rtf;
}

// Every page's labels show whole ("Number:", "Distribution:" and
// "Tolerance:" of the .DEFINE page among them), each command chosen in the
// command list as a user does.
TEST_F(CommandBuilderPath, EveryPagesLabelsShowWhole) {
  const std::string file = MeasuredExample();
  QStringList seen;
  std::vector<std::string> cut;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NE(CircuitView(user), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Edit", "Build Command").enabled; }));
    WithBuilder(user, "Edit", "Build Command", [&](CBuildCommandDlg& dialog) {
      auto* commands = dialog.CurrentPage()->Item<QComboBox>(24401);
      ASSERT_NE(commands, nullptr);
      QStringList entries;
      for (int i = 0; i < commands->count(); ++i) entries << commands->itemText(i);
      for (const QString& entry : entries) {
        Pick(dialog.CurrentPage(), 24401, entry);
        QApplication::processEvents();
        for (QLabel* label : dialog.CurrentPage()->findChildren<QLabel*>()) {
          if (!label->isVisible() || label->text().isEmpty()) continue;
          seen << label->text();
          if (!LabelShowsWhole(label)) cut.push_back(entry.toStdString() + " " + label->text().toStdString());
        }
      }
      ClickButton(&dialog, "Cancel");
    });
  });
  EXPECT_EQ(status, 0);
  for (const char* text : {"Number:", "Distribution:", "Tolerance:"})
    EXPECT_TRUE(seen.contains(text)) << text;
  std::string all;
  for (const std::string& c : cut) all += c + "; ";
  EXPECT_TRUE(cut.empty()) << all;
}

}  // namespace
}  // namespace orvx::testing
