/*
 * Draws a fixed sample curve and marks on it the parameters of one table-driven function, picked
 * by its code. One PictureDrawer serves one drawing: Draw chooses the sample, measures it, sets
 * the inner rectangle and the view, strokes the curve, and then adds labels and, for some codes, a
 * shaded area or Bode marks. Curve and marks go through DevX and DevY, so the extents, inner
 * rectangle and scales must be set before the first point is mapped. The extents outlive the
 * drawer in a function static. DrawSampleWaveform has its own mapping onto the whole rectangle and
 * shares only the pulse data.
 */
#include "desktop/windows/analysis/performance_picture.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <string_view>

#include "circuit/file/performance_functions.h"
#include "core/profile/fill_table.h"
#include "desktop/gui/line_ends.h"
#include "desktop/gui/painter_dc.h"

namespace orvx {

// The step is 20 ns except for the two extra points 27 (529 ns) and 29 (541.41 ns) on the falling
// edge. The picture table names points by index, so inserting or removing one here shifts every
// label after it.
const double kTransientSampleX[kTransientSamplePoints] = {
    0,      20e-9,  40e-9,  60e-9,  80e-9,  100e-9, 120e-9, 140e-9,    160e-9, 180e-9, 200e-9,
    220e-9, 240e-9, 260e-9, 280e-9, 300e-9, 320e-9, 340e-9, 360e-9,    380e-9, 400e-9, 420e-9,
    440e-9, 460e-9, 480e-9, 500e-9, 520e-9, 529e-9, 540e-9, 541.41e-9, 560e-9, 580e-9, 600e-9,
    620e-9, 640e-9, 660e-9, 680e-9, 700e-9, 720e-9, 740e-9, 760e-9,    780e-9, 800e-9, 820e-9,
    840e-9, 860e-9, 880e-9, 900e-9, 920e-9, 940e-9, 960e-9, 980e-9,    1000e-9};
// The table relies on these positions: local peaks at 10, 21 and 37, valleys at 15 and 32, with
// the maximum 6.734 at 10 and the minimum -1.716 at 32.
const double kTransientSampleY[kTransientSamplePoints] = {
    0,       0,        0,       0,       0,       0,      0.8509,  2.744,    4.732,    6.15,    6.734,
    6.573,   5.963,    5.247,   4.689,   4.413,   4.416,  4.604,   4.856,    5.071,    5.193,   5.213,
    5.158,   5.071,    4.99,    4.939,   4.073,   3.275,  2.194,   1.996,    0.2352,   -1.153,  -1.716,
    -1.546,  -0.9396,  -0.2332, 0.3147,  0.5817,  0.5752, 0.3875,  0.1381,   -0.07314, -0.1914, -0.2097,
    -0.1551, -0.06901, 0.01068, 0.06069, 0.07487, 0.0605, 0.03158, 0.002123, -0.01831};
// The gain rises to 4.307 at index 28 and passes zero between indexes 30 and 31. The same index in
// the phase array belongs to the same frequency.
const double kBodeSampleGain[kBodeSamplePoints] = {
    0.002743, 0.003617, 0.004768, 0.006285, 0.008286, 0.01092, 0.0144, 0.01899, 0.02503, 0.03301, 0.04352,
    0.0574,   0.0757,   0.09985,  0.1317,   0.1738,   0.2294,  0.303,  0.4003,  0.5291,  0.6998,  0.9263,
    1.226,    1.623,    2.143,    2.805,    3.584,    4.283,   4.307,  2.892,   0.1978,  -2.961,  -6.117,
    -9.14,    -12.02,   -14.79,   -17.47,   -20.08,   -22.64,  -25.16, -27.65,  -30.11,  -32.57,  -35.01,
    -37.43,   -39.86,   -42.27,   -44.69,   -47.1,    -49.5,   -51.91};
const double kBodeSamplePhase[kBodeSamplePoints] = {
    0,      -0.827, -0.9497, -1.091, -1.253, -1.439, -1.652, -1.898, -2.181, -2.507, -2.882, -3.315, -3.815,
    -4.393, -5.064, -5.845,  -6.758, -7.831, -9.103, -10.62, -12.47, -14.74, -17.6,  -21.31, -26.29, -33.29,
    -43.57, -59.07, -80.97,  -105.6, -125.8, -139.7, -148.9, -155.2, -159.8, -163.3, -165.9, -168.1, -169.8,
    -171.3, -172.5, -173.5,  -174.4, -175.1, -175.8, -176.3, -176.8, -177.2, -177.6, -177.9, -178.2};

namespace {

// The low byte is red and the high byte is blue, so 0xFF0000 is blue and 0x0000FF is red.
constexpr ColorValue kBlue = 0xFF0000, kGreen = 0x008000, kRed = 0x0000FF, kBlack = 0, kWhite = 0xFFFFFF;

// Label flags: what the label draws and in which colours.
constexpr unsigned kV = 0x001;      // dotted line from the text line up to the point
constexpr unsigned kH = 0x002;      // dotted line from the left to the point
constexpr unsigned kHF = 0x004;     // dotted line right across
constexpr unsigned kVF = 0x008;     // dotted line from the text line to the top
constexpr unsigned kDX = 0x010;     // horizontal dimension, arrows pointing out
constexpr unsigned kDY = 0x020;     // vertical dimension
constexpr unsigned kT = 0x040;      // text alone
constexpr unsigned kDXOut = 0x100;  // horizontal dimension, arrows coming in from outside
constexpr unsigned kTextBlue = 0x200;
constexpr unsigned kBlueMark = 0x400;
constexpr unsigned kGreenMark = 0x800;
// A label with one of these bits is drawn by the first branch of DrawLabel, which returns.
// Combining one of them with kH or kHF would therefore leave the horizontal line undrawn.
constexpr unsigned kXLabel = kV | kVF | kDX | kDY | kT | kDXOut;
// This is an align value and not a flag bit, so it takes the place of alignments 0 to 2.
constexpr int kBetween = 1001;  // centred between the two labels before it
constexpr unsigned kArrow = 0x1000;
constexpr int kArrowSize = 4;

// One mark, tied to an index of the sample. With a vertical or dimension flag, align 0 starts the
// text just right of the point, 1 centres it and 2 ends it at the point; raise lifts it by that
// many text lines. With kH or kHF, align 2 puts the text at the line's right end and other values
// put it at the left edge.
struct Label {
  int point;
  int align;
  const char* text;
  unsigned flags;
  int raise;
};

// One table row. Labels left out are zeroed and their null text ends the drawing loop, while an
// empty string still draws its lines. Some rows fill all six places and have no null, so the loop
// needs its bound as well.
struct Picture {
  const char* description;
  int view;
  Label labels[6];
};

// Indexed by function code.
const Picture kPictures[kPerformanceFunctionCount] = {
    {"Finds DX from Y=LOW to Y=HIGH",
     2,
     {{6, 2, "Low", kH | kBlueMark, 0},
      {9, 0, "High", kH | kBlueMark, 0},
      {6, 2, "", kV, 0},
      {9, 0, "", kV, 0},
      {6, kBetween, "DX", kDXOut, 0}}},
    {"Finds DX from Y=HIGH to Y=LOW",
     5,
     {{24, 0, "High", kH | kBlueMark, 0},
      {30, 0, "Low", kH | kBlueMark, 0},
      {24, 2, "", kV, 0},
      {30, 0, "", kV, 0},
      {24, kBetween, "DX", kDXOut, 0}}},
    {"Finds X at the N'th local Y peak",
     0,
     {{10, 1, "N=1", kV | kTextBlue, 0},
      {21, 1, "N=2", kV | kTextBlue, 0},
      {37, 1, "N=3", kV | kTextBlue, 0}}},
    {"Finds Y at the N'th local Y peak",
     0,
     {{10, 1, "N=1", kH | kTextBlue, 0},
      {21, 1, "N=2", kH | kTextBlue, 0},
      {37, 1, "N=3", kH | kTextBlue, 0}}},
    {"Finds X at the N'th local Y valley",
     0,
     {{15, 1, "N=1", kV | kTextBlue, 0}, {32, 1, "N=2", kV | kTextBlue, 0}}},
    {"Finds Y at the N'th local Y valley",
     0,
     {{15, 1, "N=1", kH | kTextBlue, 0}, {32, 1, "N=2", kH | kTextBlue, 0}}},
    {"Finds DY from peak to valley",
     7,
     {{10, 0, "", kH, 0}, {15, 0, "", kH, 0}, {10, 0, "DY", kDY | kBlueMark, 0}}},
    {"Finds Period between n'th and n+2'th midpoints",
     6,
     {{7, 0, "", kV, 0},
      {60, 0, "", kV, 0},
      {7, kBetween, "Period", kDX, 0},
      {7, 0, "N", kHF | kBlueMark, 0}}},
    {"Finds F=1/period at pulse midpoint",
     6,
     {{7, 0, "", kV | kGreenMark, 1},
      {60, 0, "", kV | kGreenMark, 1},
      {7, kBetween, "Period", kDX | kGreenMark, 1},
      {7, kBetween, "F=1/Period", kT, 0},
      {7, 0, "N", kHF | kBlueMark, 0}}},
    {"Finds Width at specified level",
     0,
     {{7, 0, "", kV, 0},
      {27, 0, "", kV, 0},
      {7, kBetween, "Width", kDX, 0},
      {7, 0, "Level", kHF | kBlueMark, 0}}},
    {"Finds X at maximum Y", 0, {{10, 1, "X Value", kV, 0}}},
    {"Finds maximum Y", 2, {{10, 1, "Y Value", kH, 0}}},
    {"Finds X at minimum Y", 0, {{32, 1, "X Value", kV, 0}}},
    {"Finds minimum Y", 0, {{32, 1, "Y Value", kH, 0}}},
    {"Finds X at specified Y",
     3,
     {{7, 1, "X Value", kV, 1},
      {27, 1, "X Value", kV, 1},
      {7, 0, "Y Level", kHF | kBlueMark, 0},
      {7, 1, "N=1", kT | kBlueMark, 0},
      {27, 1, "N=2", kT | kBlueMark, 0}}},
    {"Finds Y at specified X", 2, {{7, 1, "Y Value", kH, 0}, {7, 1, "X Level", kVF | kBlueMark, 0}}},
    {"Finds DX from Y=YLOW to Y=YHIGH",
     1,
     {{6, 0, "", kV, 1},
      {9, 0, "", kV, 1},
      {6, kBetween, "", kDX, 1},
      {6, 0, "X Delta", kT, 0},
      {9, 0, "Y High", kHF | kBlueMark, 0},
      {6, 0, "Y Low", kHF | kBlueMark, 0}}},
    {"Finds DY from X=XLOW to X=XHIGH",
     3,
     {{13, 1, "X Low", kVF | kBlueMark, 0},
      {30, 1, "X High", kVF | kBlueMark, 0},
      {13, 0, "", kH, 0},
      {30, 0, "", kH, 0},
      {13, 0, "Y Delta", kDY, 0}}},
    {"Finds MAX X - MIN X from Y=YLOW to Y=YHIGH",
     0,
     {{15, 0, "Y Low", kHF | kBlueMark, 0},
      {35, 0, "Y High", kHF | kBlueMark, 0},
      {21, 0, "", kV, 0},
      {32, 0, "", kV, 0},
      {15, kBetween, "X Range", kDX, 0}}},
    {"Finds MAX Y - MIN Y from X=XLOW to X=XHIGH",
     0,
     {{15, 1, "X Low", kVF | kBlueMark, 0},
      {35, 1, "X High", kVF | kBlueMark, 0},
      {21, 0, "", kH, 0},
      {32, 0, "", kH, 0},
      {15, 0, "Y Range", kDY, 0}}},
    {"Finds DY/DX AT X VALUE",
     2,
     {{6, 0, "Y1", kH | kGreenMark, 0},
      {9, 0, "Y2", kH | kGreenMark, 0},
      {6, 2, "X1", kV | kGreenMark, 2},
      {9, 0, "X2", kV | kGreenMark, 2},
      {9, kBetween, "X Value", kVF | kBlueMark, 1},
      {0, 0, "Slope=(Y2-Y1)/(X2-X1)", kT, 0}}},
    {"Finds PH(Y) Where DB(Y)=0", 0, {}},
    {"Finds Root-Mean-Square Value",
     8,
     {{8, 2, "XMin", kT | kBlueMark, 1},
      {28, 0, "XMax", kT | kBlueMark, 1},
      {0, 0, "RMS=SQRT(Area/(2*(XMax-XMin)))", kT, 0}}},
    {"Finds Average Value",
     8,
     {{8, 2, "XMin", kT | kBlueMark, 1},
      {28, 0, "XMax", kT | kBlueMark, 1},
      {0, 0, "Avg=Area/(XMax-XMin)", kT, 0}}},
    {"Finds DB(Y) Where PH(Y)=-180", 0, {}},
    {"Finds Integral Value",
     8,
     {{8, 2, "XMin", kT | kBlueMark, 1}, {28, 0, "XMax", kT | kBlueMark, 1}, {0, 0, "Integral=Area", kT, 0}}},
    {"Finds Peak to Peak",
     0,
     {{15, 1, "XMin", kVF | kBlueMark, 0},
      {35, 1, "XMax", kVF | kBlueMark, 0},
      {21, 0, "", kH, 0},
      {32, 0, "", kH, 0},
      {15, 0, "PP", kDY, 0}}},
};

// A text drawn in coloured pieces from one start: each piece's colour,
// 0 standing for the label's own text colour.
struct Piece {
  // A null text ends the list. The own member, and not a zero colour, selects the label's colour,
  // because zero is also black.
  const char* text;
  ColorValue colour;
  bool own;
};
// The pieces must join up to exactly the whole text: DrawLabel places the label by the width of
// the whole, and Text then advances piece by piece. The RMS entry uses all seven places, so a
// longer split needs a larger array.
struct SplitText {
  const char* whole;
  Piece pieces[7];
};
const SplitText kSplitTexts[] = {
    {"F=1/Period", {{"F=1/", 0, true}, {"Period", kGreen, false}}},
    {"Slope=(Y2-Y1)/(X2-X1)", {{"Slope=", 0, true}, {"(Y2-Y1)/(X2-X1)", kGreen, false}}},
    {"Integral=Area", {{"Integral=", 0, true}, {"Area", kGreen, false}}},
    {"Avg=Area/(XMax-XMin)", {{"Avg=", 0, true}, {"Area/", kGreen, false}, {"(XMax-XMin)", kBlue, false}}},
    {"RMS=SQRT(Area/(2*(XMax-XMin)))",
     {{"RMS=SQRT(", 0, true},
      {"Area", kGreen, false},
      {"/(2*(", kRed, false},
      {"XMax", kBlue, false},
      {"-", kRed, false},
      {"XMin", kBlue, false},
      {")))", kRed, false}}},
};

struct Extents {
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

// The sample in use: the pulse (axes exchanged for X_Range) or the Bode pair.
struct Sample {
  bool exchanged = false;
  bool bode = false;
  int count = kTransientSamplePoints;

