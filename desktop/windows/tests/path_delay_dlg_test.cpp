// The path-delay dialog over the path table of a small digital network.
// The network fixture comes before any Qt header: its sources name members
// "slots", which Qt defines as a macro.
#include "digital/stimulus.h"
#include "digital/tests/network_fixture.h"
// clang-format off
#include "desktop/windows/analysis/path_delay_dlg.h"
#include "desktop/gui/tests/golden_image.h"
// clang-format on

#include <gtest/gtest.h>

#include <QApplication>
#include <QTreeWidget>

namespace orvx::testing {
namespace {

// Joins the digital network fixture with the QApplication that widgets need. The application is
// made once for the suite, not for each test.
class PathDelayDlgTest : public DigitalNetworkTest {
 protected:
  static void SetUpTestSuite() {
    // Qt reads this variable when the QApplication is constructed, so it is set first. A value
    // from the environment wins; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt allows one application object per process. If another suite has left one, it is used and
    // app_ stays null, so the teardown deletes nothing that this suite did not create.
    if (!QApplication::instance()) app_ = new QApplication(argc_, argv_);
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }

  // Builds node 1 to inverter to node 2, then a buffer to node 3 and another to node 4. The
  // fan-out at node 2 gives two paths, hence two rows.
  std::vector<PathRowTexts> FanOutRows() {
    // A stimulus drives an inverter whose output two buffers read.
    auto gate = [](int type, std::vector<int> in, std::vector<int> out) {
      GateSpec g;
      g.type = type;
      g.inputs = std::move(in);
      g.outputs = std::move(out);
      g.delays = {1, 2, 3, 10, 20, 30};
      g.select = 2;
      return g;
    };
    GateSpec stim;
    stim.type = kTypeStim;
    stim.kind = kKindNone;
    stim.outputs = {1};
    DigitalNetwork& n =
        Build(4, {stim, gate(kTypeInv, {1}, {2}), gate(kTypeBuf, {2}, {3}), gate(kTypeBuf, {2}, {4})});
    PathTable table = BuildPathTable(n, 0, 0);
    // The delays are computed into the table before the rows are formatted from it.
    ComputePathDelays(n, table);
    std::vector<PathRowTexts> rows;
    for (std::size_t i = 0; i < table.rows.size(); ++i)
      rows.push_back(FormatPathRow(t, n, table.rows[i], static_cast<int>(i), 3, 'E'));
    return rows;
  }

 private:
  // QApplication keeps a reference to argc and uses argv for its whole life, so both are static
  // members and not locals of the set-up.
  static inline int argc_ = 1;
  static inline char name_[] = "orvx_windows_tests";
  static inline char* argv_[] = {name_, nullptr};
  static inline QApplication* app_ = nullptr;
};

TEST_F(PathDelayDlgTest, ListsEveryPathAndHighlightsTheSelectedRow) {
  GoldenStyleScope style;
  const std::vector<PathRowTexts> rows = FanOutRows();
  ASSERT_EQ(rows.size(), 2u);
  // -1 is no valid row, so the 1 expected at the end can come only from the callback.
  int highlighted = -1;
  PathDelayActions actions;
  actions.highlight = [&](int row) { highlighted = row; };
  CPathDelayDlg dialog(rows, actions, nullptr);
  dialog.Initialize();
  QTreeWidget* list = dialog.Item<QTreeWidget>(kPathDelayList);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->columnCount(), 4);
  EXPECT_EQ(list->headerItem()->text(0).toStdString(), "No.");
  EXPECT_EQ(list->headerItem()->text(3).toStdString(), "HL-Delay");
  ASSERT_EQ(list->topLevelItemCount(), 2);
  for (int r = 0; r < 2; ++r) {
    const auto& want = rows[static_cast<std::size_t>(r)];
    QTreeWidgetItem* item = list->topLevelItem(r);
    EXPECT_EQ(item->text(0).toStdString(), want.number);
    EXPECT_EQ(item->text(1).toStdString(), want.path);
    EXPECT_EQ(item->text(2).toStdString(), want.rise);
    EXPECT_EQ(item->text(3).toStdString(), want.fall);
  }
  // Both paths run through the same three-gate prefix: "##### " per unnamed gate.
  EXPECT_EQ(list->topLevelItem(0)->text(1).toStdString(), "##### ##### ##### ");
  EXPECT_EQ(list->topLevelItem(0)->text(0).toStdString(), "0000");
  // The dialog is shown and its pending events handled before the grab, so that layout and
  // painting are done when the image is compared.
  dialog.show();
  QApplication::processEvents();
  EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "path_delay_fan_out.png"));
  // Changing the current item from code is enough to reach the highlight action; no mouse click is
  // simulated.
  list->setCurrentItem(list->topLevelItem(1));
  EXPECT_EQ(highlighted, 1);
}

TEST_F(PathDelayDlgTest, ButtonsReachTheOwnerAndAnEmptyListPrintsNothing) {
  int colours = 0, helps = 0, prints = 0;
  PathDelayActions actions;
  actions.chooseColour = [&] { ++colours; };
  actions.help = [&] { ++helps; };
  // Adds up rows, not calls: the empty dialog must leave the sum at 0, and the two-row dialog
  // later brings it to 2.
  actions.print = [&](const std::vector<PathRowTexts>& r) { prints += static_cast<int>(r.size()); };
  CPathDelayDlg empty({}, actions, nullptr);
  empty.Initialize();
  for (int id : {kPathDelayColour, kPathDelayHelp, kPathDelayPrint}) EXPECT_TRUE(empty.OnCommand(id));
  EXPECT_EQ(colours, 1);
  EXPECT_EQ(helps, 1);
  EXPECT_EQ(prints, 0);
  CPathDelayDlg full(FanOutRows(), actions, nullptr);
  full.Initialize();
  full.OnCommand(kPathDelayPrint);
  EXPECT_EQ(prints, 2);
}

// One dialog at a time: while it is open, a further Open returns the same pointer and the rows
// passed with it are not shown.
TEST_F(PathDelayDlgTest, ASecondOpenRequestBringsTheOpenDialogToTheFront) {
  CPathDelayDlg* first = CPathDelayDlg::Open(FanOutRows(), {}, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(CPathDelayDlg::Current(), first);
  CPathDelayDlg* second = CPathDelayDlg::Open({}, {}, nullptr);
  EXPECT_EQ(second, first);
  EXPECT_EQ(first->List()->topLevelItemCount(), 2);  // its rows stay
  // Deleting the dialog must also clear Current, or a later Open could return a dangling pointer.
  delete first;
  EXPECT_EQ(CPathDelayDlg::Current(), nullptr);
}

}  // namespace
}  // namespace orvx::testing
