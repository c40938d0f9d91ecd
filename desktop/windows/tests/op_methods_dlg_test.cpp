// The operating-point methods dialog on screen: its lists after a timing
// test, the buttons' effect and Cancel.
#include "desktop/windows/analysis/op_methods_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "engine/context/documents.h"
#include "desktop/gui/bmp_button.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

// Runs the dialog on a real document's method list, with the timing run replaced by a hook that
// supplies fixed times and counts. Rows reads a list box in display order, tabs included, so one
// comparison covers the order, times and counts. The hooks are global, so SetUp installs them and
// TearDown clears them before the document goes.
std::vector<std::string> Rows(QListWidget* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
  return out;
}

class OPMethodsDlgTest : public QtAppTest {
 protected:
  void SetUp() override {
    doc = NewCTDocument(1);
    ASSERT_NE(doc, nullptr);
    // The current analysis is a transient.
    SetOPMethodModesSource([](const CThread&) { return OPMethodModes{false, false, -1, 0}; });
    plot.ownerDoc = doc;
    // The test's run as the engine leaves it with a clock that gave these
    // times; Junction Gmin Stepping failed.
    SetOPMethodsTestRun([](CG2DDoc& p, int, bool) {
      // Both arrays are indexed by method number, not by place in the list: method 1 took 35 ms
      // with a count of 140. The time -2 marks the failed method 3.
      ReorderMethodsByTime(*GetCurrentOPMethodList(GetDocThread(p.ownerDoc)), {120, 35, 2250, -2, 480},
                           {12, 140, 96, 0, 310});
    });
  }
  void TearDown() override {
    SetOPMethodsTestRun(nullptr);
    SetOPMethodModesSource(nullptr);
    // The plot outlives the document deleted next, so its pointer is cleared first.
    plot.ownerDoc = nullptr;
    delete doc;
  }
  CCTDoc* doc = nullptr;
  CG2DDoc plot;
};

TEST_F(OPMethodsDlgTest, TestShowsTheFailureLast) {
  GoldenStyleScope style;
  OPMethodList& list = doc->opMethods[0];
  // Methods 1 and 0 are in use, in that order; -1 marks a free place, which leaves three methods
  // available.
  list = OPMethodList{{1, 0, -1, -1, -1}, {}, {}};
  OPMethodsDialogState state(&list, &plot, 0, false);
  COperatingPointMethodsDlg dialog(nullptr, state);
  dialog.Initialize();
  auto* ordered = dialog.Item<CListBox2>(kOPMethodsOrderedList);
  auto* available = dialog.Item<CListBox2>(kOPMethodsAvailableList);
  ASSERT_TRUE(ordered && available);
  EXPECT_EQ(Rows(ordered),
            (std::vector<std::string>{"Source Stepping\t0\t0", "Standard Newton-Raphson\t0\t0"}));
  EXPECT_EQ(available->count(), 3);
  EXPECT_TRUE(dialog.Item<CBmpButton>(kOPMethodsAdd)->isEnabled());

  dialog.OnCommand(kOPMethodsTest);
  // Times are kept in milliseconds and shown in seconds, shortest first: 35 gives 0.035 and 2250
  // gives 2.25. The failed method goes last although -2 is the smallest number.
  EXPECT_EQ(Rows(ordered),
            (std::vector<std::string>{"Source Stepping\t0.035\t140", "Standard Newton-Raphson\t0.12\t12",
                                      "Pseudo Transient\t0.48\t310", "Diagonal Gmin Stepping\t2.25\t96",
                                      "Junction Gmin Stepping\tFail\t0"}));
  EXPECT_EQ(available->count(), 0);
  EXPECT_FALSE(dialog.Item<CBmpButton>(kOPMethodsAdd)->isEnabled());
  EXPECT_TRUE(dialog.GetDlgItem(kIdOk)->isEnabled());
  ASSERT_EQ(ordered->tabStops.size(), 2u);
  EXPECT_GT(ordered->tabStops[1], ordered->tabStops[0]);
  dialog.show();
  QApplication::processEvents();
  EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "op_methods_after_test.png"));

  // Down moves the selected method and keeps it selected.
  ordered->setCurrentRow(0);
  dialog.OnCommand(kOPMethodsDown);
  EXPECT_EQ(ordered->currentRow(), 1);
  EXPECT_EQ(list.Method[0], 0);
  EXPECT_EQ(list.Method[1], 1);
  // The time moves with its method: the 35 ms of method 1 are now in place 1.
  EXPECT_EQ(list.TimeMs[1], 35);
  // Cancel brings back the list as it was before the dialog, undoing the timing test as well as
  // the move: place 2 is free again and the times are 0.
  dialog.reject();
  EXPECT_EQ(list.Method[0], 1);
  EXPECT_EQ(list.Method[2], -1);
  EXPECT_EQ(list.TimeMs[0], 0);
}

}  // namespace
}  // namespace orvx