  // Indexes past the end continue with a second pulse, one full length later: 60 is sample 7
  // again, at 140 ns + 1000 ns = 1140 ns. This holds up to index 2n - 1, the last one the
  // two-pulse view draws.
  double RawX(int i) const {
    const int n = kTransientSamplePoints;
    return i < n ? kTransientSampleX[i] : kTransientSampleX[i - n] + kTransientSampleX[n - 1];
  }
  double RawY(int i) const { return kTransientSampleY[i % kTransientSamplePoints]; }
  double X(int i) const {
    // The natural logarithm of the frequency, so that a linear mapping gives a logarithmic axis
    // with evenly spaced points. Index 50 gives 8 * ln 10, the logarithm of 10^8.
    if (bode) return (5 + 0.06 * (i % count)) * std::log(10.0);
    return exchanged ? RawY(i) : RawX(i);
  }
  double Y(int i) const {
    if (bode) return kBodeSampleGain[i % count];
    return exchanged ? RawX(i) : RawY(i);
  }
  double Phase(int i) const { return kBodeSamplePhase[i % count]; }
  // Only one pulse is measured, even for the view that shows two; that view halves the X scale to
  // make room. In the Bode sample gain and phase share one vertical range, here from -178.2 to
  // 4.307.
  Extents Measure() const {
    Extents e{X(0), X(0), Y(0), Y(0)};
    for (int i = 0; i < count; ++i) {
      e.xmin = std::min(e.xmin, X(i));
      e.xmax = std::max(e.xmax, X(i));
      e.ymin = std::min(e.ymin, Y(i));
      e.ymax = std::max(e.ymax, Y(i));
      if (bode) {
        e.ymin = std::min(e.ymin, Phase(i));
        e.ymax = std::max(e.ymax, Phase(i));
      }
    }
    return e;
  }
};

// A code that is given another sample must be listed here too, or CachedExtents would go on
// returning the range of the sample before it.
bool ChangesSample(int code) {
  return code == kPerfXRange || code == kPerfPhaseMargin || code == kPerfGainMargin;
}

// Kept between paints: the samples are scanned again only when the picture
// switches into, out of or between the codes that change the sample.
Extents& CachedExtents(int code, const Sample& sample) {
  // Shared by every picture in the program. That works because the code alone determines the
  // sample, so two pictures with different codes only cause extra scans.
  static Extents extents;
  static int last = -2;
  // The start value -2 forces the first scan; it cannot be -1, which a picture passes when no
  // function is selected. Moving between two plain-pulse codes keeps the old extents, as both use
  // the same data.
  if (last == -2 || (code != last && (ChangesSample(code) || ChangesSample(last))))
    extents = sample.Measure();
  last = code;
  return extents;
}

PenSpec DottedPen(ColorValue colour) {
  PenSpec pen;
  pen.geometric = true;
  pen.dash = kPenDot;
  pen.capsAndJoins = kPenCapSquare;
  pen.width = 1;
  pen.colour = colour;
  return pen;
}

class PictureDrawer {
 public:
  // The context wraps the same device, so pens, brushes and text colours selected through either
  // of them act on one state.
  PictureDrawer(CDC& dc, const RectI& rect, int code) : dc_(dc), ctx_(&dc), rect_(rect), code_(code) {}

