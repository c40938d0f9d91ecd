// The margins of a stability run: the margin texts placed on the Bode and
// Nyquist plots, and the markers drawn with the curves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <QImage>

#include "desktop/gui/painter_dc.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/plot_view/stability_markers.h"
#include "desktop/plot_view/tests/plot_fixture.h"
#include "desktop/plot_view/text_tags.h"

namespace orvx {
namespace {

using testing::PlotFixture;

// A Bode gain plot (0 to 1000 Hz, -60 to 60 dB), a Bode phase plot (-270
// to 90 degrees) and a Nyquist plot (-2 to 2 both ways), with the margins
// of one branch.
struct StabilityFixture {
  PlotFixture f{3};
  StabilityRecord& record;
  explicit StabilityFixture() : record(Record()) {
    f.doc.stabilityFlag = 1;
    f.doc.kind = kKindPlot2D;
    PlotWaveform& gain = f.Place(0, 1, 0, {50, 20, 550, 220}, 0, 1000, 100, -60, 60, 20);
    PlotWaveform& phase = f.Place(1, 2, 0, {50, 240, 550, 440}, 0, 1000, 100, -270, 90, 90);
    PlotWaveform& nyquist = f.Place(2, 3, 0, {50, 460, 350, 760}, -2, 2, 1, -2, 2, 1);
    gain.bodeGain = 1, gain.plotGroup = 1;
    phase.bodePhase = 1, phase.plotGroup = 2;
    nyquist.nyquist = 1, nyquist.plotGroup = 3;
    f.doc.displayOptions.stabilityMarks[0] = f.doc.displayOptions.stabilityMarks[1] = 1;
    f.doc.marginStyle.arrowSize = 8;
  }
  StabilityRecord& Record() {
    f.doc.stabilityRecords.resize(1);
    StabilityRecord& r = f.doc.stabilityRecords[0];
    r.fgFound = 1, r.fg = 100, r.dbAtFg = -20;     // gain margin 20 dB at 100 Hz
    r.fpFound = 1, r.fp = 800, r.phaseAtFp = -120;  // phase margin 60 degrees at 800 Hz
    r.realAxisFound = 1, r.gmRe = -0.1;
    r.unitCircleFound = 1, r.pmRe = -0.5, r.pmIm = -std::sqrt(0.75);
    return r;
  }
  std::vector<PlotGraphicObject*> Texts() {
    std::vector<PlotGraphicObject*> out;
    for (CNode* n = f.doc.graphicObjects.head; n; n = n->next) out.push_back(static_cast<PlotGraphicObject*>(n));
    return out;
  }
  PlotGraphicObject* Text(int sub) {
    for (PlotGraphicObject* o : Texts())
      if (IsMarginText(*o) && o->subKind == sub) return o;
    return nullptr;
  }
  int Px(int curve, double v) { return ValueToPixel(f.doc.plotRecords[curve], 0, 0, v); }
  int Py(int curve, double v) { return ValueToPixel(f.doc.plotRecords[curve], 0, 1, v); }
};

class Panels final : public MarginTextPanels {
 public:
  explicit Panels(PlotFixture& f) : f_(f) {}
  CAPView* ViewShowing(CG2DDoc&, int) override { return &f_.view; }
  CDrawContext* MeasureContext(CAPView&) override { return &f_.ctx; }

