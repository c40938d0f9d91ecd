// The plot sheet's waveform export page offscreen: the file name's
// extension, what a ".WAV" name and a sweep run take away, the WAV
// settings as they are used, a Save that writes the ticked curve (read
// back with the user-file reader), and Cancel after Save.
// The documents come before any Qt header.
// clang-format off
#include "engine/context/documents.h"
#include "plots/limits/limits_doc.h"
#include "desktop/plot_view/plot_sheet.h"
#include "desktop/plot_view/waveform_page.h"
// clang-format on

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>

#include "catalog/analysis_kinds.h"
#include "core/files/text_file.h"
#include "core/lists/doc_list.h"
#include "core/mem/mem.h"
#include "engine/waveform_files/user_waveform_file.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

// Builds a small document, opens the plot sheet on it and works the waveform page as a user would,
// then checks both the widgets and what reached the document. Fill makes the document and Open
// returns the page of an initialised sheet. The tests then set widgets, calling the page's
// handlers themselves where setting a widget from code is not enough. Each sheet is closed with
// reject or accept, and that choice decides which edits the document keeps. A page pointer is used
// only while its sheet is in scope.
class WaveformPageTest : public QtAppTest {
 protected:
  // Two curves against T stored at 0, 0.5 ms, 1 ms.
  static void Fill(CAnalysisLimitsDoc& doc, int analysisKind) {
    doc.kind = kKindPlot2D;
    doc.analysisKind = analysisKind;
    // ASSERT_EQ returns from the enclosing function without a value, so Fill has to stay void. The
    // rows must exist before InitPlotRow gets their addresses.
    ASSERT_EQ(doc.SetPlotRowCount(2), 0);
    for (int i = 0; i < 2; ++i) InitPlotRow(&doc.rows[static_cast<std::size_t>(i)], i);
    ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, 2, doc.recordTotal, &doc.recordCapacity, 2), 0);
    doc.recordTotal = doc.recordCount = 2;
    doc.branches.resize(1);
    // One shared X column and one Y column for each of the two curves: column 0 is T, 1 is V(OUT),
    // 2 is V(IN).
    doc.pointStore.columnCount = 3;
    ASSERT_EQ(doc.pointStore.Setup(0, 0, 0), 0);
    const double t[] = {0, 0.5e-3, 1e-3}, a[] = {0, 2.5, -1}, b[] = {1, 2, 3};
    for (int i = 0; i < 3; ++i) {
      doc.SetPointValue(nullptr, 0, i, &t[i]);
      doc.SetPointValue(nullptr, 1, i, &a[i]);
      doc.SetPointValue(nullptr, 2, i, &b[i]);
    }
    for (int i = 0; i < 2; ++i) {
      PlotWaveform& c = doc.plotRecords[i];
      c.rowIndex = i;
      c.plotNumber = 1;
      c.expressionText[0] = "T";
      c.expressionText[1] = i == 0 ? "V(OUT)" : "V(IN)";
      c.axisMark[0] = 'T';
      c.xColumn = 0;
      c.yColumn = 1 + i;
      // Both bounds are inclusive, so 0 to 2 covers the three stored points; the page's count of 3
      // depends on this.
      c.firstPoint = {0};
      c.lastPoint = {2};
      c.plotOrder = i;
      for (int k = 0; k < 2; ++k) c.rangeLow[k] = 0, c.rangeHigh[k] = 1, c.axisLinear[k] = 1;
    }
  }
  CG2DWaveformPage* Open(CG2DPropSheet& sheet) {
    sheet.Initialize();
    // Every page is made active once, from last to first, so the sheet is left on page 0.
    for (int i = sheet.PageCount() - 1; i >= 0; --i) sheet.SetActivePage(i);
    return sheet.WaveformPage();
  }
  static void TypeName(CG2DWaveformPage* page, const std::string& name) {
    page->Edit(kWaveFileName)->setText(QString::fromStdString(name));
    // QLineEdit::setText does not emit textEdited or editingFinished, the signals of real typing,
    // so the handler is called here.
    page->OnFileNameChanged();
  }
  // Handed by address to each sheet. Every test starts with 0, but sheets opened one after another
  // in the same test share it.
  int pageStore = 0;
};

