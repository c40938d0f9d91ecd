// The waveform buffer manager as a user opens it from a plot: Ctrl+Shift+B
// in the transient plot opens it with its preview, a plot view hosted in
// the dialog's plot control.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <string>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/shown_plot_grid.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "core/commands/command_ids.h"
#include "core/lists/doc_list.h"
#include "core/tests/file_test_util.h"
#include "engine/context/documents.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/windows/analysis/waveform_buffer_dlg.h"

namespace orvx::testing {
namespace {

// Opens the program on a copy of an example schematic, runs its transient, and presses the
// shortcut in the visible plot pane. A handler armed before the key press looks at the modal
// dialog, notes what it finds in a local record and closes it. The expectations on that record
// come after the program run has returned.
class WaveformBufferPath : public UserPathFixture {};

TEST_F(WaveformBufferPath, TheManagersPreviewIsAPlotViewOverItsControl) {
  const std::string source = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
  const std::string file = dir_.Write("rc_lowpass_schematic.cir", source);
  // Plain values are copied out because the dialog is closed before they are checked.
  struct Seen {
    bool opened = false;
    int kind = 0, tool = 0, flags = 0;
    bool hostIsControl = false, overControl = false, nextToList = false;
  } seen;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CPlotSplitterWnd* splitter = RunTransientFromTheMenu(user);
    // A failed ASSERT leaves only this lambda, so the checks after Run still execute.
    ASSERT_NE(splitter, nullptr);
    CPlotViewWnd* plot = nullptr;
    for (QWidget* w : splitter->findChildren<QWidget*>())
      if (auto* pane = dynamic_cast<CPlotViewWnd*>(w); pane && pane->isVisible()) plot = pane;
    ASSERT_NE(plot, nullptr);
    user.Pump(200);
    // The manager is modal: looked at while it shows, then closed.
    WhenShown manager("Waveform Buffers", [&](QWidget* w) {
      auto* dialog = dynamic_cast<CWaveformBufferDlg*>(w);
      if (!dialog) return;
      seen.opened = true;
      CPlotControl* control = dialog->PlotControl();
      CControlG2DViewBuffer* view = dialog->Preview();
      // If the control, preview or document is missing, the fields below stay zero or false and
      // the final expectations fail without a null dereference.
      if (control && view && control->Document()) {
        seen.kind = view->viewKind;
        seen.tool = control->Document()->tool;
        seen.flags = control->Document()->flags;
        seen.hostIsControl = view->host == control && view->view.doc == control->Document();
        seen.overControl =
            view->isVisible() && view->geometry() == control->geometry() && control->objectName() == "1006";
        // QRect's bottom() is top + height - 1, so a list at top 10 with height 100 ends at 109
        // and a view starting at 110 passes.
        seen.nextToList = dialog->List() && view->geometry().top() > dialog->List()->geometry().bottom();
      }
      // Reached even when the preview was missing, so the modal dialog still gets closed.
      if (QPushButton* close = Named<QPushButton>(dialog, "Close")) QTest::mouseClick(close, Qt::LeftButton);
    });
    user.Click(plot, QPoint(plot->width() / 2, plot->height() / 2));
    user.Key(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(user.WaitUntil([&] { return seen.opened; }, 5000));
  });
  EXPECT_EQ(status, 0);
  ASSERT_TRUE(seen.opened);
  EXPECT_EQ(seen.kind, kKindDialogPlotView);
  EXPECT_EQ(seen.tool, kCmdSelect);
  EXPECT_NE(seen.flags & kDocSelectableObjects, 0);
  EXPECT_TRUE(seen.hostIsControl);
  EXPECT_TRUE(seen.overControl);
  EXPECT_TRUE(seen.nextToList);
}

}  // namespace
}  // namespace orvx::testing
