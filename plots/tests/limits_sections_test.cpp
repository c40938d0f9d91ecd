// [Limits] sections: limit texts and options by target version, the packed
// option word of older files, and sections the circuit has no window for.
#include "plots/limits/limits_sections.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "circuit/file/analysis_settings.h"
#include "circuit/file/circuit_file.h"
#include "circuit/file/old_circuit_format.h"
#include "core/files/spice_dialect.h"
#include "core/profile/palette.h"
#include "core/profile/profile_names.h"
#include "core/services/services.h"
#include "engine/devices/modes.h"
#include "engine/spice_edits/limits_write_back.h"
#include "expr/tests/calculator_expressions.h"
#include "plots/limits/limits_doc.h"
#include "plots/numeric_output/numeric_output_file.h"

namespace orvx {
namespace {

class LimitsSectionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterLimitsSections();
    SetLimitsDocResolver([this](CCirDoc*, int kind) -> CAnalysisLimitsDoc* {
      auto it = limits_.find(kind);
      return it == limits_.end() ? nullptr : it->second.get();
    });
    doc_.reset(NewCircuitDocument());
    for (int kind : {0, 1, 2, 3}) {
      doc_->EnsureAnalysis(kind);
      limits_[kind] = std::make_unique<CAnalysisLimitsDoc>(kind);
    }
  }
  void TearDown() override {
    SetLimitsDocResolver(nullptr);
    RegisterCircuitSectionHandler(kSecLimits, nullptr);
    RegisterCircuitSectionHandler(kSecWaveForm, nullptr);
    SetCircuitLoadedHandler(nullptr);
    SetCircuitSavingHandler(nullptr);
    SetOldAnalysisHooks({});
  }
  int Load(const std::string& version, const std::string& body) {
    return LoadCircuitDocumentFromText(
        doc_.get(), "l.cir", "[Main]\r\nFileType=CIR\r\nVersion=" + version + "\r\n" + body, kOpenQuiet);
  }
  std::string Text(std::uint32_t version) {
    std::string text;
    EXPECT_EQ(WriteCircuitText(doc_.get(), version, &text), 0);
    return text;
  }
  std::map<int, std::unique_ptr<CAnalysisLimitsDoc>> limits_;
  std::unique_ptr<CCirDoc> doc_;
};

TEST_F(LimitsSectionsTest, OldOptionWordSetsSwitchesAndKeepsTheRunOption) {
  AnalysisSettings& tran = *doc_->Analysis(0);
  tran.window.display.ruler = 1;
  tran.runOption = 3;
  ASSERT_EQ(Load("7.00",
                 "[Limits]\r\nTRange=1m\r\nAnalysis=Transient\r\nTRange=5m\r\nTstep=1u\r\nOPT=1088\r\n"
                 "Temperature Type=Linear\r\nBogus=1\r\n"),
            0);
  EXPECT_EQ(tran.run.operPoint, 1);
  EXPECT_EQ(tran.stateVarOption, 1);
  EXPECT_EQ(tran.window.display.ruler, 0);
  EXPECT_EQ(tran.runOption, 3);
  EXPECT_EQ(tran.temperatureMethod, 0);
  EXPECT_EQ(limits_[0]->limitStrings[0], "5m");
  EXPECT_EQ(limits_[0]->limitStrings[1], "1u");
}

TEST_F(LimitsSectionsTest, NumericOutputSettingsOfTheFileReachThePlotDocuments) {
  AnalysisSettings& ac = *doc_->Analysis(1);
  ac.settingsPresent = 1;
  ac.numOutWrite = ac.numOutWriteNoise = 1;
  ac.numOutLow = "1k";
  ac.numOutHigh = "fmax/2";
  ac.numOutFile = "amp.txt";
  ac.numOut.columnFormat = 2;
  // (What a save writes is what the document runs with.)
  TakeNumericOutputSettings(ac, limits_[1]->numericOut.settings);
  // The dynamic display shows dB and the imaginary part.
  doc_->EnsureAnalysis(kAnalysisDynamicAC)->dynamic.firstValue = 1448;
  doc_->Analysis(kAnalysisDynamicAC)->dynamic.secondValue = 1453;
  doc_->Analysis(kAnalysisDynamicAC)->settingsPresent = 1;
  limits_[kAnalysisDynamicAC] = std::make_unique<CAnalysisLimitsDoc>(kAnalysisAC);
  const std::string text = Text(kCircuitVersionCurrent);
  doc_.reset(NewCircuitDocument());
  for (int kind : {0, 1, 2, 3, 6}) doc_->EnsureAnalysis(kind);
  limits_[1]->numericOut.settings.fileName = "typed.txt";
  limits_[1]->numericOut.settings.fileNameFromUser = 1;
  ASSERT_EQ(LoadCircuitDocumentFromText(doc_.get(), "l.cir", text, kOpenQuiet), 0) << text;
  const NumericOutputSettings& out = limits_[1]->numericOut.settings;
  EXPECT_EQ(out.low, "1k") << text;
  EXPECT_EQ(out.high, "fmax/2");
  EXPECT_EQ(out.write, 1);
  EXPECT_EQ(out.noise, 1);
  EXPECT_EQ(out.columnFormat, 2);
  EXPECT_EQ(out.fileName, "typed.txt") << "a name the user typed is kept";
  EXPECT_EQ(limits_[kAnalysisDynamicAC]->displayQuantities[0], 1448) << text;
  EXPECT_EQ(limits_[kAnalysisDynamicAC]->displayQuantities[1], 1453);
  limits_[1]->numericOut.settings.fileNameFromUser = 0;
  ASSERT_EQ(LoadCircuitDocumentFromText(doc_.get(), "l.cir", text, kOpenQuiet), 0);
  EXPECT_EQ(out.fileName, "amp.txt");
}