TEST_F(WaveformPageTest, TheNameTakesAKnownExtensionAndWavTakesAwayTheUserFileControls) {
  CAnalysisLimitsDoc doc;
  Fill(doc, kAnalysisTransient);
  doc.waveformFileName = "/tmp/out.dat";
  CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &pageStore);
  CG2DWaveformPage* page = Open(sheet);
  ASSERT_NE(page, nullptr);
  // ".dat" is not one of the offered extensions, so ".USR" is added after it. Once a known
  // extension is there it is replaced instead: choosing WAV below gives "out.dat.WAV", not
  // "out.dat.USR.WAV".
  EXPECT_EQ(page->Edit(kWaveFileName)->text().toStdString(), "/tmp/out.dat.USR");
  QComboBox* extension = page->Combo(kWaveExtension);
  ASSERT_EQ(extension->count(), 3);
  EXPECT_EQ(extension->currentText().toStdString(), ".USR");
  // Each curve got its export name and tick; the first is selected.
  EXPECT_EQ(page->Edit(kWaveExportName)->text().toStdString(), "V(OUT) vs T");
  EXPECT_EQ(page->ExportList()->item(1)->checkState(), Qt::Checked);
  EXPECT_EQ(page->Edit(kWavePointCount)->text().toStdString(), "0");
  // All points: the branch's three, and the count is not typed.
  page->Box(kWaveAllPoints)->click();
  EXPECT_EQ(page->Edit(kWavePointCount)->text().toStdString(), "3");
  EXPECT_FALSE(page->Edit(kWavePointCount)->isEnabled());
  // The WAV extension chosen: the name follows and the user-file controls go.
  extension->setCurrentIndex(2);
  // Setting the index from code does not emit QComboBox::activated, so the handler is called by
  // hand.
  page->OnExtensionChanged();
  EXPECT_EQ(page->Edit(kWaveFileName)->text().toStdString(), "/tmp/out.dat.WAV");
  for (int id : {kWaveExportName, kWavePointCount, kWaveAllPoints, kWaveDelete})
    EXPECT_FALSE(page->Control(id)->isEnabled()) << id;
  TypeName(page, "/tmp/out.csv");
  // The match ignores case: a typed ".csv" selects ".CSV".
  EXPECT_EQ(extension->currentText().toStdString(), ".CSV");
  // This second click unticks the box. Left ticked, it would keep the point count disabled, and
  // the loop below expects that field enabled.
  page->Box(kWaveAllPoints)->click();
  for (int id : {kWaveExportName, kWavePointCount, kWaveAllPoints, kWaveDelete})
    EXPECT_TRUE(page->Control(id)->isEnabled()) << id;
  sheet.reject();
}

TEST_F(WaveformPageTest, SweepRunsOfferNoSound) {
  for (int analysis : {kAnalysisAC, kAnalysisDC, kAnalysisStability}) {
    CAnalysisLimitsDoc doc;
    Fill(doc, analysis);
    CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &pageStore);
    CG2DWaveformPage* page = Open(sheet);
    ASSERT_NE(page, nullptr);
    // One entry fewer than the three a transient run offers.
    EXPECT_EQ(page->Combo(kWaveExtension)->count(), 2) << analysis;
    for (int id : {kWaveRate, kWaveBits, kWaveFullScale, kWaveComputeScale, kWavePlay})
      EXPECT_FALSE(page->Control(id)->isEnabled()) << analysis << " " << id;
    sheet.reject();
  }
}

