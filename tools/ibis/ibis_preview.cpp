// The preview chart's content: rules of which boxes show what, the curves
// and their ranges.
#include "tools/ibis/ibis_preview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace orvx {

namespace {

// The result points into m, so it lasts only as long as the model data does.
const IbisTable* TableOfBox(const IbisModel& m, int box) {
  switch (box) {
    case 0:
      return &m.powerClamp;
    case 1:
      return &m.gndClamp;
    case 2:
      return &m.pulldown;
    case 3:
      return &m.pullup;
    default:
      return nullptr;
  }
}

// The waveform a box stands for, typ corner: lower or higher V_fixture.
const IbisWaveform* WaveOfBox(const IbisModel& m, int box) {
  switch (box) {
    case 4:
      return SelectRisingWaveform(m, 1, kIbisTyp);
    case 5:
      return SelectRisingWaveform(m, 2, kIbisTyp);
    case 6:
      return SelectFallingWaveform(m, 1, kIbisTyp);
    case 7:
      return SelectFallingWaveform(m, 2, kIbisTyp);
    default:
      return nullptr;
  }
}

// Whether a box shows anything for the model.
bool BoxShows(const IbisModel& m, int box) {
  if (box < 4) {
    const IbisTable* t = TableOfBox(m, box);
    // An open model shows nothing for [Pullup], even when the table has rows.
    if (box == 3 && m.open) return false;
    return t && t->present && !t->rows.empty();
  }
  return WaveOfBox(m, box) != nullptr;
}

// Colours: entry 1 [POWER Clamp] and the lower rising waveform, 2 [GND
// Clamp] and the higher rising one, 3 [Pullup] and the lower falling one,
// 4 [Pulldown] and the higher falling one.
int ColourOfBox(int box) {
  // Entries 2 and 3 swap places: box 2, [Pulldown], takes colour 4 and box 3, [Pullup], takes
  // colour 3. There is no range check, so box must be 0 to 7.
  static const int kColours[8] = {1, 2, 4, 3, 1, 2, 3, 4};
  return kColours[box];
}

}  // namespace

// Tries steps of 1, 2, 2.5, 5 and 10 times a power of ten, then puts low on a multiple of the
// step. For -1 to 3.3 the raw step is 0.43 and the power 0.1; steps 0.1, 0.2 and 0.25 end at 0, 1
// and 1.5, while 0.5 reaches 4, so the range becomes -1 to 4.
void NiceTenDivisions(double& low, double& high) {
  // A flat range would give a zero step and a logarithm of zero, so it is padded first: 5 to 5
  // becomes 4.5 to 5.5, and 0 to 0 becomes -1 to 1.
  if (!(high > low)) {
    const double pad = low == 0 ? 1 : std::fabs(low) * 0.1;
    low -= pad;
    high += pad;
  }
  const double raw = (high - low) / 10;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  double step = power;
  for (double f : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    step = f * power;
    if (std::floor(low / step) * step + 10 * step >= high * (1 - 1e-12) - 1e-300) break;
  }
  // The small addend keeps a low already on the grid from losing a whole step: 0.3 / 0.1 comes out
  // just under 3 in doubles.
  low = std::floor(low / step + 1e-9) * step;
  high = low + 10 * step;
}

// Only the first selected row counts; if its name matches no model the result is null, and later
// selected rows are not tried.
const IbisModel* PreviewModel(const CIbisDlg& dlg) {
  for (const IbisPinRow& r : dlg.pinRows)
    if (r.selected) return dlg.FindModelByName(r.model);
  return nullptr;
}