  std::string Draw() {
    // The frame and the curves use the pen and brush the caller selected, so both must be drawn
    // before DrawLabel, DrawArea or DrawBodeMarks selects its own.
    dc_.Rectangle(rect_);
    // These three settings must precede the measuring, which reads them through the sample's X and
    // Y.
    sample_.exchanged = code_ == kPerfXRange;
    sample_.bode = code_ == kPerfPhaseMargin || code_ == kPerfGainMargin;
    sample_.count = sample_.bode ? kBodeSamplePoints : kTransientSamplePoints;
    e_ = CachedExtents(code_, sample_);
    h_ = std::max(1, ctx_.GetLineHeight());
    // The margins leave room for text: one line at the left and two below, three below for Bode.
    // The exchanged picture gets four more lines at the left. With a line height of 12 the plain
    // curve starts 12 units in and ends 24 above the bottom.
    inner_ = {rect_.left + h_ + (sample_.exchanged ? 4 * h_ : 0),
              rect_.top + h_ + (sample_.exchanged ? 3 : 0), rect_.right - 3,
              rect_.bottom - 2 * h_ - (sample_.bode ? h_ : 0)};
    // A code outside the table still gets the frame and the plain pulse, with no marks and an
    // empty description.
    const Picture* picture = code_ >= 0 && code_ < kPerformanceFunctionCount ? &kPictures[code_] : nullptr;
    ApplyView(picture ? picture->view : 0);
    DrawCurve(false);
    if (sample_.bode) DrawCurve(true);
    dc_.SetBkMode(kBkTransparent);
    if (picture) {
      for (int i = 0; i < 6 && picture->labels[i].text; ++i) DrawLabel(picture->labels, i);
      if (code_ == kPerfRms || code_ == kPerfAverage || code_ == kPerfIntegral) DrawArea();
      if (sample_.bode) DrawBodeMarks();
    }
    return picture ? picture->description : "";
  }

