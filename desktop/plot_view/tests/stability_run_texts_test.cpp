// A whole stability run of a two-pole loop through the plot document, with
// its plot window open: the run's end places the margin texts and they
// read the run's margins, checked against the loop's margins by hand. Two
// poles never reach -180 degrees, so there is no gain margin: the Bode gain
// text is left out and the Nyquist gain text reads "Not found".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

// clang-format off
// Before any Qt header: the engine's headers use a word Qt takes as a
// keyword.
#include "devices/tests/stability_run_fixture.h"
#include <QApplication>
// clang-format on

#include <QPushButton>
#include <QTimer>

#include "engine/analysis/measure/measure_points.h"
#include "expr/ui/text_macro.h"
#include "desktop/plot_view/plot_sheet.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/plot_view/stability_markers.h"
#include "desktop/plot_view/tests/plot_fixture.h"
#include "desktop/plot_view/text_tags.h"

namespace orvx::testing {
namespace {

class StabilityRunTexts : public StabilityRunFixture {
 protected:
  static void SetUpTestSuite() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QApplication::instance()) app_ = new QApplication(argc_, argv_);
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }
  // Bode gain and phase plots and a Nyquist plot laid out on page 0.
  void LayOutCurves() {
    ASSERT_EQ(GrowPlotRecords(&plot.plotRecords, 3, plot.recordTotal, &plot.recordCapacity, 4), 0);
    plot.recordTotal = plot.recordCount = 3;
    const RectI rects[3] = {{50, 20, 550, 220}, {50, 240, 550, 440}, {50, 460, 350, 760}};
    const double ranges[3][4] = {{10, 10e6, -60, 60}, {10, 10e6, -270, 90}, {-2, 2, -2, 2}};
    for (int i = 0; i < 3; ++i) {
      PlotWaveform& c = plot.plotRecords[i];
      c.compactPlot = i + 1, c.plotGroup = i + 1, c.pageIndex = 0;
      c.panelRects[0][0] = rects[i].left, c.panelRects[0][1] = rects[i].top;
      c.panelRects[0][2] = rects[i].right, c.panelRects[0][3] = rects[i].bottom;
      c.rangeLow[0] = ranges[i][0], c.rangeHigh[0] = ranges[i][1];
      c.rangeLow[1] = ranges[i][2], c.rangeHigh[1] = ranges[i][3];
      ComputeAxisMapping(c, 0, 0, rects[i].right - rects[i].left, rects[i].right);
      ComputeAxisMapping(c, 0, 1, rects[i].bottom - rects[i].top, rects[i].top);
    }
    plot.plotRecords[0].bodeGain = plot.plotRecords[1].bodePhase = plot.plotRecords[2].nyquist = 1;
    plot.displayOptions.stabilityMarks[0] = plot.displayOptions.stabilityMarks[1] = 1;
  }
  std::string Shown(int sub) {
    for (CNode* n = plot.graphicObjects.head; n; n = n->next) {
      auto* o = static_cast<PlotGraphicObject*>(n);
      if (IsMarginText(*o) && o->subKind == sub) return TextObjectShownText(*o);
    }
    return "(none)";
  }
  // The number after the text's first "=" (and after "FP=" for fp).
  static double NumberAfter(const std::string& text, const char* key) {
    const std::size_t at = text.find(key);
    return at == std::string::npos ? NAN : std::strtod(text.c_str() + at + std::string(key).size(), nullptr);
  }

 private:
  static inline int argc_ = 1;
  static inline char name_[] = "orvx_plot_view_tests";
  static inline char* argv_[] = {name_, nullptr};
  static inline QApplication* app_ = nullptr;
};

