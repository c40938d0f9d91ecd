// The IBIS translator's window over the translator's state: the lists a
// loaded file gives, the preview's curves and boxes, and what the user sees.
// Regenerate the screenshot: ORVX_UPDATE_GOLDEN=1 ctest --test-dir build -R IbisDlg
#include "desktop/windows/tools/ibis_dlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QRadioButton>
#include <QTableWidget>

#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/folders/folders.h"
#include "core/tests/file_test_util.h"
#include "tools/ibis/ibis_translator.h"
#include "core/services/services.h"
#include "desktop/gui/recording_dc.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

std::string FixtureFolder() { return std::string(ORVX_TEST_DATA) + "/../../../../tools/tests/data/ibis"; }
std::string Fixture() { return FixtureFolder() + "/buffers.ibs"; }

// The dialog loads the fixture by a name relative to its folder, so that
// what it shows does not depend on where the tree is.
class IbisDlgTest : public QtAppTest {
 protected:
  void SetUp() override {
    IbisRemembered() = IbisSettings();
    IbisRemembered().inputFile = "buffers.ibs";
    previous_ = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(FixtureFolder()));
  }
  void TearDown() override { QDir::setCurrent(previous_); }
  QString previous_;
};

TEST_F(IbisDlgTest, PreviewCurvesFollowTheBoxes) {
  CIbisDlg state;
  state.libraryMode = true;
  ASSERT_EQ(state.LoadIbisFile(Fixture(), std::string(::testing::TempDir()) + "/ibis_dlg.report", nullptr),
            0);
  // Pin 1's model PP is selected first: two rising and two falling waveforms.
  bool boxes[kIbisPreviewBoxes] = {false, false, false, false, true, true, true, true, true, true, true};
  IbisPreview p = BuildIbisPreview(state, boxes, true);
  EXPECT_EQ(p.boxText[4], "Rising Waveform for VFIX = 0");
  EXPECT_EQ(p.boxText[5], "Rising Waveform for VFIX = 3.3");
  EXPECT_TRUE(p.waveforms);
  ASSERT_EQ(p.curves.size(), 12u);  // four waveforms, three corners
  EXPECT_EQ(p.curves[0].colour, 1);
  EXPECT_EQ(p.curves[1].corner, kIbisMax);
  EXPECT_EQ(p.curves[11].colour, 4);
  EXPECT_DOUBLE_EQ(p.xLow, 0);
  EXPECT_NEAR(p.xHigh, 1e-9, 1e-21);
  EXPECT_TRUE(p.goldenEnabled);
  // A ticked table box with waveforms shown: the tables give way.
  boxes[3] = true;
  p = BuildIbisPreview(state, boxes, false);
  EXPECT_FALSE(boxes[3]);
  // Tables alone: voltage and current, pull-up in colour 3.
  for (int b = 4; b < 8; ++b) boxes[b] = false;
  boxes[3] = true;
  boxes[9] = boxes[10] = false;  // typ only
  p = BuildIbisPreview(state, boxes, false);
  ASSERT_EQ(p.curves.size(), 1u);
  EXPECT_FALSE(p.waveforms);
  EXPECT_EQ(p.curves[0].colour, 3);
  EXPECT_LE(p.yLow, -0.05);
  EXPECT_GE(p.yHigh, 0.05);

  // The chart: a dotted grid of nine and nine lines, then the curve.
  CRecordingDC dc;
  CIbisPreviewChart::Draw(dc, p, 300, 200);
  const auto calls = dc.Take();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "SelectPen C0C0C0"), 1);
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string& c) { return c.rfind("LineTo", 0) == 0; }),
            18 + 2);
  state.FreeData();
}