 private:
  // Picks the index range and the magnification together so that the part shown fills the width.
  // For 53 points view 2 draws 0 to 25, and 500 ns at scale 2 is the full 1000 ns. Cases set only
  // what differs from the member defaults, so a drawer must not be reused for a second view.
  void ApplyView(int view) {
    const int n = sample_.count;
    first_ = 0;
    last_ = n - 1;
    switch (view) {
      case 1:
        last_ = n / 3 - 1, scaleX_ = 3;
        break;
      case 2:
        last_ = n / 2 - 1, scaleX_ = 2;
        break;
      case 3:
        last_ = 2 * n / 3 - 1, scaleX_ = 1.5;
        break;
      case 4:
        first_ = n / 2, scaleX_ = 2, rightAnchored_ = true;
        break;
      case 5:
        first_ = n / 3, scaleX_ = 1.5, rightAnchored_ = true;
        break;
      case 6:
        last_ = 2 * n - 1, scaleX_ = 0.5;
        break;
      case 7:
        scaleY_ = 1.5;
        break;
      case 8:
        scaleY_ = 0.75;
        break;
      default:
        break;
    }
  }

  // A right-anchored view measures from the right edge to keep the end of the pulse in sight. With
  // the inner area from 100 to 300 and view 5, point 24 (480 ns) lands at 300 - 520 * 0.3 = 144. A
  // zero span gives scale 0 instead of a division by zero.
  int DevX(double x) const {
    const double span = e_.xmax - e_.xmin;
    const double sx = span > 0 ? (inner_.right - inner_.left) / span * scaleX_ : 0;
    return static_cast<int>(
        std::lround(rightAnchored_ ? inner_.right - (e_.xmax - x) * sx : inner_.left + (x - e_.xmin) * sx));
  }
  // Device Y grows downwards, so the largest value sits at the top edge. A vertical scale below 1
  // therefore leaves free space at the bottom, which the formula texts of view 8 use.
  int DevY(double y) const {
    const double span = e_.ymax - e_.ymin;
    const double sy = span > 0 ? (inner_.bottom - inner_.top) / span * scaleY_ : 0;
    return static_cast<int>(std::lround(inner_.top + (e_.ymax - y) * sy));
  }
  PointI Point(int i) const { return {DevX(sample_.X(i)), DevY(sample_.Y(i))}; }
  PointI PhasePoint(int i) const { return {DevX(sample_.X(i)), DevY(sample_.Phase(i))}; }

