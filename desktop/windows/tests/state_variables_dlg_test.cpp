// The state-variables editor's window over a recording owner.
#include "desktop/windows/analysis/state_variables_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>

#include "engine/devices/modes.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "shell/settings/settings_file.h"
#include "desktop/windows/frame/desktop_dialog_host.h"
#include "desktop/windows/frame/status_bar2.h"

namespace orvx {
namespace {

// Stands in for the circuit and logs each edit or command as a short string, so one comparison
// checks content and order together. The index in an edit counts from 1: a new voltage in table
// row 1 is logged as "V2=...".
struct RecordingOwner : IStateVariablesOwner {
  int analysisKind = kAnalysisTransient;
  int analogNodes = 3, branches = 2, digitalNodes = 0;
  std::vector<std::string> calls;
  std::string Title() override { return "Time =1e-06"; }
  StateRowsLayout Layout() override {
    // Computed from the counts at each call, so a test can change analogNodes and then Refresh an
    // open dialog.
    return LayoutStateRows(analogNodes, branches, digitalNodes, analysisKind);
  }
  std::vector<StateVariablesRow> Rows() override {
    // These three rows are returned whatever the counts say. With analogNodes at 10 the table
    // still has 10 rows, as its row count follows Layout and not the size of this vector.
    std::vector<StateVariablesRow> rows(3);
    rows[0] = {"1", "5", "V1", "-1m", "D1", "1"};
    rows[1] = {"2", "2.5", "V2", "0", "", ""};
    rows[2] = {"OUT", "0", "", "", "", ""};
    return rows;
  }
  void EditVoltage(int k, const std::string& text) override {
    calls.push_back("V" + std::to_string(k) + "=" + text);
  }
  void EditCurrent(int k, const std::string& text) override {
    calls.push_back("I" + std::to_string(k) + "=" + text);
  }
  void EditState(int k, const std::string& text) override {
    calls.push_back("D" + std::to_string(k) + "=" + text);
  }
  void Command(int id) override { calls.push_back(std::to_string(id)); }
};

// A host whose hint bar records the hints shown.
struct RecordingHintHost final : IDialogHost {
  // The bar writes through a pointer into its host's vector, so the host must outlive the dialog.
  // The tests declare the host first, which destroys it last.
  struct Bar final : CHintBar {
    // The widget is a child of the dialog and is deleted with it by Qt; Bar itself does not own
    // it.
    Bar(QWidget* dialog, std::vector<int>* shown) : window(new QWidget(dialog)), shown(shown) {}
    QWidget* Window() override { return window; }
    int Height() override { return 20; }
    void LayOut() override {}
    void ShowPrompt(int id) override { shown->push_back(id); }
    QWidget* window;
    std::vector<int>* shown;
  };
  bool StatusBarShown() override { return true; }
  std::unique_ptr<CHintBar> CreateHintBar(QWidget* dialog) override {
    return std::make_unique<Bar>(dialog, &shown);
  }
  std::vector<int> shown;
};

class StateVariablesDlgTest : public QtAppTest {
 protected:
  // The host pointer is global and refers to a local of the test. Clearing it here also covers a
  // test that an ASSERT ended early.
  void TearDown() override { SetDialogHost(nullptr); }
};

TEST_F(StateVariablesDlgTest, ThreeNodesTwoBranchesShowThreeRowsWithoutAScrollBar) {
  GoldenStyleScope style;
  // The program's own hint bar, as the status bar is on.
  struct StatusBarOn {
    // The member initializer runs before the constructor's body, so saved holds the old setting,
    // and the destructor restores it on every way out of the test.
    bool saved = Settings().statusBarShown;
    StatusBarOn() { Settings().statusBarShown = true; }
    ~StatusBarOn() { Settings().statusBarShown = saved; }
  } statusBarOn;
  DesktopDialogHost host;
  SetDialogHost(&host);
  RecordingOwner owner;
  COpStateVarsDlg dialog(&owner, nullptr);
  dialog.Initialize();
  QTableWidget* table = dialog.Table();
  ASSERT_EQ(table->rowCount(), 3);
  EXPECT_EQ(table->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Time =1e-06");
  EXPECT_EQ(table->item(2, COpStateVarsDlg::kNode)->text().toStdString(), "OUT");
  // An empty cell (no branch in row 3) cannot be edited; a value can.
  EXPECT_FALSE(table->item(2, COpStateVarsDlg::kCurrent)->flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(table->item(0, COpStateVarsDlg::kVoltage)->flags() & Qt::ItemIsEditable);
  dialog.show();
  QApplication::processEvents();
  ASSERT_NE(dialog.HintBar(), nullptr);
  // The cast succeeds only if DesktopDialogHost supplied the program's own status bar class, which
  // PaneText below needs.
  auto* bar = dynamic_cast<CStatusBar2*>(dialog.HintBar()->Window());
  ASSERT_NE(bar, nullptr);
  // The bar runs along the bottom, below the buttons.
  EXPECT_EQ(bar->geometry().bottom(), dialog.height() - 1);
  EXPECT_GT(bar->geometry().top(), dialog.GetDlgItem(kStateVarsClose)->geometry().bottom());
  dialog.HintBar()->ShowPrompt(kStateVarsVoltageHint);
  EXPECT_EQ(bar->PaneText(0), "The node's voltage: type a new value to change it.");
  QApplication::processEvents();
  EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "state_variables_three_rows.png"));
  // Five rows fewer than eight: the table is shorter than with ten rows.
  const int shortHeight = table->height();
  // The same dialog is reused: Refresh must ask for the layout again and switch the scroll bar on.
  owner.analogNodes = 10;
  dialog.Refresh();
  EXPECT_EQ(table->rowCount(), 10);
  EXPECT_EQ(table->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  // At most eight rows are visible, so going from 3 to 10 rows adds 8 - 3 = 5 row heights, and the
  // scroll bar reaches the rest.
  EXPECT_EQ(table->height() - shortHeight, 5 * table->verticalHeader()->defaultSectionSize());
}

TEST_F(StateVariablesDlgTest, HintsFollowTheMouseAndTheCurrentCell) {
  RecordingOwner owner;
  // Makes the layout agree with the digital entry "D1" in row 0, whose state cell is hovered
  // below.
  owner.digitalNodes = 1;
  {
    // Without a status bar there is no hint bar.
    COpStateVarsDlg plain(&owner, nullptr);
    // This dialog must come before SetDialogHost, while no host is installed.
    plain.Initialize();
    EXPECT_EQ(plain.HintBar(), nullptr);
  }
  RecordingHintHost host;
  SetDialogHost(&host);
  COpStateVarsDlg dialog(&owner, nullptr);
  dialog.Initialize();
  dialog.show();
  QApplication::processEvents();
  ASSERT_NE(dialog.HintBar(), nullptr);
  QTableWidget* table = dialog.Table();
  auto hover = [&](int column) {
    // visualItemRect is in viewport coordinates, so the event goes to the viewport and not to the
    // table. The dialog has to be shown first for the cells to have their place.
    const QPoint at = table->visualItemRect(table->item(0, column)).center();
    QMouseEvent move(QEvent::MouseMove, at, table->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &move);
    // -1 means that no hint was ever shown, which keeps it apart from hint 0, the result for the
    // node and branch columns.
    return host.shown.empty() ? -1 : host.shown.back();
  };
  const struct {
    int column, hint;
  } cells[] = {{COpStateVarsDlg::kVoltage, kStateVarsVoltageHint},
               {COpStateVarsDlg::kCurrent, kStateVarsCurrentHint},
               {COpStateVarsDlg::kState, kStateVarsDigitalHint},
               {COpStateVarsDlg::kNode, 0},
               {COpStateVarsDlg::kBranch, 0}};
  for (const auto& cell : cells) EXPECT_EQ(hover(cell.column), cell.hint) << cell.column;
  // Other controls show their own id.
  for (int id : {kStateVarsZero, kStateVarsCreateIc, kStateVarsHelp}) {
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(dialog.GetDlgItem(id), &enter);
    EXPECT_EQ(host.shown.back(), id);
  }
  // Moving between the edits by keyboard shows the hint of the new cell.
  table->setCurrentCell(1, COpStateVarsDlg::kCurrent);
  EXPECT_EQ(host.shown.back(), kStateVarsCurrentHint);
}

TEST_F(StateVariablesDlgTest, EditsAndButtonsReachTheOwner) {
  RecordingOwner owner;
  owner.digitalNodes = 1;
  COpStateVarsDlg dialog(&owner, nullptr);
  dialog.Initialize();
  QTableWidget* table = dialog.Table();
  // Setting an item's text raises the table's change signal just as typing does, so the dialog
  // passes it on without being shown.
  table->item(0, COpStateVarsDlg::kState)->setText("z");
  table->item(1, COpStateVarsDlg::kVoltage)->setText("3.3");
  table->item(0, COpStateVarsDlg::kCurrent)->setText("2m");
  for (int id : {kStateVarsZero, kStateVarsRead, kStateVarsWrite, kStateVarsReport, kStateVarsCreateIc})
    dialog.Item<QPushButton>(id)->click();
  // The exact match also proves that filling the table in Initialize is not reported as edits. Row
  // 0 gives D1 and I1, row 1 gives V2, and the numbers are the button ids in click order.
  EXPECT_EQ(owner.calls,
            (std::vector<std::string>{"D1=z", "V2=3.3", "I1=2m", "5402", "5403", "5404", "5405", "5406"}));
}

TEST_F(StateVariablesDlgTest, ADcSweepTurnsTheStateButtonsAndEditsOff) {
  RecordingOwner owner;
  // Set before the dialog is built, since the buttons are checked straight after Initialize.
  owner.analysisKind = kAnalysisDC;
  COpStateVarsDlg dialog(&owner, nullptr);
  dialog.Initialize();
  for (int id : {kStateVarsZero, kStateVarsRead, kStateVarsWrite, kStateVarsCreateIc}) {
    EXPECT_FALSE(dialog.Item<QPushButton>(id)->isEnabled()) << id;
    // Calls the handler directly, past the disabled button. The owner must still hear nothing, so
    // the dialog has to refuse the command itself.
    dialog.OnCommand(id);
  }
  EXPECT_TRUE(dialog.Item<QPushButton>(kStateVarsReport)->isEnabled());
  EXPECT_TRUE(owner.calls.empty());
  // Row 0 does have a voltage, and the same cell is editable in a transient analysis; here the
  // analysis kind alone locks it.
  EXPECT_FALSE(dialog.Table()->item(0, COpStateVarsDlg::kVoltage)->flags() & Qt::ItemIsEditable);
}

}  // namespace
}  // namespace orvx
