/*
 * Runs the data reduction dialog to completion with scripted clicks and checks the request it
 * fills in. Each test prepares a request, queues the work to be done on the open dialog, and then
 * calls RunReduceDataDialog, which returns once that work has pressed OK. The queueing must come
 * first, because the run call does not return while the dialog is open.
 */
#include "desktop/gui/reduce_data_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <functional>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "desktop/gui/dialog_placement.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/input_dialogs.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class ReduceDataDlgTest : public QtAppTest {
 protected:
  void SetUp() override {
    Services::SetDialogs(&dialogs_);
    Services::SetReportHost(&report_);
  }
  // The work must end by closing the dialog, or the run call that waits for it will not return.
  static void WhenOpen(std::function<void(CReduceDataDlg&)> work) {
    // The work is captured by value, since WhenOpen has returned long before the timer fires
    // inside the dialog's event loop.
    QTimer::singleShot(0, [work] {
      auto* dialog = dynamic_cast<CReduceDataDlg*>(TopOpenDialog());
      ASSERT_NE(dialog, nullptr);
      work(*dialog);
    });
  }
  static QComboBox* Combo(CDialog2& d, int id) { return d.Item<QComboBox>(id); }
  static QAbstractButton* Button(CDialog2& d, int id) { return d.Item<QAbstractButton>(id); }

  // Declared first, so it is destroyed last, after both service objects below.
  ScopedServicesReset reset_;
  WindowSmallDialogs dialogs_;
  doubles::RecordingReportHost report_;
};

TEST_F(ReduceDataDlgTest, PromptShowsTheCountAndReadsATypedChoice) {
  ReduceDataRequest request;
  request.message = "There are 2,500,000 data points.";
  request.plotEvery = 2;
  WhenOpen([](CReduceDataDlg& d) {
    EXPECT_EQ(d.Item<QLabel>(kReduceMessage)->text(), QStringLiteral("There are 2,500,000 data points."));
    ASSERT_NE(Combo(d, kReducePlotEvery), nullptr);
    EXPECT_EQ(Combo(d, kReducePlotEvery)->count(), kReduceChoiceCount);
    EXPECT_EQ(Combo(d, kReducePlotEvery)->currentText(), QStringLiteral("2nd"));
    // The typed number needs no ordinal ending: a plain 25 is read back as 25, although the listed
    // choice is shown as "2nd".
    Combo(d, kReducePlotEvery)->setEditText(QStringLiteral("25"));
    Button(d, kReduceDontAsk)->click();
    Button(d, kIdOk)->click();
  });
  EXPECT_EQ(RunReduceDataDialog(&request), kIdOk);
  EXPECT_EQ(request.plotEvery, 25);
  EXPECT_EQ(request.dontAsk, 1);
  // The position is kept under "Reduce".
  EXPECT_NE(DialogPositionRecord(kReducePositionName)->x, -1);
}

TEST_F(ReduceDataDlgTest, SettingsFollowTheRadioButtons) {
  ReduceDataRequest request;
  request.templateId = kReduceSettingsTemplate;
  request.plotEvery = 7;  // not in the list: shown as typed text
  request.saveEvery = 100;
  request.hasData = 1;
  // Neither 0 nor 1, so a callback that never ran can be told from one that reported off.
  int written = -1;
  request.discardChanged = [&written](int on) { written = on; };
  WhenOpen([&written](CReduceDataDlg& d) {
    EXPECT_EQ(Combo(d, kReducePlotEvery)->currentText(), QStringLiteral("7th"));
    EXPECT_EQ(Combo(d, kReduceSaveEvery)->currentText(), QStringLiteral("100th"));
    EXPECT_TRUE(Button(d, kReduceThinNow)->isChecked());
    // The save choice is disabled as long as thinning now is selected; keeping the settings
    // enables it.
    EXPECT_FALSE(Combo(d, kReduceSaveEvery)->isEnabled());
    Button(d, kReduceKeepSettings)->click();
    EXPECT_FALSE(Button(d, kReduceThinNow)->isChecked());
    EXPECT_TRUE(Combo(d, kReduceSaveEvery)->isEnabled());
    Button(d, kReduceDiscardPoints)->click();
    EXPECT_EQ(written, 1);  // at once, before OK
    // Index 4 is the fifth entry and stands for 5, which replaces the 100 the request came with.
    Combo(d, kReduceSaveEvery)->setCurrentIndex(4);
    Button(d, kIdOk)->click();
  });
  EXPECT_EQ(RunReduceDataDialog(&request), kIdOk);
  // A value outside the list survives the trip through the text "7th" unchanged.
  EXPECT_EQ(request.plotEvery, 7);
  EXPECT_EQ(request.saveEvery, 5);
  EXPECT_EQ(request.thinNow, 0);
}

}  // namespace
}  // namespace orvx