  void DrawCurve(bool phase) {
    std::vector<PointI> points;
    for (int i = first_; i <= last_; ++i) points.push_back(phase ? PhasePoint(i) : Point(i));
    dc_.Polyline(points.data(), static_cast<int>(points.size()));
  }

  void Line(PointI a, PointI b) {
    dc_.MoveTo(a.x, a.y);
    dc_.LineTo(b.x, b.y);
  }
  // A solid segment from `from` with an arrowhead at `tip`.
  void ArrowLine(PointI from, PointI tip) {
    Line(from, tip);
    DrawLineEnd(ctx_, from, tip, kArrow, kArrowSize, 0);
  }
  int Width(std::string_view text) const { return ctx_.GetTextWidth(text); }

  void Text(int x, int y, std::string_view text, ColorValue colour) {
    if (text.empty()) return;
    // Only an exact match is split into coloured pieces; other text is drawn whole in the given
    // colour.
    for (const SplitText& split : kSplitTexts) {
      if (text != split.whole) continue;
      for (const Piece& piece : split.pieces) {
        if (!piece.text) break;
        dc_.SetTextColor(piece.own ? colour : piece.colour);
        dc_.TextOut(x, y, piece.text);
        x += Width(piece.text);
      }
      return;
    }
    dc_.SetTextColor(colour);
    dc_.TextOut(x, y, text);
  }

