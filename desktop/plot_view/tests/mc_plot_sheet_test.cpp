// The Monte Carlo histogram's property sheet offscreen: Cancel leaves the
// settings record as it was, OK stores the pages' edits and the empty grid
// steps, the automatic title follows the case combos, and the defaults
// mode edits the program-wide colours and font.
// The documents come before any Qt header.
// clang-format off
#include "engine/context/documents.h"
#include "plots/montecarlo/mc_histogram.h"
#include "desktop/plot_view/mc_plot_sheet.h"
// clang-format on

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "catalog/analysis_kinds.h"
#include "core/lists/doc_list.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

// A histogram of three values (1 to 2) over a run at three temperatures.
class McPlotSheetTest : public QtAppTest {
 protected:
  // Both axes differ on purpose: axis 0 (0 to 100) comes with a step text of "10", while axis 1 (1
  // to 2) has an empty step text and a step of 0. The tests tell from these whether closing the
  // sheet worked out a step.
  void SetUp() override {
    analysis.temperatures.values = {0, 27, 50};
    analysis.temperatures.severalTemperatures = 1;
    analysis.monteCarloActive = 1;
    // One branch for each temperature, with temperatureIndex equal to its place in the list. The
    // combo tests rely on this order: index 0 is 0, index 1 is 27 and index 2 is 50.
    for (int t = 0; t < 3; ++t) {
      BranchRecord r;
      r.temperature = analysis.temperatures.values[static_cast<std::size_t>(t)];
      r.temperatureIndex = t;
      analysis.branches.push_back(r);
    }
    settings.expression = "Peak(V(OUT))";
    settings.autoTitle = 0;
    settings.titleText = "Spread";
    SetFormatSpec(&settings.formats[0], "3");
    SetFormatSpec(&settings.formats[1], "4E");
    settings.axes[0] = {"0", "100", "10", 10};
    settings.axes[1] = {"1", "2", "", 0};
    settings.font.SetDefault();
    // Starts at 1 because entry 0 is the text colour, which is kept in the font and set on the
    // next line. Each other entry gets its own grey, for example 0x040404 for entry 4, so an edit
    // that lands on the wrong entry shows.
    for (int i = 1; i < kMcColours; ++i) settings.SetColour(i, 0x010101 * static_cast<ColorValue>(i));
    settings.font.colour = 0x123456;
    histogram.Update();
    document.fileName = "amp.cir";
  }
  // Every page initialised as showing it would.
  static void ShowAllPages(CMCGetSheet& sheet) {
    // The pages are visited from last to first, so page 0 is the active one when this returns,
    // just as after a plain Initialize.
    sheet.Initialize();
    for (int i = sheet.PageCount() - 1; i >= 0; --i) sheet.SetActivePage(i);
  }
  static QComboBox* Temperature(CMCGetSheet& sheet) {
    return sheet.PlotPage()->CaseCombo(kCaseKindTemperature);
  }

  CG2DDoc analysis{kAnalysisTransient};
  McHistogramSettings settings;
  // The source ignores the expression and gives the same three values for any text, so typing
  // another function into the sheet cannot move the data range from 1 to 2.
  MonteCarloHistogram histogram{"Peak(V(OUT))", [](const std::string&, MonteCarloValues& into) {
                                  into.values = {1.0, 1.5, 2.0};
                                  into.runs = {1, 2, 3};
                                  return 0;
                                }};
  // Holds pointers to the three members above it. Declared last, it is built after them and
  // destroyed before them.
  McHistogramDocument document{&settings, &histogram, &analysis};
};

TEST_F(McPlotSheetTest, CancelLeavesTheRecordExactlyAsItWas) {
  // A full copy taken before the sheet exists, so a write made while the pages open would be
  // caught as well as one made on Cancel.
  const McHistogramSettings before = settings;
  CMCGetSheet sheet(nullptr, &document, kMcSheetModeFirstPage);
  ShowAllPages(sheet);
  EXPECT_EQ(sheet.windowTitle().toStdString(), "Properties - amp.cir");
  CMCPlotPage& plot = *sheet.PlotPage();
  // Stands in for the format dialog, which would otherwise wait for a user. The comma expression
  // drops SetFormatSpec's result and returns true, as if the user had pressed OK.
  plot.editFormat = [](FormatSpec& spec) { return SetFormatSpec(&spec, "6F"), true; };
  plot.OnFormatButton(1);
  // The controls carry their numeric ids as object names, so findChild looks them up by the id
  // written as text.
  plot.findChild<QCheckBox*>("17014")->click();
  Temperature(sheet)->setCurrentIndex(2);
  plot.FunctionEdit()->setText("Rms(V(OUT))");
  // The palette button colours the entry that is selected, so the selection has to come first.
  sheet.ColorPage()->SelectEntry(4);
  sheet.ColorPage()->OnPaletteButton(9);
  sheet.FontPage()->Combo(kFontSizeCombo)->setEditText("20");
  // Setting the text from code is not the same as a user finishing the entry, so the page's
  // handler is called by hand.
  sheet.FontPage()->OnSizeEntered();
  sheet.reject();
  EXPECT_TRUE(SameSettings(settings, before));
  EXPECT_EQ(settings.axes[1].stepText, "") << "Cancel computes no grid step";
}

