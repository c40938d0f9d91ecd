// The slider bar offscreen: a new slider's floating bar at its placement,
// its layout turning from vertical to horizontal when the client is as
// wide as tall, the name line and range texts it paints (golden images),
// clicks and steps that change nothing while no analysis is live, and the
// Sliders pop-down that lists at most 20 sliders.
#include "desktop/windows/frame/slider_bar.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QRadioButton>
#include <memory>

#include "catalog/analysis_kinds.h"
#include "circuit/cir_thread.h"
#include "core/lists/doc_list.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/context/documents.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "plots/distortion/distortion_limits.h"
#include "shell/documents/document_factory.h"
#include "shell/documents/schematic_run.h"
#include "shell/prefs/slider_preferences.h"
#include "shell/sliders/slider_record.h"
#include "desktop/windows/frame/slider_commands.h"
#include "desktop/windows/frame/slider_dlg.h"

namespace orvx {
namespace {

class SliderBarTest : public QtAppTest {
 protected:
  void SetUp() override {
    ResetSliderDefaults();
    record_ = NewSlider(nullptr);
    record_->Link = "R1(R)";
    record_->Min = "0";
    record_->Max = "10";
    record_->placement.floating = 1;
    frame_.resize(400, 300);
  }
  QMainWindow frame_;
  std::unique_ptr<SliderRecord> record_;
};

TEST_F(SliderBarTest, AFloatingBarTurnsWithItsShape) {
  GoldenStyleScope style;
  CSliderFloats bar(&frame_, *record_);
  ASSERT_TRUE(bar.CreateBar());
  EXPECT_TRUE(bar.isFloating());
  EXPECT_EQ(bar.objectName().toStdString(), std::to_string(kSliderBarId));
  EXPECT_EQ(bar.windowTitle().toStdString(), "R1(R)");
  EXPECT_EQ(bar.Control()->objectName().toStdString(), std::to_string(kSliderControlId));
  EXPECT_EQ(record_->show, 1);
  bar.show();

  QWidget* client = bar.ClientArea();
  client->resize(100, 100);  // as wide as tall: horizontal
  bar.LayoutControl();
  EXPECT_FALSE(bar.Vertical());
  EXPECT_EQ(bar.Control()->height(), 22);
  client->resize(99, 100);
  bar.LayoutControl();
  EXPECT_TRUE(bar.Vertical());
  EXPECT_EQ(bar.Control()->x(), 8);
  EXPECT_EQ(bar.Control()->width(), 22);

  // Not live: the name alone, the thumb hidden until a binding finds a value.
  EXPECT_EQ(bar.NameLine(), "R1.R");
  EXPECT_EQ(bar.MinText(), "0");
  EXPECT_EQ(bar.MaxText(), "10");
  EXPECT_TRUE(bar.Control()->NoThumb());
  // A bound value shows its thumb: 4 of 0 .. 10.
  record_->hasValue = 1;
  record_->current = 4;
  client->resize(60, 200);
  bar.LayoutControl();
  EXPECT_FALSE(bar.Control()->NoThumb());
  EXPECT_TRUE(MatchesGolden(client->grab().toImage(), "slider_bar_vertical.png"));
  client->resize(200, 50);
  bar.LayoutControl();
  EXPECT_TRUE(MatchesGolden(client->grab().toImage(), "slider_bar_horizontal.png"));

  // Nothing acts while no analysis is live.
  EXPECT_FALSE(bar.CanAct());
  EXPECT_FALSE(bar.ApplyClick(bar.Control()->geometry().center()));
  EXPECT_TRUE(bar.OnCommand(762));
  EXPECT_EQ(record_->current, 4.0);
  EXPECT_FALSE(bar.OnCommand(12345));
}

// Two bars docked at the right come back in the order their placements
// keep along that side, whichever is made first.
TEST_F(SliderBarTest, DockedBarsComeBackInTheirOrderAlongTheSide) {
  frame_.resize(500, 600);
  frame_.setCentralWidget(new QWidget);
  auto lower = NewSlider(nullptr), upper = NewSlider(nullptr);
  lower->Link = "R1";
  upper->Link = "R2";
  for (SliderRecord* r : {lower.get(), upper.get()}) {
    r->placement.floating = 0;
    r->placement.dockBar = kDockBarRight;
    r->placement.localOffset = 1;
  }
  lower->placement.rect[1] = 300, lower->placement.rect[3] = 500;
  upper->placement.rect[1] = 10, upper->placement.rect[3] = 250;
  const BarPlacement keptLower = lower->placement, keptUpper = upper->placement;
  CSliderFloats first(&frame_, *lower), second(&frame_, *upper);
  ASSERT_TRUE(first.CreateBar());
  ASSERT_TRUE(second.CreateBar());
  frame_.show();
  QApplication::processEvents();
  CSliderFloats::DockInPlacementOrder({{&first, keptLower}, {&second, keptUpper}});
  QApplication::processEvents();
  EXPECT_FALSE(first.isFloating());
  EXPECT_EQ(frame_.dockWidgetArea(&first), Qt::RightDockWidgetArea);
  EXPECT_EQ(frame_.dockWidgetArea(&second), Qt::RightDockWidgetArea);
  EXPECT_LT(second.geometry().bottom(), first.geometry().top());
  // The lengths along the side follow the kept ones.
  EXPECT_GT(second.height(), first.height());
  frame_.hide();
}

// A harmonic distortion plot whose input source is V1.
class DistortionPlot : public CG2DDoc {
 public:
  DistortionPlot() : CG2DDoc(kAnalysisHmDistortion, 0) {}
  std::string LimitFieldText(int field) override {
    return field == DistFields(kAnalysisHmDistortion).source ? " v1 " : "";
  }
};

TEST_F(SliderBarTest, ADistortionInputSourceKeepsItsValue) {
  CSliderFloats bar(&frame_, *record_);
  DistortionPlot plot;
  CurrentAnalysisState& analysis = CurrentAnalysis();
  const CurrentAnalysisState saved = analysis;
  analysis.currentKind = kAnalysisHmDistortion;
  analysis.plotDocument = &plot;
  record_->Link = "V1(DC)";
  EXPECT_FALSE(bar.CanAct());
  record_->Link = "R1";
  EXPECT_TRUE(bar.CanAct());
  analysis = saved;
}

TEST_F(SliderBarTest, ThePopDownListsAtMostTwentySliders) {
  CCirDoc* schematic = NewCircuitDocument();
  ASSERT_NE(schematic, nullptr);
  DocListAdd(&GetOpenDocumentList(), schematic);
  CSchematicRunDoc* run = SchematicRunDocumentOf(*schematic);
  ASSERT_NE(run, nullptr);
  CurrentAnalysisState& analysis = CurrentAnalysis();
  const CurrentAnalysisState saved = analysis;
  analysis.circuitDocument = run;
  analysis.currentKind = 0;
  EXPECT_EQ(SliderPopDownItems().size(), 2u);  // Add Slider, Slider Windows
  EXPECT_TRUE(SliderCommandEnabled(kCmdSliderAdd, nullptr));
  EXPECT_FALSE(SliderCommandEnabled(kCmdSliderWindows, nullptr));
  for (int i = 0; i < 25; ++i) {
    auto slider = NewSlider(schematic);
    slider->Link = "R" + std::to_string(i + 1);
    DocumentSliders(*schematic)[0].push_back(std::move(slider));
  }
  const auto items = SliderPopDownItems();
  ASSERT_EQ(items.size(), 23u);
  EXPECT_EQ(items[0].first, kCmdSliderAdd);
  EXPECT_EQ(items[1].first, kCmdSliderWindows);
  EXPECT_EQ(items[2].first, 0);  // the separator
  EXPECT_EQ(items[3], (std::pair<int, std::string>{kCmdSliderFirst, "R1"}));
  EXPECT_EQ(items[22], (std::pair<int, std::string>{kCmdSliderFirst + 19, "R20"}));
  EXPECT_TRUE(SliderCommandEnabled(kCmdSliderWindows, nullptr));
  bool checked = true;
  EXPECT_TRUE(SliderCommandEnabled(kCmdSliderFirst + 3, &checked));
  EXPECT_FALSE(checked);  // no bar shown
  // Another analysis kind has a list of its own.
  analysis.currentKind = 1;
  EXPECT_EQ(SliderPopDownItems().size(), 2u);
  analysis = saved;
  CloseAndDeleteDocument(schematic);
}

// The dialog refuses a logarithmic slider whose Min or Max is exactly 0
// and stays open; -1 is accepted (the range is raised to 1e-6 later). OK
// writes the link, the method and the fields into the slider.
TEST_F(SliderBarTest, TheDialogRefusesALogRangeFromZero) {
  ScopedServicesReset reset;
  doubles::RecordingReportHost host;
  host.mainWindow = true;
  Services::SetReportHost(&host);
  record_->Link = "R1";
  PickerSource source;
  source.names = [](std::uint32_t) { return std::vector<std::string>{"R1"}; };
  source.parameters = [](std::uint32_t, const std::string&, const std::string&, int* selected) {
    *selected = 0;
    return std::vector<std::string>{"Value"};
  };
  CSliderDlg dialog(nullptr, *record_, source, nullptr);
  dialog.Initialize();
  dialog.Item<QRadioButton>(kSliderLogRadio)->setChecked(true);
  dialog.OnMethodChanged();
  dialog.Item<QLineEdit>(kSliderMinEdit)->setText("0");
  dialog.Item<QLineEdit>(kSliderMaxEdit)->setText("100");
  dialog.setResult(-1);
  auto* ok = dialog.Item<QAbstractButton>(kIdOk);
  ASSERT_NE(ok, nullptr);
  ok->click();
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_NE(host.dialogs[0].text.find("logarithmic"), std::string::npos) << host.dialogs[0].text;
  EXPECT_EQ(dialog.result(), -1);  // still open
  EXPECT_EQ(record_->Max, "10");   // nothing taken yet
  EXPECT_EQ(record_->method, kSliderLinear);
  dialog.Item<QLineEdit>(kSliderMinEdit)->setText("-1");
  ok->click();
  EXPECT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(dialog.result(), kIdOk);
  EXPECT_EQ(record_->Min, "-1");
  EXPECT_EQ(record_->Max, "100");
  EXPECT_EQ(record_->method, kSliderLog);
  EXPECT_EQ(record_->Link, "R1");
  Services::SetReportHost(nullptr);
}

}  // namespace
}  // namespace orvx
