// The IBIS translator's window over the translator's state: the lists a
// loaded file gives, the preview's curves and boxes, and what the user sees.
// Regenerate the screenshot: ORVX_UPDATE_GOLDEN=1 ctest --test-dir build -R IbisDlg
#include "ui/windows/ibis_dlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QRadioButton>
#include <QTableWidget>

#include "platform/gui/recording_dc.h"
#include "platform/gui/tests/golden_image.h"
#include "platform/gui/tests/qt_test_app.h"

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

}  // namespace
}  // namespace orvx
