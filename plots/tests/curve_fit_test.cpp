// Curve fits: the line and polynomial least squares against numpy.polyfit
// (values made by curve_fit_reference.py beside this file), the automatic
// order and the cutoff, the label formulas, and ComputeCurveFits over the
// objects of a plot document with synthetic stored curves.
#include "plots/curvefit/curve_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/context/analysis_doc.h"

namespace orvx {
namespace {

std::vector<double> Linspace(double a, double b, int n) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) v.push_back(a + (b - a) * i / (n - 1));
  return v;
}

TEST(CurveFit, PolynomialMatchesAnIndependentLeastSquares) {
  const std::vector<double> x = Linspace(0, 2, 21);
  std::vector<double> y;
  for (double v : x) y.push_back(std::exp(v) * std::sin(3 * v) + 0.5);
  struct Reference {
    int order;
    std::vector<double> c;
  } references[] = {
      {2, {1.6856142362238684, 0.12556452965391462, -1.6996757621295897}},
      {3, {-0.59432869735587279, 15.738507074811119, -21.699175179495768, 6.6664998057887139}},
      {5,
       {0.57253418514763399, 0.49805682344231644, 15.537591528884359, -24.254787029221752, 8.8575793338331685,
        -0.40239240954784611}},
  };
  for (const Reference& r : references) {
    const PolynomialFit fit = FitPolynomial(x, y, y, r.order, false);
    EXPECT_FALSE(fit.singular);
    for (int m = 0; m <= r.order; ++m)
      EXPECT_NEAR(fit.c[m], r.c[static_cast<std::size_t>(m)], 1e-8 * std::max(1.0, std::fabs(r.c[m])))
          << "order " << r.order << " c" << m;
  }
  // Order 1 is the line fit.
  const PolynomialFit p1 = FitPolynomial(x, y, y, 1, false);
  const LineFit line = FitLine(x, y);
  EXPECT_NEAR(p1.c[0], line.a, 1e-12);
  EXPECT_NEAR(p1.c[1], line.b, 1e-12);
  EXPECT_NEAR(p1.rms, line.rms, 1e-12);
  // Orders outside 1..8 are clamped.
  EXPECT_EQ(FitPolynomial(x, y, y, 12, false).order, 8);
  EXPECT_EQ(FitPolynomial(x, y, y, 0, false).order, 1);
}

TEST(CurveFit, LineFitsAndDegenerateData) {
  const std::vector<double> x = {1, 2, 3, 4}, y = {3, 5, 7, 9};
  LineFit line = FitLine(x, y);
  EXPECT_NEAR(line.a, 1, 1e-14);
  EXPECT_NEAR(line.b, 2, 1e-14);
  EXPECT_NEAR(line.rms, 0, 1e-14);
  // Every x equal: D = 0, the line runs at 0.
  const std::vector<double> same = {1, 1, 1};
  line = FitLine(same, std::vector<double>{1, 2, 3});
  EXPECT_EQ(line.a, 0);
  EXPECT_EQ(line.b, 0);
  EXPECT_NEAR(line.rms, std::sqrt(14.0 / 3), 1e-14);
  // The polynomial of such data is singular: c0 is the mean, the rest 0.
  const std::vector<double> zeros = {0, 0, 0};
  const PolynomialFit p =
      FitPolynomial(zeros, std::vector<double>{1, 2, 3}, std::vector<double>{1, 2, 3}, 3, false);
  EXPECT_TRUE(p.singular);
  EXPECT_DOUBLE_EQ(p.c[0], 2);
  EXPECT_EQ(p.c[1] + p.c[2] + p.c[3], 0);
  EXPECT_EQ(FitLine({}, {}).rms, 0);
}