  void DrawLabel(const Label* labels, int k) {
    const Label& label = labels[k];
    const unsigned f = label.flags;
    // kTextBlue colours the text alone and leaves the mark red, while kBlueMark and kGreenMark
    // colour both.
    const ColorValue marker = f & kBlueMark ? kBlue : f & kGreenMark ? kGreen : kRed;
    const ColorValue textColour = f & (kTextBlue | kBlueMark) ? kBlue : f & kGreenMark ? kGreen : kRed;
    const std::string_view text = label.text;
    const int w = Width(text);
    const PointI p = Point(label.point);
    // A dimension spans the points of the two labels listed before it, so those must come first in
    // the table row. Its own point is only the fallback for the first two places.
    const PointI a = k >= 2 ? Point(labels[k - 2].point) : p;
    const PointI b = k >= 1 ? Point(labels[k - 1].point) : p;
    const int left = rect_.left;
    if (f & kXLabel) {
      // With raise 0 the text takes the lowest line of the picture. For a line height of 12 and an
      // inner bottom at 176 that is 186, and raise 1 gives 174.
      const int top = inner_.bottom + h_ - 2 - label.raise * h_;
      int tx = p.x + 2;
      if (label.align == 1) tx = p.x - w / 2;
      if (label.align == 2) tx = p.x - w;
      if (label.align == kBetween) tx = (a.x + b.x) / 2 - w / 2;
      // Without text the dotted line starts half a line lower, at the height of the dimension
      // arrows, so that the two meet.
      const int from = text.empty() ? top + h_ / 2 : top;
      if (f & (kV | kVF)) {
        dc_.SelectPen(DottedPen(marker));
        Line({p.x, from}, {p.x, f & kVF ? inner_.top - h_ : p.y});
      }
      dc_.SelectPen(CreateSolidPen(marker));
      dc_.SelectBrush(BrushSpec{BrushSpec::Solid, marker});
      const int mid = top + h_ / 2;
      const int lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
      if (f & kDX) {
        // Without text the two arrows start from a common middle; with text they leave a gap of
        // its width plus 2 units on each side.
        if (text.empty()) {
          ArrowLine({(lo + hi) / 2, mid}, {lo, mid});
          ArrowLine({(lo + hi) / 2, mid}, {hi, mid});
        } else {
          ArrowLine({tx - 2, mid}, {lo, mid});
          ArrowLine({tx + w + 2, mid}, {hi, mid});
        }
      }
      if (f & kDXOut) {
        // The tails reach outwards by half the room the text leaves between the marks, plus one
        // line height. Marks at 100 and 160 with a text 20 wide give 20, and a text wider than the
        // distance gives 0 and not a negative length.
        const int gap = std::max(0, (hi - lo - w) / 2);
        ArrowLine({lo - gap - h_, mid}, {lo, mid});
        ArrowLine({hi + gap + h_, mid}, {hi, mid});
      }
      // The vertical dimension stands in a fixed column near the left edge, broken by one line
      // height for its text. It returns here because the text would otherwise be drawn a second
      // time at the bottom.
      if (f & kDY) {
        const int x = left + h_;
        const int ylo = std::min(a.y, b.y), yhi = std::max(a.y, b.y);
        const int ymid = (ylo + yhi) / 2;
        ArrowLine({x, ymid - h_ / 2}, {x, ylo});
        ArrowLine({x, ymid + h_ / 2}, {x, yhi});
        Text(left + 2, ymid - h_ / 2, text, textColour);
        return;
      }
      Text(tx, top, text, textColour);
      return;
    }
    if (f & (kH | kHF)) {
      const int end = f & kH ? p.x : rect_.right - 2;
      const int ty = p.y - h_ / 2;
      dc_.SelectPen(DottedPen(marker));
      if (label.align == 2) {
        Line({left + 4, p.y}, {end - w - 4, p.y});
        Text(end - w - 2, ty, text, textColour);
      } else {
        Line({text.empty() ? left + 2 : left + 2 + w + 2, p.y}, {end, p.y});
        Text(left + 2, ty, text, textColour);
      }
    }
  }