IbisPreview BuildIbisPreview(const CIbisDlg& dlg, bool boxes[kIbisPreviewBoxes], bool rowChanged) {
  IbisPreview p;
  const IbisModel* m = PreviewModel(dlg);
  char text[96];
  for (int b = 4; b < 8; ++b) {
    const IbisWaveform* w = m ? WaveOfBox(*m, b) : nullptr;
    const char* kind = b < 6 ? "Rising Waveform" : "Falling Waveform";
    if (w)
      std::snprintf(text, sizeof text, "%s for VFIX = %g", kind, WaveformVFixture(*w, kIbisTyp));
    else
      std::snprintf(text, sizeof text, "%s", kind);
    p.boxText[b] = text;
    p.boxEnabled[b] = w != nullptr;
  }
  static const char* const kTables[4] = {"[POWER Clamp]", "[GND Clamp]", "[Pulldown]", "[Pullup]"};
  for (int b = 0; b < 4; ++b) {
    p.boxText[b] = kTables[b];
    p.boxEnabled[b] = m && BoxShows(*m, b);
  }
  p.boxEnabled[2] = m && m->pulldown.present;  // [Pulldown] stays as the file gives it
  static const char* const kCorners[3] = {"Typ", "Max", "Min"};
  for (int b = 8; b < 11; ++b) {
    p.boxText[b] = kCorners[b - 8];
    p.boxEnabled[b] = true;
  }
  // The two lower-fixture waveforms are required only when there is exactly one pin row.
  if (dlg.libraryMode && !dlg.busy && dlg.data)
    p.goldenEnabled = dlg.pinRows.size() != 1 ||
                      (m && SelectFallingWaveform(*m, 1, kIbisTyp) && SelectRisingWaveform(*m, 1, kIbisTyp));
  if (!m) return p;

  // Ticks survive a row change as long as one of them still shows something. Otherwise a driver
  // gets its first available waveform, falling before rising, and the clamps are the fallback.
  if (rowChanged) {
    bool any = false;
    for (int b = 0; b < 8; ++b) any = any || (boxes[b] && BoxShows(*m, b));
    if (!any) {
      static const int kOrder[] = {6, 7, 4, 5};
      bool ticked = false;
      if (m->driver)
        for (int b : kOrder)
          if (BoxShows(*m, b)) {
            boxes[b] = ticked = true;
            break;
          }
      if (!ticked) {
        if (BoxShows(*m, 0))
          boxes[0] = true;
        else if (BoxShows(*m, 1))
          boxes[1] = true;
      }
    }
  }
  // Only ticked boxes with something to show count here, so a stale waveform tick does not clear
  // the table ticks. When both kinds show, the waveforms win.
  bool tableShown = false, waveShown = false;
  for (int b = 0; b < 8; ++b)
    if (boxes[b] && BoxShows(*m, b)) (b < 4 ? tableShown : waveShown) = true;
  // V-I tables and waveforms never share the chart.
  if (tableShown && waveShown)
    for (int b = 0; b < 4; ++b) boxes[b] = false;
  p.waveforms = waveShown;

  static const int kCornerOfBox[3] = {kIbisTyp, kIbisMax, kIbisMin};
  double xl = std::numeric_limits<double>::infinity(), xh = -xl, yl = xl, yh = -xl;
  for (int b = 0; b < 8; ++b) {
    if (!boxes[b] || !BoxShows(*m, b)) continue;
    const std::vector<IbisRow>* rows = b < 4 ? &TableOfBox(*m, b)->rows : &WaveOfBox(*m, b)->rows;
    for (int k = 0; k < 3; ++k) {
      if (!boxes[8 + k]) continue;
      const int s = IbisCornerSlot(kCornerOfBox[k]);
      IbisPreviewCurve c;
      c.colour = ColourOfBox(b);
      c.corner = kCornerOfBox[k];
      for (const IbisRow& r : *rows) {
        // Points without a value in this corner are skipped, and the rest still form one curve.
        if (!r.y.Given(s)) continue;
        c.x.push_back(r.x.v[s]);
        c.y.push_back(r.y.v[s]);
        xl = std::min(xl, r.x.v[s]);
        xh = std::max(xh, r.x.v[s]);
        yl = std::min(yl, r.y.v[s]);
        yh = std::max(yh, r.y.v[s]);
      }
      if (!c.x.empty()) p.curves.push_back(std::move(c));
    }
  }
  // Leaving here keeps the default 0 to 1 ranges; the limits are still infinite at this point.
  if (p.curves.empty()) return p;
  NiceTenDivisions(yl, yh);
  if (p.waveforms) {
    // A time axis from 0 that ends between 1 and 10 ns is rounded up to whole nanoseconds: 3.2 ns
    // gives 4 ns, while the small subtraction keeps 3 ns at 3. V-I tables keep their exact x
    // range.
    if (xl == 0 && xh > 1e-9 && xh < 1e-8)
      xh = std::ceil(xh / 1e-9 - 1e-9) * 1e-9;
    else
      NiceTenDivisions(xl, xh);
  }
  p.xLow = xl;
  p.xHigh = xh;
  p.yLow = yl;
  p.yHigh = yh;
  return p;
}

}  // namespace orvx