 private:
  PlotFixture& f_;
};

// The four texts carry their formulas; a Bode text starts five arrow sizes
// right of its arrow, its middle halfway along it, unless it would reach
// beyond the plot's right edge: then it goes to the left of its arrow.
// The texts are placed once per run, and with keep a moved text stays.
TEST(StabilityMarginsTest, TextsCarryTheirFormulasAndArePlacedOncePerRun) {
  StabilityFixture s;
  Panels panels(s.f);
  ASSERT_EQ(StabilityMarginsText(s.f.doc, false, &panels), 1);
  const char* formulas[5] = {"", "Gain Margin=[STABILITY_GM] FG=[STABILITY_FG]",
                             "Phase Margin=[STABILITY_PH] FP=[STABILITY_FP]",
                             "Gain Margin=[if (GM_RE,str(dB(-1/GM_RE)) ,\"Not found\")]",
                             "Phase Margin=[ATAN2(PM_IM,PM_RE)*360/(2*PI)+180]"};
  ASSERT_EQ(s.Texts().size(), 4u);
  for (int sub = 1; sub <= 4; ++sub) {
    PlotGraphicObject* t = s.Text(sub);
    ASSERT_NE(t, nullptr) << sub;
    EXPECT_STREQ(t->text, formulas[sub]);
    EXPECT_STREQ(t->bracket, "[]");
    EXPECT_EQ(t->objectKind, kObjText);
  }
  const int lh = MeasureTextObject(s.f.ctx, *s.Text(1), 1.0).y;
  EXPECT_GT(lh, 1);
  const PlotWaveform& gain = s.f.doc.plotRecords[0];
  const PlotWaveform& phase = s.f.doc.plotRecords[1];
  EXPECT_EQ(s.Px(0, s.Text(1)->x1), s.Px(0, 100) + 40);
  EXPECT_EQ(s.Py(0, s.Text(1)->y1), s.Py(0, -10) - lh / 2);
  EXPECT_EQ(s.Text(1)->recordIndex, 0);
  EXPECT_EQ(s.Text(1)->plotGroup, gain.plotGroup);
  // 800 Hz + 40 pixels plus the text's width would pass 550.
  const int width = s.f.ctx.GetTextWidth(formulas[2]);
  ASSERT_GT(s.Px(1, 800) + 40 + width, 550);
  EXPECT_EQ(s.Px(1, s.Text(2)->x1), s.Px(1, 800) + 40 - width - 80);
  EXPECT_EQ(s.Py(1, s.Text(2)->y1), s.Py(1, -150) - lh / 2);
  EXPECT_EQ(s.Text(2)->plotGroup, phase.plotGroup);
  EXPECT_EQ(std::vector<double>({s.Text(3)->x1, s.Text(3)->y1, s.Text(4)->x1, s.Text(4)->y1}),
            std::vector<double>({300, 300, 300, 600}));
  EXPECT_EQ(s.Text(3)->recordIndex, -1);
  EXPECT_EQ(s.Text(4)->plotGroup, 3);

  // A repaint places nothing again; a new run does, keeping what the user
  // moved when asked to keep.
  s.Text(1)->x1 = 42;
  EXPECT_EQ(StabilityMarginsText(s.f.doc, false, &panels), 0);
  EXPECT_EQ(s.Text(1)->x1, 42);
  s.f.doc.bodeTextsPlaced = s.f.doc.nyquistTextsPlaced = 0;
  EXPECT_EQ(StabilityMarginsText(s.f.doc, true, &panels), 0);
  EXPECT_EQ(s.Text(1)->x1, 42);
  s.f.doc.bodeTextsPlaced = s.f.doc.nyquistTextsPlaced = 0;
  EXPECT_EQ(StabilityMarginsText(s.f.doc, false, &panels), 1);
  EXPECT_EQ(s.Px(0, s.Text(1)->x1), s.Px(0, 100) + 40);
  EXPECT_EQ(s.Texts().size(), 4u);
}

// A phase that never reaches -180 degrees has no gain margin: no Bode gain
// text is made, and one that exists goes (with keep too).
TEST(StabilityMarginsTest, AMissingCrossingLeavesOutItsBodeText) {
  StabilityFixture s;
  Panels panels(s.f);
  s.record.fgFound = 0;
  StabilityMarginsText(s.f.doc, false, &panels);
  EXPECT_EQ(s.Text(1), nullptr);
  EXPECT_NE(s.Text(2), nullptr);

  s.record.fgFound = 1;
  s.f.doc.bodeTextsPlaced = s.f.doc.nyquistTextsPlaced = 0;
  StabilityMarginsText(s.f.doc, false, &panels);
  ASSERT_NE(s.Text(1), nullptr);
  s.record.fgFound = 0;
  s.f.doc.bodeTextsPlaced = 0;
  EXPECT_EQ(StabilityMarginsText(s.f.doc, true, &panels), 1);
  EXPECT_EQ(s.Text(1), nullptr);
  EXPECT_NE(s.Text(2), nullptr);

  // Without records or margin curves nothing is placed.
  StabilityFixture none;
  none.f.doc.stabilityRecords.clear();
  EXPECT_EQ(StabilityMarginsText(none.f.doc, false, &panels), 0);
  EXPECT_TRUE(none.Texts().empty());
}

// Deleting all Bode texts switches their show option off; with an option
// off its texts are removed.
TEST(StabilityMarginsTest, DeletedTextsSwitchTheirOptionOff) {
  StabilityFixture s;
  Panels panels(s.f);
  StabilityMarginsText(s.f.doc, false, &panels);
  PlotGraphicObject* tag = s.f.doc.NewGraphicObject();
  tag->objectKind = kObjTag;
  tag->subKind = kMarginTextGain;  // a point tag's drawn kind, not a margin
  EXPECT_FALSE(IsMarginText(*tag));
  for (int sub : {1, 2}) s.f.doc.graphicObjects.RemoveAndFree(s.Text(sub));
  SyncMarginOptions(s.f.doc);
  EXPECT_EQ(s.f.doc.displayOptions.stabilityMarks[0], 0);
  EXPECT_EQ(s.f.doc.displayOptions.stabilityMarks[1], 1);

  s.f.doc.displayOptions.stabilityMarks[1] = 0;
  EXPECT_TRUE(RemoveHiddenMarginTexts(s.f.doc));
  EXPECT_EQ(s.Texts(), std::vector<PlotGraphicObject*>{tag});
  EXPECT_FALSE(RemoveHiddenMarginTexts(s.f.doc));
}

// A text tag shows its text until it is evaluated; then the formulas
// between its brackets show their values, and a new text drops them.
TEST(TextTagsTest, FormulasBetweenTheBracketsAreEvaluated) {
  PlotFixture f;
  PlotGraphicObject* tag = AddTextTag(f.doc, "Sum=[1+2] of [2*2]", 1, 2, 0, 1);
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->objectKind, kObjText);
  EXPECT_STREQ(TextObjectShownText(*tag), "Sum=[1+2] of [2*2]");
  EXPECT_EQ(EvaluateTextObject(f.doc, *tag, 0), 0);
  EXPECT_STREQ(TextObjectShownText(*tag), "Sum=[1+2] of [2*2]");  // evaluation is off
  tag->flags2 |= kObjEvaluateFormulas;
  std::snprintf(tag->bracket, sizeof tag->bracket, "[]");
  EXPECT_EQ(EvaluateTextObject(f.doc, *tag, 0), 0);
  EXPECT_STREQ(TextObjectShownText(*tag), "Sum=3 of 4");
  ASSERT_TRUE(SetTextObjectText(*tag, "plain"));
  EXPECT_STREQ(TextObjectShownText(*tag), "plain");
}

class StabilityMarkersImage : public QtAppTest {};

bool Inked(const QImage& image, int x, int y, int reach = 1) {
  for (int dx = -reach; dx <= reach; ++dx)
    for (int dy = -reach; dy <= reach; ++dy)
      if ((image.pixel(x + dx, y + dy) & 0xFFFFFF) != 0xFFFFFF) return true;
  return false;
}

// The markers on an image: the reference lines across the Bode plots, the
// arrows from them towards the curves, the unit circle, the real-axis mark
// and the phase-margin ray of the Nyquist plot.
TEST_F(StabilityMarkersImage, MarkersAreDrawn) {
  StabilityFixture s;
  s.f.doc.displayOptions.marginLine = s.f.doc.displayOptions.marginArrow = 1;
  s.f.doc.plotRecords[2].nyquistMarker = 1;
  CImageDC image(600, 800);
  image.Painter()->setRenderHint(QPainter::Antialiasing, false);
  image.FillRect({0, 0, 600, 800}, 0xFFFFFF);
  CDrawContext ctx(&image);
  s.f.view.DrawStabilityMarkers(ctx);
  const QImage& img = *image.Image();

  // The 0 dB line across the gain plot and the -180 line across the phase
  // plot, in the reference pen.
  const int zero = s.Py(0, 0), minus180 = s.Py(1, -180);
  int inked = 0;
  for (int x = 60; x < 540; x += 10) inked += Inked(img, x, zero, 0) + Inked(img, x, minus180, 0);
  EXPECT_GE(inked, 90);
  const QRgb reference = img.pixel(70, zero);
  // The arrows: from 0 dB down to -20 dB at 100 Hz, from -180 up to -120
  // degrees at 800 Hz, in the arrow colour.
  const int gx = s.Px(0, 100), px = s.Px(1, 800);
  for (int y = zero + 2; y < s.Py(0, -20) - 8; y += 3) EXPECT_TRUE(Inked(img, gx, y, 0)) << y;
  for (int y = s.Py(1, -120) + 8; y < minus180 - 2; y += 3) EXPECT_TRUE(Inked(img, px, y, 0)) << y;
  EXPECT_NE(img.pixel(gx, zero + 10), reference);
  EXPECT_FALSE(Inked(img, gx, s.Py(0, -40)));  // nothing beyond the curve
  // The unit circle, the mark at GM_RE on the real axis, and the ray.
  EXPECT_TRUE(Inked(img, s.Px(2, 1), s.Py(2, 0)));
  EXPECT_TRUE(Inked(img, s.Px(2, 0), s.Py(2, 1)));
  EXPECT_TRUE(Inked(img, s.Px(2, -1), s.Py(2, 0)));
  EXPECT_TRUE(Inked(img, s.Px(2, -0.1), s.Py(2, 0) - 3));
  EXPECT_TRUE(Inked(img, s.Px(2, -0.75), s.Py(2, -1.5 * std::sqrt(0.75))));
  EXPECT_FALSE(Inked(img, s.Px(2, 0.5), s.Py(2, 0.5), 2));

  // A real-axis crossing that was not found clears both crossing flags.
  s.record.realAxisFound = 0;
  s.f.view.DrawStabilityMarkers(s.f.ctx);
  EXPECT_EQ(s.record.unitCircleFound, 0);
}

}  // namespace
}  // namespace orvx