TEST_F(McPlotSheetTest, OkStoresTheEditsAndTheEmptyGridSteps) {
  // Now both axes lack a step text. Axis 0 still holds the number 10 in its step field, so finding
  // 100 / 11, about 9.09, after OK proves that the step was computed again.
  settings.axes[0].stepText.clear();
  CMCGetSheet sheet(nullptr, &document, kMcSheetModeFirstPage);
  ShowAllPages(sheet);
  CMCPlotPage& plot = *sheet.PlotPage();
  EXPECT_EQ(plot.FunctionEdit()->text().toStdString(), "Peak(V(OUT))");
  EXPECT_EQ(plot.foundLow[1], 1.0);
  EXPECT_EQ(plot.foundHigh[1], 2.0);
  plot.editFormat = [](FormatSpec& spec) { return SetFormatSpec(&spec, "6F"), true; };
  plot.OnFormatButton(0);
  plot.findChild<QCheckBox*>("17015")->click();
  Temperature(sheet)->setCurrentIndex(1);
  sheet.ColorPage()->SelectEntry(0);
  sheet.ColorPage()->OnPaletteButton(0);
  sheet.accept();
  EXPECT_EQ(std::string(settings.formats[0].text), "6F");
  EXPECT_EQ(settings.options[1], 1);
  EXPECT_EQ(settings.selection.temperature, 1);
  EXPECT_EQ(settings.state, kMcStateRecompute);
  EXPECT_EQ(settings.font.colour, ProgramPalette()[0]) << "colour 1 is the text font's";
  // From 1 to 2 on the data axis: a step of 0.2; the percentage axis
  // (0 to 100) takes span / 11.
  EXPECT_DOUBLE_EQ(settings.axes[1].step, 0.2);
  EXPECT_FALSE(settings.axes[1].stepText.empty());
  EXPECT_NEAR(settings.axes[0].step, 100.0 / 11, 1e-12);
  EXPECT_EQ(settings.axes[1].from, "1");
}

// A document whose recompute writes the data range into the axis texts.
class RangingDocument : public McHistogramDocument {
 public:
  using McHistogramDocument::McHistogramDocument;
  // std::to_string writes six decimals, so a low of 1 becomes "1.000000". That text cannot be
  // mistaken for the "1.2" typed in the range test.
  void Recompute() override {
    Settings()->axes[1].from = std::to_string(low);
    Settings()->axes[1].to = std::to_string(high);
  }
  void DataRange(double& l, double& h) const override { l = low, h = high; }
  double low = 1, high = 2;
};

// Opened as the program opens it: the plot page is made while the sheet is
// being shown, and its controls must still be visible with room for them.
TEST_F(McPlotSheetTest, ThePlotPageMadeWhileShowingIsVisibleAndRoomy) {
  CMCGetSheet sheet(nullptr, &document, kMcSheetModeFirstPage);
  // isVisible is true only when every parent is shown too, so this test needs a real show and a
  // turn of the event loop, where the others only call Initialize.
  sheet.show();
  QApplication::processEvents();
  CMCPlotPage& plot = *sheet.PlotPage();
  ASSERT_TRUE(plot.Initialised());
  QLineEdit* function = plot.FunctionEdit();
  EXPECT_TRUE(function->isVisible());
  EXPECT_TRUE(plot.findChild<QPushButton*>("17012")->isVisible());
  EXPECT_TRUE(plot.findChild<QCheckBox*>("17015")->isVisible());
  EXPECT_TRUE(plot.rect().contains(function->geometry())) << "page " << plot.width() << "x" << plot.height();
  EXPECT_TRUE(plot.rect().contains(plot.findChild<QCheckBox*>("17015")->geometry()));
  sheet.reject();
}

