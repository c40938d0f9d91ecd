/*
 * Runs the numeric output of distortion plots from the stepped branches to the file on disk, its
 * comparison with a reference and its text window. A plot finds its data through parentPlot, and
 * the analysis finds the circuit through ownerDoc, whose path supplies the automatic file name:
 * amp.cir gives amp.HWNO. The run flags, the report host and the output windows are set outside
 * the documents, so a test that changes one puts it back before its local objects go away. Most
 * tests share one small analysis with four branches.
 */
#include "plots/distortion/distortion_output_doc.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "catalog/analysis_kinds.h"
#include "circuit/file/analysis_settings.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "engine/context/run_flags.h"
#include "engine/context/thread.h"
#include "plots/performance/performance_doc.h"
#include "plots/plot2d/analysis_menus.h"

namespace orvx {
namespace {

// A harmonic analysis stepping F0 (1k, 2k) and VIN (0.1, 0.2) nested, and
// the load resistor RL by a third record.
class HarmonicAnalysis : public CG2DDoc {
 public:
  HarmonicAnalysis() : CG2DDoc(kAnalysisHmDistortion, kPlotNoPerformanceTexts) {
    // This only names the load resistor. A test that wants the load stepped fills stepRecords[3]
    // itself.
    loadResistorName = "RL";
    const char* names[] = {"F0", "VIN"};
    for (int k = 0; k < 2; ++k) {
      stepRecords[50 + k].name = names[k];
      stepRecords[50 + k].flags = kStepOn;
    }
    for (int f = 0; f < 2; ++f)
      for (int v = 0; v < 2; ++v) {
        // VIN changes fastest, so branches 0 to 3 are (1000, 0.1), (1000, 0.2), (2000, 0.1) and
        // (2000, 0.2). The indices and values use slots 50 and 51, the same slots as the step
        // records above, which is how a branch value is matched to its name.
        BranchRecord b;
        b.steppedIndices[50] = f;
        b.steppedIndices[51] = v;
        b.steppedValues[50] = 1000.0 * (f + 1);
        b.steppedValues[51] = 0.1 * (v + 1);
        b.loadResistance = 50;
        // Taken before the push, so the size equals the index this branch is about to get.
        b.caseNumber = static_cast<int>(branches.size());
        branches.push_back(b);
      }
  }
};

TEST(plots_distortion_output_doc, CasesFromTheBranches) {
  HarmonicAnalysis analysis;
  // The second argument picks the step that runs along a table; the other step separates the
  // cases. With 1, VIN runs inside a case and there is one case per F0, holding branches 0, 1 and
  // 2, 3. With 0 the roles swap, and the branches of a case lie two apart.
  std::vector<DistOutputCase> cases = CollectDistortionCases(analysis, 1);
  ASSERT_EQ(cases.size(), 2u);
  EXPECT_EQ(cases[0].runs, (std::vector<int>{0, 1}));
  EXPECT_EQ(cases[1].runs, (std::vector<int>{2, 3}));
  EXPECT_EQ(cases[1].label, " F0 = 2000");
  cases = CollectDistortionCases(analysis, 0);
  ASSERT_EQ(cases.size(), 2u);
  EXPECT_EQ(cases[0].runs, (std::vector<int>{0, 2}));
  EXPECT_EQ(cases[1].label, " VIN = 0.2");
  EXPECT_FALSE(DistortionLoadStepped(analysis));
  // The name differs in letter case from loadResistorName and still has to match once the record
  // is enabled.
  analysis.stepRecords[3].name = "rl";
  EXPECT_FALSE(DistortionLoadStepped(analysis));  // not enabled
  analysis.stepRecords[3].flags = kStepOn;
  EXPECT_TRUE(DistortionLoadStepped(analysis));
}

TEST(plots_distortion_output_doc, WriteOfAPlotDocument) {
  testing::ScratchFolder folder;
  HarmonicAnalysis analysis;
  // Copying an enabled F0 record gives the load step its flags. The branches set no value for slot
  // 3, which is why the headers below show RL=0.
  analysis.stepRecords[3] = analysis.stepRecords[50];
  analysis.stepRecords[3].name = "RL";
  CPDDoc plot;
  plot.parentPlot = &analysis;
  plot.distortionOutput.automaticName = 0;
  plot.distortionOutput.fileName = folder.Path("amp.HWNO");
  // With the title and the limits off, the file starts directly with the first case header, as the
  // check at position 0 needs.
  plot.distortionOutput.titleHeader = 0;
  plot.distortionOutput.limits = 0;
  const std::vector<std::uint32_t> none;
  // A write during a run is refused with the busy code before a file is created. The flag is
  // global and has to be cleared again for the write below.
  RunFlags().runActive = 1;
  EXPECT_EQ(WriteDistortionNumericOutput(plot, 0, none), kDistOutputBusy);
  RunFlags().runActive = 0;
  EXPECT_FALSE(std::filesystem::exists(folder.Path("amp.HWNO")));
  ASSERT_EQ(WriteDistortionNumericOutput(plot, 0, none), 0);
  const std::string text = testing::ReadBytes(folder.Path("amp.HWNO"));
  // The load is stepped: no RLoad in the case headers.
  EXPECT_EQ(text.rfind("* RL=0 F0=1000 Vnoise(RMS)=0 Vnoise=0\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("* RL=0 F0=2000 Vnoise(RMS)=0 Vnoise=0\r\n"), std::string::npos);
  EXPECT_NE(text.find("  100.000m  0.000"), std::string::npos) << text;
  // The delimiter takes the place of the first of the two blanks between columns.
  plot.numericOut.settings.delimiter = ';';  // the plot's column separator
  ASSERT_EQ(WriteDistortionNumericOutput(plot, 0, none), 0);
  EXPECT_NE(testing::ReadBytes(folder.Path("amp.HWNO")).find("  100.000m; 0.000"), std::string::npos);
  // An automatic write takes only the stored name's file name, in the
  // circuit's folder (here: none).
  EXPECT_EQ(DistortionOutputPath(plot, true).find(folder.Path("")), std::string::npos);
}

TEST(plots_distortion_output_doc, BatchCheckAgainstTheReference) {
  testing::ScratchFolder folder;
  doubles::RecordingReportHost host;
  Services::SetReportHost(&host);
  CCTDoc circuit(kKindText);
  circuit.pathName = folder.Path("amp.cir");
  HarmonicAnalysis analysis;
  analysis.ownerDoc = &circuit;
  CPDDoc plot;
  plot.parentPlot = &analysis;
  plot.distortionOutput.fileName = "/elsewhere/stored.HWNO";  // automatic name: replaced
  CPDDoc* const plots[] = {&plot};
  DistortionCheck check = CheckDistortionOutputs(plots, kDistCompareTolerance);
  // The output itself is written even though there is nothing to compare it with, and the test
  // then stores that text as its own reference under the added .Perf ending.
  EXPECT_EQ(check.openFailed, 1);  // no reference yet
  const std::string path = folder.Path("amp.HWNO");
  std::string reference = testing::ReadBytes(path);
  ASSERT_FALSE(reference.empty());
  folder.Write("amp.HWNO.Perf", reference);
  check = CheckDistortionOutputs(plots, kDistCompareTolerance);
  EXPECT_EQ(check.openFailed, 0);
  EXPECT_TRUE(check.differences.empty());
  // The reference ends one table early.
  reference.resize(reference.rfind("\r\n* ") + 2);
  folder.Write("amp.HWNO.Perf", reference);
  check = CheckDistortionOutputs(plots, kDistCompareTolerance);
  ASSERT_EQ(check.differences.size(), 1u);
  EXPECT_EQ(check.differences[0].rfind("Files don't match", 0), 0u);
  EXPECT_EQ(check.failed, (std::vector<CPDDoc*>{&plot}));
  // The host is a local object, so it must be unregistered before the test returns.
  Services::SetReportHost(nullptr);
}

TEST(plots_distortion_output_doc, WrittenAfterARunWhenThePlotAsks) {
  testing::ScratchFolder folder;
  CCTDoc circuit(kKindText);
  circuit.pathName = folder.Path("amp.cir");
  HarmonicAnalysis analysis;
  analysis.ownerDoc = &circuit;
  const std::string path = folder.Path("amp.HWNO");
  {
    // The inner block makes both plots end before the lists are checked again. They share one
    // analysis but are registered under different kinds, and each list shows its own kind only.
    CPDDoc plot, other;
    plot.parentPlot = other.parentPlot = &analysis;
    AddDistortionPlot(&circuit, kAnalysisHmDistortion, &plot);
    AddDistortionPlot(&circuit, kAnalysisImDistortion, &other);
    EXPECT_EQ(DistortionDocList(&circuit, kAnalysisHmDistortion), (std::vector<CPDDoc*>{&plot}));
    WriteDistortionOutputsAfterRun(analysis);  // not asked for
    EXPECT_FALSE(std::filesystem::exists(path));
    // The conditions are met one at a time, with the file still absent after each: the plot asks,
    // it has a view, and the run mode is 0. Only the last call may write.
    plot.distortionOutput.writeAfterRun = 1;
    WriteDistortionOutputsAfterRun(analysis);  // no view: not shown, not written
    EXPECT_FALSE(std::filesystem::exists(path));
    CMDIView* marker = reinterpret_cast<CMDIView*>(&analysis);  // never used as a view
    plot.view = marker;
    analysis.runMode = 1;  // a probe run writes nothing
    WriteDistortionOutputsAfterRun(analysis);
    EXPECT_FALSE(std::filesystem::exists(path));
    analysis.runMode = 0;
    WriteDistortionOutputsAfterRun(analysis);
    EXPECT_TRUE(std::filesystem::exists(path));
    // The marker points at no real view, so it is taken out before the plot is destroyed at the
    // closing brace.
    plot.view = nullptr;
  }
  // Destroyed plots leave the list.
  EXPECT_TRUE(DistortionDocList(&circuit, kAnalysisHmDistortion).empty());
  EXPECT_TRUE(DistortionDocList(&circuit, kAnalysisImDistortion).empty());
}

// Text windows on record: opened, activated, placed, given a font.
class RecordingWindows : public NumericOutputHost {
 public:
  // Null means that no window shows this path, which leads the writer to open one.
  CDoc* FindTextDocument(const std::string& path) override {
    return open && text.pathName == path ? &text : nullptr;
  }
  void Activate(CDoc&) override { ++activated; }
  CDoc* OpenTextWindow(const std::string& path) override {
    // Keeping the path lets FindTextDocument recognise the window on the next write.
    text.pathName = path;
    open = true;
    return &text;
  }
  bool ReloadText(CDoc&) override { return true; }
  void CloseDocument(CDoc&) override { open = false; }
  bool TopFrameMaximised() override { return false; }
  void RestorePlacement(CDoc&, const WindowPlacement& p) override { placements.push_back(p); }
  void ApplyFont(CDoc&, const FontDesc& f) override { fonts.push_back(f); }
  CDoc text;
  bool open = false;
  int activated = 0;
  std::vector<WindowPlacement> placements;
  std::vector<FontDesc> fonts;
};

TEST(plots_distortion_output_doc, TheWrittenFileIsShownInATextWindow) {
  testing::ScratchFolder folder;
  RecordingWindows windows;
  SetDistortionOutputWindows(&windows);
  CCTDoc circuit(kKindText);
  circuit.pathName = folder.Path("amp.cir");
  HarmonicAnalysis analysis;
  analysis.ownerDoc = &circuit;
  CPDDoc plot;
  plot.parentPlot = &analysis;
  WindowPlacement& stored = plot.distortionOutput.placement;
  stored.length = kWindowPlacementLength;
  stored.showCmd = 3;  // maximised, restoring to maximised
  stored.flags = 2;
  const std::vector<std::uint32_t> none;
  // An automatic write opens the window without activating a maximised one.
  ASSERT_EQ(WriteDistortionNumericOutput(plot, 1, none), 0);
  EXPECT_EQ(windows.text.pathName, folder.Path("amp.HWNO"));
  ASSERT_EQ(windows.placements.size(), 1u);
  // The host gets an altered copy: show command 3 becomes 4 and flags 2 becomes 0. Changing the
  // stored placement instead would lose the maximised state the user had.
  EXPECT_EQ(windows.placements[0].showCmd, 4u);
  EXPECT_EQ(windows.placements[0].flags, 0u);
  EXPECT_EQ(stored.showCmd, 3u);  // the stored placement is kept
  // Comparing with the whole mask requires all three bits, not just one of them.
  EXPECT_EQ(windows.text.flags & 0x34, 0x34);
  EXPECT_EQ(windows.fonts.size(), 1u);
  EXPECT_EQ(windows.activated, 0);
  // The Write command brings the open window forward; its place stays.
  ASSERT_EQ(WriteDistortionNumericOutput(plot, 0, none), 0);
  EXPECT_EQ(windows.activated, 1);
  // Still one entry from the first write, so a window that is already open is not moved.
  EXPECT_EQ(windows.placements.size(), 1u);
  SetDistortionOutputWindows(nullptr);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// The header texts typed on the plot's own sheet head its output; without
// them the analysis's do.
TEST(plots_distortion_output_doc, ThePlotsOwnHeaderTextsHeadItsOutput) {
  HarmonicAnalysis analysis;
  analysis.numericOut.settings.headerLeft = "ANALYSIS HEADER";
  CPMDoc plot;
  plot.parentPlot = &analysis;
  plot.analysisKind = kAnalysisHmDistortion;
  const std::uint32_t codes[] = {0};
  EXPECT_NE(MakeDistortionOutputSource(plot, analysis, codes).titleHeaderText.find("ANALYSIS HEADER"),
            std::string::npos);
  // One text on the plot is enough to replace the analysis's header as a whole. The texts are not
  // merged position by position, so the analysis's left text disappears although the plot sets
  // only the centre.
  plot.numericOut.settings.headerCenter = "PLOT HEADER";
  const std::string title = MakeDistortionOutputSource(plot, analysis, codes).titleHeaderText;
  EXPECT_NE(title.find("PLOT HEADER"), std::string::npos) << title;
  EXPECT_EQ(title.find("ANALYSIS HEADER"), std::string::npos) << title;
}

}  // namespace
}  // namespace orvx