// A circuit's sweep words and run options reach its plot documents and so
// the numeric output's "Limits"; what a file leaves out keeps the
// document's own value.
TEST_F(LimitsSectionsTest, OptionsOfTheFileReachTheLimitsText) {
  doc_->EnsureAnalysis(kAnalysisImDistortion);
  limits_[kAnalysisImDistortion] = std::make_unique<CAnalysisLimitsDoc>(kAnalysisImDistortion);
  ASSERT_EQ(Load("11.00",
                 "[HmDistortion]\r\nDoPSS=False\r\nOperPoint=True\r\n"
                 "[Limits]\r\nAnalysis=HmDistortion\r\nF0=1k,10k,1k\r\nISourceAmp=0.1,1,0.1\r\n"
                 "FreqMethod=Log\r\nAmpMethod=Linear\r\nStateVar=Leave\r\nAccumulate Plots=True\r\n"
                 "[Limits]\r\nAnalysis=ImDistortion\r\nF2Level=1,2\r\nAmpMethod=Log\r\n"
                 "[Limits]\r\nAnalysis=DC\r\nSweep1 type=List\r\nSweep2 type=Log\r\nRunOption=Save\r\n"
                 "SaveMode=SaveVandI\r\n"
                 "[Monte Carlo Options]\r\nAnalysis=Transient\r\nStatus=On\r\nDistribution=Linear\r\n"
                 "Number of Runs=25\r\nZero Tolerance=True\r\nEliminate Outliers=True\r\n"
                 "Performance=Peak_Value(V(1))\r\n"
                 "[Transient]\r\n"
                 "[Limits]\r\nAnalysis=Transient\r\nTemp=27\r\n"
                 "[Stepping]\r\nAnalysis=Transient\r\nIndex=1\r\nSimultaneous=Yes\r\nStatus=On\r\n"
                 "Name=R1\r\nParam=Resistance\r\nFrom=1k\r\nTo=3k\r\nValue=1k\r\n"
                 "[Stepping]\r\nAnalysis=Transient\r\nIndex=3\r\nStatus=On\r\nMethod=List\r\nName=C1\r\n"
                 "From=1n,2n\r\n"),
            0);
  auto line = [](CAnalysisLimitsDoc& d, const std::string& label, const std::string& value) {
    return ListLimitsText(d, true).find(label + "\t" + value + "\n") != std::string::npos;
  };
  CAnalysisLimitsDoc& hm = *limits_[kAnalysisHmDistortion];
  EXPECT_TRUE(line(hm, GetLimitFieldLabel(3, 0), "Log 1k,10k,1k")) << ListLimitsText(hm, true);
  EXPECT_TRUE(line(hm, GetLimitFieldLabel(3, 2), "Linear 0.1,1,0.1"));
  EXPECT_EQ(hm.stateVariableMode, kStatesLeave);
  EXPECT_EQ(hm.keepPreviousRuns, 1);
  EXPECT_EQ(hm.pssEnabled, 0) << "DoPSS of the analysis section";
  EXPECT_EQ(hm.transientRun.operatingPoint, 1);
  CAnalysisLimitsDoc& im = *limits_[kAnalysisImDistortion];
  EXPECT_TRUE(line(im, GetLimitFieldLabel(4, 5), "Log 1,2")) << ListLimitsText(im, true);
  EXPECT_EQ(im.pssEnabled, 1) << "no analysis section: the document's default stays";
  CAnalysisLimitsDoc& dc = *limits_[kAnalysisDC];
  EXPECT_EQ(dc.sweepMethod[0], 3);
  EXPECT_EQ(dc.sweepMethod[1], 2);
  EXPECT_EQ(dc.stateMode, 1);
  EXPECT_EQ(dc.stateRecordKind, 1);
  EXPECT_NE(ListLimitsText(dc, true).find("\tSave V and I\n"), std::string::npos) << ListLimitsText(dc, true);
  // No "Temperature Type": the document's linear range stays (the settings
  // record's own default is a list).
  EXPECT_EQ(doc_->Analysis(0)->temperatureMethod, 1);
  EXPECT_EQ(limits_[0]->temperatures.mode, 0);
  EXPECT_NE(ListLimitsText(*limits_[0], false)
                .find("Monte Carlo Options\n===================\nDistribution to Use: Uniform\n"
                      "Number of Runs       25\n"),
            std::string::npos)
      << ListLimitsText(*limits_[0], false);
  EXPECT_EQ(limits_[0]->monteCarloActive, 1);
  EXPECT_EQ(limits_[0]->zeroTolerance, 1);
  EXPECT_EQ(limits_[0]->eliminateOutliers, 1);
  EXPECT_EQ(limits_[0]->performanceText, "Peak_Value(V(1))");
  EXPECT_EQ(doc_->Analysis(0)->monteCarlo.performance, "Peak_Value(V(1))");
  // The stepping records come after [Limits]: a linear one (no method line)
  // and a list.
  EXPECT_NE(ListLimitsText(*limits_[0], false)
                .find("Stepping Options\n================\nStepping is Simultaneous\n\n"
                      "Step What  R1 Resistance\nFrom       1k\nTo         3k\nStep Value 1k\n"
                      "Method     Linear\n\nStep What  C1 \nFrom       1n,2n\nMethod     List\n\n"),
            std::string::npos)
      << ListLimitsText(*limits_[0], false);
  EXPECT_EQ(hm.monteCarloActive, 0);
}

