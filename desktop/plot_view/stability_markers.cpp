/*
 * Places the stability margin texts of a 2D plot document and draws the matching marks, reference
 * lines and arrows on its view. Texts and marks take their numbers from the same stability record,
 * chosen by the document's marginBranch, so they describe the same branch. The texts are graphic
 * objects in the document's list: StabilityMarginsText creates, moves or removes them through
 * PlaceMarginText, and the placed flags in the document stop it from doing so again. The marks are
 * not stored; DrawStabilityMarkers works them out from the record at each drawing. A
 * MarginTextPanels object tells the placing code which view shows a curve and how text is measured
 * there.
 */
#include "desktop/plot_view/stability_markers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/analysis/documents/plot_mapping.h"
#include "desktop/gui/line_ends.h"
#include "desktop/gui/text_measure.h"
#include "plots/plot2d/plot_coordinates.h"
#include "desktop/plot_view/text_tags.h"

namespace orvx {

namespace {

PlotGraphicObject* AsObject(CNode* node) { return static_cast<PlotGraphicObject*>(node); }

bool IsBodeText(const PlotGraphicObject& o) {
  return IsMarginText(o) && (o.subKind == kMarginTextGain || o.subKind == kMarginTextPhase);
}
bool IsNyquistText(const PlotGraphicObject& o) {
  return IsMarginText(o) && (o.subKind == kNyquistTextGain || o.subKind == kNyquistTextPhase);
}

// The record of the branch the margins show; null when there is none.
const StabilityRecord* MarginRecord(const CG2DDoc& doc) {
  if (doc.stabilityRecords.empty()) return nullptr;
  const int last = static_cast<int>(doc.stabilityRecords.size()) - 1;
  return &doc.stabilityRecords[static_cast<std::size_t>(std::clamp(doc.marginBranch, 0, last))];
}

// The same clamping as MarginRecord, as an index for evaluating formulas; with no records it gives
// 0.
int MarginBranch(const CG2DDoc& doc) {
  return std::clamp(doc.marginBranch, 0, std::max(0, static_cast<int>(doc.stabilityRecords.size()) - 1));
}

// The pointer is taken by reference so that the caller's slot becomes null with the object freed.
// A null slot is left alone.
void RemoveText(CG2DDoc& doc, PlotGraphicObject*& object) {
  if (!object) return;
  doc.graphicObjects.RemoveAndFree(object);
  object = nullptr;
}

// The object's shown text measured as the panels draw margin texts.
PointI MeasureMarginText(MarginTextPanels* panels, CAPView& view, CDrawContext& measure,
                         const PlotGraphicObject& object, int curve) {
  if (!panels) return MeasureTextObject(measure, object, view.deviceScale);
  return MeasureTextObject(measure, object, panels->MarginFont(view, measure, object.font, curve));
}

// The line height of the margin text font on the view's device.
int MarginLineHeight(const CG2DDoc& doc, CAPView& view, CDrawContext* measure, MarginTextPanels* panels,
                     int curve) {
  if (!measure) return 0;
  // The probe carries only the font, so the height does not depend on what a margin text says.
  // Without a measuring context the height is 0 and the text is not centred on its arrow.
  PlotGraphicObject probe{};
  probe.font = doc.marginStyle.textFont;
  return MeasureMarginText(panels, view, *measure, probe, curve).y;
}

PenSpec PenOf(const PlotPen& pen, double scale) {
  PenSpec spec;
  spec.dash = pen.style;
  // A scaled pen never gets thinner than 1: width 1 at scale 0.4 rounds to 0 and is raised to 1,
  // while width 2 at scale 1.5 gives 3.
  spec.width = std::max(1, static_cast<int>(std::lround(pen.width * scale)));
  spec.colour = pen.colour;
  return spec;
}

}  // namespace

// The default font rule scales only the height, so -12 at a device scale of 1.5 becomes -18.
// Panels whose window scales its labels differently override it.
LogFont MarginTextPanels::MarginFont(CAPView& view, CDrawContext& /*ctx*/, const FontDesc& font,
                                     int /*curve*/) {
  LogFont out{};
  font.ToLogFont(&out);
  out.lfHeight = static_cast<decltype(out.lfHeight)>(std::lround(out.lfHeight * view.deviceScale));
  return out;
}

// This is a range test, so any sub kind numbered between the two ends counts as a margin text too.
bool IsMarginText(const PlotGraphicObject& object) {
  return object.objectKind == kObjText && object.subKind >= kMarginTextGain &&
         object.subKind <= kNyquistTextPhase;
}

void RefreshMarginTextFonts(CG2DDoc& doc) {
  for (CNode* node = doc.graphicObjects.head; node; node = node->next)
    if (IsMarginText(*AsObject(node))) {
      AsObject(node)->font = doc.marginStyle.textFont;
      AsObject(node)->fillColour = doc.marginStyle.textBackground;
    }
}

bool RemoveHiddenMarginTexts(CG2DDoc& doc) {
  if (!doc.IsStabilityPlot()) return false;
  const bool bode = doc.displayOptions.stabilityMarks[0] != 0,
             nyquist = doc.displayOptions.stabilityMarks[1] != 0;
  bool removed = false;
  for (CNode* node = doc.graphicObjects.head; node;) {
    // The next node is read first because RemoveAndFree destroys the current one.
    CNode* next = node->next;
    const PlotGraphicObject& o = *AsObject(node);
    if ((!bode && IsBodeText(o)) || (!nyquist && IsNyquistText(o))) {
      doc.graphicObjects.RemoveAndFree(node);
      removed = true;
    }
    node = next;
  }
  return removed;
}

// Works the opposite way to RemoveHiddenMarginTexts: the texts present decide the options. One
// remaining text of a pair keeps its option on. Called before the texts are placed, it switches
// the options off, and StabilityMarginsText then places nothing.
void SyncMarginOptions(CG2DDoc& doc) {
  if (!doc.IsStabilityPlot()) return;
  bool bode = false, nyquist = false;
  for (CNode* node = doc.graphicObjects.head; node; node = node->next) {
    bode = bode || IsBodeText(*AsObject(node));
    nyquist = nyquist || IsNyquistText(*AsObject(node));
  }
  if (!bode) doc.displayOptions.stabilityMarks[0] = 0;
  if (!nyquist) doc.displayOptions.stabilityMarks[1] = 0;
}

// Rewrites the existing text, or adds a new one when existing is null, then applies the margin
// style and evaluates the formula. Returns null when the text could not be set or added. An
// existing text keeps its place unless setPosition is true; a new one starts at x, y. The sub kind
// is left to the caller.
PlotGraphicObject* PlaceMarginText(CG2DDoc& doc, PlotGraphicObject* existing, const char* formula,
                                   CAPView* view, CDrawContext* measure, double x, double y, int curve,
                                   int plotGroup, bool setPosition, MarginTextPanels* panels) {
  PlotGraphicObject* text = existing;
  if (text) {
    if (!SetTextObjectText(*text, formula)) return nullptr;
    text->plotGroup = plotGroup;
    text->recordIndex = curve;
    text->recordIndex2 = -1;  // no point of the curve
    if (setPosition) {
      text->x1 = text->x2 = x;
      text->y1 = text->y2 = y;
    }
  } else {
    text = AddTextTag(doc, formula, x, y, curve, plotGroup);
    if (!text) return nullptr;
  }
  text->font = doc.marginStyle.textFont;
  text->fillColour = doc.marginStyle.textBackground;
  std::snprintf(text->bracket, sizeof text->bracket, "[]");
  text->flags2 |= kObjEvaluateFormulas;
  // A text that would run past the panel's right edge moves to the other side of its arrow, with
  // the same gap. With the arrow at 500 and a gap of 10, the text starts at 510; if it is 80 wide
  // and the panel ends at 560, it moves to 510 - 80 - 20 = 410 and ends at 490, 10 left of the
  // arrow. Without a view, a measuring context or a valid curve this step is skipped.
  if (view && measure && curve >= 0 && curve < doc.recordCount) {
    const PlotWaveform& c = doc.plotRecords[curve];
    const int panel = view->panel;
    const int left = ValueToPixel(c, panel, 0, text->x1);
    const int width = MeasureMarginText(panels, *view, *measure, *text, curve).x;
    if (left + width > c.panelRects[panel][2]) {
      const int moved = left - width - 2 * kMarginTextOffset * doc.marginStyle.arrowSize;
      text->x1 = text->x2 = PixelToValue(c, panel, 0, moved);
    }
  }
  EvaluateTextObject(doc, *text, MarginBranch(doc));
  return text;
}

// Returns 1 when a text was placed or removed, else 0; the font refresh does not count. With keep,
// an existing text stays where it is and a Bode one goes only if its margin was not found. Without
// keep, existing texts are written again, and the Bode ones are also moved back to their arrows.
int StabilityMarginsText(CG2DDoc& doc, bool keep, MarginTextPanels* panels) {
  RefreshMarginTextFonts(doc);
  const bool showBode = doc.displayOptions.stabilityMarks[0] != 0;
  const bool showNyquist = doc.displayOptions.stabilityMarks[1] != 0;
  if (!showBode && !showNyquist) return 0;
  // This leaves early only when both kinds are done; each block below tests its own flag. The
  // returns for a missing record or curve leave the flags unset, so a later call can still place
  // the texts.
  if (doc.bodeTextsPlaced && doc.nyquistTextsPlaced) return 0;
  const StabilityRecord* record = MarginRecord(doc);
  if (!record) return 0;
  // The first visible curve of each sort carries the marks' texts; later ones are ignored.
  int gain = -1, phase = -1, nyquist = -1;
  for (int i = 0; i < doc.recordCount; ++i) {
    const PlotWaveform& c = doc.plotRecords[i];
    if (c.hidden) continue;
    if (c.bodeGain && gain < 0) gain = i;
    if (c.bodePhase && phase < 0) phase = i;
    if (c.nyquist && nyquist < 0) nyquist = i;
  }
  if (gain < 0 && phase < 0 && nyquist < 0) return 0;
  PlotGraphicObject* existing[5] = {};
  for (CNode* node = doc.graphicObjects.head; node; node = node->next) {
    PlotGraphicObject* o = AsObject(node);
    // Only the first text of each kind is taken up, so a duplicate is neither moved nor removed
    // here.
    if (IsMarginText(*o) && !existing[o->subKind]) existing[o->subKind] = o;
  }
  int changed = 0;
  if (showBode && gain >= 0 && phase >= 0 && !doc.bodeTextsPlaced && panels) {
    CAPView* gainView = panels->ViewShowing(doc, gain);
    CAPView* phaseView = panels->ViewShowing(doc, phase);
    if (gainView && phaseView) {
      // The flag is set only once both curves have a view. If just one of them is showing, neither
      // text is placed and the next call tries again.
      doc.bodeTextsPlaced = 1;
      const std::uint8_t arrow = doc.marginStyle.arrowSize;
      // Each text: right of its arrow, its middle halfway along the arrow.
      auto place = [&](int sub, int curve, CAPView& view, bool found, double at, double from, double to) {
        // A reference into existing, so a removal or a new text updates the slot itself.
        PlotGraphicObject*& text = existing[sub];
        if (keep && text) {
          if (!found) RemoveText(doc, text), changed = 1;
          return;
        }
        if (!found) {
          if (text) RemoveText(doc, text), changed = 1;
          return;
        }
        const PlotWaveform& c = doc.plotRecords[curve];
        CDrawContext* measure = panels->MeasureContext(view);
        const int lineHeight = MarginLineHeight(doc, view, measure, panels, curve);
        // The offsets are in pixels but the object stores curve values, hence the conversion there
        // and back. For a gain of -12 dB the arrow runs from 0 to -12, so the text is centred on
        // -6: its top lies half a line above that pixel.
        const int px = ValueToPixel(c, view.panel, 0, at) + kMarginTextOffset * arrow;
        const int py = ValueToPixel(c, view.panel, 1, (from + to) * 0.5) - lineHeight / 2;
        const double x = PixelToValue(c, view.panel, 0, px), y = PixelToValue(c, view.panel, 1, py);
        text = PlaceMarginText(doc, text, kMarginFormulas[sub], &view, measure, x, y, curve, c.plotGroup,
                               true, panels);
        // The sub kind is what lets later calls recognise the object as a margin text; without it
        // a new one would be added beside it.
        if (text) text->subKind = sub;
        changed = 1;
      };
      // These ends are the ones DrawStabilityMarkers gives the arrows: 0 for gain and -180 for
      // phase. Change both places together, or the texts leave their arrows.
      place(kMarginTextGain, gain, *gainView, record->fgFound != 0, record->fg, 0.0, record->dbAtFg);
      place(kMarginTextPhase, phase, *phaseView, record->fpFound != 0, record->fp, -180.0, record->phaseAtFp);
    }
  }
  // The Nyquist texts sit at fixed plot values and belong to the plot group, not to a curve (-1),
  // so they need no panels and no measuring. They are placed whether or not the record found its
  // margins.
  if (showNyquist && nyquist >= 0 && !doc.nyquistTextsPlaced) {
    doc.nyquistTextsPlaced = 1;
    const int group = doc.plotRecords[nyquist].plotGroup;
    const double ys[2] = {kNyquistGainTextY, kNyquistPhaseTextY};
    for (int k = 0; k < 2; ++k) {
      const int sub = kNyquistTextGain + k;
      PlotGraphicObject*& text = existing[sub];
      if (keep && text) continue;
      // The last argument is true only for a new text, so one that exists is rewritten but stays
      // in its place.
      text = PlaceMarginText(doc, text, kMarginFormulas[sub], nullptr, nullptr, kNyquistTextX, ys[k], -1,
                             group, text == nullptr);
      if (text) text->subKind = sub;
      changed = 1;
    }
  }
  return changed;
}

// ---- the view side

namespace {

// The one view of a plain window: it shows the curves of its page.
class SingleViewPanels final : public MarginTextPanels {
 public:
  explicit SingleViewPanels(CAPView& view) : view_(view) {}
  CAPView* ViewShowing(CG2DDoc& doc, int curve) override {
    if (curve < 0 || curve >= doc.recordCount) return nullptr;
    const PlotWaveform& c = doc.plotRecords[curve];
    // Bode texts need both curves' views, so through this class they are placed only when gain and
    // phase are on the view's current page.
    return !c.hidden && c.compactPlot > 0 && c.pageIndex == view_.page ? &view_ : nullptr;
  }
  CDrawContext* MeasureContext(CAPView&) override {
    // The screen context is made at the first measurement and reused. If none can be made the
    // result is null, which the placing code accepts.
    if (!ctx_) {
      device_ = CreateScreenDC();
      if (device_) ctx_ = std::make_unique<CDrawContext>(device_.get());
    }
    return ctx_.get();
  }