TEST_F(McPlotSheetTest, AnUnchangedRangeKeepsTheTextsAChangedOneTakesTheNewRange) {
  // The typed range lies inside the data range of 1 to 2 and matches neither end, so the final
  // texts show which of the two was kept.
  settings.axes[1] = {"1.2", "1.8", "0.1", 0.1};
  for (const bool changed : {false, true}) {
    SCOPED_TRACE(changed);
    // Each pass edits its own copy, so the second starts from the typed texts and not from what
    // the first pass left.
    McHistogramSettings record = settings;
    RangingDocument ranging(&record, &histogram, &analysis);
    CMCGetSheet sheet(nullptr, &ranging, kMcSheetModeFirstPage);
    sheet.Initialize();
    // The range grows from 1..2 to 1..3 only after the sheet has been initialised, so the change
    // falls between opening and OK.
    if (changed) ranging.high = 3;
    sheet.accept();
    EXPECT_EQ(record.axes[1].from, changed ? std::to_string(1.0) : "1.2");
    EXPECT_EQ(record.axes[1].to, changed ? std::to_string(3.0) : "1.8");
  }
}

TEST_F(McPlotSheetTest, AutomaticTitleFollowsTheTemperatureCombo) {
  settings.autoTitle = 1;
  CMCGetSheet sheet(nullptr, &document, kMcSheetModeFirstPage);
  sheet.Initialize();
  CMCPlotPage& plot = *sheet.PlotPage();
  EXPECT_EQ(plot.TitleEdit()->text().toStdString(), "Peak(V(OUT)) Temperature=0");
  EXPECT_TRUE(plot.TitleEdit()->isReadOnly());
  EXPECT_EQ(plot.HintOf(kPlotAutoTitleBox), kMcAutoTitleHint);
  Temperature(sheet)->setCurrentIndex(2);
  EXPECT_EQ(plot.TitleEdit()->text().toStdString(), "Peak(V(OUT)) Temperature=50");
  // Turns the automatic title off. The next combo change picks 27, so a title that still followed
  // the combo would read Temperature=27.
  plot.AutoTitleBox()->click();
  Temperature(sheet)->setCurrentIndex(1);
  EXPECT_EQ(plot.TitleEdit()->text().toStdString(), "Peak(V(OUT)) Temperature=50") << "a manual title stays";
  sheet.accept();
  EXPECT_EQ(settings.autoTitle, 0);
  EXPECT_EQ(settings.titleText, "Peak(V(OUT)) Temperature=50");
}

TEST_F(McPlotSheetTest, DefaultsModeEditsTheProgramWideColoursAndFont) {
  // The defaults are shared by the whole program and are changed below through the returned
  // reference, so a copy is kept to put them back.
  const McHistogramDefaults saved = McHistogramDefaultSettings();
  const McHistogramSettings before = settings;
  {
    CMCGetSheet sheet(nullptr, &document, kMcSheetModeFirstPage, true);
    ShowAllPages(sheet);
    CMCColorPage& colours = *sheet.ColorPage();
    EXPECT_EQ(colours.Edited(0), saved.colours[0]);
    EXPECT_TRUE(colours.findChild<QPushButton*>("1349")->isHidden());
    EXPECT_EQ(colours.HintOf(kPageDefaultsButton), 1350);
    colours.SelectEntry(8);
    EXPECT_EQ(colours.HintOf(kMcColorList), 19116);
    colours.OnPaletteButton(3);
    sheet.accept();
  }
  EXPECT_EQ(McHistogramDefaultSettings().colours[8], ProgramPalette()[3]);
  EXPECT_EQ(settings.Colour(8), before.Colour(8)) << "the record's colours are not touched";
  // A fresh copy, because the first sheet ended with OK. The last comparison then covers only what
  // the second sheet does.
  const McHistogramSettings afterDefaults = settings;
  {
    // Outside defaults mode "Set As Default" stores the record's edits.
    CMCGetSheet sheet(nullptr, &document, kMcSheetModeFirstPage);
    ShowAllPages(sheet);
    // Loads the program-wide colours into the page, so entry 8 shows the palette colour that the
    // first sheet stored.
    sheet.ColorPage()->OnDefaults();
    EXPECT_EQ(sheet.ColorPage()->Edited(8), ProgramPalette()[3]);
    sheet.FontPage()->Combo(kFontSizeCombo)->setEditText("20");
    sheet.FontPage()->OnSizeEntered();
    sheet.FontPage()->OnSetAsDefault();
    // 20 * 96 / 72 is 26.67, cut to 26; the minus sign marks a character height in the Windows
    // font convention. The check comes before reject, so the default is written at once and does
    // not wait for OK.
    EXPECT_EQ(McHistogramDefaultSettings().font.height, -26);  // 20 points at 96 dpi, truncated
    sheet.reject();
  }
  EXPECT_TRUE(SameSettings(settings, afterDefaults));
  // The checks above are all EXPECTs, which carry on after a failure, so a failed one does not
  // skip this line and leave changed defaults to later tests.
  McHistogramDefaultSettings() = saved;
}