TEST_F(StabilityRunTexts, TheRunsEndShowsItsMarginsInTheTexts) {
  // Two stages of 1 mS into 10 kOhm: poles at 1 kHz and 10 kHz; the output
  // returns through 100 Ohm into the 10 kOhm of the driven side.
  R(2, 0, 10e3);
  G(2, 3, -1e-3);
  R(3, 0, 10e3);
  C(3, 0, 15.9155e-9);
  G(3, 4, 1e-3);
  R(4, 0, 10e3);
  C(4, 0, 1.59155e-9);
  R(4, 1, 100);
  Probe(1, 2, 5);
  LayOutCurves();
  CPlotViewWnd window(&plot);
  window.resize(600, 800);
  Run("Tian", 5, 301, 10, 10e6);
  if (HasFatalFailure()) return;
  for (const auto& e : host.errorWindow) ADD_FAILURE() << e.text;
  ASSERT_FALSE(plot.stabilityRecords.empty());
  plot.marginBranch = 0;
  // What the program's run leaves for the texts: the stability analysis
  // current and the context's expressions reading the run's results.
  InstallExprContextLookup();
  InstallMeasureResults(*t);
  circuit->currentAnalysisDoc = &plot;
  struct Restore {
    int analysis = CurrentAnalysisType();
    ~Restore() { SetCurrentAnalysisType(analysis); }
  } restore;
  SetCurrentAnalysisType(kAnalysisStability);
  // As the program's: a circuit's macros compile in its first context.
  struct CircuitMacros : ITextMacroHost {
    CThread* FirstContext(CDoc* document) override { return GetDocThread(dynamic_cast<CCTDoc*>(document)); }
  } macros;
  SetTextMacroHost(&macros);
  struct RestoreMacros {
    ~RestoreMacros() { SetTextMacroHost(nullptr); }
  } restoreMacros;
  ASSERT_NE(LifecycleHooks().stabilityMarginTexts, nullptr);
  LifecycleHooks().stabilityMarginTexts(plot);

  // By hand: the second stage drives 10k in parallel with 100 + 10k, so
  // L = A0 / ((1 + jx)(1 + jx/k)), x = f / 1 kHz, A0 = 10 x 1m Rp x 10k/10.1k
  // and k = f2 / 1 kHz with f2 = 1 / (2 pi Rp C4); |L| = 1 at x^2 = u, the
  // root of u^2/k^2 + (1 + 1/k^2) u + 1 - A0^2 = 0.
  const double rp = 10e3 * 10.1e3 / 20.1e3;
  const double a0 = 10 * 1e-3 * rp * 10e3 / 10.1e3;
  const double k = 1 / (2 * M_PI * rp * 1.59155e-9) / 1e3;
  const double qa = 1 / (k * k), qb = 1 + qa, qc = 1 - a0 * a0;
  const double x = std::sqrt((-qb + std::sqrt(qb * qb - 4 * qa * qc)) / (2 * qa));
  const double fp = 1e3 * x;
  const double pm = 180 - (std::atan(x) + std::atan(x / k)) * 180 / M_PI;
  EXPECT_EQ(Shown(kMarginTextGain), "(none)");
  const std::string phase = Shown(kMarginTextPhase);
  ASSERT_EQ(phase.rfind("Phase Margin=", 0), 0u) << phase;
  EXPECT_NEAR(NumberAfter(phase, "Phase Margin="), pm, 0.5) << phase;
  // The frequency as the text shows it: two digits and its suffix.
  const std::string fpText = phase.substr(phase.find("FP=") + 3);
  double shownFp = std::strtod(fpText.c_str(), nullptr);
  if (fpText.find('K') != std::string::npos || fpText.find('k') != std::string::npos) shownFp *= 1e3;
  EXPECT_NEAR(shownFp, fp, 0.02 * fp) << phase;
  EXPECT_EQ(Shown(kNyquistTextGain), "Gain Margin=Not found");
  const std::string nyquistPhase = Shown(kNyquistTextPhase);
  EXPECT_NEAR(NumberAfter(nyquistPhase, "Phase Margin="), pm, 0.5) << nyquistPhase;

  // OK on the plot's property sheet after the Nyquist texts were switched
  // off takes them away; switched on again, they come back with the same
  // margins (the run placed them once; the sheet places them afresh).
  plot.stabilityFlag = 1;  // as a stability analysis's own plot document has it
  for (const bool on : {false, true}) {
    plot.displayOptions.stabilityMarks[1] = on ? 1 : 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* sheet = QApplication::activeModalWidget();
      if (!sheet) return;
      poll.stop();
      for (QPushButton* button : sheet->findChildren<QPushButton*>())
        if (button->text() == "OK") button->click();
    });
    poll.start(10);
    EXPECT_EQ(OpenPlotPropertySheet(nullptr, &plot, kKindPlot2D, false, {}, 0), 1);
    EXPECT_EQ(Shown(kNyquistTextGain), on ? "Gain Margin=Not found" : "(none)");
    EXPECT_EQ(Shown(kNyquistTextPhase), on ? nyquistPhase : "(none)");
  }
}

}  // namespace
}  // namespace orvx::testing
