// The waveform buffer manager on screen: renaming into a "#n" name, the
// ticks that protect buffers from Delete, a limit below the memory in use,
// and how the dialog looks with a buffer previewed.
#include "desktop/windows/analysis/waveform_buffer_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QKeyEvent>
#include <QPushButton>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "plots/plot2d/waveform_buffer_curves.h"
#include "desktop/plot_view/plot_view_window.h"
#include "shell/settings/settings_file.h"

namespace orvx {
namespace {

class WaveformBufferDlgTest : public QtAppTest {
 protected:
  void SetUp() override {
    Services::SetReportHost(&host);
    host.mainWindow = true;
    // The list shows the saved time in local time: the image needs one zone.
    if (const char* zone = std::getenv("TZ")) savedZone = zone, hadZone = true;
    setenv("TZ", "UTC", 1);
    tzset();
    for (auto [name, circuit, points] : {std::tuple{"v(out) vs. T", "rc.cir", 200}, {"gain", "amp.cir", 50}}) {
      BufferCurveBranch c;
      c.xExpression = "T";
      c.yExpression = "v(out)";
      c.circuitName = circuit;
      c.style.lineColor = 0xFF0000;
      for (int i = 0; i < points; ++i) {
        c.x.push_back(i * 1e-6);
        c.y.push_back(std::sin(i * 0.1) * (points == 50 ? 0.5 : 1.0));
      }
      ASSERT_EQ(SaveCurveToBuffer(store, c, 0), 0);
      store.SetBufferName(store.Count() - 1, name);
    }
  }
  void TearDown() override {
    Services::SetReportHost(nullptr);
    if (hadZone)
      setenv("TZ", savedZone.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  std::string savedZone;
  bool hadZone = false;

  std::string LineText(CWaveformBufferDlg& d, int i) {
    return d.List()->item(i)->text().toStdString().substr(0, d.List()->item(i)->text().indexOf('\t'));
  }

  doubles::RecordingReportHost host;
  WaveformBufferStore store;
};

TEST_F(WaveformBufferDlgTest, RenameProtectAndLimit) {
  GoldenStyleScope style;
  CWaveformBufferDlg dialog(nullptr, nullptr, 1, kBufferActInPlace, store);
  dialog.Initialize();
  CBufferCheckListBox* list = dialog.List();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 2);
  auto* name = dialog.Item<QLineEdit>(kBufferNameEdit);
  auto* remove = dialog.Item<QPushButton>(kBufferDelete);
  ASSERT_TRUE(name && remove);
  EXPECT_FALSE(name->isEnabled());

  // Typing another buffer's name gives the "#n" form, and the line follows.
  list->item(1)->setSelected(true);
  EXPECT_TRUE(name->isEnabled());
  EXPECT_EQ(name->text().toStdString(), "gain");
  name->setText("V(OUT) vs. t");
  emit name->textEdited(name->text());  // as the user's typing reports it
  EXPECT_EQ(store.buffers[1].name, "V(OUT) vs. t#1");
  EXPECT_EQ(LineText(dialog, 1), "V(OUT) vs. t#1");
  EXPECT_TRUE(list->item(1)->isSelected());

  dialog.show();
  QApplication::processEvents();
  EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "waveform_buffer_dialog.png"));

  // A ticked buffer is never deleted; with only it selected Delete is off.
  list->item(0)->setCheckState(Qt::Checked);
  EXPECT_EQ(store.buffers[0].isProtected, 1);
  list->clearSelection();
  list->item(0)->setSelected(true);
  EXPECT_FALSE(remove->isEnabled());
  list->item(1)->setSelected(true);
  EXPECT_TRUE(remove->isEnabled());
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(list, &press);
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(store.Count(), 1);
  EXPECT_EQ(LineText(dialog, 0), "v(out) vs. T");

