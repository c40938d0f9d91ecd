// Scale units, the scales of a run's start and plot renumbering of CAPDoc.
#include <algorithm>
#include <span>

#include "engine/analysis/documents/scale_units.h"
#include "engine/context/analysis_doc.h"
#include "engine/context/documents.h"

namespace orvx {

namespace {

// Curves listed in the numeric output (1) or plotted (4).
constexpr std::uint32_t kPlottedOrListed = 0x5;
// RenumberPlots looks for plot numbers from 1 to this one; a curve with any other number keeps
// compactPlot at -2.
constexpr int kMaxEnteredPlot = 19;

std::span<PlotWaveform> InUse(const CAPDoc& doc) { return doc.InUseRecords(); }

}  // namespace

void CAPDoc::UpdateScaleUnits(PlotWaveform* record, int axis) {
  if (!record || (axis != 0 && axis != 1)) return;
  double range[2] = {0, 0};
  // Without an X range the units are worked out with a null range instead of the zeros above.
  const bool haveRange = ChartXRange(&range[0], &range[1]);
  orvx::UpdateScaleUnits(*record, axis, haveRange ? range : nullptr);
  record->quantityKind[axis] = AxisQuantityKind(*record, axis);
}

void CAPDoc::UpdateAllScaleUnits() {
  for (PlotWaveform& c : InUse(*this)) {
    if (!(c.curveFlags & kPlottedOrListed)) continue;
    for (int a = 0; a < 2; ++a) UpdateScaleUnits(&c, a);
    SaveRestoreCopies(c);
  }
}

// Digital curves get the fixed Y range 0 to 20 before the automatic ranges are computed, and the
// units are updated last, once the ranges are in place.
void CAPDoc::InitializeScales() {
  for (PlotWaveform& c : InUse(*this))
    if (c.digital) {
      c.rangeLow[1] = 0;
      c.rangeHigh[1] = 20;
    }
  ComputeAutomaticRanges();
  UpdateAllScaleUnits();
}

// Lets automatic curves borrow the range of a curve in the same plot whose scale is set. The
// renumbering comes first because the borrowing compares compactPlot.
void CAPDoc::SetupScales() {
  RenumberPlots();
  UpdatePlotDigitalKinds();
  const auto curves = InUse(*this);
  for (int a = 0; a < 2; ++a) {
    bool same = true;
    for (const PlotWaveform& c : curves) same = same && c.autoScale[a] == curves[0].autoScale[a];
    // When all curves have the same setting, no automatic curve has a set one to borrow from.
    if (same) continue;
    for (PlotWaveform& c : curves) {
      if (c.autoScale[a] != kAxisAutomatic) continue;
      for (const PlotWaveform& o : curves) {
        if (o.autoScale[a] == kAxisAutomatic || o.pageIndex != c.pageIndex || o.compactPlot != c.compactPlot)
          continue;
        // On Y a digital curve and an analog one do not lend each other a range; X has no such
        // limit.
        if (a == 1 && (o.digital != 0) != (c.digital != 0)) continue;
        c.rangeLow[a] = o.rangeLow[a];
        c.rangeHigh[a] = o.rangeHigh[a];
        // The first matching curve in record order wins.
        break;
      }
    }
  }
  InitializeScales();
}

void CAPDoc::RecomputeExtents() {
  const auto curves = InUse(*this);
  int points = 0;
  for (PlotWaveform& c : curves) {
    ResetExtents(c.extents);
    points = std::max(points, c.currentPoint + 1);
  }
  for (int j = 0; j < points; ++j)
    for (PlotWaveform& c : curves) {
      PlotWaveformContext* record = c.ContextRecord(0);
      if (!record || j > c.currentPoint) continue;
      const double* x = GetPointValue(nullptr, c.xColumn, j);
      const double* y = GetPointValue(nullptr, c.yColumn, j);
      if (!x || !y) continue;
      record->xValue = {*x, 0};
      record->yValue = {*y, 0};
      // Every stored point counts, also those before the first counted one.
      c.UpdateExtents(0, std::max(c.firstCountedPoint, 0), j);
    }
}

int CAPDoc::PlotPageCount() const {
  if (!(flags & kDocPanelGrid)) return 1;
  return PageCount() > 0 ? PageCount() : 1;
}

AnalysisPage* CAPDoc::PageRecord(int page) {
  if (page < 0 || page >= PageCount()) return nullptr;
  return &pages[static_cast<std::size_t>(page)];
}

// Closes the gaps in the entered plot numbers page by page: visible curves numbered 2, 5 and 5 get
// compactPlot 1, 2 and 2 and plotPosition 0, 0 and 1. Hidden curves keep the -2 and the position
// of 20 or more that the first loop sets.
void CAPDoc::RenumberPlots() {
  const auto all = Records();
  for (std::size_t i = 0; i < all.size(); ++i) {
    all[i].compactPlot = -2;
    all[i].plotPosition = static_cast<std::int32_t>(i) + 20;
  }
  const auto curves = InUse(*this);
  const bool paged = (flags & kDocPanelGrid) != 0;
  // Without the panel grid all curves count as page 0, whatever their pageIndex.
  auto pageOf = [&](const PlotWaveform& c) { return paged ? c.pageIndex : 0; };
  const int pageCount = PlotPageCount();
  for (int p = 0; p < pageCount; ++p) {
    int next = 1;
    for (int j = 1; j <= kMaxEnteredPlot; ++j) {
      bool any = false;
      for (PlotWaveform& c : curves)
        if (!c.hidden && pageOf(c) == p && c.plotNumber == j) {
          c.compactPlot = next;
          any = true;
        }
      if (any) ++next;
    }
    // Positions are counted within a compact number, so this pass needs the numbers given above.
    for (int j = 1; j <= kMaxEnteredPlot; ++j) {
      int position = 0;
      for (PlotWaveform& c : curves)
        if (pageOf(c) == p && c.compactPlot == j) c.plotPosition = position++;
    }
  }
}

void CG2DDoc::ApplyCurveRange(int curve, int axis) {
  if (curve < 0 || curve >= recordTotal || axis < 0 || axis > 1) return;
  UpdateScaleUnits(&plotRecords[curve], axis);
}

void CG2DDoc::FreeCurveCaches() {
  for (int i = 0; i < recordTotal; ++i) FreePlotCurveBuffers(&plotRecords[i]);
}

}  // namespace orvx