TEST_F(LimitsSectionsTest, WrittenByTargetAndSettings) {
  limits_[0]->limitStrings[0] = "10m";
  limits_[0]->limitStrings[4] = "2";  // RetraceRuns, from 8.0
  limits_[1]->limitStrings[0] = "1E8,1Meg";
  // The options as the limits dialog leaves them: in the plot documents,
  // which the records take before a write.
  limits_[1]->chosenMethod = 2;
  doc_->Analysis(0)->settingsPresent = 1;
  limits_[0]->stateMode = 1;
  limits_[0]->stateRecordKind = 2;
  limits_[0]->transientRun.operatingPoint = 1;
  limits_[0]->temperatures.mode = 1;  // List
  limits_[1]->transientRun.operatingPoint = 0;

  // An AC window never used: no [Limits] for it at 11.0, one at 7.0.
  const std::string now = Text(kCircuitVersionCurrent);
  EXPECT_EQ(now.find("Analysis=AC\r\nFRange"), std::string::npos);
  EXPECT_NE(
      now.find("[Limits]\r\nAnalysis=Transient\r\nTRange=10m\r\nRetraceRuns=2\r\nStateVar=Zero\r\n"
               "RunOption=Save\r\nSaveMode=SaveAll\r\nTemperature Type=List\r\nAccumulate Plots=False\r\n"
               "IgnoreExprErrors=False\r\n"),
      std::string::npos);
  EXPECT_EQ(now.find("OPT="), std::string::npos);
  const std::string old = Text(FileVersion(7, 0));
  EXPECT_NE(old.find("[Limits]\r\nAnalysis=AC\r\nFRange=1E8,1Meg\r\nOPT=8192\r\n"), std::string::npos);
  EXPECT_NE(old.find("Analysis=Transient\r\nTRange=10m\r\nOPT=320\r\n"), std::string::npos);  // 0x40 | 0x100
  EXPECT_EQ(old.find("RetraceRuns"), std::string::npos);
  EXPECT_EQ(old.find("Distortion\r\n"), std::string::npos);

  // Read back into fresh windows.
  const std::string v11 = now;
  limits_[0]->limitStrings = {};
  *doc_->Analysis(0) = AnalysisSettings{};
  ASSERT_EQ(LoadCircuitDocumentFromText(doc_.get(), "b.cir", v11, kOpenQuiet), 0);
  EXPECT_EQ(limits_[0]->limitStrings[0], "10m");
  EXPECT_EQ(limits_[0]->limitStrings[4], "2");
  EXPECT_EQ(doc_->Analysis(0)->saveMode, 2);
  EXPECT_EQ(doc_->Analysis(0)->runOption, 1);
}

// What the limits dialog changes lives in the plot documents: a save keeps
// it, and the file read again into fresh documents gives it back.
TEST_F(LimitsSectionsTest, TheDocumentsOptionsAndColumnWidthsAreWhatTheFileKeeps) {
  for (int kind : {0, 1, 2}) doc_->Analysis(kind)->settingsPresent = 1;
  CAnalysisLimitsDoc& tran = *limits_[0];
  tran.transientRun.operatingPoint = 0;
  tran.transientRun.operatingPointOnly = 1;
  tran.keepPreviousRuns = 1;
  tran.ignoreExprErrors = 1;
  tran.stateVariableMode = 2;
  tran.temperatures.mode = 2;
  tran.columnWidths = {71, 23, 140, 150, 90, 95};
  tran.visibleRowCount = 5;
  // The Reduce Data Points settings of later runs.
  tran.displayReduction = 10;
  tran.stateSaveInterval = 4;
  tran.freeAfterRun = 1;
  limits_[1]->transientRun.operatingPoint = 1;
  limits_[1]->chosenMethod = 2;
  limits_[2]->sweepMethod[0] = 3;
  for (std::uint32_t version : {kCircuitVersionCurrent, FileVersion(9, 0)}) {
    const std::string text = Text(version);
    doc_.reset(NewCircuitDocument());
    std::map<int, std::unique_ptr<CAnalysisLimitsDoc>> written;
    written.swap(limits_);
    for (int kind : {0, 1, 2, 3}) limits_[kind] = std::make_unique<CAnalysisLimitsDoc>(kind);
    ASSERT_EQ(LoadCircuitDocumentFromText(doc_.get(), "l.cir", text, kOpenQuiet), 0);
    const CAnalysisLimitsDoc& read = *limits_[0];
    EXPECT_EQ(read.transientRun.operatingPoint, 0) << text;
    EXPECT_EQ(read.transientRun.operatingPointOnly, 1);
    EXPECT_EQ(read.keepPreviousRuns, 1);
    EXPECT_EQ(read.ignoreExprErrors, version == kCircuitVersionCurrent ? 1 : 0) << "kept from 11.0";
    EXPECT_EQ(read.stateVariableMode, 2);
    EXPECT_EQ(read.temperatures.mode, 2);
    EXPECT_EQ(read.columnWidths, tran.columnWidths);
    EXPECT_EQ(read.visibleRowCount, 5);
    EXPECT_EQ(read.displayReduction, 10);
    EXPECT_EQ(read.stateSaveInterval, 4);
    EXPECT_EQ(read.freeAfterRun, 1);
    EXPECT_EQ(limits_[1]->displayReduction, 1) << "an analysis left alone keeps every point";
    EXPECT_EQ(limits_[1]->freeAfterRun, 0);
    EXPECT_EQ(limits_[1]->transientRun.operatingPoint, 1);
    EXPECT_EQ(limits_[1]->chosenMethod, 2);
    EXPECT_EQ(limits_[2]->sweepMethod[0], 3);
    limits_.swap(written);
  }
}