TEST_F(IbisDlgTest, LoadedFileFillsTheListsAndTheScreenshotShowsThem) {
  GoldenStyleScope style;
  CIbisTranslatorDlg dialog(nullptr);
  dialog.resize(980, 560);
  dialog.Initialize();
  auto* components = dialog.Item<QListWidget>(1418);
  ASSERT_EQ(components->count(), 1);
  EXPECT_EQ(components->item(0)->text().toStdString(), "TESTCHIP");
  EXPECT_EQ(dialog.Item<QRadioButton>(1382)->text().toStdString(), "Pin (9)");
  auto* pins = dialog.Item<QTableWidget>(1386);
  ASSERT_EQ(pins->rowCount(), 1);
  EXPECT_EQ(pins->horizontalHeaderItem(3)->text().toStdString(), "Type");
  EXPECT_EQ(pins->item(0, 2)->text().toStdString(), "PP");
  EXPECT_EQ(pins->item(0, 3)->text().toStdString(), "Output");
  EXPECT_NE(dialog.Report().find("IBISCHK3 V3.2.8"), std::string::npos);
  // A model selector's pin lists one row per entry.
  dialog.Item<QRadioButton>(1382)->click();
  auto* selection = dialog.Item<QListWidget>(1381);
  for (int i = 0; i < selection->count(); ++i)
    selection->item(i)->setSelected(selection->item(i)->text() == "7");
  ASSERT_EQ(pins->rowCount(), 2);
  EXPECT_EQ(pins->item(1, 2)->text().toStdString(), "TS");
  EXPECT_EQ(pins->item(1, 3)->text().toStdString(), "3-state");
  for (int i = 0; i < selection->count(); ++i)
    selection->item(i)->setSelected(selection->item(i)->text() == "1");
  QApplication::setCursorFlashTime(0);  // the field's caret shows, steadily
  dialog.show();
  QApplication::processEvents();
  EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "ibis_translator.png"));
  dialog.close();
}

// The checker's report goes to a scratch file of the load's own: a file
// under the old fixed name where that name points (another program's, or
// planted there) is neither read nor written, and no scratch file is left
// after the load.
TEST_F(IbisDlgTest, TheCheckersReportHasAScratchFileOfItsOwn) {
  namespace fs = std::filesystem;
  const fs::path here = testing::MakePrivateFolder("orvx_ibis_report");
  fs::copy_file(Fixture(), here / "buffers.ibs");
  QDir::setCurrent(QString::fromStdString(here.string()));
  const fs::path fixed = IbisReportPath();
  ASSERT_EQ(fixed.parent_path(), here);
  { std::ofstream(fixed) << "someone else's\n"; }
  // A temporary folder of the test's own: other tests running at the same
  // time leave their scratch files in the shared one.
  const char* before = std::getenv("TMPDIR");
  const std::string kept_tmpdir = before ? before : "";
  ::setenv("TMPDIR", (here / "tmp").c_str(), 1);
  InitTempFolder();
  {
    CIbisTranslatorDlg dialog(nullptr);
    dialog.Initialize();
    EXPECT_NE(dialog.Report().find("IBISCHK3 V3.2.8"), std::string::npos);
    EXPECT_EQ(dialog.Report().find("someone else's"), std::string::npos);
  }
  std::ifstream in(fixed);
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "someone else's");
  for (const fs::path& folder : {here, fs::path(TempFilePath(""))})
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(!name.starts_with("$IBIS$") || entry.path() == fixed) << entry.path();
    }
  if (before) ::setenv("TMPDIR", kept_tmpdir.c_str(), 1);
  else ::unsetenv("TMPDIR");
  InitTempFolder();
  fs::remove_all(here);
}