// A main window that offers two tool-bar buttons and a hint line, and
// records what the sheet gives back.
class SheetHost : public IDialogHost {
 public:
  // Has no window and no height. It writes each prompt into the host's list through a reference,
  // so the host must outlive the bar.
  struct Bar final : CHintBar {
    explicit Bar(std::vector<int>& shown) : shown_(shown) {}
    QWidget* Window() override { return nullptr; }
    int Height() override { return 0; }
    void LayOut() override {}
    void ShowPrompt(int id) override { shown_.push_back(id); }
    std::vector<int>& shown_;
  };
  std::vector<ToolBarButtonChoice> ToolBarButtons(int kind) override {
    asked = kind;
    return {{101, "Run", true}, {102, "Stop", false}};
  }
  // Counts the calls as well as keeping the last list, so a needless store of an unchanged choice
  // can be noticed.
  void StoreToolBarButtons(int, const std::vector<ToolBarButtonChoice>& buttons) override {
    stored = buttons;
    ++stores;
  }
  std::unique_ptr<CHintBar> CreateHintBar(QWidget*) override { return std::make_unique<Bar>(prompts); }
  int asked = -1, stores = 0;
  std::vector<ToolBarButtonChoice> stored;
  std::vector<int> prompts;
};

TEST_F(McPlotSheetTest, ToolBarPageAndHintLine) {
  SheetHost host;
  SetDialogHost(&host);
  for (const bool change : {false, true}) {
    CMCGetSheet sheet(nullptr, &document, kMcSheetModeFirstPage);
    ShowAllPages(sheet);
    ASSERT_EQ(sheet.PageCount(), 4);
    EXPECT_EQ(sheet.Page(3), sheet.ToolBarPage());
    EXPECT_EQ(host.asked, kKindMonteCarlo);
    QListWidget* list = sheet.ToolBarPage()->List();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    // The first pass presses OK with the list untouched and the second ticks "Stop" first, so
    // exactly one store is expected over both passes.
    if (change) list->item(1)->setCheckState(Qt::Checked);
    ASSERT_NE(sheet.HintBar(), nullptr);
    sheet.SetActivePage(0);
    EXPECT_EQ(sheet.HintFor(sheet.PlotPage()->AutoTitleBox()), kMcAutoTitleHint);
    sheet.SetActivePage(1);
    sheet.ColorPage()->SelectEntry(2);
    // The list's hint depends on the selected entry: 19180 for entry 2 here, against 19116 for
    // entry 8 in the defaults test.
    EXPECT_EQ(sheet.HintFor(sheet.ColorPage()->findChild<QWidget*>(QString::number(kMcColorList))), 19180);
    sheet.accept();
  }
  SetDialogHost(nullptr);
  // Only a changed choice is stored.
  ASSERT_EQ(host.stores, 1);
  ASSERT_EQ(host.stored.size(), 2u);
  EXPECT_TRUE(host.stored[1].shown);
}

// Regenerate: ORVX_UPDATE_GOLDEN=1 ctest --test-dir build -R GoldenImages
class GoldenImagesMcSheet : public McPlotSheetTest {
 protected:
  void SetUp() override {
    McPlotSheetTest::SetUp();
    // Replaces the greys of the base SetUp, this time from entry 0 so that the text colour is
    // covered too. The colours come from a newly made McHistogramDefaults and not from the
    // program-wide settings, so other tests' edits cannot reach the images.
    for (int i = 0; i < kMcColours; ++i) settings.SetColour(i, McHistogramDefaults().colours[i]);
    ASSERT_FALSE(GoldenFontFamily().isEmpty()) << "the test font is missing: install fonts-dejavu-core";
    style_ = std::make_unique<GoldenStyleScope>();
  }
  // Kept as a member so that the style lasts through the test body and ends with the fixture.
  std::unique_ptr<GoldenStyleScope> style_;
};

TEST_F(GoldenImagesMcSheet, PlotAndColourPages) {
  CMCGetSheet sheet(nullptr, &document, kMcSheetModeFirstPage);
  // The images are compared with stored ones, so the size is fixed before the first grab.
  sheet.resize(520, 420);
  sheet.Initialize();
  EXPECT_TRUE(MatchesGolden(sheet.grab().toImage(), "mc_sheet_plot_page.png"));
  sheet.SetActivePage(1);
  EXPECT_TRUE(MatchesGolden(sheet.grab().toImage(), "mc_sheet_colour_page.png"));
  sheet.reject();
}

}  // namespace
}  // namespace orvx