TEST(CurveFit, AutomaticOrderAndCutoff) {
  // RMS errors by order (numpy): 0.1627, 0.1627, 0.01397, 0.01288, 0.01288,
  // 0.01020, 0.01020, 0.00380. Threshold 0.2: 2 does not beat 1 by 20%, 3
  // does, 4 and 5 do not beat 3, 6 does, 7 not, 8 does. Threshold 0.9: only
  // 3 gains 90% over the best before it.
  const std::vector<double> x = Linspace(-1, 1, 41);
  std::vector<double> y;
  for (double v : x) y.push_back(v * v * v - 0.5 * v + 0.02 * std::cos(9 * v));
  EXPECT_EQ(FitPolynomialAutomatic(x, y, y, 0.2, false).order, 8);
  EXPECT_EQ(FitPolynomialAutomatic(x, y, y, 0.9, false).order, 3);
  EXPECT_NEAR(FitPolynomialAutomatic(x, y, y, 0.9, false).rms, 0.013967591797157617, 1e-10);
  EXPECT_EQ(FitPolynomialAutomatic(x, y, y, 1.0, false).order, 1);

  PolynomialFit fit;
  fit.order = 4;
  const double c[] = {5, 1, 0.005, -0.02, 0};
  std::copy(std::begin(c), std::end(c), fit.c);
  EXPECT_EQ(KeptFitTerms(fit, 0), 0b01111u);  // every non-zero coefficient
  EXPECT_EQ(KeptFitTerms(fit, 0.01), 0b01011u);
  EXPECT_EQ(KeptFitTerms(fit, 1), 0b00001u);  // c0 always stays
  EXPECT_DOUBLE_EQ(EvaluateFit(fit, 0b01011u, 2), 5 + 2 - 0.16);
}

TEST(CurveFit, AxisSpace) {
  EXPECT_EQ(ToFitSpace(-100, true), 2);
  EXPECT_EQ(ToFitSpace(0, true), -50);
  EXPECT_EQ(ToFitSpace(-3, false), -3);
  EXPECT_NEAR(FromFitSpace(2, true), 100, 1e-12);
}

TEST(CurveFit, LabelFormulas) {
  struct Case {
    double a, b;
    bool logX, logY;
    const char* text;
  } cases[] = {
      {1.5, 2, false, false, "V(OUT)=2*T+1.5"},         {-1.5, 2, false, false, "V(OUT)=2*T-1.5"},
      {1.5, 1, true, false, "V(OUT)=LOG10(T)+1.5"},     {1e-14, 1 + 1e-14, true, false, "V(OUT)=LOG10(T)"},
      {1.5, 2, true, false, "V(OUT)=2*LOG10(T)+1.5"},   {0, 2, true, false, "V(OUT)=2*LOG10(T)"},
      {-1.5, 2, false, true, "LOG10(V(OUT))=2*T+-1.5"}, {1.5, 1, false, true, "LOG10(V(OUT))=T+1.5"},
      {0, 1, false, true, "LOG10(V(OUT))=T"},           {1.5, 2, true, true, "LOG10(V(OUT))=2*LOG10(T)+1.5"},
      {0, 2, true, true, "LOG10(V(OUT))=2*LOG10(T)"},
  };
  for (const Case& c : cases) {
    LineFit fit;
    fit.a = c.a;
    fit.b = c.b;
    EXPECT_EQ(LineFitFormula("V(OUT)", "T", fit, c.logX, c.logY, 3, 0), c.text);
  }
  EXPECT_EQ(PolynomialFitXText("{ (T) }", false), "(T)");  // one pair only
  EXPECT_EQ(PolynomialFitXText("{T}", true), "LOG((T))");
  EXPECT_EQ(PolynomialFitXText(" (T) ", false), "T");
  EXPECT_EQ(PolynomialFitXText("(T)*(F)", false), "(T)*(F)");
  PolynomialFit poly;
  poly.order = 3;
  const double c[] = {1, -2, 0.5, 3};
  std::copy(std::begin(c), std::end(c), poly.c);
  EXPECT_EQ(PolynomialFitFormula("V(OUT)", "T", poly, 0b1011u, false, 3, 0), "V(OUT) = 1 -2*T +3*T^3");
  EXPECT_EQ(PolynomialFitFormula("V(OUT)", "T", poly, 0b0001u, true, 3, 0), "LOG(V(OUT)) = 1");
  EXPECT_EQ(CurveFitLabelText("Y=X", true, 0.25, 3, 0), "Y=X\nRMS Error=250m");
  EXPECT_EQ(CurveFitLabelText("", true, 0.25, 3, 0), "RMS Error=250m");
  EXPECT_EQ(CurveFitLabelText("Y=X", false, 0.25, 3, 0), "Y=X");
}