  void DrawArea() {
    // Point 32 is the lowest of the pulse, so the base line lies 5 units below the whole curve and
    // the shaded shape cannot cross it.
    const int base = DevY(sample_.Y(32)) + 5;
    const PointI p8 = Point(8), p27 = Point(27);
    dc_.SelectPen(CreateSolidPen(kBlack));
    Line(p8, {p8.x, base + 15});
    Line({p27.x, base}, {p27.x, base + 15});
    Line({Point(0).x, base}, {Point(last_).x, base});
    FillRecord fill;
    fill.kind = kFillPattern;
    fill.pattern = 2;
    fill.color1 = kWhite;
    fill.color2 = kGreen;
    BrushSpec brush{BrushSpec::Pattern, kGreen, FindOrAddFillPattern(fill)};
    // A negative index means that no pattern could be had; the area is then filled solid.
    if (brush.fillIndex < 0) brush = BrushSpec{BrushSpec::Solid, kGreen};
    dc_.SetTextColor(kGreen);
    dc_.SetBkColor(kWhite);
    dc_.SelectBrush(brush);
    // The outline follows the curve from left to right and returns along the base from right to
    // left. Swapping the two base corners would make the sides cross.
    std::vector<PointI> polygon;
    for (int i = 8; i <= 27; ++i) polygon.push_back(Point(i));
    polygon.push_back({p27.x, base});
    polygon.push_back({p8.x, base});
    dc_.Polygon(polygon.data(), static_cast<int>(polygon.size()));
    // The word needs an opaque background to be readable on the pattern. The mode is set back at
    // once, as the texts that follow must not cover the curve.
    dc_.SetBkMode(kBkOpaque);
    const int w = Width(" Area ");
    Text((p8.x + p27.x) / 2 - w / 2, base - 18, " Area ", kGreen);
    dc_.SetBkMode(kBkTransparent);
    const int x0 = Point(0).x;
    Text(x0, rect_.top + 10, "f(t)", kBlack);
    Text(x0 + Width("f(t)"), rect_.top + 7, "2", kBlack);
  }