 private:
  CAPView& view_;
  std::unique_ptr<CDC> device_;
  // Declared after device_ so that it is destroyed first, as it was built on that device's
  // pointer.
  std::unique_ptr<CDrawContext> ctx_;
};

}  // namespace

// Passes keep as true, so a refresh from the view does not move texts that already exist. A
// document that is not a 2D plot is left alone.
void CAPView::RefreshStabilityTexts() {
  auto* plot = dynamic_cast<CG2DDoc*>(doc);
  if (!plot) return;
  SingleViewPanels panels(*this);
  StabilityMarginsText(*plot, true, &panels);
}

void CAPView::DrawStabilityMarks(CDrawContext& ctx, int plot) { DrawStabilityMarkers(ctx, plot); }

// Draws the marks of one plot's visible curves in two passes. Each curve is clipped to its own
// plot area and the clip is reset before the next; the pen and brush found on entry are put back
// at the end.
void CAPView::DrawStabilityMarkers(CDrawContext& ctx, int plot) {
  auto* d = dynamic_cast<CG2DDoc*>(doc);
  if (!ctx.dc || !d) return;
  StabilityRecord* record = const_cast<StabilityRecord*>(MarginRecord(*d));
  if (!record) return;
  const StabilityMarginStyle& style = d->marginStyle;
  auto px = [&](const PlotWaveform& c, double v) { return ValueToPixel(c, panel, 0, v); };
  auto py = [&](const PlotWaveform& c, double v) { return ValueToPixel(c, panel, 1, v); };
  auto mark = [&](int x, int y) { ctx.dc->Ellipse({x - 3, y - 3, x + 4, y + 4}); };
  const PenSpec oldPen = ctx.dc->SelectPen(ctx.dc->CurrentPen());
  const BrushSpec oldBrush = ctx.dc->SelectBrush(ctx.dc->CurrentBrush());
  auto clipTo = [&](int i) {
    const PlotWaveform& c = Curve(i);
    RectI clip = PlotRect(i);
    clip.right += 1, clip.bottom += 1;
    ClipPlotArea(ctx, clip, c.plotKind != kPlotRectangular);
  };
  // The Nyquist marks first.
  for (int i = 0; i < doc->recordCount; ++i) {
    if (!CurveVisible(i) || !InPlot(i, plot) || !Curve(i).nyquist) continue;
    const PlotWaveform& c = Curve(i);
    clipTo(i);
    PenSpec pen = PenOf(style.nyquistPen, deviceScale);
    pen.colour = ctx.MapColor(pen.colour, true);
    ctx.dc->SelectPen(pen);
    ctx.dc->SelectBrush(BrushSpec{BrushSpec::Hollow});
    // The unit circle is drawn from the pixels of its corners at -1 and 1, so unequal axis scales
    // make it an ellipse. The min and max keep the rectangle in order whichever way an axis runs.
    const int x1 = px(c, -1), x2 = px(c, 1), y1 = py(c, 1), y2 = py(c, -1);
    ctx.dc->Ellipse({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
    // Only the circle uses the style's dash; the crossing marks and the ray are solid in the same
    // colour.
    pen.dash = kPenSolid;
    ctx.dc->SelectPen(pen);
    if (record->realAxisFound) {
      mark(px(c, record->gmRe), py(c, 0));
    } else {
      record->realAxisFound = record->unitCircleFound = 0;
    }
    if (c.nyquistMarker) {
      mark(px(c, record->pmRe), py(c, record->pmIm));
      // The ray from the origin through the unit-circle crossing to radius 2.
      const double r = std::hypot(record->pmRe, record->pmIm);
      // Dividing by r gives the direction, so the length is 2 whatever the stored point: (-0.3,
      // -0.4) has r = 0.5 and the ray ends at (-1.2, -1.6). A point at the origin has no direction
      // and gets no ray.
      if (r > 0) {
        ctx.dc->MoveTo(px(c, 0), py(c, 0));
        ctx.dc->LineTo(px(c, 2 * record->pmRe / r), py(c, 2 * record->pmIm / r));
      }
    }
    ctx.ResetClip();
  }
  // Then the Bode reference lines and arrows.
  for (int i = 0; i < doc->recordCount; ++i) {
    if (!CurveVisible(i) || !InPlot(i, plot)) continue;
    const PlotWaveform& c = Curve(i);
    if (!c.bodeGain && !c.bodePhase) continue;
    const RectI area = PlotRect(i);
    // A curve flagged as both gain and phase is treated as gain here and in the choices below.
    const double reference = c.bodeGain ? 0.0 : -180.0;
    if (doc->displayOptions.marginLine) {
      clipTo(i);
      PenSpec pen = PenOf(style.referencePen, deviceScale);
      pen.colour = ctx.MapColor(pen.colour, true);
      ctx.dc->SelectPen(pen);
      const int y = py(c, reference);
      ctx.dc->MoveTo(area.left, y);
      ctx.dc->LineTo(area.right, y);
      ctx.ResetClip();
    }
    if (!doc->displayOptions.marginArrow) continue;
    const bool found = c.bodeGain ? record->fgFound != 0 : record->fpFound != 0;
    if (!found) continue;
    const int half = style.arrowSize / 2;
    const int x = px(c, c.bodeGain ? record->fg : record->fp);
    const int y0 = py(c, reference);
    int y1 = py(c, c.bodeGain ? record->dbAtFg : record->phaseAtFp);
    // The tip stops half an arrow short of the curve.
    if (y1 > y0)
      y1 -= half;
    else if (y1 < y0)
      y1 += half;
    // The clip is set only after the last test that can skip the curve, so a skipped curve leaves
    // no clip behind for the next one.
    clipTo(i);
    const ColorValue colour = ctx.MapColor(style.arrowPen.colour, true);
    PenSpec pen = PenOf(style.arrowPen, deviceScale);
    pen.colour = colour;
    ctx.dc->SelectPen(pen);
    // The brush takes the pen's mapped colour so that a filled line end matches its shaft.
    ctx.dc->SelectBrush(BrushSpec{BrushSpec::Solid, colour});
    ctx.dc->MoveTo(x, y0);
    ctx.dc->LineTo(x, y1);
    DrawLineEnd(ctx, {x, y0}, {x, y1}, style.arrowStyle, style.arrowSize, 0);
    ctx.ResetClip();
  }
  ctx.dc->SelectPen(oldPen);
  ctx.dc->SelectBrush(oldBrush);
}

}  // namespace orvx