// A plot document over plain columns: column 0 X, 1 Y. Like the run's
// point store, every read hands back the same cell.
class FitPlot : public CAPDoc {
 public:
  std::vector<double> columns[2];
  bool hasData = true;
  const double* GetPointValue(CThread*, int column, int index) override {
    read_ = columns[column][static_cast<std::size_t>(index)];
    return &read_;
  }
  bool HasPointData() const override { return hasData; }

 private:
  double read_ = 0;
};

class CurveFitDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(AllocPlotRecords(&plot.plotRecords, &plot.recordTotal, 1), 0);
    plot.recordCount = 1;
    PlotWaveform& c = plot.plotRecords[0];
    c.aliasId = 5;
    c.xColumn = 0;
    c.yColumn = 1;
    c.expressionText[0] = "T";
    c.expressionText[1] = "V(OUT)";
  }
  void SetData(std::vector<double> x, std::vector<double> y) {
    PlotWaveform& c = plot.plotRecords[0];
    c.firstPoint = {0};
    c.lastPoint = {static_cast<std::int32_t>(x.size()) - 1};
    plot.columns[0] = std::move(x);
    plot.columns[1] = std::move(y);
  }
  PlotGraphicObject* AddObject(int kind, const PlotCurveFit& fit) {
    PlotGraphicObject* o = plot.NewGraphicObject();
    o->objectKind = kind;
    o->recordIndex = 0;
    o->curveFit = new PlotCurveFit(fit);
    if (kind == kObjText) o->x1 = o->y1 = kUnsetLabelPosition;
    return o;
  }
  FitPlot plot;
};

TEST_F(CurveFitDocument, LineFitOverARangeWithItsLabel) {
  // y = 2x + 1 inside 1..3; the points outside the range are far off and
  // count neither for the fit nor for the RMS error.
  SetData({0, 1, 2, 3, 4}, {100, 3, 5.5, 7, -100});
  PlotCurveFit fit;
  fit.curveId = 5;
  fit.xFrom = "1";
  fit.xTo = "3";
  fit.showFormula = fit.showRMS = 1;
  PlotGraphicObject* line = AddObject(kObjLine, fit);
  PlotCurveFit labelFit = fit;
  PlotGraphicObject* label = AddObject(kObjText, labelFit);
  label->flags |= kObjHidden;
  PlotCurveFit orphan = fit;
  orphan.curveId = 9;  // its curve is gone
  PlotGraphicObject* gone = AddObject(kObjLine, orphan);
  ASSERT_TRUE(ComputeCurveFits(plot, 0));
  // Least squares of (1,3), (2,5.5), (3,7): b = 2, a = 7/6.
  EXPECT_DOUBLE_EQ(line->x1, 1);
  EXPECT_DOUBLE_EQ(line->x2, 3);
  EXPECT_NEAR(line->y1, 2 + 7.0 / 6, 1e-12);
  EXPECT_NEAR(line->y2, 6 + 7.0 / 6, 1e-12);
  EXPECT_NEAR(label->x1, 2, 1e-12);
  EXPECT_NEAR(label->y1, 4 + 7.0 / 6, 1e-12);
  EXPECT_EQ(label->flags & kObjHidden, 0u);
  EXPECT_STREQ(label->text, "V(OUT)=2*T+1.167\nRMS Error=235.702m");
  EXPECT_EQ(gone->x1, 0);
  EXPECT_EQ(gone->x2, 0);
  // A label the user moved stays where it is unless placement is asked for.
  label->x1 = label->y1 = 7;
  ASSERT_TRUE(ComputeCurveFits(plot, 0));
  EXPECT_EQ(label->x1, 7);
  // No run data: nothing happens.
  plot.hasData = false;
  EXPECT_FALSE(ComputeCurveFits(plot, 0));
}