  void DrawBodeMarks() {
    const bool phaseMargin = code_ == kPerfPhaseMargin;
    // Both points have the same index and so the same X, which makes the line between gain and
    // phase vertical.
    const PointI p = Point(35), q = PhasePoint(35);
    const int left = rect_.left;
    dc_.SelectPen(DottedPen(kGreen));
    Line(p, q);
    Line(q, {left + 3, q.y});
    Text(p.x, p.y - h_, phaseMargin ? "OdB" : "gain", kGreen);
    Text(left + 3, q.y - h_, phaseMargin ? "Phase" : "-180", kGreen);
    const PointI g0 = Point(0), ph0 = PhasePoint(0);
    Text(g0.x, g0.y - h_, phaseMargin ? "Gain" : "Gain(dB)", kBlack);
    Text(ph0.x, ph0.y, "Phase", kBlack);
    // The note is cut after 14 characters, just behind "Phase Margin =" or "Gain Margin = ", to
    // colour its two halves. A reworded note needs a new cut.
    const std::string_view note = phaseMargin ? "Phase Margin = Phase + 180" : "Gain Margin = -gain";
    const int y = inner_.bottom - 2 - h_;
    Text(g0.x, y, note.substr(0, 14), kRed);
    Text(g0.x + Width(note.substr(0, 14)), y, note.substr(14), kGreen);
  }

  CDC& dc_;
  CDrawContext ctx_;
  RectI rect_;
  int code_;
  Sample sample_;
  Extents e_;
  int h_ = 1;
  RectI inner_{};
  int first_ = 0, last_ = 0;
  double scaleX_ = 1, scaleY_ = 1;
  bool rightAnchored_ = false;
};

}  // namespace

const char* PerformanceFunctionDescription(int code) {
  return code >= 0 && code < kPerformanceFunctionCount ? kPictures[code].description : "";
}

std::string DrawPerformancePicture(CDC& dc, const RectI& rect, int code) {
  return PictureDrawer(dc, rect, code).Draw();
}

void DrawSampleWaveform(CDC& dc, PointI* a, PointI* b, PointI* c, const RectI& rect,
                        const SampleCurveStyle& style) {
  // Measured once and kept apart from CachedExtents, so a style preview does not disturb the help
  // picture's range.
  static const Extents extents = Sample{}.Measure();
  const auto at = [&](int i) {
    const double sx =
        extents.xmax > extents.xmin ? (rect.right - rect.left) / (extents.xmax - extents.xmin) : 0;
    const double sy =
        extents.ymax > extents.ymin ? (rect.bottom - rect.top) / (extents.ymax - extents.ymin) : 0;
    return PointI{static_cast<int>(std::lround(rect.left + (kTransientSampleX[i] - extents.xmin) * sx)),
                  static_cast<int>(std::lround(rect.top + (extents.ymax - kTransientSampleY[i]) * sy))};
  };
  const int m = style.markerSize / 2;
  const auto marker = [&](PointI p) {
    // Size 4 gives m = 2 and a box from p - 4 to p + 6 in each direction.
    const RectI box{p.x - m - 2, p.y - m - 2, p.x + m + 4, p.y + m + 4};
    if (style.markerShape == 2 || style.markerShape == 3)
      dc.Rectangle(box);
    else
      dc.Ellipse(box);
  };
  if (style.mode == 0) {
    std::vector<PointI> points;
    for (int i = 0; i < kTransientSamplePoints; ++i) points.push_back(at(i));
    dc.Polyline(points.data(), static_cast<int>(points.size()));
  } else if (style.mode == 1 || style.mode == 2) {
    CDrawContext ctx(&dc);
    for (int i = 0; i < kTransientSamplePoints; ++i) {
      const PointI p = at(i);
      // The drop line comes before its marker so that the marker is drawn over the line's end.
      if (style.mode == 1) ctx.ClippedLine(p.x, p.y, p.x, rect.bottom, false, 0);
      marker(p);
    }
  }
  // The positions are reported in every mode, including those that draw nothing, and a null
  // pointer skips its point.
  if (a) *a = at(20);
  if (b) *b = at(36);
  if (c) *c = at(16);
}

CPerformancePicture::CPerformancePicture(QWidget* parent) : QWidget(parent) {
  setObjectName(QString::number(kPerfPictureControl));
}

void CPerformancePicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font());
  CPainterDC dc(&painter);
  // This pen and brush draw the frame and the curve, since Draw uses whatever is selected when it
  // starts.
  dc.SelectPen(CreateSolidPen(0));
  dc.SelectBrush(BrushSpec{BrushSpec::Solid, kWhite});
  // The size is reduced by one so that the frame's right and bottom edges fall inside the widget.
  // Without a selectedFunction the code is -1, which shows the bare pulse.
  const std::string description = DrawPerformancePicture(dc, {0, 0, width() - 1, height() - 1},
                                                         selectedFunction ? selectedFunction() : -1);
  // This runs inside every paint, so a callback that always repainted this widget would keep it
  // painting.
  if (describe) describe(description);
}

}  // namespace orvx
