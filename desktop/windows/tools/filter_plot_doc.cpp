/*
 * Computes a filter's ideal frequency response and fills the inherited 2D plot records with it, so
 * curves read their points from buffers held here. PrepareBode does the whole rebuild: it saves
 * the shown ranges, drops the old records, computes the response, settles each group's Y range,
 * then fills the records and their extents. GetPointValue, SetPointValue and PointGeneration serve
 * those same buffers while plotKind is 0 and defer to the base class otherwise. The generation
 * count goes up with each rebuild and each stored write.
 */
#include "desktop/windows/tools/filter_plot_doc.h"

#include <algorithm>

#include "catalog/analysis_kinds.h"
#include "core/errors/result_codes.h"
#include "core/lists/doc_list.h"
#include "engine/context/plot_curves.h"
#include "engine/context/plot_waveform.h"
#include "plots/limits/plot_row.h"

namespace orvx {

namespace {

struct BodeCurve {
  const char* yLabel;
  // Points at a vector inside the document's response_, so an entry is only good while that
  // document lives.
  const std::vector<double>* values;
  int column;      // its response buffer
  int firstPoint;  // the phase and the delay have no value at point 0
  int group;
};

}  // namespace

CFltDoc::CFltDoc() : CG2DDoc(kAnalysisAC) { kind = kKindFilterDesigner; }

CFltDoc::~CFltDoc() { FreeAnalysisData(); }

std::vector<double>* CFltDoc::Buffer(int column) {
  switch (column) {
    case 0:
      return &response_.frequency;
    case 1:
      return &response_.gain;
    case 2:
      return &response_.phase;
    case 3:
      return &response_.delay;
    default:
      return nullptr;
  }
}

const double* CFltDoc::GetPointValue(CThread* context, int column, int point) {
  if (plotKind != 0) return CG2DDoc::GetPointValue(context, column, point);
  // Static because its address is returned: a reader out of range gets a pointer that stays valid
  // after the call.
  static const double kNone = 0.0;
  const std::vector<double>* b = Buffer(column);
  return b && point >= 0 && static_cast<std::size_t>(point) < b->size()
             ? &(*b)[static_cast<std::size_t>(point)]
             : &kNone;
}

double* CFltDoc::SetPointValue(CThread* context, int column, int point, const double* value) {
  if (plotKind != 0) return CG2DDoc::SetPointValue(context, column, point, value);
  std::vector<double>* b = Buffer(column);
  if (!b || !value || point < 0 || static_cast<std::size_t>(point) >= b->size()) return nullptr;
  // Only a write that is really stored counts as a change; the rejected ones above return before
  // this.
  ++generation_;
  return &((*b)[static_cast<std::size_t>(point)] = *value);
}

std::int64_t CFltDoc::PointGeneration(CThread* context) {
  return plotKind != 0 ? CG2DDoc::PointGeneration(context) : generation_;
}

std::optional<std::string> CFltDoc::GetTitleText(int a, int b, int c) {
  if (autoTitle && !description_.empty()) return description_;
  return CG2DDoc::GetTitleText(a, b, c);
}

std::string CFltDoc::CurveLabel(int curve) const {
  return curve >= 0 && curve < recordCount ? plotRecords[curve].label[1] : std::string();
}

int CFltDoc::CurveGroup(int curve) const { return curve >= 0 && curve < recordCount ? plotRecords[curve].plotGroup : 0; }

int CFltDoc::PrepareBode(const CFilter& filter, double remembered[4][2]) {
  // What the plots show now (the user may have changed a scale in the
  // view) is what Auto Scale off keeps.
  for (const PlotWaveform& c : InUseRecords())
    if (c.plotGroup >= 1 && c.plotGroup <= 3) {
      remembered[c.plotGroup][0] = c.rangeLow[1];
      remembered[c.plotGroup][1] = c.rangeHigh[1];
    }
  FreeAnalysisData();
  DestroyPlotRecords();
  recordCount = recordTotal = recordCapacity = 0;
  graphicObjects.FreeAll();
  mask_.clear();
  ++generation_;
  description_ = filter.BuildDescription();
  // Without a carriage return, find gives npos and substr keeps the whole text.
  description_ = description_.substr(0, description_.find('\r'));
  const FilterOptions& o = filter.options;
  std::vector<BodeCurve> curves;
  int code = 0;
  if (o.plotGain || o.plotPhase || o.plotGroupDelay) {
    code = ComputeIdealResponse(filter, o.dataPoints, &response_);
    // A failed computation leaves no frequencies, so no curve is added below and the code is
    // returned from the empty-curves branch.
    if (code != 0) response_ = {};
    if (!response_.frequency.empty()) {
      int w = 0;
      // The counter advances only for chosen quantities, so groups have no gaps: with separate
      // plots and gain off, phase gets group 1 and delay group 2. In a single plot all are group
      // 1.
      if (o.plotGain) curves.push_back({"Gain (dB)", &response_.gain, 1, 0, o.separatePlots ? ++w : 1});
      if (o.plotPhase) curves.push_back({"Phase (deg)", &response_.phase, 2, 1, o.separatePlots ? ++w : 1});
      if (o.plotGroupDelay)
        curves.push_back({"Delay (sec)", &response_.delay, 3, 1, o.separatePlots ? ++w : 1});
      // The requirements of a design by specification, over the gain plot.
      if (o.plotGain) mask_ = filter.SpecificationMask();
    }
  }
  // Each plot group's Y range: its curves' extremes (a zero of the response,
  // -1000 dB, is off the scale), or with Auto Scale off the range the group
  // showed before when it is not empty.
  for (int g = 1; g <= 3; ++g) {
    double lo = 1e300, hi = -1e300;
    for (const BodeCurve& c : curves) {
      if (c.group != g) continue;
      for (std::size_t i = static_cast<std::size_t>(c.firstPoint); i < c.values->size(); ++i) {
        const double v = (*c.values)[i];
        if (v <= -1000) continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    }
    // A group with no usable value still has lo at 1e300 and hi at -1e300, and gets -1 to 1.
    if (!(hi >= lo)) lo = -1, hi = 1;
    // A flat curve would give a range of no height: a constant 5 becomes 4 to 6.
    if (hi - lo < 1e-12) lo -= 1, hi += 1;
    // Equal bounds mean nothing is remembered, so a 0, 0 pair falls back to the extremes even with
    // Auto Scale off.
    if (!o.autoScale && remembered[g][0] != remembered[g][1]) lo = remembered[g][0], hi = remembered[g][1];
    remembered[g][0] = yRanges_[g][0] = lo;
    remembered[g][1] = yRanges_[g][1] = hi;
  }
  if (curves.empty()) {
    InvalidateViews(-1, true);
    return code;
  }
  if (pages.empty() && AddPage() != 0) return kErrOutOfMemory;
  if (AllocPlotRecords(&plotRecords, &recordTotal, static_cast<std::int32_t>(curves.size())) != 0) {
    DestroyPlotRecords();
    recordCount = recordTotal = recordCapacity = 0;
    return kErrOutOfMemory;
  }
  recordCapacity = recordCount = recordTotal;
  const PrefPlotDefaults& defaults = PlotRowDefaults();
  // Curves are added only when there are frequencies, so back() has an element here.
  const double fe = response_.frequency.back();
  for (std::size_t i = 0; i < curves.size(); ++i) {
    const BodeCurve& b = curves[i];
    PlotWaveform& c = plotRecords[i];
    c.hidden = 0;
    c.plotGroup = c.plotNumber = b.group;
    c.rowIndex = -1;
    ResetCurveStyle(&c.style, static_cast<int>(i), defaults);
    c.style.curveKind = 0;  // a plain line
    c.digital = 0;
    c.axisLinear[0] = 0;  // the frequency on a logarithmic scale
    c.axisLinear[1] = 1;
    // The X range starts at the curve's own first point: frequency[0] for gain, frequency[1] for
    // phase and delay.
    c.rangeLow[0] = response_.frequency[static_cast<std::size_t>(b.firstPoint)];
    c.rangeHigh[0] = fe;
    c.rangeLow[1] = yRanges_[b.group][0];
    c.rangeHigh[1] = yRanges_[b.group][1];
    c.autoScale[0] = c.autoScale[1] = kAxisNotAutomatic;
    ResetExtents(c.extents);
    for (int axis = 0; axis < 2; ++axis) {
      static_cast<FormatSpec&>(c.numberFormats[0][axis]) = defaults.formats.first[axis];
      static_cast<FormatSpec&>(c.numberFormats[1][axis]) = defaults.formats.second[axis];
      static_cast<FormatSpec&>(c.numberFormats[2][axis]) = defaults.formats.third[axis];
    }
    c.expressionText[0] = c.label[0] = "F";
    c.expressionText[1] = c.label[1] = b.yLabel;
    c.axisMark[0] = 'F';
    c.curveFlags = 1;
    c.firstCountedPoint = 0;
  }
  if (PrepareRunStorage(0, -1) != 0) {
    DestroyPlotRecords();
    recordCount = recordTotal = recordCapacity = 0;
    return kErrOutOfMemory;
  }
  branches.clear();
  BeginBranch(nullptr);
  for (std::size_t i = 0; i < curves.size(); ++i) {
    const BodeCurve& b = curves[i];
    PlotWaveform& c = plotRecords[i];
    // -1 marks a curve without points until the loop below sets it. With 5 frequencies, phase ends
    // with first 1 and last 4.
    c.firstPoint.assign(1, -1);
    c.lastPoint.assign(1, -1);
    c.currentPoint = -1;
    // The curve reads the buffers themselves: point p of every curve is
    // frequency p, all of them sharing the frequency buffer.
    c.xColumn = 0;
    c.yColumn = b.column;
    for (std::size_t p = static_cast<std::size_t>(b.firstPoint); p < b.values->size(); ++p) {
      const int at = static_cast<int>(p);
      const double x = response_.frequency[p], y = (*b.values)[p];
      if (c.firstPoint[0] < 0) c.firstPoint[0] = at;
      c.lastPoint[0] = c.currentPoint = at;
      c.extents.minX = std::min(c.extents.minX, x);
      c.extents.maxX = std::max(c.extents.maxX, x);
      // A point at or below -1000 still belongs to the curve and widens its X extent; only the Y
      // extent ignores it.
      if (y > -1000) {
        c.extents.minY = std::min(c.extents.minY, y);
        c.extents.maxY = std::max(c.extents.maxY, y);
      }
    }
    c.cursorLeft[0] = c.extents.minX;
    c.cursorRight[0] = c.extents.maxX;
  }
  RenumberPlots();
  // If the mask can't be added to the plot, it is emptied so that Mask() doesn't report one that
  // isn't drawn.
  if (!mask_.empty() && CFilter::AddSpecificationMask(*this, mask_) != 0) mask_.clear();
  InvalidateViews(-1, true);
  return code;
}

}  // namespace orvx