TEST_F(WaveformPageTest, WavSettingsAreMadeUsable) {
  struct Case {
    int rate, bits;
    double scale;
    int wantRate, wantBits;
    double wantScale;
  } cases[] = {{0, 12, 0, 11025, 16, 1}, {-8000, 24, 2.5, 11025, 24, 2.5}, {44100, 0, -3, 44100, 16, -3}};
  // Rates of 0 and below become 11025, and depths of 12 and 0 become 16. Only a scale of 0 is
  // replaced, by 1: the negative scale -3 passes through with its sign.
  for (const Case& c : cases) {
    int rate = c.rate, bits = c.bits;
    double scale = c.scale;
    NormaliseWavSettings(rate, bits, scale);
    EXPECT_EQ(rate, c.wantRate);
    EXPECT_EQ(bits, c.wantBits);
    EXPECT_EQ(scale, c.wantScale);
  }
  // The page offers the 17 rates and four depths.
  CAnalysisLimitsDoc doc;
  Fill(doc, kAnalysisTransient);
  CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &pageStore);
  CG2DWaveformPage* page = Open(sheet);
  ASSERT_EQ(page->Combo(kWaveRate)->count(), 17);
  EXPECT_EQ(page->Combo(kWaveRate)->itemText(0).toStdString(), "6000");
  EXPECT_EQ(page->Combo(kWaveRate)->itemText(16).toStdString(), "352800");
  EXPECT_EQ(page->Combo(kWaveBits)->count(), 4);
  EXPECT_EQ(page->Combo(kWaveRate)->currentText().toStdString(), "11025");
  // The field shows the 0 as it is, although NormaliseWavSettings would turn a scale of 0 into 1.
  EXPECT_EQ(page->Edit(kWaveFullScale)->text().toStdString(), "0");
  sheet.reject();
}

TEST_F(WaveformPageTest, SaveWritesTheTickedCurvesAndCancelKeepsWhatWasSaved) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "orvx_waveform_page_test";
  // Clears what an interrupted earlier run may have left, so the file read back below comes from
  // this run.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "saved").string();
  CAnalysisLimitsDoc doc;
  Fill(doc, kAnalysisTransient);
  {
    CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &pageStore);
    CG2DWaveformPage* page = Open(sheet);
    ASSERT_NE(page, nullptr);
    page->ExportList()->item(1)->setCheckState(Qt::Unchecked);  // V(IN) not
    // The first curve is still the selected one, since unticking item 1 does not select it; the
    // name therefore goes to V(OUT).
    page->Edit(kWaveExportName)->setText("Out");
    page->OnExportNameChanged();
    page->Box(kWaveAllPoints)->click();
    // This setting and the 24 bits below are changed only to show that they are dropped by the
    // reject after the save.
    page->Box(kWaveSaveAfterRun)->click();
    page->Combo(kWaveBits)->setEditText("24");
    TypeName(page, path);
    page->OnSave();
    EXPECT_TRUE(page->FileWritten());
    EXPECT_EQ(page->Edit(kWaveFileName)->text().toStdString(), path + ".USR");
    sheet.reject();
  }
  // The file holds the one ticked curve under its export name.
  CTextFile file;
  ASSERT_EQ(file.OpenInputText((path + ".USR").c_str()), 0);
  UserWaveformRequest request;
  request.label = "Out";
  request.mainX = "T";
  UserWaveformData data;
  ASSERT_EQ(ReadUserWaveform(file, nullptr, request, data), 0);
  ASSERT_TRUE(data.found);
  ASSERT_EQ(data.count, 3);
  const double x[] = {0, 0.5e-3, 1e-3}, y[] = {0, 2.5, -1};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(data.mainX[i], x[i], 1e-12) << i;
    // y is read with a stride of two: point 2 is found at y[4], where -1 is expected.
    EXPECT_NEAR(data.y[2 * i], y[i], 1e-12) << i;
  }
  // Cancel kept the saved export blocks, not the WAV and after-run settings.
  EXPECT_EQ(doc.plotRecords[0].saveName, "Out");
  EXPECT_EQ(doc.plotRecords[0].saveMark, 1);
  EXPECT_EQ(doc.plotRecords[1].saveMark, 0);
  EXPECT_EQ(doc.wavOutBits, 16) << "as the page found it";
  EXPECT_EQ(doc.waveformFileOption, 0);
  std::filesystem::remove_all(folder);
}