  // A limit below the memory in use is refused with message 1869.
  auto* limit = dialog.Item<QLineEdit>(kBufferLimitEdit);
  ASSERT_NE(limit, nullptr);
  EXPECT_EQ(limit->text().toStdString(), "10");
  host.dialogs.clear();
  limit->setText("0");
  emit limit->editingFinished();
  EXPECT_EQ(store.memoryLimitMB, 10u);
  EXPECT_EQ(limit->text().toStdString(), "10");
  ASSERT_EQ(host.dialogs.size(), 1u);
  limit->setText("3");
  emit limit->editingFinished();
  EXPECT_EQ(store.memoryLimitMB, 3u);
}

// The tool button's menu: the manager, then the save-curve submenus with
// the plot's curves (an imported one left out); a second instance greys
// both submenus and refuses their commands.
TEST_F(WaveformBufferDlgTest, ToolButtonMenuListsTheCurvesAndObeysTheInstance) {
  CG2DDoc doc(kAnalysisTransient);
  ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, 2, doc.recordTotal, &doc.recordCapacity, 2), 0);
  doc.recordTotal = doc.recordCount = 2;
  doc.plotRecords[0].expressionText[0] = "T", doc.plotRecords[0].expressionText[1] = "v(in)";
  doc.plotRecords[1].expressionText[0] = "T", doc.plotRecords[1].expressionText[1] = "IMPORT(a.txt,v)";
  CPlotViewWnd view(&doc);
  view.stringText = [](int id) { return "s" + std::to_string(id); };
  InstallWaveformBufferCommands();
  CurrentAnalysisState& analysis = CurrentAnalysis();
  const CurrentAnalysisState saved = analysis;
  analysis.currentKind = kAnalysisTransient;
  analysis.plotDocument = &doc;

  for (bool first : {true, false}) {
    SCOPED_TRACE(first);
    Settings().firstInstance = first;
    const auto menu = BuildWaveformBufferMenu(view, BufferCommandStateOf(view));
    const QList<QAction*> entries = menu->actions();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0]->data().toInt(), kCmdBufferDialog);
    EXPECT_TRUE(entries[0]->isEnabled());
    for (int k = 1; k < 3; ++k) {
      EXPECT_EQ(entries[k]->text().toStdString(), k == 1 ? "s14225" : "s14226");
      EXPECT_EQ(entries[k]->isEnabled(), first);
      const QList<QAction*> items = entries[k]->menu()->actions();
      ASSERT_EQ(items.size(), 1);
      const int base = k == 1 ? kCmdSaveCurveFirst : kCmdSaveCurveAndPlotFirst;
      EXPECT_EQ(items[0]->data().toInt(), base);
      EXPECT_EQ(items[0]->text().toStdString(), "v(in) vs. T...");
      EXPECT_EQ(items[0]->isEnabled(), first);
      EXPECT_EQ(view.UpdateWindowCommand(base).enabled, first);
      EXPECT_FALSE(view.UpdateWindowCommand(base + 1).enabled);  // the imported curve
    }
    EXPECT_TRUE(view.UpdateWindowCommand(kCmdBufferDialog).enabled);
  }
  // A run going on greys the manager too.
  Settings().firstInstance = true;
  view.runInProgress = [] { return true; };
  EXPECT_FALSE(view.UpdateWindowCommand(kCmdBufferDialog).enabled);
  EXPECT_FALSE(view.UpdateWindowCommand(kCmdSaveCurveFirst).enabled);
  analysis = saved;
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST_F(WaveformBufferDlgTest, AddDialogNamesTheNewBuffer) {
  CCTDoc* circuit = NewCTDocument(1);
  ASSERT_NE(circuit, nullptr);
  CG2DDoc doc(kAnalysisTransient);
  doc.ownerDoc = circuit;
  ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, 1, doc.recordTotal, &doc.recordCapacity, 1), 0);
  doc.recordTotal = doc.recordCount = 1;
  PlotWaveform& c = doc.plotRecords[0];
  ASSERT_EQ(c.AllocBranches(1), 0);
  c.xColumn = 0, c.yColumn = 1;
  c.firstPoint = {0}, c.lastPoint = {3};
  c.expressionText[0] = "T", c.expressionText[1] = "v(in)";
  doc.pointStore.columnCount = 2;
  ASSERT_EQ(doc.pointStore.Setup(0, 0, 0), 0);
  for (int k = 0; k < 4; ++k) {
    const double t = k, v = k * k;
    doc.SetPointValue(GetDocThread(circuit), 0, k, &t);
    doc.SetPointValue(GetDocThread(circuit), 1, k, &v);
  }
  WaveformBufferStore& global = GetWaveformBuffers();
  global.RemoveAllBuffers();
  ASSERT_EQ(SaveCurveToBuffer(doc, 0, 0), 0);
  {
    WaveformBufferAddState state(doc, 0, 0);
    CWavformBufferAddDlg dialog(nullptr, state, 1, false);
    dialog.Initialize();
    auto* name = dialog.Item<QLineEdit>(kBufferNameEdit);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text().toStdString(), "v(in) vs. T");
    EXPECT_EQ(dialog.Preview()->buffer, &global.buffers[0]);
    name->setText("input");
    dialog.accept();
  }
  ASSERT_EQ(global.Count(), 1);
  EXPECT_EQ(global.buffers[0].name, "input");
  EXPECT_EQ(global.currentName, "input");
  global.RemoveAllBuffers();
  global.currentName.clear();
  doc.ownerDoc = nullptr;
  delete circuit;
}

}  // namespace
}  // namespace orvx