// Switching the repair on loads the file again; the component and the
// entry the caret was on stay chosen, and only that entry.
TEST_F(IbisDlgTest, RepairReloadsAndKeepsTheCaretEntry) {
  CIbisTranslatorDlg dialog(nullptr);
  dialog.Initialize();
  auto* selection = dialog.Item<QListWidget>(1381);
  for (int i = 0; i < selection->count(); ++i)
    if (selection->item(i)->text() == "7") selection->setCurrentItem(selection->item(i));
  dialog.Item<QCheckBox>(1422)->click();
  EXPECT_TRUE(dialog.State().repairNonMono);
  EXPECT_EQ(dialog.Item<QListWidget>(1418)->currentItem()->text().toStdString(), "TESTCHIP");
  int selected = 0;
  for (int i = 0; i < selection->count(); ++i)
    if (selection->item(i)->isSelected()) {
      ++selected;
      EXPECT_EQ(selection->item(i)->text().toStdString(), "7");
    }
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(dialog.Item<QTableWidget>(1386)->rowCount(), 2);  // the selector's two entries
}

// The pre-simulation without a simulator: curve j of each run is the line
// y = j + x / 1e-8 over 0 to 1e-8.
class LineRun : public ITransientTextRun {
 public:
  int runs = 0;
  int RunTransient(const std::string& path, TransientTextRunResult& out) override {
    ++runs;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string circuit = text.str();
    std::size_t plots = 0;
    for (std::size_t at = 0; (at = circuit.find(".PLOT TRAN", at)) != std::string::npos; ++at) ++plots;
    for (std::size_t j = 0; j < plots; ++j) out.curves.push_back({{0, 1e-8}, {double(j), j + 1.0}});
    return 0;
  }
};

TEST_F(IbisDlgTest, ComponentModeTranslatesOnePinAtTheChosenCorner) {
  LineRun run;
  Services::SetTransientTextRun(&run);
  struct Unregister {
    ~Unregister() { Services::SetTransientTextRun(nullptr); }
  } unregister;
  IbisRemembered().cornerRadio = 1421;
  IbisRemembered().outputFile = "/lib/chip.lib";
  std::vector<std::string> names;
  CIbisTranslatorDlg dialog(3, &names);  // drivers, buffers without supply pins
  dialog.Initialize();
  EXPECT_EQ(dialog.GetDlgItem(1398), nullptr);  // no library file
  EXPECT_EQ(dialog.GetDlgItem(1414), nullptr);
  EXPECT_TRUE(dialog.Item<QRadioButton>(1421)->isChecked());
  // Inputs, supplies and the ECL input fail the filter.
  auto* selection = dialog.Item<QListWidget>(1381);
  for (int i = 0; i < selection->count(); ++i)
    for (const char* input : {"5", "6", "8", "9"}) EXPECT_NE(selection->item(i)->text(), input);
  ASSERT_NE(selection->currentItem(), nullptr);
  EXPECT_EQ(selection->currentItem()->text().toStdString(), "1");
  dialog.Item<QRadioButton>(1419)->click();
  dialog.Item<QPushButton>(1)->click();

  EXPECT_EQ(run.runs, 1);
  std::string texts[3];
  for (int t = 0; t < 3; ++t) {
    texts[t] = dialog.ResultText(t);
    std::erase(texts[t], '\r');  // the texts have the line ends of text files
    EXPECT_EQ(texts[t].find("_TYP"), std::string::npos) << t;
  }
  EXPECT_NE(texts[0].find("* Component:    TESTCHIP\n"), std::string::npos);
  EXPECT_NE(texts[0].find("* Output file:  /lib/chip.lib\n"), std::string::npos);
  EXPECT_NE(texts[1].find(".SUBCKT PP_MIN_VKUR TRIG 10 IN EN\n"), std::string::npos);
  EXPECT_EQ(texts[1].find("TEST CIRCUIT"), std::string::npos);
  EXPECT_EQ(dialog.LastBufferName(), "PP_1_MIN_NOSP");
  EXPECT_EQ(texts[2].rfind(".SUBCKT PP_1_MIN_NOSP ", 0), 0u) << texts[2];
  EXPECT_NE(std::find(names.begin(), names.end(), "PP_MIN_VKDF"), names.end());
  EXPECT_EQ(IbisRemembered().cornerRadio, 1419);
  EXPECT_EQ(dialog.State().data, nullptr);  // OK frees the parsed file
}

}  // namespace
}  // namespace orvx