TEST_F(CurveFitDocument, PolynomialOnALogarithmicAxis) {
  // y = 3 + 2 log10(x)^2 on x from 0.1 to 1000, fitted on a logarithmic X
  // axis over the fixed range 1..100 (0..2 in axis space).
  std::vector<double> x, y;
  for (double e = -1; e <= 3.0001; e += 0.25) {
    x.push_back(std::pow(10.0, e));
    y.push_back(3 + 2 * e * e);
  }
  SetData(x, y);
  plot.plotRecords[0].axisLinear[0] = 0;
  PlotCurveFit fit;
  fit.fitKind = kObjPolygon;
  fit.curveId = 5;
  fit.xFrom = "1";
  fit.xTo = "100";
  fit.order = kAutomaticCurveFitOrder;
  fit.threshold = "0.2";
  fit.cutoff = "0.01";
  fit.showFormula = 1;
  PlotGraphicObject* poly = AddObject(kObjPolygon, fit);
  PlotGraphicObject* label = AddObject(kObjText, fit);
  ASSERT_TRUE(ComputeCurveFits(plot, 0));
  ASSERT_EQ(poly->pointCount, 9);  // 10^0 .. 10^2 in quarter decades
  EXPECT_NEAR(poly->points[0], 1, 1e-12);
  EXPECT_NEAR(poly->points[16], 100, 1e-10);
  for (int i = 0; i < poly->pointCount; ++i) {
    const double e = std::log10(poly->points[2 * i]);
    EXPECT_NEAR(poly->points[2 * i + 1], 3 + 2 * e * e, 1e-9);
  }
  // The exact parabola: higher orders gain nothing, the linear term is
  // below the cutoff.
  EXPECT_STREQ(label->text, "V(OUT) = 3 +2*LOG(T)^2");
  EXPECT_NEAR(label->x1, 10, 1e-9);  // the geometric middle
  EXPECT_NEAR(label->y1, 5, 1e-9);
}

TEST_F(CurveFitDocument, LabelsAndOrders) {
  SetData({0, 1}, {0, 1});
  PlotCurveFit fit;
  fit.curveId = 5;
  fit.showFormula = 1;
  PlotGraphicObject* line = AddObject(kObjLine, fit);
  EXPECT_EQ(FindCurveFitLabel(plot, *line), nullptr);
  PlotCurveFit other = fit;
  other.xTo = "1";  // another range: not this fit's label
  AddObject(kObjText, other);
  EXPECT_EQ(FindCurveFitLabel(plot, *line), nullptr);
  CheckCurveFitLabels(plot);
  EXPECT_EQ(line->curveFit->showFormula, 0);
  PlotGraphicObject* label = AddObject(kObjText, fit);
  EXPECT_EQ(FindCurveFitLabel(plot, *line), label);
  for (auto [order, clamped] : {std::pair{-1, -1}, {0, 1}, {9, 8}, {-7, 1}, {4, 4}}) {
    PlotCurveFit f;
    f.order = order;
    ClampCurveFitOrder(f);
    EXPECT_EQ(f.order, clamped) << order;
  }
  EXPECT_EQ(FindCurveById(plot, 5), 0);
  EXPECT_EQ(FindCurveById(plot, 6), -1);
  // A copied fit (clipboard, undo) has its own settings.
  PlotGraphicObject copy{};
  ASSERT_EQ(CopyGraphicObject(&plot, &copy, *line, 0, 0, 0, 0, 0, 0), 0);
  ASSERT_NE(copy.curveFit, nullptr);
  EXPECT_NE(copy.curveFit, line->curveFit);
  EXPECT_EQ(*copy.curveFit, *line->curveFit);
  FreePlotGraphicObject(&copy);
  EXPECT_EQ(copy.curveFit, nullptr);
}

}  // namespace
}  // namespace orvx