// The plot's colours and pens as its colour page leaves them are saved with
// the analysis's window and come back with the circuit; a file without
// them leaves a new document's own.
TEST_F(LimitsSectionsTest, ThePlotsColoursAndPensAreSavedWithItsWindow) {
  doc_->Analysis(0)->settingsPresent = 1;
  CAnalysisLimitsDoc& tran = *limits_[0];
  const PlotStyle fresh = tran.plotStyle;
  tran.plotStyle.frameColour = 0x00FF00;
  tran.plotStyle.frameWidth = 3;
  tran.plotStyle.backgroundColour = 0x202020;
  tran.plotStyle.zeroLine = {0x0000FF, 2, 0};
  tran.plotStyle.extraPen = {0xFF00FF, 4, 0};
  const std::string text = Text(kCircuitVersionCurrent);
  EXPECT_NE(text.find("Graph Background=#202020"), std::string::npos) << text;
  doc_.reset(NewCircuitDocument());
  std::map<int, std::unique_ptr<CAnalysisLimitsDoc>> written;
  written.swap(limits_);
  for (int kind : {0, 1, 2, 3}) limits_[kind] = std::make_unique<CAnalysisLimitsDoc>(kind);
  ASSERT_EQ(LoadCircuitDocumentFromText(doc_.get(), "l.cir", text, kOpenQuiet), 0);
  const PlotStyle& read = limits_[0]->plotStyle;
  EXPECT_EQ(read.frameColour, 0x00FF00u);
  EXPECT_EQ(read.frameWidth, 3);
  EXPECT_EQ(read.backgroundColour, 0x202020u);
  EXPECT_EQ(read.zeroLine.colour, 0x0000FFu);
  EXPECT_EQ(read.zeroLine.width, 2);
  EXPECT_EQ(read.extraPen.colour, 0xFF00FFu);
  EXPECT_EQ(read.extraPen.width, 4);
  // The AC window the file kept nothing for keeps the new document's.
  EXPECT_EQ(limits_[1]->plotStyle.backgroundColour, fresh.backgroundColour);
  limits_.swap(written);
}

TEST_F(LimitsSectionsTest, OldDistortionAndDCForms) {
  ASSERT_EQ(Load("9.00",
                 "[Limits]\r\nAnalysis=Distortion\r\nTemp=50\r\nCycles=4\r\nAmpMethod=log\r\n"
                 "[Limits]\r\nAnalysis=Nonsense\r\nTemp=99\r\n"),
            0);
  const int temp = TempFieldIndex(3);
  ASSERT_GE(temp, 0);
  EXPECT_EQ(limits_[3]->limitStrings[static_cast<std::size_t>(temp)], "50");
  EXPECT_EQ(doc_->Analysis(3)->ampMethod, 2);

  // 5.20: DC's second sweep follows its I2 text.
  ASSERT_EQ(Load("5.20", "[Limits]\r\nAnalysis=DC\r\nI2=None\r\n"), 0);
  EXPECT_EQ(doc_->Analysis(2)->sweep2Type, 0);
  ASSERT_EQ(Load("5.20", "[Limits]\r\nAnalysis=DC\r\nI2=0,5,1\r\n"), 0);
  EXPECT_EQ(doc_->Analysis(2)->sweep2Type, 1);
  limits_[2]->sweepMethod[1] = 0;
  EXPECT_NE(Text(FileVersion(5, 20)).find("I2=None\r\n"), std::string::npos);
}

