// Buffers made from a plot document's curves: the branch read out of the
// point store, the names and the run's own range, and the automatic save
// at the end of a run with the curves it leaves out.
#include "plots/plot2d/waveform_buffer_curves.h"

#include <gtest/gtest.h>

#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "plots/plot2d/waveform_buffer_dialog.h"

namespace orvx {
namespace {

class WaveformBufferCurves : public ::testing::Test {
 protected:
  void SetUp() override {
    circuit = NewCTDocument(1);
    ASSERT_NE(circuit, nullptr);
    circuit->pathName = "/home/user/designs/rc.cir";
    context = GetDocThread(circuit);
    context->startTime = 0;
    context->stopTime = 1e-3;
    doc.ownerDoc = circuit;
    ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, 2, doc.recordTotal, &doc.recordCapacity, 2), 0);
    doc.recordTotal = doc.recordCount = 2;
    doc.branches.resize(1);
    const char* ys[2] = {"v(out)", "buffer(\"old\")"};
    for (int i = 0; i < 2; ++i) {
      PlotWaveform& c = doc.plotRecords[i];
      ASSERT_EQ(c.AllocBranches(1), 0);
      c.xColumn = 0;
      c.yColumn = 1 + i;
      c.firstPoint = {0};
      c.lastPoint = {4};
      c.expressionText[0] = "T";
      c.expressionText[1] = ys[i];
      c.axisMark[0] = 'T';
    }
    doc.pointStore.columnCount = 3;
    ASSERT_EQ(doc.pointStore.Setup(0, 0, 0), 0);
    for (int k = 0; k < 5; ++k) {
      const double t = k * 2e-4, v = 1.0 - k * 0.1, w = 7;
      doc.SetPointValue(context, 0, k, &t);
      doc.SetPointValue(context, 1, k, &v);
      doc.SetPointValue(context, 2, k, &w);
    }
    GetWaveformBuffers().RemoveAllBuffers();
  }
  void TearDown() override {
    GetWaveformBuffers().RemoveAllBuffers();
    GetWaveformBuffers().autoSave = 0;
    doc.ownerDoc = nullptr;
    delete circuit;
  }
  CG2DDoc doc{kAnalysisTransient};
  CCTDoc* circuit = nullptr;
  CThread* context = nullptr;
};

TEST_F(WaveformBufferCurves, SavesABranchWithTheRunsRange) {
  WaveformBufferStore& store = GetWaveformBuffers();
  ASSERT_EQ(SaveCurveToBuffer(doc, 0, 0), 0);
  ASSERT_EQ(store.Count(), 1);
  const WaveformBuffer& b = store.buffers[0];
  EXPECT_EQ(b.name, "v(out) vs. T");
  EXPECT_EQ(b.circuitName, "rc.cir");
  ASSERT_EQ(b.PointCount(), 5);
  EXPECT_DOUBLE_EQ(b.xValues[4], 8e-4);
  EXPECT_DOUBLE_EQ(b.points[4].y, 0.6);
  EXPECT_EQ(b.xMonotonic, 1);
  EXPECT_DOUBLE_EQ(b.extents[2], 0.6);
  EXPECT_DOUBLE_EQ(b.extents[3], 1.0);
  // The time axis takes the run's own range.
  EXPECT_EQ(b.naturalRange[0], 1);
  EXPECT_DOUBLE_EQ(b.rangeHigh[0], 1e-3);
  EXPECT_EQ(b.naturalRange[1], 0);
  EXPECT_DOUBLE_EQ(b.rangeLow[1], 0.6);
  EXPECT_EQ(SaveCurveToBuffer(doc, 0, -1), 15055);
  EXPECT_EQ(SaveCurveToBuffer(doc, 5, 0), 15055);
  EXPECT_EQ(store.Count(), 1);
}

TEST_F(WaveformBufferCurves, AutoSaveLeavesOutImportedDataAndWorstCase) {
  WaveformBufferStore& store = GetWaveformBuffers();
  AutoSaveCurvesToBuffers(doc, false);
  EXPECT_EQ(store.Count(), 0);  // the switch is off
  store.autoSave = 1;
  AutoSaveCurvesToBuffers(doc, true);
  EXPECT_EQ(store.Count(), 0);
  AutoSaveCurvesToBuffers(doc, false);
  ASSERT_EQ(store.Count(), 1);  // the buffer curve is not saved again
  EXPECT_EQ(store.buffers[0].sourceExpression, "v(out)");
}

TEST_F(WaveformBufferCurves, SaveCurveCommandKeepsOrDropsTheBuffer) {
  WaveformBufferStore& store = GetWaveformBuffers();
  int writes = 0, added = -1;
  SaveCurveCommandHost host;
  host.writeFile = [&] { ++writes; };
  host.addToPlot = [&](int buffer, int curve) { added = buffer * 10 + curve; };

  // OK with a new name: kept, written, and put on the plot by the second range.
  host.runAddDialog = [](WaveformBufferAddState& add) {
    EXPECT_EQ(add.MemoryText("%s|%s|%s"), "368 bytes|368 bytes|10.00 MB");
    add.OnOK("  step \"one\" ");
    return 1;
  };
  EXPECT_EQ(SaveCurveToBufferCommand(doc, kCmdSaveCurveAndPlotFirst, kCmdSaveCurveAndPlotFirst, host), 0);
  ASSERT_EQ(store.Count(), 1);
  EXPECT_EQ(store.buffers[0].name, "step 'one'");
  EXPECT_EQ(store.currentName, "step 'one'");
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(added, 0);

  // Another branch chosen, then Cancel: the store is as before.
  host.runAddDialog = [](WaveformBufferAddState& add) {
    add.OnBranchSelectionChanged(0);
    add.OnBranchSelectionChanged(7);  // no such branch: no buffer
    EXPECT_EQ(add.CurrentIndex(), -1);
    add.OnBranchSelectionChanged(0);
    return 2;
  };
  EXPECT_EQ(SaveCurveToBufferCommand(doc, kCmdSaveCurveFirst, kCmdSaveCurveFirst, host), 15055);
  EXPECT_EQ(store.Count(), 1);
  EXPECT_EQ(writes, 1);
}

TEST(ImportedData, FunctionCallsOnly) {
  for (const char* text : {"IMPORT(\"a.txt\", v(1))", "2*buffer (\"x\")", "curvey(1)", "WaveformX(\"f\",1)"})
    EXPECT_TRUE(DrawsImportedData(text)) << text;
  for (const char* text : {"v(buffer)", "myimport(1)", "BUFFERS", "v(out)"})
    EXPECT_FALSE(DrawsImportedData(text)) << text;
}

}  // namespace
}  // namespace orvx