TEST_F(WaveformPageTest, TheCaseCombosChooseTheExportedBranch) {
  CAnalysisLimitsDoc doc;
  Fill(doc, kAnalysisTransient);
  // Two temperatures: the first run stored one point, the second two.
  doc.temperatures.values = {27, 50};
  doc.temperatures.severalTemperatures = 1;
  doc.branches.resize(2);
  for (int t = 0; t < 2; ++t) {
    doc.branches[static_cast<std::size_t>(t)].temperature =
        doc.temperatures.values[static_cast<std::size_t>(t)];
    doc.branches[static_cast<std::size_t>(t)].temperatureIndex = t;
  }
  // With inclusive bounds the first branch is point 0 alone and the second is points 1 and 2,
  // which gives the counts 1 and 2 below.
  for (int i = 0; i < 2; ++i) doc.plotRecords[i].firstPoint = {0, 1}, doc.plotRecords[i].lastPoint = {0, 2};
  CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &pageStore);
  CG2DWaveformPage* page = Open(sheet);
  ASSERT_NE(page, nullptr);
  QComboBox* temperature = page->CaseCombo(kCaseKindTemperature);
  ASSERT_NE(temperature, nullptr);
  ASSERT_EQ(temperature->count(), 2);
  page->Box(kWaveAllPoints)->click();
  EXPECT_EQ(page->Edit(kWavePointCount)->text().toStdString(), "1");
  temperature->setCurrentIndex(1);
  // No handler is called here: the page follows the combo's index change by itself.
  EXPECT_EQ(page->Edit(kWavePointCount)->text().toStdString(), "2");
  const int curve = page->ExportList()->currentItem()->data(Qt::UserRole).toInt();
  // The choice first reaches only the sheet's working copy; the document's record is checked after
  // accept.
  EXPECT_EQ(sheet.Copies().work[static_cast<std::size_t>(curve)].rowExtra.temperature, 1);
  // The other curve keeps its own case.
  page->ExportList()->setCurrentRow(1);
  EXPECT_EQ(temperature->currentIndex(), 0);
  // The other curve is selected by now, yet accept still has to write the first curve's choice
  // back.
  sheet.accept();
  EXPECT_EQ(doc.plotRecords[curve].rowExtra.temperature, 1);
}

TEST_F(WaveformPageTest, TheNumberFormatButtonEditsTheUserFilesValues) {
  CAnalysisLimitsDoc doc;
  Fill(doc, kAnalysisTransient);
  // The rejected pass has to come first: both passes share the document, and after an accepted one
  // it would no longer hold "5E".
  for (const bool accept : {false, true}) {
    CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &pageStore);
    CG2DWaveformPage* page = Open(sheet);
    // Replaces the page's format editing step: the click calls this function, and returning true
    // makes the page take over the changed format.
    page->editFormat = [](FormatSpec& spec) {
      SetFormatSpec(&spec, "8F");
      return true;
    };
    static_cast<QPushButton*>(page->Control(kWaveFormat))->click();
    FormatSpec expected;
    SetFormatSpec(&expected, "8F");
    // The label changes in both passes, before the sheet closes; only the document depends on how
    // it is closed.
    EXPECT_EQ(page->findChild<QLabel*>(QString::number(kWaveFormatLabel))->text().toStdString(),
              expected.GetLabel());
    if (accept)
      sheet.accept();
    else
      sheet.reject();
    EXPECT_EQ(std::string(doc.numericOut.settings.format.text), accept ? "8F" : "5E");
  }
}

}  // namespace
}  // namespace orvx