// One row with every gated field, written for old and current targets.
TEST_F(LimitsSectionsTest, WaveFormRowsByTarget) {
  CAnalysisLimitsDoc& tran = *limits_[0];
  ASSERT_EQ(tran.SetPlotRowCount(2), 0);
  PlotRow& row = tran.rows[0];
  std::snprintf(row.plotNumber, sizeof row.plotNumber, "12");
  row.xExp = "T ; the time";
  row.yExp = "v(1)+\"a;b\" ;note";
  row.xRng = "TMAX,TSTART";
  row.yRng = "AutoAlways";
  row.page = "P2";
  row.alias = "out";
  row.numOutOrder = 3;
  row.commentX = ";the time";
  row.waveformSave.title = "save.wav";
  row.waveformSave.pointCount = 100;
  row.waveformSave.cases.tempCase = kCountAll;
  row.waveformSave.waveOrder = 2;
  row.enable = 2;
  row.style.lineWidth = 9;
  row.formats.second[1].text[0] = '4';  // a value format of Y
  row.formats.second[1].Parse();
  row.scaleUnits[0] = "ms";
  tran.rows[1].parentRow = 0;  // made by a run: not kept
  doc_->Analysis(0)->settingsPresent = 1;

  const std::string v10 = Text(FileVersion(10, 0));
  EXPECT_NE(v10.find("[WaveForm]\r\nAnalysis=Transient\r\nPlt=9\r\n"), std::string::npos);
  EXPECT_NE(v10.find("XExp=T\r\n"), std::string::npos);
  EXPECT_NE(v10.find("YExp=v(1)+\"a;b\"\r\n"), std::string::npos);
  EXPECT_NE(v10.find("XRng=\"TMAX,TSTART\"\r\n"), std::string::npos);
  EXPECT_NE(v10.find("WSP TempCase=All\r\n"), std::string::npos);
  EXPECT_NE(v10.find("Enable=DontRun\r\n"), std::string::npos);
  EXPECT_EQ(v10.find("Comment X"), std::string::npos);
  EXPECT_EQ(v10.find("[WaveForm]", v10.find("[WaveForm]") + 1), std::string::npos);
  const std::string v9 = Text(FileVersion(9, 0));
  EXPECT_NE(v9.find("XRng=TMAX,TMIN\r\n"), std::string::npos);
  EXPECT_NE(v9.find("YRng=AutoAlways\r\n"), std::string::npos);
  EXPECT_EQ(v9.find("WSP Wav Order"), std::string::npos);
  const std::string v7 = Text(FileVersion(7, 0));
  EXPECT_NE(v7.find("YRng=Auto\r\n"), std::string::npos);
  EXPECT_EQ(v7.find("Page="), std::string::npos);
  EXPECT_EQ(v7.find("WSP"), std::string::npos);
  EXPECT_NE(v7.find("LWdth=7\r\n"), std::string::npos);

  // The current version keeps everything.
  const std::string now = Text(kCircuitVersionCurrent);
  EXPECT_NE(now.find("Plt=12\r\n"), std::string::npos);
  const PlotRow saved = row;
  tran.FreePlotRows();
  ASSERT_EQ(LoadCircuitDocumentFromText(doc_.get(), "w.cir", now, kOpenQuiet), 0);
  ASSERT_EQ(tran.PlotRowCount(), 1);
  const PlotRow& back = tran.rows[0];
  EXPECT_STREQ(back.plotNumber, "12");
  EXPECT_EQ(back.xExp, saved.xExp);
  EXPECT_EQ(back.yExp, saved.yExp);
  EXPECT_EQ(back.xRng, saved.xRng);
  EXPECT_EQ(back.yRng, saved.yRng);
  EXPECT_EQ(back.page, "P2");
  EXPECT_EQ(back.alias, "out");
  EXPECT_EQ(back.numOutOrder, 3);
  EXPECT_EQ(back.commentX, saved.commentX);
  EXPECT_EQ(back.waveformSave.title, "save.wav");
  EXPECT_EQ(back.waveformSave.pointCount, 100);
  EXPECT_EQ(back.waveformSave.cases, saved.waveformSave.cases);
  EXPECT_EQ(back.waveformSave.waveOrder, 2);
  EXPECT_EQ(back.enable, 2);
  EXPECT_EQ(back.style.lineWidth, 9);
  EXPECT_EQ(back.formats, saved.formats);
  EXPECT_EQ(back.scaleUnits[0], "ms");
  EXPECT_EQ(back.defined, 1);
}

TEST_F(LimitsSectionsTest, WaveFormReadingIgnoresWhatItCannotPlace) {
  limits_[6] = std::make_unique<CAnalysisLimitsDoc>(6);
  doc_->EnsureAnalysis(6);
  ASSERT_EQ(Load("11.01",
                 "[WaveForm]\r\nXExp=lost\r\nAnalysis=DynamicAC\r\nXExp=f\r\n"
                 "[WaveForm]\r\nAnalysis=AC\r\nColor=#00FF00\r\nSmithScaleFactor=\"2\"\r\n"
                 "[WaveForm]\r\nAnalysis=Transient\r\nSmithScaleFactor=\"2\"\r\nPlt=4000\r\n"),
            0);
  EXPECT_EQ(limits_[6]->PlotRowCount(), 0);
  ASSERT_EQ(limits_[1]->PlotRowCount(), 1);
  EXPECT_EQ(limits_[1]->rows[0].style.lineColor, limits_[1]->rows[0].style.textColor);
  EXPECT_EQ(limits_[1]->rows[0].smithScaleFactor, "2");
  ASSERT_EQ(limits_[0]->PlotRowCount(), 1);
  EXPECT_EQ(limits_[0]->rows[0].smithScaleFactor, "1");
  EXPECT_STREQ(limits_[0]->rows[0].plotNumber, "19");
  EXPECT_EQ(doc_->Analysis(1)->settingsPresent, 1);
}

// A new analysis's default rows give way to the rows the file keeps; an
// analysis the file keeps no rows for keeps its defaults.
TEST_F(LimitsSectionsTest, WaveFormRowsReplaceTheDefaultRows) {
  for (int kind : {0, 1}) ASSERT_EQ(limits_[kind]->InitDefaultPlotRows(), 0);
  const std::string row = "[WaveForm]\r\nAnalysis=Transient\r\nPlt=1\r\nXExp=T\r\nYExp=V(OUT)\r\n";
  ASSERT_EQ(Load("11.01", row + row), 0);
  ASSERT_EQ(limits_[0]->PlotRowCount(), 2);
  for (const PlotRow& r : limits_[0]->rows) EXPECT_EQ(r.yExp, "V(OUT)");
  EXPECT_EQ(limits_[1]->PlotRowCount(), 3);
}

TEST_F(LimitsSectionsTest, LiveAnalysisLimits) {
  AnalysisSettings& dyn = *doc_->EnsureAnalysis(kAnalysisDynamicAC);
  dyn.dynamic.temp = "50";
  dyn.dynamic.freqList = "1k,10k";
  dyn.dynamic.secondValue = 1453;  // Imag
  dyn.dynamic.textPosition[0] = 84;
  dyn.dynamic.textPosition[1] = 164;
  dyn.placeText = 1;
  doc_->EnsureAnalysis(kAnalysisDynamicDC)->dynamic.sliderPer = "5";

  const std::string v11 = Text(kCircuitVersionCurrent);
  EXPECT_NE(
      v11.find("[Limits]\r\nAnalysis=DynamicAC\r\nTemp=50\r\nFreqList=1k,10k\r\n"
               "FirstValueDisplay=Mag\r\nSecondValueDisplay=Imag\r\nPlaceText=True\r\nTextPx=84,164\r\n"),
      std::string::npos);
  EXPECT_NE(v11.find("Analysis=DynamicDC\r\nSliderPer=5\r\nPlaceText=False\r\n\r\n"), std::string::npos);
  EXPECT_NE(Text(FileVersion(10, 0)).find("TextGrid=11,21\r\n"), std::string::npos);  // rounded half up
  EXPECT_EQ(Text(FileVersion(7, 0)).find("DynamicAC"), std::string::npos);

  const DynamicSettings saved = dyn.dynamic;
  dyn.dynamic = DynamicSettings{};
  dyn.placeText = 0;
  ASSERT_EQ(LoadCircuitDocumentFromText(doc_.get(), "d.cir", v11, kOpenQuiet), 0);
  EXPECT_EQ(dyn.dynamic, saved);
  EXPECT_EQ(dyn.placeText, 1);
  ASSERT_EQ(Load("10.00", "[Limits]\r\nAnalysis=DynamicAC\r\nTextGrid=3,4\r\nFirstValueDisplay=Bogus\r\n"),
            0);
  EXPECT_EQ(dyn.dynamic.textPosition[0], 24);
  EXPECT_EQ(dyn.dynamic.textPosition[1], 32);
  EXPECT_EQ(dyn.dynamic.firstValue, kFirstValueMag);
}

// The old token layout carries the windows' limits, options, curve rows,
// Monte Carlo, DSP and the one stepping row into a file and back into the
// plot documents of the circuit that reads it.
TEST_F(LimitsSectionsTest, OldLayoutCarriesTheAnalysisWindows) {
  CAnalysisLimitsDoc& tran = *limits_[0];
  tran.limitStrings[0] = "5m";
  tran.limitStrings[1] = "1u";
  ASSERT_EQ(tran.SetPlotRowCount(2), 0);
  tran.rows[0].xExp = "T";
  tran.rows[0].yExp = "v(1)";
  tran.rows[0].xRng = "TSTART+1";
  SetPlotRowGroup(&tran.rows[0], 12);
  SetFormatSpec(&tran.rows[0].formats.first[1], "4");
  tran.rows[0].style.lineColor = PaletteColor(4);
  tran.rows[0].options = kRowLinearX | kRowLinearY;
  tran.rows[0].yRng = "10,-5";
  tran.rows[1].parentRow = 0;  // made by a run: not kept
  limits_[1]->limitStrings[0] = "1E8,1k";
  AnalysisSettings& t = *doc_->Analysis(0);
  t.run.operPoint = 1;
  t.monteCarlo.option = kMonteCarloOn | 2;
  t.monteCarlo.runs = "7";
  t.fftStatus = 1;
  t.fft.max = "TMAX";
  t.fft.min = "TSTART";
  t.fft.nPts = "1024";
  t.steps[0].name = "R1";
  t.steps[0].param = "Value";
  t.steps[0].from = "1k";
  t.steps[0].to = "5k";
  t.steps[0].value = "1k";
  t.steps[0].flags = kStepOn | kStepLinear | kStepComponent;
  doc_->Analysis(2)->sweep2Type = 0;
  limits_[2]->limitStrings[1] = "V2";

  std::string text;
  ASSERT_EQ(WriteOldCircuitText(doc_.get(), &text), 0);
  // The DC window's second sweep is off: its source is written "None"; the
  // DSP lower bound keeps the older name.
  EXPECT_NE(text.find("\r\nTMAX\r\nTMIN\r\n1024\r\n"), std::string::npos);
  EXPECT_NE(text.find("196,9,T\r\nv(1)\r\nTMIN+1\r\n10,-5\r\n5.4\r\n"), std::string::npos);

  for (int kind : {0, 1, 2, 3}) limits_[kind] = std::make_unique<CAnalysisLimitsDoc>(kind);
  std::unique_ptr<CCirDoc> back(NewCircuitDocument());
  ASSERT_EQ(LoadCircuitDocumentFromText(back.get(), "old.cir", text, kOpenQuiet), 0);
  CAnalysisLimitsDoc& read = *limits_[0];
  EXPECT_EQ(read.limitStrings[0], "5m");
  EXPECT_EQ(read.limitStrings[1], "1u");
  ASSERT_EQ(read.PlotRowCount(), 1);
  const PlotRow& row = read.rows[0];
  EXPECT_EQ(row.xExp, "T");
  EXPECT_EQ(row.xRng, "TSTART+1");
  EXPECT_STREQ(row.plotNumber, "9");
  EXPECT_EQ(row.style.lineColor, PaletteColor(4));
  EXPECT_EQ(row.options, kRowLinearX | kRowLinearY);  // written with the palette number 4
  // The linear Y range of files this old gives the grid spacing over the
  // window's five divisions; the X range has no two bounds.
  EXPECT_EQ(row.rangeGridY, "3");
  EXPECT_EQ(row.rangeGridX, "");
  EXPECT_GE(row.aliasId, 0);
  EXPECT_EQ(row.formats.first[1].digits, 4);
  EXPECT_EQ(row.formats.first[0].digits, 4);
  EXPECT_EQ(read.transientRun.operatingPoint, 1);
  EXPECT_EQ(read.monteCarloActive, 1);
  EXPECT_EQ(read.runsText, "7");
  EXPECT_EQ(read.stepRecords[0].name, "R1");
  EXPECT_EQ(read.stepRecords[0].toText, "5k");
  EXPECT_TRUE(read.stepRecords[0].flags & kStepOn);
  const AnalysisSettings& bt = *back->Analysis(0);
  EXPECT_EQ(bt.fftStatus, 1);
  EXPECT_EQ(bt.fft.min, "TSTART");
  EXPECT_EQ(bt.fft.nPts, "1024");
  // The one stepping row is every window's.
  ASSERT_TRUE(back->Analysis(4));
  EXPECT_EQ(back->Analysis(4)->steps[0].from, "1k");
  EXPECT_EQ(limits_[1]->limitStrings[0], "1E8,1k");
  // The AC window had no rows: it gets one linear row; DC gets none.
  ASSERT_EQ(limits_[1]->PlotRowCount(), 1);
  EXPECT_EQ(limits_[1]->rows[0].options, kRowLinearX | kRowLinearY);
  EXPECT_EQ(limits_[2]->PlotRowCount(), 0);
  EXPECT_EQ(limits_[2]->limitStrings[1], "None");
  EXPECT_EQ(back->Analysis(2)->sweep2Type, 0);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// A 6.0 file kept no grid spacing and spelled TSTART as TMIN: read back, the
// linear axes get the width of their range over the divisions, also where a
// bound names the window's own limits.
TEST_F(LimitsSectionsTest, SixPointZeroRowsGetGridSpacingFromTheirWindowsLimits) {
  testing_doubles::CalculatorExpressions expressions;
  Services::SetExpressions(&expressions);
  doc_->Analysis(0)->settingsPresent = doc_->Analysis(1)->settingsPresent = 1;
  limits_[0]->limitStrings[0] = "5m";
  limits_[1]->limitStrings[0] = "1Meg,1k";
  ASSERT_EQ(limits_[0]->SetPlotRowCount(2), 0);
  ASSERT_EQ(limits_[1]->SetPlotRowCount(1), 0);
  struct Row {
    CAnalysisLimitsDoc* limits;
    int index;
    std::uint16_t options;
    const char *x, *y;
  };
  const Row rows[] = {{limits_[0].get(), 0, kRowLinearX | kRowLinearY, "TMAX,TSTART", "2*TMAX,-1"},
                      {limits_[0].get(), 1, kRowLinearY, "1,0", "Auto"},
                      {limits_[1].get(), 0, kRowLinearX, "FMAX,FMIN", "1,0"}};
  for (const Row& r : rows) {
    PlotRow& row = r.limits->rows[static_cast<std::size_t>(r.index)];
    row.options = r.options;
    row.xRng = r.x;
    row.yRng = r.y;
  }
  const std::string text = Text(FileVersion(6, 0));
  ASSERT_NE(text.find("XRng=TMAX,TMIN"), std::string::npos);
  limits_[0]->FreePlotRows();
  limits_[1]->FreePlotRows();
  ASSERT_EQ(LoadCircuitDocumentFromText(doc_.get(), "six.cir", text, kOpenQuiet), 0);
  ASSERT_EQ(limits_[0]->PlotRowCount(), 2);
  const PlotRow& tran = limits_[0]->rows[0];
  EXPECT_EQ(tran.xRng, "TMAX,TSTART");
  EXPECT_EQ(tran.rangeGridX, "0.001");
  EXPECT_EQ(tran.rangeGridY, "0.202");
  // X is not linear; Y has no bounds.
  EXPECT_EQ(limits_[0]->rows[1].rangeGridX, "");
  EXPECT_EQ(limits_[0]->rows[1].rangeGridY, "");
  ASSERT_EQ(limits_[1]->PlotRowCount(), 1);
  EXPECT_EQ(limits_[1]->rows[0].rangeGridX, "199800");
  EXPECT_EQ(limits_[1]->rows[0].rangeGridY, "");
  Services::SetExpressions(nullptr);
}

// After every read: the older start-time name of 9.0 files in rows, limits
// and stepping; one curve id per row; indices and line widths in range; the
// numeric-output formats, which files before 10.0 did not keep, taken from
// the value formats.
TEST_F(LimitsSectionsTest, RowsOfNewerFilesAreBroughtInRange) {
  const std::string rows =
      "[Limits]\r\nAnalysis=Transient\r\nTRange=1m,TMIN\r\n"
      "[WaveForm]\r\nAnalysis=Transient\r\nAliasID=3\r\nXRng=TMAX,TMIN\r\nYRng=TMIN+1,0\r\nLWdth=25\r\n"
      "Num Out Order=-3\r\nChart Type=-2\r\nVFmtY=4\r\n"
      "[WaveForm]\r\nAnalysis=Transient\r\nAliasID=3\r\nLWdth=0\r\n"
      "[Stepping]\r\nAnalysis=Transient\r\nIndex=1\r\nStatus=On\r\nName=R1\r\nParam=Resistance\r\n"
      "From=TMIN\r\nTo=3k\r\nValue=1k\r\n"
      "[DSP]\r\nT.Status=On\r\nT.Max=TMAX\r\nT.Min=TMIN+1m\r\n";
  ASSERT_EQ(Load("9.00", rows), 0);
  CAnalysisLimitsDoc& tran = *limits_[0];
  ASSERT_EQ(tran.PlotRowCount(), 2);
  EXPECT_EQ(tran.rows[0].xRng, "TMAX,TSTART");
  EXPECT_EQ(tran.rows[0].yRng, "TSTART+1,0");
  EXPECT_EQ(tran.limitStrings[0], "1m,TSTART");
  EXPECT_EQ(doc_->Analysis(0)->steps[0].from, "TSTART");
  EXPECT_EQ(tran.stepRecords[0].fromText, "TSTART");
  EXPECT_EQ(doc_->Analysis(0)->fft.min, "TSTART+1m");
  EXPECT_EQ(tran.rows[0].aliasId, 3);
  EXPECT_NE(tran.rows[1].aliasId, 3);
  EXPECT_GE(tran.rows[1].aliasId, 0);
  EXPECT_EQ(tran.rows[0].style.lineWidth, 10);
  EXPECT_EQ(tran.rows[1].style.lineWidth, 1);
  EXPECT_EQ(tran.rows[0].numOutOrder, 0);
  EXPECT_EQ(tran.rows[0].chartType, 0);
  EXPECT_EQ(tran.rows[0].formats.third[1], tran.rows[0].formats.second[1]);
  EXPECT_EQ(tran.rows[0].formats.third[0], tran.rows[0].formats.second[0]);

  // A current file keeps its names and its own numeric-output formats.
  tran.FreePlotRows();
  ASSERT_EQ(
      Load("11.01",
           "[WaveForm]\r\nAnalysis=Transient\r\nAliasID=1\r\nXRng=\"TMAX,TMIN\"\r\nVFmtY=4\r\nNOFmtY=2\r\n"),
      0);
  ASSERT_EQ(tran.PlotRowCount(), 1);
  EXPECT_EQ(tran.rows[0].xRng, "TMAX,TMIN");
  EXPECT_NE(tran.rows[0].formats.third[1], tran.rows[0].formats.second[1]);

  // Before 8.0 a transient or AC window without rows gets one linear row,
  // but not in a hidden load.
  for (std::uint32_t flags : {kOpenQuiet, kOpenQuiet | kOpenHidden}) {
    tran.FreePlotRows();
    limits_[1]->FreePlotRows();
    ASSERT_EQ(LoadCircuitDocumentFromText(doc_.get(), "l.cir",
                                          "[Main]\r\nFileType=CIR\r\nVersion=7.00\r\n"
                                          "[WaveForm]\r\nAnalysis=AC\r\nXExp=F\r\n",
                                          flags),
              0);
    ASSERT_EQ(limits_[1]->PlotRowCount(), 1);
    EXPECT_EQ(limits_[1]->rows[0].xExp, "F");
    ASSERT_EQ(tran.PlotRowCount(), flags & kOpenHidden ? 0 : 1);
    if (tran.PlotRowCount()) {
      EXPECT_EQ(tran.rows[0].options, kRowLinearX | kRowLinearY);
    }
  }
}

// What a netlist export writes of the circuit's analyses: the windows' own
// limit texts (stop before start, DC sweeps by source), the run switches of
// the analysis settings and the transfer function's output and input.
TEST_F(LimitsSectionsTest, AnExportTakesTheWindowsLimitTexts) {
  limits_[0]->limitStrings[0] = "5m, 1m";  // TRange
  limits_[0]->limitStrings[1] = "1u";      // TStep
  limits_[0]->limitStrings[2] = "101";     // NPts
  limits_[0]->limitStrings[3] = "27,50";   // Temp
  doc_->Analysis(0)->run.operPoint = 0;
  limits_[1]->limitStrings[0] = "1Meg,10";  // FRange
  limits_[1]->limitStrings[1] = "41";
  doc_->Analysis(1)->sweepType = 1;  // Linear
  limits_[2]->limitStrings[0] = "2,1,0.5";  // I2Range
  limits_[2]->limitStrings[1] = "V2";
  limits_[2]->limitStrings[2] = "5,0,.5";  // I1Range
  limits_[2]->limitStrings[3] = "V1";
  doc_->Analysis(2)->run.operPoint = 1;
  doc_->fileSettings.transferFunction.outputs[0] = "V(OUT)";
  doc_->fileSettings.transferFunction.inputSource = "V1";

  const CircuitAnalysisLimits limits = ExportLimitsOfCircuit(doc_.get());
  ASSERT_TRUE(limits.fromDocuments);
  // The step is the stop time over 100 intervals; no operating point: UIC.
  EXPECT_EQ(FormatTranCommand(limits.documents[0], nullptr), ".TRAN 5e-05 5m 1m 1u UIC");
  EXPECT_EQ(limits.documents[0].limits[kTranTemp], "27,50");
  EXPECT_EQ(FormatAcCommand(limits.documents[1], nullptr), ".AC LIN 40 10 1Meg");
  // Both sweeps by source, start before stop.
  EXPECT_EQ(FormatDcCommand(limits.documents[2], nullptr, kPSpice), ".DC LIN V1 0 5 .5 LIN V2 1 2 0.5");
  EXPECT_EQ(limits.tfOutput, "V(OUT)");
  EXPECT_EQ(limits.tfInput, "V1");

  // A circuit without a limits document of an analysis has no range of it.
  limits_.erase(1);
  EXPECT_EQ(ExportLimitsOfCircuit(doc_.get()).documents[1].limits[kAcFRange], "");
  EXPECT_FALSE(ExportLimitsOfCircuit(nullptr).fromDocuments);
}

}  // namespace
}  // namespace orvx
